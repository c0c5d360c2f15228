/*
 * Generates the accessors for the interface ids from one macro, so each id exists from its first
 * use and does not depend on the initialization order of other translation units.
 */
#include "core/CmHostInterfaceIds.h"

// The first call constructs the local static and later calls return a reference to the same
// object.
#define CM_HOST_IID(function, l1, l2, l3, l4)                                                                \
    const FUID& CmHostInterfaceIds::function()                                                               \
    {                                                                                                        \
        static const FUID id(l1, l2, l3, l4);                                                                \
        return id;                                                                                           \
    }

// The four words are the id's hex digits from left to right: 0xC0FD6F81, 0x9CA111D5, 0xBECC00A0,
// 0xC9A636BC stand for {C0FD6F81-9CA1-11D5-BECC-00A0C9A636BC}.
CM_HOST_IID(alert, 0xC0FD6F81, 0x9CA111D5, 0xBECC00A0, 0xC9A636BC)
CM_HOST_IID(menu, 0x12EF0904, 0x61EE43BC, 0x81EFD628, 0x3544BCB1)
CM_HOST_IID(menu2, 0xCD7AA5E1, 0x8C7D4341, 0xAA35ED30, 0x19171C07)
CM_HOST_IID(menuItem, 0xA0D22837, 0xEA2D40E2, 0x87DBDD79, 0x85F89A2A)
CM_HOST_IID(menuBar, 0xD176AC71, 0x054647A3, 0x85B4951A, 0xC8F95AA8)
CM_HOST_IID(unused, 0x62B434D0, 0xD8BB49CA, 0x88885AAD, 0xDBD75AA8)
CM_HOST_IID(window, 0x3E11547F, 0x8AA4404F, 0xBBCAF854, 0xD6E2D081)
CM_HOST_IID(desktop, 0x207C074C, 0x532441C3, 0x8979A6F7, 0x6DA5024D)
CM_HOST_IID(desktop2, 0x50D9A9D9, 0xA5904D19, 0xA15F7CC8, 0x69D6FCF0)
CM_HOST_IID(stringList, 0xB7FB7C20, 0x9E0311D5, 0xBECC00A0, 0xC9A636BC)

#undef CM_HOST_IID
