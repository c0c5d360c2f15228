// Safe replacement of a file: the new content is written to a sibling file in the same folder, and the
// old file is replaced by it in one step only when the new file is complete. A failure leaves the old
// file untouched.
//
// The sibling of a target has one name for every save of it, so that what a save ended before its end
// (the program ended by force) left there is found and removed by the next save of the same file.
#pragma once

class FNPath;
class FPath;

class FFileReplacement
{
public:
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
