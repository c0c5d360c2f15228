// The controller of a list of folder paths for dialogs built from descriptions: "pathList" shows the paths'
// texts, "addPath" asks for a folder and appends it unless the list holds it, "removePath" removes the
// selected entry from the texts and from the list. The paths live in a list that the caller supplies
// through FObjectListInterface.
#pragma once

#include "core/CmRef.h"
#include "ui/controls/handlers/FController.h"
#include "ui/controls/values/UValueList.h"

class FPath;
class UStringListValue;

// A list of COM-style objects; each item answers its framework object to the query with the zero
// identifier (CmObject::iid).
class FObjectListInterface : public FInterface
{
public:
    virtual int32 CM_COMCALL getCount() = 0;                  // 3
    // The item at the index (borrowed), null outside the list.
    virtual FInterface* CM_COMCALL getAt(int32 index) = 0;    // 4
    virtual void CM_COMCALL addItem(FInterface* item) = 0;    // 5
    virtual void CM_COMCALL removeItem(FInterface* item) = 0; // 6

protected:
    ~FObjectListInterface() {}
};

class UPathListController : public FController
{
    CM_CLASS_UNREGISTERED (UPathListController, FController)
public:
    enum : int32 { kAddPathTag = 0, kRemovePathTag = 1, kPathListTag = 2 };

    UPathListController();
    // Its own values (targeting the copy) and the same path list with a reference of its own.
    UPathListController(const UPathListController& other);
    ~UPathListController();

    CmObject* getObjectByName(const char* name) override { return values.getObjectByName(name); }

    // Holds the list (null: none) and refills "pathList" with its paths' texts, an empty text for an item
    // that is no path. The list already held changes nothing.
    void setPathList(FObjectListInterface* list);
    FObjectListInterface* getPathList() const { return pathList.get(); }
    // An item of the list is a path equal to it; false without a list.
    bool containsPath(FPath* path);

    UValueList& getValues() { return values; }
    UStringListValue* getPathListValue() const { return pathTexts; }

    // "addPath" or "removePath" set above 0 adds a chosen folder or removes the selected entry.
    void update(CmObject* subject, int32 changeCode) override;

private:
    UPathListController& operator=(const UPathListController&) = delete;

    void addPath();
    void removePath();

    UValueList values;
    UStringListValue* pathTexts;
    CmRef<FObjectListInterface> pathList;
};
