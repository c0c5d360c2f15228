// The document of a document program: what the application model reads from and writes to a file through
// the binary object archive, and asks before and after. A program derives its documents from this class
// (registered, so that the archive makes them by name) and stores its content in `load` and `save`.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "platform/files/FPath.h"

class FNPath;

class GDocument : public CmObject
{
    CM_CLASS(GDocument, CmObject)
public:
    GDocument() {}
    // The same file; the copy belongs to no window.
    GDocument(const GDocument& other) : CmObject(other), path(other.path) {}
    ~GDocument() {}

    // The file the document belongs to (the document keeps its own reference; null: none).
    virtual void setPath(FPath* file) { path = file; }
    // Null for a document never saved.
    virtual FPath* getPath() const { return path; }
    // The path the save dialog suggests while the document has no file: "Untitled" in the user's
    // settings folder.
    virtual void getDefaultPath(FNPath& out) const;
    // File "Save" and "Save New Version" are offered only while this answers true.
    virtual bool canSave() { return true; }
    // The document was written.
    virtual void documentSaved() {}
    // Called once after the document was read; false: it cannot be used and is destroyed. Here the
    // document joins the application model's open documents.
    virtual bool open();
    // A read document was opened.
    virtual void documentLoaded(int32 /*reason*/) {}
    // "Revert" replaced the document by the file's content: here it leaves the open documents.
    virtual void close();

private:
    CmRef<FPath> path;
};
