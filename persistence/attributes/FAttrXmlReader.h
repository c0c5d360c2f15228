// The reader of the attribute archive's XML form: a parser subclass that works by recursive descent, each
// element that opens a nested set parsing its content with a context of its own.
#pragma once

#include "persistence/attributes/FXmlInstanceRegistry.h"
#include "persistence/xml/FXmlParser.h"

class CmObject;
class FAttributes;
class FAttrXmlArchive;
class FXmlInstance;

// The userData record of the reader's parse calls.
struct FAttrXmlContext
{
    enum : int32 {
        kObject = 0,      // an inline object or a non-empty root entry
        kMember = 1,      // a "member" element
        kBinary = 2,      // a "bin" element
        kIntList = 3,
        kFloatList = 4,
        kStringList = 5,
        kObjectList = 6,
        kSubList = 7,
        kSubListItem = 8, // an "item" of a list of type "list"
        kDocument = 9     // target: the root element's name
    };
    FAttrXmlContext(int32 kind, void* target) : kind(kind), target(target), digitCount(0), digits{0, 0} {}

    int32 kind;
    void* target;
    int32 digitCount;
    uint8 digits[2];
};

class FAttrXmlReader : public FXmlParser
{
public:
    // The root lists are null when reading an object document; the document target is null when reading
    // a root-objects document.
    FAttrXmlReader(FStream* stream, FAttrXmlArchive* archive, FAttributes* documentTarget,
                   FAttributes* referencedRoots, FAttributes* storedRoots);
    ~FAttrXmlReader();

    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override;
    bool endElement(const char* name, void* userData) override;
    void characters(const char* text, int32 length, void* userData) override;

    // Every reference gets the instance of the same identifier as its target; references without one keep
    // none.
    void resolveReferences();
    // True once the expected root element was met.
    bool sawRoot() const { return rootSeen; }

private:
    FAttributes* targetAttributes(const FAttrXmlContext* context) const;
    bool readNested(int32 kind, CmObject* target, bool isEmpty);
    // Reads past an element the reader does not take, with everything inside it.
    bool passOver(bool isEmpty);
    bool startList(FAttributes* target, const char* memberName, CmArray* attributes, bool isEmpty);
    bool startItem(FAttrXmlContext* context, CmArray* attributes, bool isEmpty);
    bool startObject(FAttrXmlContext* context, FAttributes* target, const char* memberName, CmArray* attributes,
                     bool isEmpty);
    bool startRoot(const char* memberName, CmArray* attributes, bool isEmpty);
    void noteInstance(FXmlInstance* instance);

    FAttributes* referencedRoots;
    FAttributes* storedRoots;
    FAttributes* documentTarget;
    FAttrXmlArchive* archive;
    // Every FXmlInstance read, found by identifier, and every FXmlReference made (both retained, so that
    // replaced members cannot dangle).
    FXmlInstanceRegistry registry;
    bool rootSeen;
};
