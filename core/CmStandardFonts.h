// The user interface's 14 standard fonts by name, with face, size and style (1 = bold). Fonts whose
// system language writes with a double-byte character set show "tinylabel" one size larger; the user
// interface applies that.
#pragma once

#include "core/CmTypes.h"

struct CmStandardFont
{
    const char* name;
    const char* face;
    int32 size;
    int32 style;
};

class CmStandardFonts
{
public:
    enum : int32 { kCount = 14 };
    static const CmStandardFont* getTable();
    // The row of a name; null for another one.
    static const CmStandardFont* find(const char* name);
};
