// Safe replacement of a file: the new content is written to a sibling file in the same folder, and the
// old file is replaced by it in one step only when the new file is complete. A failure leaves the old
// file untouched.
//
// The sibling bears a name of the save's own kind, the target's name followed by ".orbsave" (then
// ".orbsave2", ".orbsave3", ... while the names before are held), which no file of a person bears: what a
// save ended before its end (the program ended by force) left there is found and removed by the next save
// of the same file, and no other file is ever removed. A name held by what a save cannot or may not remove
// (a folder, a read-only file, a file another program holds open) is passed over, never in the way.
#pragma once

#include "core/CmCString.h"
#include "platform/files/FFileSystem.h"

#include <functional>

class FNPath;
class FPath;
class FStream;

class FFileReplacement
{
public:
    // Fills the new file; true when everything was written.
    typedef std::function<bool(FStream& stream)> Writer;
    // Reads the new file back before it takes the target's place; true when it holds what was meant.
    typedef std::function<bool(FPath* written)> Check;

    // Replaces the target with a whole new file: `write` fills a stream (opened with `mode`) on the
    // target's sibling, and only when the write, the flush, the stream's status, the close and `check`
    // (when given) all succeeded does the new file take the target's place. On any failure the new file
    // goes and the target stays as it was. A save of a person's file goes through here.
    [[nodiscard]] static bool write(FPath* target, const Writer& write, const Check& check = nullptr,
                                    int32 mode = kStreamWrite);

    // A new path (the caller releases it) beside the target for its new file. Every file that an earlier
    // save of the target left beside it is removed first; the path is the first name of the save's kind
    // that nothing holds then. Null when the target has no folder or no name.
    static FNPath* newSibling(const FPath* target);
    // The name of the new file of a save of the file named `targetName`: the first choice (1), or the
    // one taken when those before it are held.
    static CmCString newFileName(const char* targetName, int32 choice = 1);
    // Moves the replacement onto the target, replacing it in one step; false (both files as they were)
    // when the system refuses.
    static bool replace(FPath* replacement, FPath* target);

private:
    // Which choice of newFileName the name is, given the first choice's name; 0 when it is none.
    static int32 choiceOf(const char* name, const CmCString& first);
};
