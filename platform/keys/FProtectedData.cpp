/*
 * Encrypts bytes with the Windows Data Protection API and writes the result as hex text, and
 * reverses both steps. The machine-wide flag is not set, so Windows binds the data to the user
 * account that protected it. Outputs are assigned only once the system call has succeeded; the
 * wipeSecret functions overwrite a secret in place.
 */
#include "platform/keys/FProtectedData.h"

#include "core/CmStringBuffer.h"

#include "platform/text/CmHexDigit.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>

namespace {

std::string toHex(const uint8* data, uint32 size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint32 i = 0; i < size; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

bool fromHex(const char* text, std::string& out)
{
    size_t length = std::strlen(text);
    if (length == 0 || length % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < length; i += 2) {
        int value = 0;
        for (size_t j = i; j < i + 2; ++j) {
            int digit = hexDigitValue(text[j]);
            if (digit < 0)
                return false;
            // The first digit ends up as the high half: "a3" gives 10 * 16 + 3 = 163.
            value = value * 16 + digit;
        }
        out += char(value);
    }
    return true;
}

} // namespace

bool protectToHex(const void* data, int32 length, std::string& hex)
{
    if (!data || length < 0)
        return false;
    DATA_BLOB in;
    in.pbData = static_cast<BYTE*>(const_cast<void*>(data));
    in.cbData = DWORD(length);
    DATA_BLOB out = {0, nullptr};
    if (!::CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    hex = toHex(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
    return true;
}

bool unprotectFromHex(const char* hex, std::string& out)
{
    std::string blob;
    if (!hex || !fromHex(hex, blob))
        return false;
    DATA_BLOB in;
    // fromHex refuses empty text, so blob holds at least one byte here.
    in.pbData = reinterpret_cast<BYTE*>(&blob[0]);
    in.cbData = DWORD(blob.size());
    DATA_BLOB plain = {0, nullptr};
    if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain))
        return false;
    // Copied by count, as the plain bytes may contain zeros.
    out.assign(reinterpret_cast<const char*>(plain.pbData), plain.cbData);
    // Freeing does not clear memory, so the plain bytes are overwritten first.
    SecureZeroMemory(plain.pbData, plain.cbData);
    ::LocalFree(plain.pbData);
    return true;
}

void wipeSecret(std::string& secret)
{
    // Overwriting must come before clear, which sets the length to zero but may leave the
    // characters in memory.
    if (!secret.empty())
        SecureZeroMemory(&secret[0], secret.size());
    secret.clear();
}

void wipeSecret(CmStringBuffer& secret)
{
    const int32 length = secret.length();
    if (length > 0)
        SecureZeroMemory(const_cast<char*>(secret.getText()), size_t(length));
}
