/*
 * Turns the raw bytes of a connection into the bytes of one answer body. Until beginBody is
 * called, read passes straight through; afterwards it goes through readFramed, which cuts the data
 * by length, by chunk or by the connection's end and calls nextChunk when a new chunk is due. The
 * first failure is kept in error and ends the body until beginBody clears it.
 */
#include "platform/url/FUrlStream.h"

#include "core/CmClassRecord.h"
#include "platform/text/CmHexDigit.h"

#include <cstring>

CM_REGISTER_CLASS(FUrlStream, 0);

namespace {

// The longest chunk-size or trailer line, and the most trailer lines, accepted in a chunked body.
const int32 kChunkLineLimit = 1024;
const int32 kTrailerLineLimit = 100;

} // namespace

FUrlStream::FUrlStream()
    : url(nullptr), mode(kUnframed), remaining(0), delivered(0), limit(0), finished(false), framing(false)
{
}

void FUrlStream::beginBody(int32 bodyMode, int64 length, int64 maximum)
{
    mode = bodyMode;
    // A chunked body starts with 0 as well, which makes the first read fetch a chunk size line.
    remaining = bodyMode == kLength ? length : 0;
    delivered = 0;
    limit = maximum;
    finished = bodyMode == kLength && length <= 0;
    error = nullptr;
}

bool FUrlStream::fail(const char* reason)
{
    // The first reason stays, since a later one may only follow from it.
    if (error.isEmpty())
        error = reason;
    return false;
}

bool FUrlStream::isValid() { return error.isEmpty() && NStream::isValid(); }

int64 FUrlStream::read(void* buffer, int64 count)
{
    // Without the framing test, the reads behind readLine would come back into readFramed and take
    // a size line for body data.
    if (mode == kUnframed || framing)
        return NStream::read(buffer, count);
    if (!error.isEmpty())
        return -1;
    if (!buffer || count <= 0)
        return 0;
    int64 done = readFramed(static_cast<char*>(buffer), count);
    // A failure after some bytes arrived shows only at the next call, which returns -1 above.
    if (done > 0)
        return done;
    return error.isEmpty() ? 0 : -1;
}

int64 FUrlStream::readFramed(char* out, int64 count)
{
    int64 done = 0;
    while (done < count && !finished && error.isEmpty()) {
        if (mode == kChunked && remaining == 0 && !nextChunk())
            break;
        // nextChunk also succeeds on the last chunk, and then there is nothing left to read.
        if (finished)
            break;
        int64 want = count - done;
        if (mode != kUntilClose && want > remaining)
            want = remaining;
        if (limit > 0 && delivered + want > limit) {
            // Whatever the framing says, never more than the limit: one byte beyond it tells a body
            // that is too long from one that ends exactly there.
            want = limit - delivered + 1;
        }
        // With a limit of 100 and 90 delivered, a request for 50 asks for 11 bytes here; if all 11
        // come, 10 count and the body fails.
        int64 got = NStream::read(out + done, want);
        if (got > 0) {
            if (limit > 0 && delivered + got > limit) {
                got = limit - delivered;
                done += got;
                delivered += got;
                fail("the body is larger than its limit");
                break;
            }
            done += got;
            delivered += got;
            if (mode != kUntilClose)
                remaining -= got;
        }
        // The time-out and abort tests come first, or a body read up to the connection's end would
        // pass as complete after either.
        if (got < want) {
            if (hasTimedOut())
                fail("the server sent nothing within the time-out");
            else if (isAborted())
                fail("the transfer was aborted");
            else if (mode == kUntilClose)
                finished = true;
            else
                fail("the connection closed before the end of the body");
            break;
        }
        if (mode == kLength && remaining == 0)
            finished = true;
        if (mode == kChunked && remaining == 0) {
            // Each chunk's data ends with an empty line.
            CmCString line;
            framing = true;
            int32 length = readLine(line, kChunkLineLimit);
            framing = false;
            if (length != 0)
                fail("a chunk does not end with a line end");
        }
    }
    return done;
}

bool FUrlStream::nextChunk()
{
    CmCString line;
    framing = true;
    int32 length = readLine(line, kChunkLineLimit);
    framing = false;
    if (length <= 0)
        return fail(hasTimedOut() ? "the server sent nothing within the time-out" : "a chunk size is missing");
    const char* text = line.getText();
    int64 size = 0;
    int32 digits = 0;
    for (; hexDigitValue(text[digits]) >= 0; ++digits) {
        // Tested before the multiplication, so size stays at most 2^44 + 15 and cannot overflow.
        // The digits "1A" give 1 * 16 + 10 = 26.
        if (size > (int64(1) << 40))
            return fail("a chunk is too large");
        size = size * 16 + hexDigitValue(text[digits]);
    }
    char after = text[digits];
    if (digits == 0 || (after != 0 && after != ';' && after != ' ' && after != '\t'))
        return fail("a chunk size is malformed");
    if (size > 0) {
        remaining = size;
        return true;
    }
    // The last chunk: trailer lines up to an empty one.
    for (int32 i = 0;; ++i) {
        if (i == kTrailerLineLimit)
            return fail("the body's trailer is too long");
        framing = true;
        length = readLine(line, kChunkLineLimit);
        framing = false;
        if (length < 0)
            return fail("the body's trailer is incomplete");
        if (length == 0)
            break;
    }
    finished = true;
    return true;
}
