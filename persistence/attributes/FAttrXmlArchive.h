// The XML form of attribute containers: an object document (one root element holding the members of one
// FAttributes) or a root-objects document (a "rootObjects" section of named root entries). Objects that
// cannot be written inline are written once with an identifier and referred to by it elsewhere; the reader
// rebuilds the references after the whole document has been read. Lines end with CR LF, one level is
// three spaces.
#pragma once

#include "persistence/attributes/FAttrArchive.h"

class CmContainer;
class CmStringBuffer;
class FAttrWrittenSet;

class FAttrXmlArchive : public FAttrArchive
{
public:
    enum : int32 { kMaxInlineLevel = 8 }; // objects at this level or deeper are written after the root's members

    FAttrXmlArchive(FStream* stream, bool writing);
    ~FAttrXmlArchive();

    // Nothing reaches the stream when the document cannot be written whole, nor when it holds what the
    // reader refuses (getWriteError tells which).
    [[nodiscard]] bool writeObject(const char* root, FAttributes* attributes);
    [[nodiscard]] bool writeRootObjects(const char* root);
    // Fails with the parser's error for malformed documents, refused elements, data that ends inside an
    // open element, and a document without the root element.
    [[nodiscard]] bool readObject(const char* root, FAttributes* attributes);
    [[nodiscard]] bool readRootObjects(const char* root);

    // The recursive writers. `depth` counts the objects a reader restores inside each other down to the
    // attributes (0 for a document's own) or the object (itself included); an object deeper than the
    // reader restores (FXmlInstance::kMaxRestoring) fails the write as too deep.
    bool writeAttributes(FAttributes* attributes, FAttrWrittenSet* written, CmContainer* deferred, int32 level,
                         int32 depth);
    bool writeObjectInstance(CmObject* object, FAttrWrittenSet* written, CmContainer* deferred, int32 level,
                             const char* name, int32 depth);

    // The parser's error of the last read (0 none) with its text and "Line %d".
    int32 getReadError() const { return readError; }
    const char* getReadErrorText() const;
    void getReadLineText(CmStringBuffer& out) const;

private:
    [[nodiscard]] bool writeObjectDocument(const char* root, FAttributes* attributes);
    [[nodiscard]] bool writeRootObjectsDocument(const char* root);
    [[nodiscard]] bool read(const char* root, FAttributes* target);
    [[nodiscard]] bool writeDeferred(FAttrWrittenSet* written, CmContainer* deferred);
    // Enters an object met first in attributes at `depth`; false (too deep) when a reader would not restore it.
    [[nodiscard]] bool addWritten(CmObject* object, FAttrWrittenSet* written, int32 depth);

    int32 readError;
    int32 readLine;
};

// A reading archive on the stream reads an object document into a new FAttributes; when that succeeds the
// object's restoreAttributes with it gives the result.
[[nodiscard]] bool loadObjectFromStream(FStream* stream, const char* root, CmObject* object);
