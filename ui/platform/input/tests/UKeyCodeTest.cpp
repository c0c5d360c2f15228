// Key codes: comparison, normal form, the packed word and the text forms.
#include "ui/platform/input/UKeyCode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The std::string is built before `out` is destroyed, so the returned text does not depend on the
// local buffer.
std::string keyText(const UKeyCode& key, bool modifiersOnly = false)
{
    CmCString out;
    return key.toString(out, false, modifiersOnly).text();
}

} // namespace

TEST(UKeyCode, TextForms)
{
    struct Case
    {
        const char* text;
        char character;
        uint8 keyCode;
        uint8 modifiers;
        const char* back; // toString of the parsed key
    };
    // The modifiers add up as bits: Shift 1, Alt 2, Ctrl 4, Meta 8, so Ctrl+Shift is 5 and
    // Meta+Alt is 10. In "Ctrl++" the last plus is the key itself, kept as a character with key
    // code 0. "Alt+a" keeps its lower-case character but shares key code 0x91 with 'A', and so
    // prints back as "Alt+A".
    const Case cases[] = {
        {"Ctrl+Shift+A", 'A', 0x91, 5, "Ctrl+Shift+A"},
        {"Ctrl+Shift+F5", 0, 44, 5, "Ctrl+Shift+F5"},
        {"Ctrl++", '+', 0, 4, "Ctrl++"},
        {"Shift", 0, 54, 0, "Shift"}, // no "+": the modifier found in it is dropped
        {"F12", 0, 51, 0, "F12"},
        {"Next", 0, 8, 0, "Next"}, // never 62
        {"Alt+a", 'a', 0x91, 2, "Alt+A"},
        {"Meta+Alt+7", '7', 0x87, 10, "Meta+Alt+7"},
        {"Ctrl+Del", 0, 22, 4, "Ctrl+Del"},
        {"", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        UKeyCode key;
        key.fromString(c.text);
        EXPECT_EQ(key.character, c.character) << c.text;
        EXPECT_EQ(key.keyCode, c.keyCode) << c.text;
        EXPECT_EQ(key.modifiers, c.modifiers) << c.text;
        EXPECT_EQ(keyText(key), c.back) << c.text;
    }
    // Codes 8 and 62 share one name, so a key with code 62 does not survive a trip through text:
    // it comes back as 8.
    EXPECT_EQ(keyText(UKeyCode(0, 62, 0)), "Next");
    EXPECT_EQ(keyText(UKeyCode(0, 0, UKeyCode::kCtrl)), ""); // neither key code nor character
    // With modifiersOnly the key's name is left out, and the modifiers come in a fixed order
    // whatever the order of the flags.
    EXPECT_EQ(keyText(UKeyCode(0, 44, UKeyCode::kShift | UKeyCode::kCtrl | UKeyCode::kAlt), true), "Ctrl+Alt+Shift");
}

TEST(UKeyCode, PackedWord)
{
    UKeyCode key;
    key.fromString("Ctrl+Shift+A");
    // Modifiers sit in the top byte, the key code in the next and the character at the bottom: 5,
    // 0x91 and 0x41 ('A') give 0x05910041.
    EXPECT_EQ(key.pack(), 0x05910041u);
    UKeyCode back;
    back.unpack(0x0A2C0000u);
    EXPECT_EQ(back.modifiers, 10);
    EXPECT_EQ(back.keyCode, 44);
    EXPECT_EQ(back.character, 0);
}

TEST(UKeyCode, ComparisonIsExact)
{
    struct Case
    {
        UKeyCode a, b;
        bool equal;
    };
    // Two characters match without regard to case or to a key code that only one side has, but the
    // modifiers must agree. A key code alone does not match a character, even 0x91 against 'a'.
    const Case cases[] = {
        {UKeyCode('a', 0, 0), UKeyCode('A', 0x91, 0), true},
        {UKeyCode('a', 0, 0), UKeyCode('A', 0x91, UKeyCode::kCtrl), false},
        {UKeyCode(0, 44, 0), UKeyCode(0, 45, 0), false}, // F5 is not F6
        {UKeyCode(0, 44, UKeyCode::kShift), UKeyCode(0, 44, UKeyCode::kShift), true},
        {UKeyCode(0, 0x91, 0), UKeyCode('a', 0, 0), false},
        {UKeyCode('+', 0, 0), UKeyCode('-', 0, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.isEqual(c.b), c.equal) << int(c.a.keyCode) << " " << int(c.b.keyCode);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(UKeyCode, NormalForm)
{
    // Shift is dropped from '!' while a shifted letter keeps it and trades its character for the
    // key code.
    UKeyCode bang('!', 0, UKeyCode::kShift);
    bang.normalize();
    EXPECT_EQ(bang.character, '!');
    EXPECT_EQ(bang.modifiers, 0);
    UKeyCode letter('a', 0, UKeyCode::kShift);
    letter.normalize();
    EXPECT_EQ(letter.character, 0);
    EXPECT_EQ(letter.keyCode, 0x91);
    EXPECT_EQ(letter.modifiers, UKeyCode::kShift);
    // A key code that is already set wins, and the character beside it is cleared.
    UKeyCode named('x', 2, 0);
    named.normalize();
    EXPECT_EQ(named.character, 0);
}

TEST(UKeyCode, TranslatedNamesFallBackToEnglish)
{
    // A failed build ends the test here, before the lookups that follow.
    ASSERT_TRUE(UKeyCode::buildTranslatedNames());
    EXPECT_STREQ(UKeyCode::getTranslatedKeyName(44), "F5");
    EXPECT_STREQ(UKeyCode::getTranslatedKeyName(8), "Next");
    EXPECT_EQ(UKeyCode::getTranslatedKeyName(65), nullptr);
    CmCString out;
    EXPECT_STREQ(UKeyCode(0, 44, UKeyCode::kCtrl | UKeyCode::kShift).toString(out, true).text(), "Ctrl+Shift+F5");
    UKeyCode key;
    key.fromString("Ctrl+PgDown", true);
    EXPECT_EQ(key.keyCode, 16);
    EXPECT_EQ(key.modifiers, UKeyCode::kCtrl);
}
