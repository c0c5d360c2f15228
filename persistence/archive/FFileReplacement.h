// Safe replacement of a file: the new content is written to a sibling file in the same folder, and the
// old file is replaced by it in one step only when the new file is complete. A failure leaves the old
// file untouched.
//
// The sibling of a target has one name for every save of it, so that what a save ended before its end
// (the program ended by force) left there is found and removed by the next save of the same file.
#pragma once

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

    // A new path (the caller releases it) beside the target, named "~" and the target's name. A file of
    // that name is what an earlier save of the target left: it is removed. Null when the target has no
    // folder or no name, or when such a file stays.
    static FNPath* newSibling(const FPath* target);
    // Removes the file that an earlier save left at the path of its new file; false when one stays there.
    static bool removeLeftover(FPath* newFile);
    // Moves the replacement onto the target, replacing it in one step; false (both files as they were)
    // when the system refuses.
    static bool replace(FPath* replacement, FPath* target);
};
