// The network stream of a URL: a TCP stream that knows the URL it was opened for. Once the HTTP handler
// has read the answer's headers it frames the body, so that reads deliver the body's bytes only: up to a
// given length, in chunks, or up to the end of the connection, within an optional size limit.
#pragma once

#include "core/CmCString.h"
#include "platform/net/NStream.h"

class FUrl;

class FUrlStream : public NStream
{
    CM_CLASS(FUrlStream, NStream)
public:
    enum BodyMode : int32 { kUnframed = 0, kUntilClose = 1, kLength = 2, kChunked = 3 };

    FUrlStream();
    ~FUrlStream() {}

    FUrl* getUrl() const { return url; }
    void setUrl(FUrl* owner) { url = owner; }

    // From here on reads deliver the body. length: the byte count of kLength; limit: the most bytes the
    // body may hold (0: no limit).
    void beginBody(int32 mode, int64 length, int64 limit);
    int32 getBodyMode() const { return mode; }

    // The body's next bytes; 0 at its end; -1 once the body failed (the peer closed before its end,
    // a time-out, a malformed chunk, or more bytes than the limit). Bytes that arrived before a failure
    // are delivered first.
    int64 read(void* buffer, int64 count) override;
    bool isValid() override;

    // Why the body failed; empty while it has not.
    const CmCString& getError() const { return error; }

private:
    int64 readFramed(char* out, int64 count);
    // The next chunk's size line; false (with the error set) when it is malformed.
    bool nextChunk();
    bool fail(const char* reason);

    FUrl* url;
    int32 mode;
    int64 remaining;   // of the length-delimited body or of the current chunk
    int64 delivered;   // body bytes delivered so far
    int64 limit;
    bool finished;
    bool framing;      // reading chunk framing: reads go to the socket unframed
    CmCString error;
};
