/*
 * Edits a list of paths through three values: two switches that add and remove, and a string list
 * that shows the path texts. The texts and pathList run in parallel, and removal uses one index
 * for both, so a change to one must be matched at the same place in the other. setPathList
 * rebuilds the texts, while addPath and removePath change both sides; update starts those two by
 * tag.
 */
#include "ui/controls/handlers/UPathListController.h"

#include "core/CmCString.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FPath.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UValue.h"

namespace path_list {

// The path behind a list item, or null.
FPath* pathOf(FInterface* item) { return item ? cmCastInterface<FPath>(item) : nullptr; }

} // namespace path_list

UPathListController::UPathListController() : pathTexts(nullptr)
{
    values.addBoolValue(this, kAddPathTag, "addPath");
    values.addBoolValue(this, kRemovePathTag, "removePath");
    pathTexts = values.addStringListValue(this, kPathListTag, "pathList");
}

UPathListController::UPathListController(const UPathListController& other)
    : FController(other), values(other.values), pathTexts(nullptr), pathList(other.pathList)
{
    // The copied values would still tell the original.
    values.setAllTargets(this);
    // Found by tag among the copy's own values, because the other controller's pointer leads to
    // the other's value.
    pathTexts = static_cast<UStringListValue*>(values.findValue(kPathListTag));
}

UPathListController::~UPathListController()
{
    // A value that a view still holds must not tell a controller that is gone.
    values.setAllTargets(nullptr);
    values.removeAll();
    pathTexts = nullptr;
    pathList = nullptr;
}

void UPathListController::setPathList(FObjectListInterface* list)
{
    // Setting the same list again does not rebuild the texts, even if its items have changed
    // since.
    if (list == pathList.get())
        return;
    pathList = list;
    if (!pathTexts)
        return;
    {
        // Signals are off only inside this block, so dependants hear the one signal after it
        // instead of one for each string.
        UValueSwitchHold quiet(pathTexts, UValueSwitchHold::kSignals, false);
        pathTexts->removeAllStrings();
        const int32 count = list ? list->getCount() : 0;
        for (int32 i = 0; i < count; ++i) {
            FPath* path = path_list::pathOf(list->getAt(i));
            // An item that is not a path still gets an empty text, which keeps the indexes equal:
            // with such an item at 1, the text at 2 still belongs to item 2.
            pathTexts->addString(path ? path->getFullPathText().text() : "");
        }
    }
    pathTexts->signal(1);
}

bool UPathListController::containsPath(FPath* path)
{
    if (!pathList || !path)
        return false;
    const int32 count = pathList->getCount();
    for (int32 i = 0; i < count; ++i) {
        FPath* item = path_list::pathOf(pathList->getAt(i));
        // Compared with isEqual, so a separate object for the same path counts as a duplicate.
        if (item && item->isEqual(path))
            return true;
    }
    return false;
}

void UPathListController::addPath()
{
    FNFileSystem* files = FNFileSystem::instance();
    auto chosen = CmRef<FPath>::adopt(files ? files->browseForFile(nullptr, "") : nullptr);
    // Without a file system or a chosen file nothing changes, and neither does it for a path
    // already listed.
    if (!chosen || containsPath(chosen.get()))
        return;
    if (pathList)
        pathList->addItem(chosen.get());
    if (pathTexts)
        pathTexts->addString(chosen->getFullPathText().text());
}

void UPathListController::removePath()
{
    if (!pathTexts)
        return;
    // Read before removeString, since removing the text may change the selected index, which is
    // needed again for pathList.
    const int32 index = pathTexts->getValue();
    pathTexts->removeString(index);
    if (!pathList)
        return;
    if (FInterface* item = pathList->getAt(index))
        pathList->removeItem(item);
}

void UPathListController::update(CmObject* subject, int32)
{
    UValue* value = cmCast<UValue>(subject);
    if (!value)
        return;
    switch (value->getTag()) {
    case kAddPathTag:
        // Only a nonzero value acts; the return to 0 does nothing.
        if (value->getValue() != 0)
            addPath();
        break;
    case kRemovePathTag:
        if (value->getValue() != 0)
            removePath();
        break;
    default:
        break;
    }
}
