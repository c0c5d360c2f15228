// The attribute form of the memory stream.
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"

#include <cstring>

// The attribute is handed the stream's own block, so the block has to stay in place while the
// attribute is in use.
bool FMemoryStream::storeAttributes(FAttributes& attributes)
{
    attributes.setBinary("Data", data, uint32(size), false);
    return true;
}

bool FMemoryStream::restoreAttributes(FAttributes& attributes)
{
    uint32 length = attributes.getBinarySize("Data");
    const void* bytes = attributes.getBinaryData("Data");
    // Sizing comes before the copy, so a block that cannot grow fails the restore here.
    if (!setSize(length) || size != int64(length))
        return false;
    if (length == 0)
        return true;
    rewind();
    // Bytes stored without a copy may be this very block, which then needs no move.
    if (bytes != data)
        std::memmove(data, bytes, length);
    return true;
}
