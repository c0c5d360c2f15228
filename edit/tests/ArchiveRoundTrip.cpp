/*
 * Sends an object through a memory stream and back, as an XML document of its attributes or
 * through the binary object archive.
 */
#include "edit/tests/ArchiveRoundTrip.h"

#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

bool roundTripXml(CmObject* object, CmObject* into)
{
    auto stored = cmNew<FAttributes>();
    // An object that reports nothing stored ends the trip before a document is written.
    if (!object->storeAttributes(*stored))
        return false;
    auto stream = cmNew<FMemoryStream>();
    {
        // The scope ends the writer before the stream is rewound, so nothing it does on
        // destruction can disturb the reading.
        FAttrXmlArchive writer(stream, true);
        if (!writer.writeObject("Doc", stored))
            return false;
    }
    stream->rewind();
    auto read = cmNew<FAttributes>();
    FAttrXmlArchive reader(stream, false);
    return reader.readObject("Doc", read) && into->restoreAttributes(*read);
}

CmRef<CmObject> roundTripBinary(CmObject* object)
{
    auto stream = cmNew<FMemoryStream>();
    {
        FObjectArchive writer(stream, true);
        writer.writeObject(object);
        EXPECT_EQ(writer.getStatus(), 0);
    }
    stream->rewind();
    FObjectArchive reader(stream, false);
    // The reference that comes with the read object passes to the caller.
    return CmRef<CmObject>::adopt(reader.readObject("CmObject"));
}
