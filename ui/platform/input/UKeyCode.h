// A key as three bytes: character, key code and modifier bits (1 Shift, 2 Alt, 4 Ctrl, 8 Meta). Key codes
// 1 to 64 name the entries of the key-name table; digits and letters use the upper-case character + 0x50.
#pragma once

#include "core/CmCString.h"
#include "core/CmTypes.h"

class UKeyCode
{
public:
    enum Modifier : uint8 { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };
    enum : int32 { kNamedKeyCount = 64, kCharacterBase = 0x50, kFirstCharacterKey = 0x80, kLastCharacterKey = 0xAA };
    // Key codes of the key-name table.
    enum Key : uint8 {
        kKeyBackspace = 1, kKeyTab = 2, kKeyClear = 3, kKeyReturn = 4, kKeyPause = 5, kKeyEsc = 6, kKeySpace = 7,
        kKeyEnd = 9, kKeyHome = 10, kKeyLeft = 11, kKeyUp = 12, kKeyRight = 13, kKeyDown = 14, kKeyPageUp = 15,
        kKeyPageDown = 16, kKeyEnter = 19, kKeyInsert = 21, kKeyDelete = 22, kKeyHelp = 23, kKeyPad0 = 24,
        kKeyPad9 = 33, kKeyPadPlus = 35, kKeyPadMinus = 37, kKeyF1 = 40, kKeyAppKey = 58
    };

    UKeyCode(char character = 0, uint8 keyCode = 0, uint8 modifiers = 0)
        : character(character), keyCode(keyCode), modifiers(modifiers)
    {
    }
    UKeyCode(const UKeyCode& other) = default;
    UKeyCode& operator=(const UKeyCode& other) = default;

    // Equal modifiers and the same key: the same key code, or without key codes the same character in
    // upper case. Different key codes never compare equal.
    bool isEqual(const UKeyCode& other) const;
    bool operator!=(const UKeyCode& other) const { return !isEqual(other); }
    // Neither character nor key code: no key at all.
    bool isEmpty() const { return character == 0 && keyCode == 0; }
    // Upper case; digits and letters get their key code; a key code clears the character; Shift with a
    // character without case is the character alone.
    void normalize();
    // modifiers << 24 | key code << 16 | character.
    uint32 pack() const;
    void unpack(uint32 word);
    // Such as Ctrl+Shift+F5; empty for a key without key code and character.
    CmCString& toString(CmCString& out, bool translated = false, bool modifiersOnly = false) const;
    void fromString(const char* text, bool translated = false);

    // The English name of a key code 1 to 64, null outside.
    static const char* getKeyName(int32 keyCode);
    // The translated name of a key code (the English one before the tables are built), null outside.
    static const char* getTranslatedKeyName(int32 keyCode);
    // Builds the translated key and modifier names (the start-up hook); true.
    static bool buildTranslatedNames();

    char character;
    uint8 keyCode;
    uint8 modifiers;
};
