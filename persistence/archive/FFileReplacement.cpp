/*
 * Saves a file by filling a sibling in the same folder and then moving it over the target. write
 * takes a free path from newSibling, lets the caller fill the stream, closes and checks the
 * result, and ends with replace; a single flag carries any failure through to the clean-up.
 * newFileName builds the sibling names and choiceOf recognises them, so the two must agree on the
 * form, as newSibling deletes files by what choiceOf says.
 */
#include "persistence/archive/FFileReplacement.h"

#include "core/CmRef.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace filereplacement_detail {

const char* const kMark = ".orbsave";

} // namespace filereplacement_detail

bool FFileReplacement::write(FPath* target, const Writer& write, const Check& check, int32 mode)
{
    // Tested before newSibling, which already deletes files beside the target.
    if (!write)
        return false;
    auto sibling = CmRef<FNPath>::adopt(newSibling(target));
    if (!sibling)
        return false;
    FNFileSystem* files = FNFileSystem::instance();
    FStream* stream = files->createStream(sibling, mode, nullptr);
    if (!stream)
        return false;
    bool ok = write(*stream);
    // The call stands left of the && here and in the next lines so that it runs even after a
    // failure: the stream must be closed before the sibling can be deleted.
    ok = stream->flush() && ok;
    ok = stream->isValid() && ok;
    ok = files->closeStream(stream) && ok;
    // Here the order is reversed: the check and the move run only if all before them succeeded.
    ok = ok && (!check || check(sibling));
    ok = ok && replace(sibling, target);
    if (!ok)
        files->deleteFile(sibling);
    return ok;
}

// For "a.x", choice 1 gives "a.x.orbsave" and choice 2 gives "a.x.orbsave2".
CmCString FFileReplacement::newFileName(const char* targetName, int32 choice)
{
    CmCString name(targetName ? targetName : "");
    name.append(filereplacement_detail::kMark);
    if (choice > 1) {
        CmCString number;
        number.format("%d", int(choice));
        name.append(number);
    }
    return name;
}

// With "a.orbsave" as the first name, "a.orbsave" gives 1 and "a.orbsave12" gives 12, while
// "a.orbsave1", "a.orbsave02" and "a.orbsave2x" give 0 and so are left alone.
int32 FFileReplacement::choiceOf(const char* name, const CmCString& first)
{
    const int32 length = first.length();
    if (!name || int32(std::strlen(name)) < length || first.compare(name, length, kCaseInsensitive) != 0)
        return 0;
    const char* rest = name + length;
    if (!*rest)
        return 1;
    // Only the numbers the save gives: from 2, without a leading zero.
    if (*rest < '1' || *rest > '9' || std::strlen(rest) > 9)
        return 0;
    for (const char* c = rest; *c; ++c)
        if (*c < '0' || *c > '9')
            return 0;
    // At most 9 digits get here, so the largest value, 999999999, fits an int32.
    const int32 choice = int32(std::atol(rest));
    return choice > 1 ? choice : 0;
}

FNPath* FFileReplacement::newSibling(const FPath* target)
{
    if (!target || target->getNameText().isEmpty() || target->getFolderText().isEmpty())
        return nullptr;
    const CmCString targetName(target->getNameText().getText());
    const CmCString first = newFileName(targetName.text());
    auto sibling = CmRef<FNPath>::adopt(new FNPath(target->getFullPathText().getText(), FPath::kFile));
    char pattern[FNPath::kMaxNativePath];
    sibling->setName(first.text());
    // The 2 is room for the asterisk and the closing zero.
    if (!FNFileSystem::getCheckedNativePath(sibling, pattern, nullptr) ||
        std::strlen(pattern) + 2 > sizeof(pattern))
        return nullptr;
    std::strcat(pattern, "*");

    // What earlier saves of the target left goes; what stays (a folder, a read-only file, one held open)
    // holds its name. Names are matched whole: a wildcard also meets short names.
    FNFileSystem* files = FNFileSystem::instance();
    std::vector<int32> held;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const int32 choice = choiceOf(found.cFileName, first);
            if (choice == 0)
                continue;
            // The one path object is renamed for each file found; its folder stays the target's.
            sibling->setName(found.cFileName);
            if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0 ||
                !files->deleteFile(sibling))
                held.push_back(choice);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }

    // The first name nothing holds; one that something took meanwhile is passed over as well. Among the
    // held ones and two more, one is free.
    const int32 last = int32(held.size()) + 2;
    std::vector<bool> taken(size_t(last) + 1, false);
    // With 1, 2 and 7 held, last is 5: 7 lies beyond the table and is ignored, 1 and 2 are marked,
    // and 3 is the first name tried.
    for (int32 h : held)
        if (h <= last)
            taken[size_t(h)] = true;
    for (int32 choice = 1; choice <= last; ++choice) {
        if (taken[size_t(choice)])
            continue;
        sibling->setName(newFileName(targetName.text(), choice).text());
        // detach passes the reference on to the caller; otherwise it would end with this function.
        if (!files->exists(sibling))
            return sibling.detach();
    }
    return nullptr;
}

bool FFileReplacement::replace(FPath* replacement, FPath* target)
{
    char from[FNPath::kMaxNativePath];
    char to[FNPath::kMaxNativePath];
    if (!FNFileSystem::getCheckedNativePath(replacement, from, nullptr) ||
        !FNFileSystem::getCheckedNativePath(target, to, nullptr))
        return false;
    // No copying is allowed for, so a move to another volume fails instead of becoming a copy. The
    // write-through flag holds the return back until the move has reached the disk.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
