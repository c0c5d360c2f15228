// While a modal window or a system dialog runs, the program's other windows take no input: the block
// disables every visible, enabled top-level window of the calling thread except the modal window and the
// windows it owns, and enables them again when it ends (innermost first when blocks nest); the window that was
// active before gets the activation back when nothing visible has it. A window disabled before the block
// stays as it was.
#pragma once

#include <vector>

struct HWND__;

class UModalInputBlock
{
public:
    // The modal window may be null (a system dialog that is made after the block).
    explicit UModalInputBlock(HWND__* modal);
    ~UModalInputBlock();

    // The windows the block disabled, in the order it found them.
    const std::vector<HWND__*>& getDisabled() const { return disabled; }

private:
    UModalInputBlock(const UModalInputBlock&) = delete;
    UModalInputBlock& operator=(const UModalInputBlock&) = delete;

    std::vector<HWND__*> disabled;
    HWND__* previousActive;
};
