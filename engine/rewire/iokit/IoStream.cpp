/*
 * Reads and writes a file through the IoFile obtained at open, with an optional read-ahead buffer
 * in front of it. The typed and text methods end in read and write, and the scalar ones can
 * reverse their bytes on the way. While data is read ahead, the file stands waiting bytes beyond
 * the stream's own position; tell subtracts them, and writing, resizing, flushing or switching the
 * buffer first moves the file back. Unread bytes sit at the buffer's end, so one counter gives
 * both their number and their place.
 */
#include "engine/rewire/iokit/IoStream.h"

#include "engine/rewire/iokit/IoFile.h"
#include "engine/rewire/iokit/IoFileSystem.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace iostream_detail {

void reverseBytes(uint8* bytes, int32 size)
{
    for (int32 i = 0, j = size - 1; i < j; i++, j--) {
        uint8 t = bytes[i];
        bytes[i] = bytes[j];
        bytes[j] = t;
    }
}

}  // namespace iostream_detail

IoStream::IoStream(const IoPath& initial) : file(nullptr), buffer(nullptr), waiting(0), swapBytes(0), path(nullptr)
{
    setPath(initial);
}

IoStream::~IoStream()
{
    close();
    free(buffer);
}

void IoStream::destroy() { delete this; }

// Takes over the text as it is, and does not touch a file that is already open.
void IoStream::setPath(const IoPath& other) { path.setText(other.getTextPointer()); }

bool IoStream::open(int32 mode)
{
    // With a file already open the call succeeds and the new mode is ignored; changing the mode
    // takes a close first.
    if (!file)
        file = IoFileSystem::getInstance()->openFile(*this, mode);
    return file != nullptr;
}

// The read-ahead is forgotten without seeking back, as the file object goes away. The buffer
// itself is kept for a later open.
void IoStream::close()
{
    if (file)
        file->destroy();
    file = nullptr;
    waiting = 0;
}

bool IoStream::isOpen() const { return file != nullptr; }

void IoStream::dropReadAhead()
{
    if (file && waiting > 0) {
        // With 65536 bytes read ahead from position 0 and 100 delivered, waiting is 65436 and the
        // file goes back from 65536 to 100.
        int64 position = file->tell() - waiting;
        file->seek(position, 0);
    }
    waiting = 0;
}

int64 IoStream::tell()
{
    if (!file)
        return -1;
    int64 position = file->tell();
    return position < 0 ? -1 : position - waiting;
}

bool IoStream::rewind()
{
    waiting = 0;
    return file ? file->rewind() : false;
}

// A target inside the read-ahead is reached by shrinking waiting alone: at position 100 with 50
// bytes waiting, a seek to 120 leaves 30. Targets before the current position or beyond the
// read-ahead go to the file.
int64 IoStream::seek(int64 offset, int32 mode)
{
    if (!file)
        return -1;
    if (waiting > 0) {
        int64 current = tell();
        int64 target = mode == 0 ? offset : mode == 1 ? current + offset : getSize() - offset;
        if (target >= current && target <= current + waiting) {
            waiting -= target - current;
            return target;
        }
        // This has to come before the file's seek, because mode 1 counts from the file's position,
        // which must first match the stream's.
        dropReadAhead();
    }
    return file->seek(mode == 2 ? -offset : offset, mode);
}

void IoStream::flush()
{
    dropReadAhead();
    if (file)
        file->flush();
}

bool IoStream::setSize(int64 size)
{
    if (!file)
        return false;
    dropReadAhead();
    return file->setSize(size);
}

int64 IoStream::getSize() { return file ? file->getSize() : 0; }

void IoStream::setSwapBytes(bool swap) { swapBytes = swap ? 1 : 0; }

bool IoStream::getSwapBytes() const { return swapBytes != 0; }

// Without a buffer this is a plain file read. With one, it alternates between handing out waiting
// bytes and refilling until count is reached.
int32 IoStream::read(void* data, int32 count)
{
    if (!file || count <= 0)
        return 0;
    if (!buffer)
        return file->read(data, count);
    uint8* out = (uint8*)data;
    int32 delivered = 0;
    while (delivered < count) {
        if (waiting > 0) {
            int32 take = (int32)(waiting < count - delivered ? waiting : count - delivered);
            memcpy(out + delivered, buffer + kBufferSize - waiting, take);
            waiting -= take;
            delivered += take;
            continue;
        }
        int32 wanted = count - delivered;
        // A request larger than the buffer gains nothing from it and goes straight to the caller's
        // memory. Since waiting is 0 here, the file already stands at the right position.
        if (wanted > kBufferSize) {
            int32 got = file->read(out + delivered, wanted);
            return delivered + (got > 0 ? got : 0);
        }
        int64 rest = getSize() - tell();
        // Near the end of the file a refill asks for just what is left: with 100 bytes remaining,
        // n is 100 and they land in the buffer's last 100 bytes.
        int32 n = rest < kBufferSize ? (int32)rest : (int32)kBufferSize;
        if (n <= 0)
            return 0;
        int32 got = file->read(buffer + kBufferSize - n, n);
        if (got < n) {
            // Keep what did arrive at the buffer's end, so the stream's position stays true.
            if (got > 0) {
                // The two ranges overlap once got is more than half of n, which rules out memcpy.
                memmove(buffer + kBufferSize - got, buffer + kBufferSize - n, got);
                waiting = got;
            }
            return 0;
        }
        waiting = n;
    }
    return delivered;
}

int32 IoStream::write(const void* data, int32 count)
{
    if (!file)
        return -1;
    // Otherwise the data would land behind the bytes read ahead instead of at the stream's
    // position.
    dropReadAhead();
    return file->write(data, count);
}

// Works on a copy so the caller's value is not reversed. The size must not exceed the 8 bytes of
// the local array; the callers pass 1, 2, 4 or 8.
bool IoStream::writeValue(const void* value, int32 size)
{
    if (!isOpen())
        return false;
    uint8 bytes[8];
    memcpy(bytes, value, size);
    if (swapBytes)
        iostream_detail::reverseBytes(bytes, size);
    return write(bytes, size) == size;
}

bool IoStream::readValue(void* value, int32 size)
{
    if (!isOpen())
        return false;
    uint8 bytes[8];
    // A short read returns before the copy, so the caller's value keeps its old content.
    if (read(bytes, size) != size)
        return false;
    if (swapBytes)
        iostream_detail::reverseBytes(bytes, size);
    memcpy(value, bytes, size);
    return true;
}

bool IoStream::writeString(const char* text, bool withNul)
{
    if (!isOpen() || !text)
        return false;
    size_t length = strlen(text) + (withNul ? 1 : 0);
    if (length > INT_MAX)
        return false;
    return writeBuffer(text, (int32)length);
}

bool IoStream::writeBuffer(const void* data, int32 count)
{
    if (!isOpen() || count < 0)
        return false;
    return write(data, count) == count;
}

// The answer counts bytes, not elements, and the bytes are not swapped. The product is formed in
// 64 bits, so 65536 times 65536 is seen as too large instead of wrapping to 0.
int32 IoStream::writeArray(const void* data, int32 elementSize, int32 count)
{
    int64 bytes = (int64)elementSize * count;
    if (!isOpen() || elementSize < 0 || count < 0 || bytes > INT_MAX)
        return 0;
    int32 done = write(data, (int32)bytes);
    return done > 0 ? done : 0;
}

bool IoStream::writeDouble(double value) { return writeValue(&value, 8); }
bool IoStream::writeFloat(float value) { return writeValue(&value, 4); }
bool IoStream::writeInt32(int32 value) { return writeValue(&value, 4); }
bool IoStream::writeUInt32(uint32 value) { return writeValue(&value, 4); }
bool IoStream::writeInt16(int16 value) { return writeValue(&value, 2); }
bool IoStream::writeUInt16(uint16 value) { return writeValue(&value, 2); }
bool IoStream::writeInt8(int8 value) { return writeValue(&value, 1); }
bool IoStream::writeUInt8(uint8 value) { return writeValue(&value, 1); }
bool IoStream::writeChar(char value) { return writeInt8((int8)value); }
bool IoStream::writeBool(bool value) { return writeUInt8(value ? 1 : 0); }

bool IoStream::readDouble(double& value) { return readValue(&value, 8); }
bool IoStream::readFloat(float& value) { return readValue(&value, 4); }
bool IoStream::readInt32(int32& value) { return readValue(&value, 4); }
bool IoStream::readUInt32(uint32& value) { return readValue(&value, 4); }
bool IoStream::readInt16(int16& value) { return readValue(&value, 2); }
bool IoStream::readUInt16(uint16& value) { return readValue(&value, 2); }
bool IoStream::readInt8(int8& value) { return readValue(&value, 1); }
bool IoStream::readUInt8(uint8& value) { return readValue(&value, 1); }

bool IoStream::readChar(char& value)
{
    int8 v = 0;
    if (!readInt8(v))
        return false;
    value = (char)v;
    return true;
}

bool IoStream::readBool(bool& value)
{
    uint8 v = 0;
    if (!readUInt8(v))
        return false;
    value = v != 0;
    return true;
}

bool IoStream::writeLine(const char* text)
{
    return writeString(text, false) && writeUInt8('\n');
}

// Stops at a line feed, carriage return, NUL or failed read, and the stopping character is
// consumed but not stored. A line longer than size - 1 is cut there, and the next call goes on
// with its rest. An empty line and the end of the data both answer 0.
int32 IoStream::readLine(char* destination, int32 size)
{
    if (!destination || size <= 0)
        return 0;
    int32 length = 0;
    while (length < size - 1) {
        char c = 0;
        if (read(&c, 1) != 1 || c == '\n' || c == '\r' || c == 0)
            break;
        destination[length++] = c;
    }
    destination[length] = 0;
    return length;
}

bool IoStream::readLineOk(char* destination, int32 size) { return readLine(destination, size) >= 1; }

bool IoStream::readBuffer(void* data, int32 count)
{
    if (!isOpen() || count < 0)
        return false;
    return read(data, count) == count;
}

int32 IoStream::readArray(void* data, int32 elementSize, int32 count)
{
    int64 bytes = (int64)elementSize * count;
    if (!isOpen() || elementSize < 0 || count < 0 || bytes > INT_MAX)
        return 0;
    return read(data, (int32)bytes);
}

void IoStream::setBuffered(bool on)
{
    // The position must be put right before the buffer is freed, since waiting describes bytes
    // inside it. If the allocation fails, the stream goes on unbuffered.
    dropReadAhead();
    if (on && !buffer)
        buffer = (uint8*)calloc(1, kBufferSize);
    if (!on) {
        free(buffer);
        buffer = nullptr;
    }
}

int32 IoStream::getBlockSize() const { return kBlockSize; }
