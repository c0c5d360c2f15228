// Shows or hides the wait cursor for a scope, on the UI thread only; puts the previous state back.
#pragma once

class UWaitCursor
{
public:
    explicit UWaitCursor(bool wanted = true);
    ~UWaitCursor();

private:
    UWaitCursor(const UWaitCursor&) = delete;
    UWaitCursor& operator=(const UWaitCursor&) = delete;

    bool previous;
    bool wanted;
};
