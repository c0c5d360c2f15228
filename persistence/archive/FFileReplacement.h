// Safe replacement of a file: the new content is written to a sibling file in the same folder, and the
// old file is replaced by it in one step only when the new file is complete. A failure leaves the old
// file untouched.
#pragma once

class FNPath;
class FPath;

class FFileReplacement
{
public:
    // A new path (the caller releases it) beside the target, named "~" and the target's name, numbered
    // when a file of that name exists; null when the target has no folder or no name.
    static FNPath* newSibling(const FPath* target);
    // Moves the replacement onto the target, replacing it in one step; false (both files as they were)
    // when the system refuses.
    static bool replace(FPath* replacement, FPath* target);
};
