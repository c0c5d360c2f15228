// The network form of a message for the LAN messenger: the receiver's name, a zero word, the message's
// name and its values. Only numbers, texts and text objects travel; nothing is created by class name
// on arrival. Multi-byte values are big-endian; texts are a 32-bit length and their bytes.
#pragma once

#include "core/CmTypes.h"

#include <string>

class CmCString;
class FMessage;

class NMessageCodec
{
public:
    static const int32 kMaxValues = 64;
    static const int32 kMaxText = 4096;

    // Values of other kinds (objects other than texts, interfaces, pointers) are left out. False (and
    // out empty) when the message does not fit the form whole: a name or text longer than kMaxText
    // bytes, or more than kMaxValues values that travel. Nothing is ever cut.
    static bool encode(const char* receiver, const FMessage& message, std::string& out);
    // A new message (the caller owns it) and the receiver's name, or null for a malformed form.
    static FMessage* decode(const void* data, int32 length, CmCString& receiver);
};
