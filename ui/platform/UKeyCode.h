// A key as three bytes: character, key code and modifier bits (1 Shift, 2 Alt, 4 Ctrl, 8 Meta). Key codes
// 1 to 64 name the entries of the key-name table; digits and letters use the virtual key + 80.
#pragma once

#include "core/CmTypes.h"

class UKeyCode
{
public:
    enum Modifier : uint8 { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };

    UKeyCode(char character = 0, uint8 keyCode = 0, uint8 modifiers = 0)
        : character(character), keyCode(keyCode), modifiers(modifiers)
    {
    }
    UKeyCode(const UKeyCode& other) = default;
    UKeyCode& operator=(const UKeyCode& other) = default;

    char character;
    uint8 keyCode;
    uint8 modifiers;
};
