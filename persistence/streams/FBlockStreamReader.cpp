/*
 * Serves reads through a block buffer in front of a target stream. The buffer is split at the
 * reader's place into back bytes already passed and ahead bytes still to come, so the target
 * stands ahead bytes beyond position. A read uses up the ahead bytes before it goes to the target.
 * A seek that stays within back and ahead just moves the split; a longer one moves the target and
 * empties the buffer.
 */
#include "persistence/streams/FBlockStreamReader.h"

#include "core/CmClassRecord.h"

#include <cstring>

CM_REGISTER_CLASS(FBlockStreamReader, 0);

FBlockStreamReader::FBlockStreamReader() : target(nullptr), position(0), back(0), ahead(0) {}

FBlockStreamReader::FBlockStreamReader(FStream* target, uint32 blockSize)
    : target(target), position(0), back(0), ahead(0)
{
    if (target) {
        target->incRef();
        position = target->tell();
        byteOrder = target->byteOrder;
    }
    if (blockSize > 0)
        buffer.setSize(blockSize);
}

FBlockStreamReader::FBlockStreamReader(const FBlockStreamReader& other)
    : FStream(other), target(other.target), buffer(other.buffer), position(other.position), back(other.back),
      ahead(other.ahead)
{
    if (target)
        target->incRef();
}

FBlockStreamReader::~FBlockStreamReader()
{
    if (target)
        target->decRef();
}

int64 FBlockStreamReader::read(void* data, int64 count)
{
    if (!target || count <= 0)
        return 0;
    uint8* out = static_cast<uint8*>(data);
    int64 copied = 0;
    if (ahead > 0) {
        uint32 k = count < int64(ahead) ? uint32(count) : ahead;
        std::memcpy(out, buffer.data + back, k);
        ahead -= k;
        back += k;
        copied = k;
    }
    uint32 blockSize = buffer.size;
    bool ended = false;
    if (blockSize > 0) {
        // Whole blocks go straight into the caller's memory. The buffer then no longer adjoins the
        // position, so back and ahead drop to 0.
        while (count - copied >= int64(blockSize)) {
            int64 got = target->read(out + copied, blockSize);
            if (got <= 0) {
                ended = true;
                break;
            }
            copied += got;
            back = ahead = 0;
        }
        // The rest comes through the buffer: with blocks of 4096, a read of 100 bytes from an
        // empty buffer leaves back at 100 and ahead at 3996.
        while (!ended && copied < count) {
            int64 got = target->read(buffer.data, blockSize);
            if (got <= 0)
                break;
            int64 k = count - copied < got ? count - copied : got;
            std::memcpy(out + copied, buffer.data, size_t(k));
            copied += k;
            back = uint32(k);
            ahead = uint32(got - k);
        }
    } else if (copied < count) {
        int64 got = target->read(out + copied, count - copied);
        if (got > 0)
            copied += got;
    }
    position += copied;
    return copied;
}

int64 FBlockStreamReader::write(const void*, int64) { return 0; }

int64 FBlockStreamReader::seek(int64 offset, int32 mode)
{
    if (mode != 0 && mode != 1)
        return -1;
    int64 delta = mode == 0 ? offset - position : offset;
    // With back 100 and ahead 3996, a seek of -40 in mode 1 gives back 60 and ahead 4036.
    if ((delta >= 0 && delta <= int64(ahead)) || (delta < 0 && -delta <= int64(back))) {
        back = uint32(int64(back) + delta);
        ahead = uint32(int64(ahead) - delta);
        position += delta;
        return position;
    }
    // The target stands beyond position by the ahead bytes, so a relative move has to be made
    // absolute first.
    int64 to = mode == 0 ? offset : position + offset;
    if (target)
        target->seek(to, 0);
    position = to;
    back = ahead = 0;
    return position;
}

bool FBlockStreamReader::flush()
{
    if (!target)
        return true;
    bool flushed = target->flush();
    back = ahead = 0;
    position = target->tell();
    return flushed;
}
