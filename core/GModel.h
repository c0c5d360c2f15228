// A named model object: the base of the studio and of the preferences, and a typical subject of change
// notification. Subclasses answer whether they were modified and clear the marks.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class UBitmap;

class GModel : public CmObject
{
    CM_CLASS(GModel, CmObject)
public:
    explicit GModel(const char* name = nullptr) : name(name) {}
    GModel(const GModel& other) : CmObject(other), name(other.name) {}
    ~GModel() {}

    static CmObject* create() { return new GModel(); }

    // Slots 25 to 31, after those of CmObject.
    virtual void reservedHook() {}
    virtual bool isModified() { return false; }
    virtual void clearModified() {}
    virtual int32 reservedQuery(int32) { return 0; }
    virtual void setName(const char* text) { name = text; }
    virtual const char* getName() const { return name.text(); }
    virtual int32 reservedCount() { return 0; }
    // The model's icon, not held for the caller; none here.
    virtual UBitmap* getIcon() const { return nullptr; }

    // The name as a counted string.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // The text member "Name", which shares the model's characters (store or flatten it before the name
    // changes).
    bool storeAttributes(FAttributes& attributes) override;
    // False when "Name" is missing.
    bool restoreAttributes(FAttributes& attributes) override;

protected:
    CmCString name;
};
