/*
 * Builds block copies, comparison, counted texts and line reading on the read, write, seek and
 * tell that a subclass supplies. The bulk loops move data through 1024-byte stack blocks and take
 * a read shorter than asked as the end of the source. All operations share one position, so line
 * reading and the size probe seek to put it back where it belongs. Calls from components enter
 * through the interface part, which passes them to the owning object.
 */
#include "persistence/streams/FStream.h"

#include "core/CmBuffer.h"
#include "core/CmClassRecord.h"

#include <cstdlib>
#include <cstring>

CM_REGISTER_CLASS_NOFACTORY(FStream, 0);
CM_DEFINE_IID(FStreamInterface, 0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

namespace {

const int32 kStreamBlockSize = 1024;
// Step by which a block grows while reading from a stream that cannot tell its size.
const uint32 kStreamGrowthStep = 0x10000;

} // namespace

FStream::FStream() : streamPart(this) {}

FStream::FStream(const FStream& other)
    : CmObject(other), FStreamer(other), streamPart(this), fileType(other.fileType)
{
}

// The interface part is not assigned: it points to its own stream and must go on doing so.
FStream& FStream::operator=(const FStream& other)
{
    FStreamer::operator=(other);
    fileType = other.fileType;
    return *this;
}

tresult CM_COMCALL FStream::queryInterface(const FUIDBytes iid, void** obj)
{
    if (FUID::equal(iid, FStreamInterface::iid.bytes())) {
        // The reference is counted on the whole object, since the part handed out has no count of
        // its own.
        incRef();
        *obj = static_cast<FStreamInterface*>(&streamPart);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool FStream::flush() { return true; }
bool FStream::isValid() { return true; }
bool FStream::copyTo(FStream* destination) { return destination && destination->copyFrom(this); }
void FStream::setObserver(UProgressNotifier*) {}

// Writes at this stream's current position, which is not rewound. A source of 2500 bytes arrives
// as 1024, 1024 and 452; one of 2048 needs a third read that delivers 0 to end the loop.
bool FStream::copyFrom(FStream* source)
{
    if (!source)
        return false;
    if (source->tell() != 0)
        source->rewind();
    char block[kStreamBlockSize];
    for (;;) {
        int64 got = source->read(block, kStreamBlockSize);
        if (got < 0)
            return false; // refused, e.g. by an aborted progress notifier
        if (got > 0 && write(block, got) != got)
            return false;
        if (got < kStreamBlockSize)
            return true;
    }
}

// For a count of 1500 the requests are 1024 and 476. Bytes that arrive in a short read are still
// written, so a false result can leave a partial copy behind.
bool FStream::copyBytesFrom(FStream* source, uint32 count)
{
    if (!source)
        return false;
    char block[kStreamBlockSize];
    while (count > 0) {
        int32 want = count < uint32(kStreamBlockSize) ? int32(count) : kStreamBlockSize;
        int64 got = source->read(block, want);
        if (got < 0)
            return false;
        if (got > 0 && write(block, got) != got)
            return false;
        if (got < want)
            return false;
        count -= uint32(want);
    }
    return true;
}

bool FStream::copyBytesTo(FStream* destination, uint32 count)
{
    return destination && destination->copyBytesFrom(this, count);
}

bool FStream::isEqualContent(FStream* other)
{
    if (!other)
        return false;
    if (other->tell() != 0)
        other->rewind();
    if (tell() != 0)
        rewind();
    char mine[kStreamBlockSize];
    char theirs[kStreamBlockSize];
    for (;;) {
        int64 a = read(mine, kStreamBlockSize);
        int64 b = other->read(theirs, kStreamBlockSize);
        if (a != b)
            return false;
        if (a > 0 && std::memcmp(mine, theirs, size_t(a)) != 0)
            return false;
        if (a < kStreamBlockSize)
            return true;
    }
}

bool FStream::writeStr(const char* text)
{
    uint32 length = text ? uint32(std::strlen(text)) + 1 : 0;
    // writeInt32 notes its own failure, so only the character write below has to note one.
    if (!writeInt32(int32(length)))
        return false;
    if (length == 0)
        return true;
    if (write(text, length) == int64(length))
        return true;
    noteFailedTransfer();
    return false;
}

// The 4-byte length plus the characters and their zero: "ab" takes 2 + 5 = 7 bytes.
int32 FStream::storedStrSize(const char* text) const { return text ? int32(std::strlen(text)) + 5 : 4; }

char* FStream::readStr()
{
    int32 length = 0;
    if (!readInt32(&length))
        return nullptr;
    if (length < 1) {
        if (length < 0)
            noteFailedTransfer(); // corrupt length
        return nullptr;
    }
    CmByteBuffer block;
    if (!readBlock(block, uint32(length))) {
        noteFailedTransfer();
        return nullptr;
    }
    // The last byte is forced to zero, so a damaged text still ends inside its block.
    block.data[length - 1] = 0;
    return reinterpret_cast<char*>(block.detach());
}

int64 FStream::getRemaining()
{
    int64 position = tell();
    if (position < 0)
        return -1;
    int64 end = seek(0, 2);
    // The seek back is evaluated first, so the position is restored even when the end could not be
    // found.
    if (seek(position, 0) != position || end < 0)
        return -1;
    return end > position ? end - position : 0;
}

bool FStream::readBlock(CmByteBuffer& into, uint32 count)
{
    // Reading goes into a local block; the caller's block is replaced only by take, after the last
    // byte has arrived.
    CmByteBuffer block;
    if (count > 0) {
        int64 left = getRemaining();
        if (left >= 0 && int64(count) > left)
            return false;
        // Where the stream cannot tell its size, the block grows only as bytes arrive.
        uint32 first = left >= 0 || count < kStreamGrowthStep ? count : kStreamGrowthStep;
        if (!block.setSize(first))
            return false;
        uint32 got = 0;
        while (got < count) {
            if (got == block.size) {
                // Doubling stops where it would pass count: 200000 bytes from a stream of unknown
                // size grow the block as 65536, 131072, 200000. Comparing with half of count also
                // keeps the product from overflowing.
                uint32 next = block.size <= count / 2 ? block.size * 2 : count;
                if (!block.setSize(next))
                    return false;
            }
            int64 n = read(block.data + got, int64(block.size - got));
            if (n <= 0)
                return false;
            got += uint32(n);
        }
    }
    block.fill = count;
    into.take(block);
    return true;
}

int64 FStream::writeText(const char* text, bool withZero)
{
    if (!text)
        return 0;
    int64 length = int64(std::strlen(text)) + (withZero ? 1 : 0);
    return write(text, length);
}

int64 FStream::readTextLine(char* buffer, int64 size)
{
    if (!buffer || size < 1)
        return 0;
    int64 stored = 0;
    while (stored < size) {
        char c;
        if (read(&c, 1) != 1)
            break;
        buffer[stored++] = c;
        if (c == '\n' || c == 0)
            break;
    }
    // A line "ab" with CR LF is cut from 4 stored bytes to 2, while a line feed without a carriage
    // return stays in the text.
    if (stored >= 2 && buffer[stored - 1] == '\n' && buffer[stored - 2] == '\r')
        stored -= 2;
    if (stored < size)
        buffer[stored] = 0;
    else
        buffer[size - 1] = 0;
    return int64(std::strlen(buffer));
}

// A first pass reads byte by byte to find the range to keep; a second seeks back and reads that
// range at once, so the stream must be able to seek. In mode 1, two blanks, "ab", a blank and CR
// LF from position 0 give start 2, end 3 and next 7.
bool FStream::readLine(CmBuffer* line, int8 mode)
{
    int64 position = tell(); // position of the byte about to be read
    int64 start = -1;
    int64 end = -1;
    char c;
    if (read(&c, 1) != 1)
        return false;
    bool atEnd = false;
    while (c != '\r' && c != '\n') {
        bool counts = mode == 0 || (mode == 1 && c != ' ' && c != '\t');
        if (counts) {
            end = position;
            if (start < 0)
                start = position;
        }
        ++position;
        if (read(&c, 1) != 1) {
            atEnd = true;
            break;
        }
    }
    int64 next = position;
    if (!atEnd) {
        ++next; // the line end just read
        // A run of line ends is taken as one, so empty lines after this one are skipped. The byte
        // that ends the run was read too far, and the seek to next gives it back.
        while (read(&c, 1) == 1 && (c == '\r' || c == '\n'))
            ++next;
    }
    if (line) {
        CmByteBuffer& block = line->getBlock();
        block.resetFill();
        if (start >= 0) {
            uint32 length = uint32(end - start + 1);
            seek(start, 0);
            if (block.reserve(length + 1)) {
                int64 got = read(block.data, length);
                block.fill = got > 0 ? uint32(got) : 0;
            }
        } else {
            block.reserve(1);
        }
        if (block.fill < block.size)
            block.data[block.fill] = 0;
    }
    seek(next, 0);
    return true;
}

// The interface part: every operation goes to the stream object.

tresult CM_COMCALL FStream::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    return owner->queryInterface(iid, obj);
}

uint32 CM_COMCALL FStream::InterfacePart::addRef() { return owner->addRef(); }
uint32 CM_COMCALL FStream::InterfacePart::release() { return owner->release(); }

tresult CM_COMCALL FStream::InterfacePart::read(void* buffer, int32 count, int32* done)
{
    if (count < 0 || (!buffer && count > 0))
        return kInvalidArgument;
    int64 got = owner->read(buffer, count);
    // done is set only when bytes arrived; with the false result the caller's variable keeps its
    // old value.
    if (got > 0) {
        if (done)
            *done = int32(got);
        return kResultOk;
    }
    return kResultFalse;
}

tresult CM_COMCALL FStream::InterfacePart::write(const void* buffer, int32 count, int32* done)
{
    if (count < 0 || (!buffer && count > 0))
        return kInvalidArgument;
    int64 written = owner->write(buffer, count);
    if (written < 0 || written < count)
        return kResultFalse;
    if (done)
        *done = int32(written);
    return kResultOk;
}

tresult CM_COMCALL FStream::InterfacePart::seek(int64 offset, int32 mode, int64* newPosition)
{
    if (mode < 0 || mode > 2)
        mode = 0;
    int64 position = owner->seek(offset, mode);
    if (newPosition)
        *newPosition = position;
    return position >= 0 ? kResultOk : kResultFalse;
}

tresult CM_COMCALL FStream::InterfacePart::tell(int64* position)
{
    if (!position)
        return kInvalidArgument;
    *position = owner->tell();
    return kResultOk;
}
