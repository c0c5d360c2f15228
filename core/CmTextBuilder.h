// A text built piece by piece: the pieces go into a growing block of bytes, so that building a text of n
// pieces costs what its bytes cost (appending to a string measures and reallocates the whole text at
// each piece). The text is handed over once it is whole.
#pragma once

#include "core/CmByteBuffer.h"
#include "core/CmTypes.h"

class CmStringBuffer;

class CmTextBuilder
{
public:
    CmTextBuilder() = default;
    CmTextBuilder(const CmTextBuilder&) = delete;
    CmTextBuilder& operator=(const CmTextBuilder&) = delete;

    // A null or empty text adds nothing; a length below 0 takes the text up to its end. A zero character
    // is not added: it would end the text.
    CmTextBuilder& add(const char* text, int32 length = -1);
    CmTextBuilder& add(const CmStringBuffer& text);
    CmTextBuilder& add(char c);

    int32 length() const { return int32(bytes.fill); }
    // True when a piece could not be added for want of memory.
    bool failed() const { return lost; }

    // Hands the text to `out`, replacing what it held, and starts the builder empty again. False (and
    // `out` left as it was) when a piece was lost or the text cannot be handed over.
    [[nodiscard]] bool moveTo(CmStringBuffer& out);

private:
    CmByteBuffer bytes;
    bool lost = false;
};
