// The description of a creatable component: category, name, class identifier, cardinality and how an
// instance is made (a create function for classes built into the program).
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/FUID.h"

class FComponentDescription;
class FNPath;

// Makes a new instance on behalf of a context object (or null); the caller owns it.
typedef CmObject* (*FComponentCreateFunction)(CmObject* context, FComponentDescription* description);

class FComponentDescription : public CmObject
{
    CM_CLASS_UNREGISTERED(FComponentDescription, CmObject)
public:
    FComponentDescription(const char* category = nullptr, const char* name = nullptr, int32 cardinality = 1,
                          FComponentCreateFunction create = nullptr, const FUID* cid = nullptr);
    FComponentDescription(const FComponentDescription& other);
    ~FComponentDescription() {}

    virtual const CmCString& getName() const { return name; }
    virtual void setName(const char* text) { name.assign(text, -1); }
    virtual const CmCString& getCategory() const { return category; }
    virtual const FUID& getClassId() const { return classId; }
    virtual int32 getCardinality() const { return cardinality; }
    // The maker's texts for a class built into the program.
    virtual CmCString getVendor() const;
    virtual CmCString getUrl() const;
    virtual CmCString getEmail() const;
    // The program file's name and path for a class built into the program.
    virtual CmCString getModuleName() const;
    virtual const FNPath* getModulePath() const;
    // A new instance (the caller owns it) or null; a successful creation marks the class available.
    virtual CmObject* createInstance(CmObject* context);

    // Category first, then name, in the default case mode.
    int32 compare(const CmObject* other) const override;

    bool isAvailable() const { return available; }
    void setAvailable(bool state) { available = state; }
    const CmCString& getFolder() const { return folder; }
    void setFolder(const char* text) { folder.assign(text, -1); }
    // Assigned from the process-wide counter on the first request.
    int32 getSequenceNumber();
    // The number assigned so far, -1 before the first request.
    int32 peekSequenceNumber() const { return sequence; }
    uint32 getClassFlags() const { return classFlags; }
    const CmCString& getSubCategories() const { return subCategories; }
    const CmCString& getVersion() const { return version; }
    const CmCString& getSdkVersion() const { return sdkVersion; }

protected:
    uint32 classFlags;
    CmCString subCategories;
    CmCString version;
    CmCString sdkVersion;
    CmCString folder;
    FComponentCreateFunction createFunction;
    int32 cardinality;
    CmCString name;
    CmCString category;
    FUID classId;
    int32 sequence;
    bool available;
};
