/*
 * Keeps a path and its text in step: typed text goes through applyText into the path, and a path
 * set or chosen goes through updateText into the value. update receives the values' changes and
 * picks by tag between the typed text and the file dialog. The constructors make the values before
 * they set a path, because setPath writes the text at once. setPath itself does not signal the
 * path.
 */
#include "ui/controls/handlers/UPathController.h"

#include "core/CmCString.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPath.h"
#include "ui/controls/menus/UPathSelectorView.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/dialogs/UFileSelector.h"

UPathController::UPathController(FPath* given) : pathKind(kFolderKind), options(0), textValue(nullptr)
{
    addValues();
    if (given)
        setPath(given);
    else
        path.assignAdopt(new FNPath(FPath::kFolder));
}

UPathController::UPathController(int32 kind) : pathKind(kind), options(0), textValue(nullptr)
{
    addValues();
    path.assignAdopt(new FNPath(isFolderKind() ? FPath::kFolder : FPath::kFile));
}

UPathController::UPathController(const UPathController& other)
    : UValueList(other), CmObject(other), path(other.path), pathKind(other.pathKind), options(other.options),
      textValue(nullptr)
{
    // The copied values would still tell the original.
    setAllTargets(this);
    // Looked up among the copy's own values, because the other controller's pointer leads to the
    // other's value.
    textValue = static_cast<UStringValue*>(getObjectByName("pathString"));
}

UPathController::~UPathController()
{
    path = nullptr;
    // A value that a view still holds must not tell a controller that is gone.
    setAllTargets(nullptr);
    textValue = nullptr;
}

void UPathController::addValues()
{
    textValue = addStringValue(this, kPathStringTag, "pathString");
    addBoolValue(this, kBrowseTag, "browse");
}

void UPathController::setPath(FPath* newPath)
{
    path = newPath;
    if (!newPath)
        return;
    pathKind = newPath->isFolder() ? kFolderKind : kFileKind;
    updateText();
}

void UPathController::applyText()
{
    if (!path || !textValue)
        return;
    if (UPathSelectorView::takeTypedPath(*path, textValue->getText().text(), isFolderKind(), mustExist()))
        path->signal(1);
    else
        updateText();
}

void UPathController::updateText()
{
    if (!path || !textValue)
        return;
    const CmCString full = path->getFullPathText();
    // Should setString tell this controller, the call comes back through update; the comparison
    // then finds equal text and writes nothing more.
    if (full != textValue->getText())
        textValue->setString(full.text());
}

void UPathController::browse()
{
    // Text not yet applied is taken first, so the dialog is given the path that the text shows.
    applyText();
    if (!path)
        return;
    auto selector = cmNew<UFileSelector>(isFolderKind() ? UFileSelector::kFolderSelect : UFileSelector::kFileOpen,
                                         nullptr, path.get());
    UDesktop* desktop = UDesktop::getInstance();
    selector->setOwnerWindow(desktop ? desktop->findWindowForController(this) : nullptr);
    // A result below 1 leaves path and text as they are.
    if (selector->run() < 1)
        return;
    // The first choice is copied into the existing path object instead of replacing it, so holders
    // of the path see the new location and its dependants stay attached for the signal.
    FNPath* chosen = selector->getPath(0);
    if (!chosen || (mustExist() && !UPathSelectorView::existsAs(chosen, isFolderKind())))
        return;
    *path = *chosen;
    updateText();
    path->signal(1);
}

void UPathController::update(CmObject* subject, int32)
{
    UValue* value = cmCast<UValue>(subject);
    if (!value)
        return;
    switch (value->getTag()) {
    case kPathStringTag:
        applyText();
        if (path)
            path->signal(1);
        break;
    case kBrowseTag:
        // The value's return to 0 is ignored, so switching it on and off opens one dialog.
        if (value->getValue() != 0)
            browse();
        break;
    default:
        break;
    }
}
