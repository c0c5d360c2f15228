// Base64 (standard alphabet, "=" padding, no line breaks) of 7-bit texts, in place.
#pragma once

#include "core/CmCString.h"

// True and the text replaced by its encoding; false, the text unchanged, for an empty text or one that
// holds a byte of 128 or above.
bool base64Encode(CmCString& text);
// True and the text replaced by the decoded bytes (up to the first zero byte); false, the text unchanged,
// when the length is no multiple of 4, padding stands elsewhere than in the last three characters, a
// character is outside the alphabet, or a decoded byte is 128 or above.
bool base64Decode(CmCString& text);
