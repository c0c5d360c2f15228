// The value string of the system: the type of string members, locals, arguments and results.
#pragma once

#include "core/CmStringBuffer.h"

// Adds no fields to its base: constructors forward to the base, copying assignments go through
// assign, and moving ones through takeOver.
class CmCString : public CmStringBuffer
{
public:
    CmCString() {}
    // Not explicit, so plain text can be passed wherever a CmCString is expected.
    CmCString(const char* text, int32 length = -1) : CmStringBuffer(text, length) {}
    CmCString(const CmCString& other, int32 length = -1) : CmStringBuffer(other, length) {}
    CmCString(const CmStringBuffer& other, int32 length = -1) : CmStringBuffer(other, length) {}
    // A named rvalue reference is itself an lvalue, so the cast is needed to reach the base's move
    // constructor instead of its copying one.
    CmCString(CmCString&& other) noexcept : CmStringBuffer(static_cast<CmStringBuffer&&>(other)) {}
    CmCString(CmStringBuffer&& other) noexcept : CmStringBuffer(static_cast<CmStringBuffer&&>(other)) {}
    CmCString(int32 count, char c) : CmStringBuffer(count, c) {}
    explicit CmCString(const CmStringRegion& region) : CmStringBuffer(region) {}

    CmCString& operator=(const char* other)
    {
        assign(other, -1);
        return *this;
    }
    // Has to be written out, because declaring move operations deletes the implicit copy
    // assignment.
    CmCString& operator=(const CmCString& other)
    {
        assign(other, -1);
        return *this;
    }
    CmCString& operator=(const CmStringBuffer& other)
    {
        assign(other, -1);
        return *this;
    }
    CmCString& operator=(CmCString&& other) noexcept
    {
        takeOver(other);
        return *this;
    }
    CmCString& operator=(CmStringBuffer&& other) noexcept
    {
        takeOver(other);
        return *this;
    }

    // The characters, or the empty text when there is no block: never null.
    const char* text() const { return CmStringBuffer::text ? CmStringBuffer::text : kCmEmptyText; }
};

// Text equality in the default case mode.
inline bool operator==(const CmCString& a, const char* b) { return a.compare(b, kCaseDefault) == 0; }
// Equality follows kCaseDefault; code that depends on one particular case mode has to call compare
// with that mode.
inline bool operator!=(const CmCString& a, const char* b) { return a.compare(b, kCaseDefault) != 0; }
inline bool operator==(const CmCString& a, const CmCString& b) { return a.compare(b, kCaseDefault) == 0; }
inline bool operator!=(const CmCString& a, const CmCString& b) { return a.compare(b, kCaseDefault) != 0; }
