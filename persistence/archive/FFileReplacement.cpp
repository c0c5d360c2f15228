#include "persistence/archive/FFileReplacement.h"

#include "core/CmRef.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <windows.h>

bool FFileReplacement::write(FPath* target, const Writer& write, const Check& check, int32 mode)
{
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
    ok = stream->flush() && ok;
    ok = stream->isValid() && ok;
    ok = files->closeStream(stream) && ok;
    ok = ok && (!check || check(sibling));
    ok = ok && replace(sibling, target);
    if (!ok)
        files->deleteFile(sibling);
    return ok;
}

FNPath* FFileReplacement::newSibling(const FPath* target)
{
    if (!target || target->getNameText().isEmpty() || target->getFolderText().isEmpty())
        return nullptr;
    CmCString name("~");
    name.append(target->getNameText().getText());
    FNPath* sibling = new FNPath(target->getFullPathText().getText(), FPath::kFile);
    sibling->setName(name.getText());
    if (!removeLeftover(sibling)) {
        sibling->release();
        return nullptr;
    }
    return sibling;
}

bool FFileReplacement::removeLeftover(FPath* newFile)
{
    FNFileSystem* files = FNFileSystem::instance();
    return newFile && (!files->exists(newFile) || files->deleteFile(newFile));
}

bool FFileReplacement::replace(FPath* replacement, FPath* target)
{
    char from[FNPath::kMaxNativePath];
    char to[FNPath::kMaxNativePath];
    if (!FNFileSystem::getCheckedNativePath(replacement, from, nullptr) ||
        !FNFileSystem::getCheckedNativePath(target, to, nullptr))
        return false;
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
