// The numbers of menu items: a process-wide id set from 100 upward, growing by 256. A menu item takes the
// lowest free number when it is made and gives it back when it goes. Made on first use.
#pragma once

class FIDSet;

class CmMenuItemIds
{
public:
    static FIDSet& get();
};
