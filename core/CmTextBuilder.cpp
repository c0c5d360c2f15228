/*
 * Gathers pieces of text in a byte block that carries no terminator until moveTo adds one and
 * gives the block itself to a string. A piece that cannot be added sets a flag that later calls
 * keep, so adds can be chained and the outcome checked once.
 */
#include "core/CmTextBuilder.h"

#include "core/CmStringBuffer.h"

#include <cstdlib>
#include <cstring>

CmTextBuilder& CmTextBuilder::add(const char* text, int32 length)
{
    if (!text)
        return *this;
    size_t n = length < 0 ? std::strlen(text) : size_t(length);
    const void* zero = n ? std::memchr(text, 0, n) : nullptr;
    if (zero)
        n = size_t(static_cast<const char*>(zero) - text);
    // The fill stays at or below INT32_MAX, so the subtraction cannot wrap and length() fits its
    // type.
    if (n > 0 && (n > size_t(INT32_MAX) - bytes.fill || !bytes.append(text, uint32(n))))
        lost = true;
    return *this;
}

CmTextBuilder& CmTextBuilder::add(const CmStringBuffer& text) { return add(text.getText()); }

CmTextBuilder& CmTextBuilder::add(char c)
{
    if (c != 0 && (bytes.fill >= uint32(INT32_MAX) || !bytes.appendByte(uint8(c))))
        lost = true;
    return *this;
}

bool CmTextBuilder::moveTo(CmStringBuffer& out)
{
    bool ok = !lost;
    if (ok && bytes.fill == 0)
        out.resize(0);
    else if (ok) {
        // The block, cut to the text and its terminating zero, becomes the string's own block.
        const uint32 length = bytes.fill;
        ok = bytes.appendByte(0) && bytes.setSize(length + 1);
        if (ok)
            out.adopt(reinterpret_cast<char*>(bytes.detach()));
    }
    bytes.setSize(0);
    lost = false;
    return ok;
}
