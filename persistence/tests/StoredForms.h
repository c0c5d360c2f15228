// The four stored forms of an object that holds objects, for tests of what their readers refuse: the
// object written by the project's own writers and read back as a reader of stored files reads it.
#pragma once

#include "core/CmRef.h"
#include "persistence/attributes/FAttrBinaryArchive.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace storedforms {

// Reads the object back from its form: null when the read fails, `told` then says whether it was told.
typedef std::function<CmRef<CmObject>(CmObject* object, bool& told)> Form;

struct NamedForm
{
    const char* name;
    Form form;
};

template <class Archive> CmRef<CmObject> throughObjectArchive(CmObject* object, bool& told)
{
    auto stream = cmNew<FMemoryStream>();
    {
        Archive writer(stream, true);
        EXPECT_TRUE(writer.writeObject(object));
    }
    stream->rewind();
    Archive reader(stream, false);
    auto read = CmRef<CmObject>::adopt(reader.readObject("CmObject"));
    told = reader.getStatus() != kArchiveOk;
    return read;
}

// An attribute document whose member "Object" is the object, written and read by `archive`; the object
// is then made as the readers of stored roots make it.
inline CmRef<CmObject> throughAttributes(CmObject* object, bool& told,
                                         bool (*archive)(FStream*, FAttributes*, bool writing))
{
    auto stream = cmNew<FMemoryStream>();
    auto stored = cmNew<FAttributes>();
    stored->setObject("Object", object, false);
    EXPECT_TRUE(archive(stream, stored, true));
    stream->rewind();
    auto read = cmNew<FAttributes>();
    if (!archive(stream, read, false)) {
        told = true;
        return CmRef<CmObject>();
    }
    const int32 refusedBefore = FXmlInstance::countRefusals();
    auto made = CmRef<CmObject>::adopt(read->getObject("Object", "CmObject"));
    told = FXmlInstance::countRefusals() != refusedBefore;
    // Asked again, a refused object stays refused.
    EXPECT_EQ(!made, !CmRef<CmObject>::adopt(read->getObject("Object", "CmObject")));
    return made;
}

inline bool xmlDocument(FStream* stream, FAttributes* attributes, bool writing)
{
    FAttrXmlArchive archive(stream, writing);
    return writing ? archive.writeObject("Doc", attributes) : archive.readObject("Doc", attributes);
}

inline bool binaryAttributes(FStream* stream, FAttributes* attributes, bool writing)
{
    FAttrBinaryArchive archive(stream, writing);
    return writing ? archive.write(attributes) : archive.read(attributes);
}

inline std::vector<NamedForm> allForms()
{
    return {
        {"object archive", throughObjectArchive<FObjectArchive>},
        {"binary archive", throughObjectArchive<FBinaryArchive>},
        {"XML attributes", [](CmObject* object, bool& told) { return throughAttributes(object, told, xmlDocument); }},
        {"binary attributes",
         [](CmObject* object, bool& told) { return throughAttributes(object, told, binaryAttributes); }},
    };
}

} // namespace storedforms
