/*
 * Keeps a path object and a text value in step, with an edit field on the value and an optional
 * browse button as the two ways in. The full constructor first settles path and value, then builds
 * the child views around them. From then on changes arrive in update: an edit of the value is
 * turned into the path or put back, while a button press runs the file dialog and passes the
 * chosen path to setPath, which writes the text. The view holds a reference to both objects and is
 * a dependent of the value until its destructor runs.
 */
#include "ui/controls/menus/UPathSelectorView.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/platform/dialogs/UFileSelector.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/text/ULabel.h"

namespace path_selector {

// Styles of the field: "border" and "fit-string", with "hide-inactive" when asked.
const int32 kFieldStyle = UTextDisplay::kBorder | UTextDisplay::kFitString;

} // namespace path_selector

UPathSelectorView::UPathSelectorView() : style(0), path(nullptr), value(nullptr), browseButton(nullptr)
{
    fileTypes.setOwnership(CmContainer::kSharesElements);
}

UPathSelectorView::UPathSelectorView(const URect& frame, int32 styleWord, FPath* givenPath, const char* label,
                                     const char* buttonText, UValue* givenValue)
    : UView(frame), style(styleWord), path(nullptr), value(nullptr), browseButton(nullptr)
{
    fileTypes.setOwnership(CmContainer::kSharesElements);
    // Comes before layout, which hands the value to the edit field and reads its enabled state
    // without a null check.
    takePathAndValue(givenPath, givenValue);
    layout(label, buttonText);
}

UPathSelectorView::UPathSelectorView(const UPathSelectorView& other)
    : UView(other), style(other.style), path(other.path), value(other.value), browseButton(nullptr)
{
    fileTypes.setOwnership(CmContainer::kSharesElements);
    // The copy shares the path and value objects with the original, so it needs references of its
    // own; a path typed in one view changes the object both hold.
    if (path)
        path->incRef();
    if (value) {
        value->incRef();
        value->addDependent(this);
    }
    for (int32 i = 0; i < other.fileTypes.getCount(); ++i)
        fileTypes.append(other.fileTypes.at(i));
}

UPathSelectorView::~UPathSelectorView()
{
    // The value may live on in other hands, so the view leaves its dependents first; otherwise a
    // later change would call a destroyed view.
    if (value) {
        value->removeDependent(this);
        value->decRef();
    }
    value = nullptr;
    if (path)
        path->decRef();
    path = nullptr;
    fileTypes.removeAll();
}

void UPathSelectorView::takePathAndValue(FPath* givenPath, UValue* givenValue)
{
    const uint16 type = isFolderType() ? FPath::kFolder : FPath::kFile;
    if (givenValue) {
        value = givenValue;
        value->incRef();
        CmCString text;
        value->toString(text);
        path = text.isEmpty() ? new FNPath(type) : new FNPath(text.text(), type);
    } else {
        value = new UStringValue();
        // A new FNPath already carries the one reference that the destructor drops, so only a
        // given path is counted up.
        path = givenPath ? givenPath : new FNPath(type);
        if (givenPath)
            path->incRef();
    }
    // The text is set before the view becomes a dependent, so this first write does not come back
    // through update. A value of another class keeps its text.
    if (UStringValue* text = cmCast<UStringValue>(value))
        text->setText(path->getFullPathText().text());
    value->addDependent(this);
}

void UPathSelectorView::layout(const char* label, const char* buttonText)
{
    UScheme* scheme = getScheme();
    const int32 m0 = scheme ? scheme->getMetric(UScheme::kMetricMargin) : 0;
    const int32 m1 = scheme ? scheme->getMetric(UScheme::kMetricButtonHeight) : 0;
    const int32 m3 = scheme ? scheme->getMetric(UScheme::kMetricDataFieldHeight) : 0;
    const int32 width = getWidth();
    int32 x = 0, y = 0;

    if (label) {
        ULabel* made = new ULabel(URect(0, 0, 10, m3), label, ULabel::kAlignLeft, ULabel::kAutoSize);
        made->sizeToFit();
        addView(made);
        if (style & kLabelTop)
            y = made->getFrame().bottom + m0 / 2;
        else
            x = made->getFrame().right + m0;
    }

    // The button is placed before the field, because the field takes the width left between label
    // and button.
    int32 fieldRight = width;
    if (buttonText && scheme) {
        if (UView* made = scheme->createControl(0, URect(0, 0, 0, m1), 0, nullptr, buttonText)) {
            made->sizeToFit(0, 0);
            URect placed(made->getFrame());
            // Moves the fitted button to the right edge: in a view 300 wide, a button 60 wide
            // lands at 240 to 300, and with a margin of 8 the field ends at 232.
            placed.offset(width - placed.getWidth() - placed.left, y - placed.top);
            made->setFrame(placed, false);
            browseButton = static_cast<UControl*>(made);
            // update recognises a press by this tag.
            browseButton->setTarget(this, kBrowseTag);
            made->setAttach(kAttachRight);
            addView(made);
            browseButton->setValueEnabled(value->isEnabled());
            fieldRight = placed.left - m0;
        }
    }

    URect field(x, y, fieldRight, y + m3);
    // Centres the field on a taller button: heights of 24 and 18 move it down by 3.
    if (browseButton && m1 > m3)
        field.offset(0, (m1 - m3) / 2);
    UTextEdit* edit = new UTextEdit(field, path_selector::kFieldStyle | ((style & kHideInactive) ? UTextDisplay::kHideInactive : 0),
                                    value, nullptr, 0);
    edit->setAlignment(UTextDisplay::kAlignLeft);
    edit->setAttach(kAttachLeft | kAttachRight);
    addView(edit);
}

//------------------------------------------------------------------------------------------------------------
// Path and state
//------------------------------------------------------------------------------------------------------------

void UPathSelectorView::setPath(FPath* newPath)
{
    if (!newPath)
        return;
    // The same object may come back with changed contents, so only the exchange of references is
    // skipped and the text is still written.
    if (newPath != path) {
        newPath->incRef();
        if (path)
            path->decRef();
        path = newPath;
    }
    updateText();
}

bool UPathSelectorView::hasPath() const { return path && !path->getFullPathText().isEmpty(); }

void UPathSelectorView::addFileType(FFileType* type)
{
    if (type)
        fileTypes.append(type);
}

void UPathSelectorView::setEnabled(bool enabled)
{
    if (value)
        value->setEnabled(enabled);
    if (browseButton)
        browseButton->setValueEnabled(enabled);
}

bool UPathSelectorView::isValueEnabled() const { return value && value->isEnabled(); }

// A style of 0x14 masks to 0x10 and means files; 0x04 and 0x24 mask to 0 and 0x20 and mean
// folders.
bool UPathSelectorView::isFolderType() const { return (style & 0xF0) != kFilesOnly; }

bool UPathSelectorView::pathExists(FPath* candidate) const
{
    // The file system is asked only when the path must exist, so without that style even a null
    // candidate passes.
    return !(style & kPathMustExist) || existsAs(candidate, isFolderType());
}

bool UPathSelectorView::existsAs(FPath* candidate, bool folder)
{
    FNFileSystem* files = FNFileSystem::instance();
    if (!files || !candidate)
        return false;
    return folder ? files->folderExists(candidate) : files->exists(candidate);
}

bool UPathSelectorView::takeTypedPath(FPath& current, const char* text, bool folder, bool mustExist)
{
    auto typed = CmRef<FNPath>::adopt(new FNPath(text ? text : "", folder ? FPath::kFolder : FPath::kFile));
    if (mustExist && !existsAs(typed.get(), folder))
        return false;
    // Copies into the caller's object instead of replacing it, so pointers to that path stay valid
    // and show the new contents.
    current = *typed;
    return true;
}

int32 UPathSelectorView::getBrowseKind() const
{
    const bool mustExist = (style & kPathMustExist) != 0;
    if (style & kFilesOnly)
        return mustExist ? UFileSelector::kFileOpen : UFileSelector::kFileSave;
    return mustExist ? UFileSelector::kFolderSelect : UFileSelector::kFolderCreate;
}

void UPathSelectorView::sizeToFit(int32 marginH, int32 marginV)
{
    // The earlier state is put back rather than false, so a caller that had already suspended
    // layout keeps it suspended.
    const bool suspended = hasFlag(kLayoutSuspended);
    setLayoutSuspended(true);
    UView::sizeToFit(marginH, marginV);
    setLayoutSuspended(suspended);
}

//------------------------------------------------------------------------------------------------------------
// Text and browsing
//------------------------------------------------------------------------------------------------------------

void UPathSelectorView::applyText()
{
    if (!value || !path)
        return;
    CmCString text;
    value->toString(text);
    // An accepted text is left in the value as typed; only a refused one is overwritten.
    if (!takeTypedPath(*path, text.text(), isFolderType(), (style & kPathMustExist) != 0))
        value->setString(path->getFullPathText().text());
}

void UPathSelectorView::updateText()
{
    if (!value || !path)
        return;
    value->setString(path->getFullPathText().text());
    signal(1);
}

void UPathSelectorView::browse()
{
    // Text not yet taken over is applied first, so the dialog starts with the path that the field
    // shows.
    applyText();
    auto selector = CmRef<UFileSelector>::adopt(
        new UFileSelector(getBrowseKind(), nullptr, &fileTypes, -1, path));
    selector->setOwnerWindow(getWindow());
    if (selector->run() < 1)
        return;
    // setPath takes its own reference, so the chosen path outlives the selector, which is released
    // at the end of this scope.
    if (FNPath* chosen = selector->getPath(0))
        setPath(chosen);
}

void UPathSelectorView::update(CmObject* subject, int32 changeCode)
{
    if (subject == value) {
        if (changeCode != 1)
            return;
        if (browseButton)
            browseButton->setValueEnabled(value->isEnabled());
        // The path is brought up to date before the signal, so dependents that ask for it get the
        // new one.
        applyText();
        signal(1);
        return;
    }
    UValue* pressed = cmCast<UValue>(subject);
    // The value must be non-zero, so its return to 0 after a press opens no second dialog.
    if (pressed && pressed->getTag() == kBrowseTag && pressed->getValue() != 0)
        browse();
}
