// The bytes that identify a node, in a memory stream written most significant byte first; two
// identifiers are the same when they hold the same bytes.
#pragma once

#include "persistence/streams/FMemoryStream.h"

class CmCString;

class FNodeID : public FMemoryStream
{
    CM_CLASS(FNodeID, FMemoryStream)
public:
    FNodeID();
    // The other's byte order and its whole content (the other is rewound).
    FNodeID(const FNodeID& other);
    ~FNodeID() {}

    static CmObject* create() { return new FNodeID(); }

    using FMemoryStream::compare;
    // True when both hold the same bytes (two empty identifiers are the same).
    bool compare(const FNodeID* other) const;
};

// Reads a node path stored as segments (an int32 tag "CONT" and a counted text each) from the start of
// the stream into a text of backslash-joined segments; the first segment only with includeFirst. A tag
// in the other byte order switches the stream's byte order. False when the first tag is missing.
[[nodiscard]] bool readPath(FStream* stream, CmCString& out, bool includeFirst);
