/*
 * Turns a 7-bit text into Base64 and back, replacing it in place. Both functions check their input
 * and build the result in a separate string, so a refusal leaves the text as it was. The encoder
 * works on groups of three bytes, the decoder bit by bit.
 */
#include "platform/url/FBase64.h"

#include "platform/keys/FProtectedData.h"

#include <string>

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

bool base64Encode(CmCString& text)
{
    const char* in = text.getText();
    size_t length = text.length();
    if (!in || length == 0)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(in[i]) >= 128)
            return false;
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        size_t count = length - i < 3 ? length - i : 3;
        uint32 group = uint32(uint8(in[i])) << 16;
        if (count > 1)
            group |= uint32(uint8(in[i + 1])) << 8;
        if (count > 2)
            group |= uint32(uint8(in[i + 2]));
        // The 24 bits go out six at a time from the top. The single byte "M" (77) gives 19 and 16,
        // so "TQ==", with padding for the two missing bytes.
        out += kBase64Alphabet[(group >> 18) & 63];
        out += kBase64Alphabet[(group >> 12) & 63];
        out += count > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        out += count > 2 ? kBase64Alphabet[group & 63] : '=';
    }
    // The text may be a login: its plain form is overwritten before its block goes, and so is the copy.
    wipeSecret(text);
    // The encoding must be complete by now, since in points into the text that has just been
    // wiped.
    text = out.c_str();
    wipeSecret(out);
    return true;
}

bool base64Decode(CmCString& text)
{
    const char* in = text.getText();
    size_t length = in ? text.length() : 0;
    if (length == 0 || length % 4 != 0)
        return false;
    size_t end = length;
    for (size_t i = 0; i < length; ++i) {
        if (in[i] == '=') {
            end = i;
            break;
        }
    }
    if (end < length) {
        if (length - end > 3)
            return false;
        for (size_t i = end; i < length; ++i)
            if (in[i] != '=')
                return false;
    }
    std::string out;
    uint32 bits = 0;
    int32 pending = 0; // bits of the byte being filled
    uint8 current = 0;
    for (size_t i = 0; i < end; ++i) {
        int value = base64Value(in[i]);
        if (value < 0)
            return false;
        bits = uint32(value);
        // Six bits enter current from the highest down, and a byte goes out whenever eight have
        // gathered.
        for (int b = 5; b >= 0; --b) {
            current = uint8((current << 1) | ((bits >> b) & 1));
            if (++pending == 8) {
                if (current >= 128)
                    return false;
                out += char(current);
                current = 0;
                pending = 0;
            }
        }
    }
    if (pending > 0) {
        // The unfinished last byte keeps its bits in place (0 for every text the encoder made).
        current = uint8(current << (8 - pending));
        if (current >= 128)
            return false;
        // For "TQ==" four zero bits are left after "M"; they append a zero byte, at which c_str()
        // ends the text below.
        out += char(current);
    }
    text = out.c_str();
    return true;
}
