/*
 * Turns a message into a flat run of bytes and back. The encoder builds the head and the values
 * apart, because the count that stands before the values is known only after the loop, and joins
 * them last. The decoder reads the same fields in the same order through a reader that checks each
 * size against the bytes left. Both apply the same limits to text length and value count, and
 * neither hands out a partly built message.
 */
#include "platform/net/NMessageCodec.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributeValue.h"

#include <cstring>

namespace {

// These numbers travel as one byte in front of each value, so changing one breaks the exchange
// with peers that use the old numbers.
enum Kind : uint8 { kInteger = 1, kFloat = 2, kText = 3, kTextObject = 4 };

void putWord(std::string& out, uint64 value, int bytes)
{
    // The highest byte goes out first: 258 in four bytes becomes 0, 0, 1, 2.
    for (int i = bytes - 1; i >= 0; --i)
        out += char(uint8(value >> (8 * i)));
}

// False for a text the reader would refuse.
bool putText(std::string& out, const char* text)
{
    // A null text is written with length 0 and so arrives as an empty one.
    size_t length = text ? std::strlen(text) : 0;
    if (length > size_t(NMessageCodec::kMaxText))
        return false;
    putWord(out, length, 4);
    out.append(text ? text : "", length);
    return true;
}

// Reads from a block, never past its end.
struct Reader
{
    const uint8* at;
    const uint8* end;

    bool word(uint64& value, int bytes)
    {
        // Compares with the bytes left before reading, so a short block fails without moving the
        // position.
        if (end - at < bytes)
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | *at++;
        return true;
    }
    bool text(CmCString& out)
    {
        uint64 length = 0;
        // The order matters: the length means something only after word succeeds, and it must pass
        // both limits before it is used as a size.
        if (!word(length, 4) || length > uint64(NMessageCodec::kMaxText) || uint64(end - at) < length)
            return false;
        out = CmCString(reinterpret_cast<const char*>(at), int32(length));
        at += length;
        // A text holds no zero byte.
        return out.length() == int32(length);
    }
};

} // namespace

bool NMessageCodec::encode(const char* receiver, const FMessage& message, std::string& out)
{
    out.clear();
    std::string head, body;
    bool whole = putText(head, receiver);
    putWord(head, 0, 4);
    whole = whole && putText(head, message.getName());
    const FAttributeSet& values = message.getAttributes();
    int32 count = 0;
    for (int32 i = 0; whole && i < values.countEntries(); ++i) {
        FStringIDAttribute* entry = values.entryAt(i);
        if (!entry)
            continue;
        const char* text = nullptr;
        Kind kind = kInteger;
        switch (entry->getType()) {
        case kAttrInt:
            kind = kInteger;
            break;
        case kAttrFloat:
            kind = kFloat;
            break;
        case kAttrString:
            kind = kText;
            text = entry->getString();
            break;
        case kAttrObject: {
            CmObject* object = entry->getObject();
            // The decoder can rebuild only text objects, so an object of another class is passed
            // over without being counted.
            if (!object || !object->isClass("CmString"))
                continue;
            kind = kTextObject;
            text = static_cast<CmString*>(object)->getText();
            break;
        }
        default:
            continue;
        }
        // Skipped entries do not reach this count. The 64th value still fits, and the 65th makes
        // the whole encoding fail.
        if (++count > kMaxValues || !putText(body, entry->getID())) {
            whole = false;
            break;
        }
        body += char(kind);
        if (kind == kInteger) {
            // The conversion keeps the bit pattern, so negative numbers survive: -1 travels as
            // eight bytes of 255 and is turned back on arrival.
            putWord(body, uint64(entry->getInt()), 8);
        } else if (kind == kFloat) {
            double number = entry->getFloat();
            uint64 bits = 0;
            // Copies the bits and does not convert the number, so fractions arrive unchanged: 1.5
            // travels as the bytes 3F F8 and six zeros.
            std::memcpy(&bits, &number, sizeof bits);
            putWord(body, bits, 8);
        } else {
            // A text that is too long clears the flag, which ends the loop through its condition.
            whole = putText(body, text);
        }
    }
    if (!whole)
        return false;
    putWord(head, uint64(count), 4);
    out = head + body;
    return true;
}

FMessage* NMessageCodec::decode(const void* data, int32 length, CmCString& receiver)
{
    if (!data || length <= 0)
        return nullptr;
    Reader in = {static_cast<const uint8*>(data), static_cast<const uint8*>(data) + length};
    uint64 zero = 1;
    CmCString name;
    uint64 count = 0;
    if (!in.text(receiver) || !in.word(zero, 4) || zero != 0 || !in.text(name) || !in.word(count, 4) ||
        count > uint64(kMaxValues))
        return nullptr;
    // Held by a reference, so that each refusal below releases the partly filled message; detach
    // gives it to the caller at the end.
    auto message = CmRef<FMessage>::adopt(new FMessage(name.text()));
    for (uint64 i = 0; i < count; ++i) {
        CmCString key;
        uint64 kind = 0;
        if (!in.text(key) || key.isEmpty() || !in.word(kind, 1))
            return nullptr;
        uint64 value = 0;
        CmCString text;
        switch (kind) {
        case kInteger:
            if (!in.word(value, 8))
                return nullptr;
            message->setInt(key.text(), int64(value));
            break;
        case kFloat: {
            if (!in.word(value, 8))
                return nullptr;
            double number = 0;
            std::memcpy(&number, &value, sizeof number);
            message->setFloat(key.text(), number);
            break;
        }
        case kText:
            if (!in.text(text))
                return nullptr;
            message->setString(key.text(), text.text());
            break;
        case kTextObject:
            if (!in.text(text))
                return nullptr;
            message->setObject(key.text(), new CmString(text.text()), true);
            break;
        default:
            return nullptr;
        }
    }
    // The values must use up the data exactly; bytes left over make the form malformed.
    if (in.at != in.end)
        return nullptr;
    return message.detach();
}
