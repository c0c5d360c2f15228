// Secrets kept in the settings store: protected with the system's data-protection API (readable only by
// this user on this machine) and stored as lower-case hex text.
#pragma once

#include "core/CmTypes.h"

#include <string>

class CmStringBuffer;

// The hex text of the protected form of the bytes; false when the system refuses.
bool protectToHex(const void* data, int32 length, std::string& hex);
// The bytes behind a text made by protectToHex; false for a malformed text or one the system cannot
// open (another user's or machine's). The system's copy of the secret is wiped.
bool unprotectFromHex(const char* hex, std::string& out);
// Overwrites the characters of a string that held a secret.
void wipeSecret(std::string& secret);
// Overwrites the characters in the string's own block: it reads as empty from then on.
void wipeSecret(CmStringBuffer& secret);
