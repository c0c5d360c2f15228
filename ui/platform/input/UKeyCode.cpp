/*
 * Converts keys between the three-byte form, a packed word and text such as Ctrl+F5. toString
 * works from a normalized copy, while fromString splits the text at a '+' and looks the rest up in
 * the same name tables. Translated names come from two arrays that buildTranslatedNames fills;
 * until these are complete, the lookups fall back to the English names.
 */
#include "ui/platform/input/UKeyCode.h"

#include "core/CmStringBuffer.h"
#include "core/CmTranslation.h"
#include "core/containers/CmTArray.h"
#include "platform/startup/FInitializer.h"
#include "ui/platform/input/UController.h"

#include <cstring>

namespace {

const char* const ukeyNames[UKeyCode::kNamedKeyCount] = {
    "Backspace", "Tab",     "Clear",  "Return",     "Pause",    "Esc",   "Space",  "Next",   "End",
    "Home",      "Left Arrow", "Up Arrow", "Right Arrow", "Down Arrow", "PgUp", "PgDown", "Select", "Print",
    "Enter",     "Print Screen", "Insert", "Del", "Help", "Pad0", "Pad1", "Pad2", "Pad3", "Pad4", "Pad5", "Pad6",
    "Pad7",      "Pad8",    "Pad9",   "Pad *",      "Pad +",    "Separator", "Pad -", "Pad .", "Pad /",
    "F1",        "F2",      "F3",     "F4",         "F5",       "F6",    "F7",     "F8",     "F9",
    "F10",       "F11",     "F12",    "NumLock",    "Scroll",   "Shift", "Ctrl",   "Alt",    "Equals",
    "AppKey",    "Play",    "Stop",   "Prev",       "Next",     "VolUp", "VolDown"};

// The modifier bits in the order of the text form.
const uint8 ukeyModifierOrder[4] = {UKeyCode::kCtrl, UKeyCode::kMeta, UKeyCode::kAlt, UKeyCode::kShift};

CmTArray<CmCString> ukeyTranslatedNames(UKeyCode::kNamedKeyCount, 10);
CmTArray<CmCString> ukeyTranslatedModifiers(4, 10);

bool ukeyStartup() { return UKeyCode::buildTranslatedNames(); }
// Stands below the two arrays because objects in one source file are constructed in order, and the
// start-up function fills them.
FInitializer gKeyCodeInitializer(&ukeyStartup, "UKeyCode");

// The translation of name + "[Key]", cut at "[Key]" when it stands after position 0.
CmCString ukeyTranslate(const char* name)
{
    CmCString key(name);
    key.append("[Key]");
    const char* translated = CmTranslation::translate(key.text());
    CmCString out(translated ? translated : "");
    // A result of "Del[Key]" has the mark at position 3 and becomes "Del"; one that begins with
    // the mark is kept whole.
    const char* mark = strstr(out.text(), "[Key]");
    if (mark && mark != out.text())
        return CmCString(out.text(), int32(mark - out.text()));
    return out;
}

bool ukeyIsDigitOrLetter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

const char* ukeyModifierName(int32 position, bool translated)
{
    if (translated && ukeyTranslatedModifiers.getCount() == 4)
        return ukeyTranslatedModifiers.at(position)->text();
    return UController::getModifierText(ukeyModifierOrder[position]);
}

} // namespace

const char* UKeyCode::getKeyName(int32 code) { return code >= 1 && code <= kNamedKeyCount ? ukeyNames[code - 1] : nullptr; }

const char* UKeyCode::getTranslatedKeyName(int32 code)
{
    if (code < 1 || code > kNamedKeyCount)
        return nullptr;
    return ukeyTranslatedNames.getCount() == kNamedKeyCount ? ukeyTranslatedNames.at(code - 1)->text() : ukeyNames[code - 1];
}

bool UKeyCode::buildTranslatedNames()
{
    // Emptied first so that a second build replaces the names: 128 entries would fail the count
    // check and bring the English names back.
    ukeyTranslatedNames.removeAll();
    ukeyTranslatedModifiers.removeAll();
    for (const char* name : ukeyNames)
        ukeyTranslatedNames.add(ukeyTranslate(name));
    for (uint8 bit : ukeyModifierOrder) {
        CmCString english(UController::getModifierText(bit));
        ukeyTranslatedModifiers.add(ukeyTranslate(english.text()));
    }
    return true;
}

bool UKeyCode::isEqual(const UKeyCode& other) const
{
    if (modifiers != other.modifiers)
        return false;
    if (keyCode != 0)
        return keyCode == other.keyCode;
    return toUpperChar(uint8(character)) == toUpperChar(uint8(other.character));
}

void UKeyCode::normalize()
{
    character = toUpperChar(uint8(character));
    // Needs the upper-case character from above: 'a' becomes 'A', 0x41 + 0x50 = 0x91. '0' gives
    // 0x80 and 'Z' gives 0xAA, the two ends of the character key range.
    if (keyCode == 0 && ukeyIsDigitOrLetter(character))
        keyCode = uint8(uint8(character) + kCharacterBase);
    if (keyCode != 0)
        character = 0;
    // A character such as '?' already implies the Shift that typed it. The test is for Shift
    // alone, so Ctrl+Shift+'?' keeps both bits.
    if (modifiers == kShift && keyCode == 0 && character != 0 &&
        toUpperChar(uint8(character)) == toLowerChar(uint8(character)))
        modifiers = 0;
}

// The uint8 cast stops a negative char from spreading into the upper bytes. Ctrl with key code
// 0x91 packs to 0x04910000.
uint32 UKeyCode::pack() const { return uint32(modifiers) << 24 | uint32(keyCode) << 16 | uint8(character); }

void UKeyCode::unpack(uint32 word)
{
    modifiers = uint8(word >> 24);
    keyCode = uint8(word >> 16);
    character = char(word & 0xFF);
}

CmCString& UKeyCode::toString(CmCString& out, bool translated, bool modifiersOnly) const
{
    out = "";
    UKeyCode key(*this);
    key.normalize();
    bool written = false;
    for (int32 i = 0; i < 4; ++i)
        if (key.modifiers & ukeyModifierOrder[i]) {
            if (written)
                out.append("+");
            out.append(ukeyModifierName(i, translated));
            written = true;
        }
    if (modifiersOnly)
        return out;
    // Modifiers without a key give empty text, so what the loop wrote is thrown away;
    // modifiersOnly has returned before this.
    if (key.isEmpty()) {
        out = "";
        return out;
    }
    if (written)
        out.append("+");
    if (key.keyCode >= kFirstCharacterKey)
        out.append(char(key.keyCode - kCharacterBase));
    else if (key.keyCode >= 1 && key.keyCode <= kNamedKeyCount)
        out.append(translated ? getTranslatedKeyName(key.keyCode) : getKeyName(key.keyCode));
    else if (key.keyCode == 0)
        out.append(key.character);
    return out;
}

void UKeyCode::fromString(const char* text, bool translated)
{
    character = 0;
    keyCode = 0;
    modifiers = 0;
    if (!text)
        return;
    if (translated) {
        for (int32 i = 0; i < 4; ++i) {
            const char* name = ukeyModifierName(i, true);
            // strstr finds an empty name in every text, so such a name must not count as a match.
            if (name && *name && strstr(text, name))
                modifiers |= ukeyModifierOrder[i];
        }
    } else {
        modifiers = uint8(UController::parseModifiers(text));
    }
    const char* keyText = text;
    if (modifiers != 0) {
        const char* plus = strrchr(text, '+');
        // Without a '+' the modifier name is the key itself: "Shift" drops the bit and is looked
        // up whole as key code 54.
        if (!plus) {
            modifiers = 0;
        } else {
            // A final '+' belongs to the key, so the separator is the plus before it: "Ctrl++"
            // leaves "+", and "Ctrl+Pad +" leaves "Pad +".
            if (plus[1] == 0 && plus > text) {
                const char* before = plus - 1;
                while (before >= text && *before != '+')
                    --before;
                if (before >= text)
                    plus = before;
            }
            keyText = plus + 1;
        }
    }
    // Whole names go before single characters, or "F5" (code 44) would be read as the letter F.
    for (int32 code = 1; code <= kNamedKeyCount; ++code) {
        const char* name = translated ? getTranslatedKeyName(code) : getKeyName(code);
        if (name && strcmp(name, keyText) == 0) {
            keyCode = uint8(code);
            return;
        }
    }
    if (*keyText) {
        // Just the first byte counts. A letter or digit keeps its character beside the key code
        // until normalize clears it.
        character = keyText[0];
        char upper = toUpperChar(uint8(character));
        if (ukeyIsDigitOrLetter(upper))
            keyCode = uint8(uint8(upper) + kCharacterBase);
    }
}
