// The placeholder of an archived object: its class name and stored attributes until the object is made
// (once, on first request), then the object.
#pragma once

#include "core/CmCString.h"
#include "persistence/attributes/FXmlObject.h"

class FXmlInstance : public FXmlObject
{
    CM_CLASS_UNREGISTERED(FXmlInstance, FXmlObject)
public:
    // Takes over the caller's reference on the attributes.
    FXmlInstance(uint64 id, const char* className, FAttributes* attributes);
    FXmlInstance(const FXmlInstance& other);
    ~FXmlInstance();

    // Makes the object by class name and restores it from the stored attributes, once, for a reader that
    // names the class it takes. A stored class that is not the expected one (nor derived from it), any
    // class when none is expected, a class that cannot be made and an object that does not restore give
    // null, and the placeholder stays as it is (so that it is written back unchanged). A request met while
    // the object restores itself comes from the object or a part of it, and an object the process cannot
    // hold fails to restore: either is refused, and so is every object whose restoring is under way on
    // this thread; each of them answers null from then on. So is a request that would restore deeper than
    // kMaxRestoring objects inside each other (stored objects that link to the next one in a chain): the
    // placeholder asked for stays as it is.
    CmObject* getObject(const char* expectedClass = nullptr) override;
    // A level of a small object takes some 180 bytes of stack: a 2 MiB stack (the program's and its
    // threads') holds about 11,000, so the bound leaves room for objects that restore with more.
    enum : int32 { kMaxRestoring = 2048 };
    // How many refusals there have been on this thread: a reader of a root that is not a placeholder
    // compares it before and after restoring.
    static int32 countRefusals();
    // Null once the object has been made.
    FAttributes* getAttributes() override { return attributes; }

    const char* getArchiveClassName() const { return className.text(); }

private:
    void refuseRestoring();

    CmObject* object;
    FAttributes* attributes;
    CmCString className;
    FXmlInstance* outer; // the placeholder restoring when this one began restoring
    bool restoring;
    bool refused;
};
