/*
 * Compares byte blocks and moves them through streams. An archive load or save passes the
 * archive's stream to readFromStream or writeToStream; the two share one field order and must
 * change together.
 */
#include "core/CmBuffer.h"

#include "core/CmClassRecord.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

CM_REGISTER_CLASS(CmBuffer, 0);

CmBuffer::CmBuffer(const CmBuffer* other)
{
    if (other)
        block.assign(other->block);
}

bool CmBuffer::isEqual(const CmObject* other) const
{
    // The class check has to come before the static_cast, which verifies nothing.
    if (!other || !other->isTypeOf("CmBuffer"))
        return false;
    return block.isEqual(static_cast<const CmBuffer*>(other)->block);
}

bool CmBuffer::load(FArchive& archive) { return readFromStream(archive.getStream()); }

bool CmBuffer::save(FArchive& archive) { return writeToStream(archive.getStream()); }

bool CmBuffer::readFromStream(FStream* stream)
{
    if (!stream)
        return false;
    uint32 size = 0;
    uint32 fill = 0;
    if (!stream->readUInt32(&size) || !stream->readUInt32(&fill))
        return false;
    // Reading into a local block keeps the present one intact until the last step has succeeded.
    CmByteBuffer read;
    if (!stream->readBlock(read, size)) {
        stream->noteFailedTransfer();
        return false;
    }
    // A stored fill of 12 with a size of 8 becomes 8.
    read.fill = fill <= size ? fill : size;
    block.take(read);
    return true;
}

bool CmBuffer::writeToStream(FStream* stream)
{
    if (!stream)
        return false;
    if (!stream->writeUInt32(block.size) || !stream->writeUInt32(block.fill))
        return false;
    if (block.size > 0 && stream->write(block.data, block.size) != int64(block.size)) {
        stream->noteFailedTransfer();
        return false;
    }
    return true;
}
