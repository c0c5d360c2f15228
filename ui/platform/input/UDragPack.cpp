/*
 * Carries a drag from its creation to its drop or end, and decides which view under the pointer
 * takes part. An internal pack creates the OLE objects and enters the loop through doDragDrop,
 * while a pack from outside copies the foreign data into items at construction. The drop target
 * then calls enter, moveTo for the steps, and drop or leave; moveTo does nothing before enter has
 * set a window. Views may destroy themselves, or end the drag, inside their callbacks, so the code
 * holds references and compares targetView again afterwards. The default outline is drawn by
 * inverting pixels, so currentPoint must stay unchanged between showing and hiding it.
 */
#include "ui/platform/input/UDragPack.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/convert/UConverter.h"
#include "platform/convert/UTextFilter.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UDragDataObject.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/tables/UScroller.h"
#include "ui/views/layout/UView.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

CM_REGISTER_CLASS_NOFACTORY(UDragPack, 0);

namespace {

// State shared by the whole process. The current pack is a plain pointer without a reference, the
// two OLE objects are held by their creation reference, and the loop stays installed from one drag
// to the next.
struct UDragStatics
{
    UDragPack* current = nullptr;
    UDropSource* dropSource = nullptr;
    UDragDataObject* dataObject = nullptr;
    UDragPack::DragLoop loop;
};

UDragStatics& dragStatics()
{
    // Built on first use, so it does not depend on the initialization order of other static
    // objects.
    static UDragStatics statics;
    return statics;
}

const uint32 kAxisFlags = UDragPack::kVertical | UDragPack::kHorizontal;
// How close to the edge of a scroll view the pointer makes it scroll.
const int32 kAutoScrollMargin = 20;

void addDroppedFile(UDataPackage& pack, const char* name)
{
    DWORD attributes = GetFileAttributesA(name);
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test an unreadable name
    // would pass for a folder. Such a name is added as a file.
    bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    auto path = CmRef<FNPath>::adopt(new FNPath(name, folder ? FPath::kFolder : FPath::kFile));
    if (!folder && path->isShortcut())
        FNFileSystem::instance()->resolveShortcut(*path);
    pack.addItem(path.get());
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// Reading dropped data
//------------------------------------------------------------------------------------------------------------

void readDroppedFileList(const void* block, size_t size, std::vector<std::string>& names)
{
    if (!block || size < sizeof(DROPFILES))
        return;
    const DROPFILES* header = static_cast<const DROPFILES*>(block);
    size_t offset = header->pFiles;
    // The names must start behind the header and inside the block. This also keeps size - offset
    // above zero: a block of 31 bytes with offset 20 leaves 11.
    if (offset < sizeof(DROPFILES) || offset >= size)
        return;
    const char* bytes = static_cast<const char*>(block);
    if (header->fWide) {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(bytes + offset);
        // The division drops an odd last byte, so 25 bytes give 12 characters.
        size_t count = (size - offset) / sizeof(wchar_t);
        size_t at = 0;
        while (at < count && text[at]) {
            size_t end = at;
            while (end < count && text[end])
                ++end;
            if (end == count)
                return; // no terminator inside the block
            char name[FNPath::kMaxNativePath];
            // One byte is held back for the zero added below, because a conversion with an
            // explicit length writes none. A name that does not fit makes the call return 0 and is
            // skipped, and the list goes on.
            int length = WideCharToMultiByte(CP_ACP, 0, text + at, int(end - at), name, sizeof name - 1, nullptr,
                                             nullptr);
            if (length > 0) {
                name[length] = 0;
                names.push_back(name);
            }
            at = end + 1;
        }
        return;
    }
    const char* text = bytes + offset;
    size_t count = size - offset;
    size_t at = 0;
    // An empty name ends the list. For C:\a and C:\b, each with its zero, plus the closing zero,
    // the names start at 0 and 5, and the zero at 10 stops the loop.
    while (at < count && text[at]) {
        size_t end = at;
        while (end < count && text[end])
            ++end;
        if (end == count)
            return;
        // The limit counts the terminator, so a name of 259 bytes is the longest one kept.
        if (end - at < size_t(FNPath::kMaxNativePath))
            names.push_back(std::string(text + at, end - at));
        at = end + 1;
    }
}

CmString* readDroppedText(const void* block, size_t size)
{
    if (!block)
        return nullptr;
    const char* text = static_cast<const char*>(block);
    size_t length = 0;
    // The block may be larger than its text, so the first zero byte sets the length and the size
    // is only the upper bound.
    while (length < size && text[length])
        ++length;
    // The stream works on the caller's bytes, so the block must stay locked until this function
    // returns. Read-only mode is set before the import because the cast removed const.
    FMemoryStream stream(const_cast<char*>(text), int32(length));
    stream.setReadOnly(true);
    stream.setFileType(UTextFilter::getTextFileType());
    CmObject* object = UConverter::instance()->importObject(&stream, "CmString");
    // The cast below is valid only for a CmString; another class is released here, since its
    // reference was ours.
    if (object && !object->isTypeOf("CmString")) {
        object->decRef();
        return nullptr;
    }
    return static_cast<CmString*>(object);
}

//------------------------------------------------------------------------------------------------------------
// UDragPack
//------------------------------------------------------------------------------------------------------------

UDragPack::UDragPack(CmObject* object, UView* source, uint16 options)
    : modifiers(0), feedback(nullptr), keySettings(nullptr), dragRect(0, 0, 20, 20), targetView(nullptr),
      sourceView(source), window(nullptr), foreignData(nullptr), autoScroller(new UScroller(kAutoScrollMargin)),
      flags(0), dropResult(kNothing)
{
    // A zeroed medium has the type TYMED_NULL, which tells the destructor that there is nothing to
    // release.
    std::memset(&fileMedium, 0, sizeof fileMedium);
    // Options and flags use different bits, so they are translated one by one: kOptConstrain |
    // kOptCopy is 0x9 and becomes 0x2 | 0x80 = 0x82.
    if (options & kOptConstrain)
        flags |= kConstrainFirst;
    if (options & kOptConstrain2)
        flags |= kConstrainSecond;
    if (options & kOptAxisPerMove)
        flags |= kAxisPerMove;
    if (options & kOptCopy)
        flags |= kCopyAllowed;
    // The drag starts where the button went down, not where the pointer is by now; the axis choice
    // and the grab offset are measured from there.
    startPoint = currentPoint = UController::getMouseDownPosition();
    if (source) {
        startInSource = startPoint;
        source->screenToLocal(startInSource);
    }
    becomeCurrent();
    // A pack made while another drag is current gets no OLE objects, and its doDragDrop answers
    // kNothing.
    if (dragStatics().current == this) {
        dragStatics().dropSource = new UDropSource();
        dragStatics().dataObject = new UDragDataObject(this);
    }
    if (object)
        addItem(object);
}

// Creates no OLE objects and does not keep the data pointer: the content is read right here, and
// enter supplies the reference that is held. Null data leaves the pack empty.
UDragPack::UDragPack(IDataObject* data)
    : modifiers(0), feedback(nullptr), keySettings(nullptr), dragRect(0, 0, 20, 20), targetView(nullptr),
      sourceView(nullptr), window(nullptr), foreignData(nullptr), autoScroller(new UScroller(kAutoScrollMargin)),
      flags(kFromOutside), dropResult(kNothing)
{
    std::memset(&fileMedium, 0, sizeof fileMedium);
    becomeCurrent();
    if (data)
        readForeignData(data);
}

UDragPack::~UDragPack()
{
    // Without this the view would go on notifying a pack that no longer exists.
    if (targetView)
        targetView->removeDependent(this);
    UDragStatics& statics = dragStatics();
    // The shared objects belong to the current drag, so a pack that is not current leaves them
    // alone.
    if (statics.current == this) {
        if (statics.dataObject) {
            // Another program may still hold the data object after our Release, so its pointer to
            // this pack is cleared first.
            statics.dataObject->forgetPack();
            statics.dataObject->Release();
        }
        if (statics.dropSource)
            statics.dropSource->Release();
        statics.dataObject = nullptr;
        statics.dropSource = nullptr;
        statics.current = nullptr;
    }
    if (fileMedium.tymed != TYMED_NULL)
        ReleaseStgMedium(&fileMedium);
    if (foreignData)
        foreignData->Release();
    delete keySettings;
    delete feedback;
    autoScroller->decRef();
}

void UDragPack::becomeCurrent()
{
    // The first pack wins; a running drag is never displaced by a newer one.
    if (!dragStatics().current)
        dragStatics().current = this;
}

UDragPack* UDragPack::getCurrent() { return dragStatics().current; }

IDataObject* UDragPack::getDragDataObject() { return dragStatics().dataObject; }

IDropSource* UDragPack::getDropSource() { return dragStatics().dropSource; }

void UDragPack::readForeignData(IDataObject* data)
{
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium;
    std::memset(&medium, 0, sizeof medium);
    // Once the source delivers CF_HDROP, text is not tried, even if no name can be read from the
    // list.
    if (data->GetData(&format, &medium) == S_OK) {
        if (medium.tymed != TYMED_HGLOBAL || !medium.hGlobal) {
            ReleaseStgMedium(&medium);
            return;
        }
        // The pack now owns the medium and its destructor releases it, so this path must not
        // release it as well.
        fileMedium = medium;
        std::vector<std::string> names;
        if (const void* block = GlobalLock(medium.hGlobal)) {
            readDroppedFileList(block, GlobalSize(medium.hGlobal), names);
            GlobalUnlock(medium.hGlobal);
        }
        for (const std::string& name : names)
            addDroppedFile(*this, name.c_str());
        return;
    }
    format.cfFormat = CF_TEXT;
    if (data->QueryGetData(&format) != S_OK)
        return;
    std::memset(&medium, 0, sizeof medium);
    if (data->GetData(&format, &medium) != S_OK)
        return;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        if (const void* block = GlobalLock(medium.hGlobal)) {
            // The text is read before the unlock because the reader works directly on the block.
            // It is null when the text filter cannot read it.
            auto text = CmRef<CmString>::adopt(readDroppedText(block, GlobalSize(medium.hGlobal)));
            GlobalUnlock(medium.hGlobal);
            if (text)
                addItem(text.get());
        }
    }
    // Unlike the file medium, the text medium is not kept and is released here, whether or not an
    // item was added.
    ReleaseStgMedium(&medium);
}

int32 UDragPack::handleMessage(FMessage& message) { return message.isNamed("Idle") ? 1 : 0; }

bool UDragPack::addItem(CmObject* item)
{
    UDataPackage::addItem(item);
    return true;
}

void UDragPack::update(CmObject* subject, int32 changeCode)
{
    // Clearing targetView is what the callers detect after a view callback when they compare it
    // with the view they held. The shown flag is cleared directly, so no feedback object is handed
    // a view that is being destroyed.
    if (subject && subject == targetView && changeCode == UView::kChangeDestroyed) {
        targetView->removeDependent(this);
        targetView = nullptr;
        flags &= ~(kAccepted | kFeedbackShown);
    }
    UDataPackage::update(subject, changeCode);
}

bool UDragPack::setDragRect(const URect& rect)
{
    dragRect = rect;
    // The rectangle is in the source view's coordinates. A press at (50, 30) with the rectangle's
    // corner at (40, 20) gives an offset of (10, 10), and with the pointer at (200, 100) the
    // outline's corner is drawn at (190, 90).
    grabOffset.set(startInSource.h - rect.left, startInSource.v - rect.top);
    return true;
}

void UDragPack::setKeyModifiers(UDragKeySettings* settings)
{
    // Setting the same object again must not delete it.
    if (settings == keySettings)
        return;
    delete keySettings;
    keySettings = settings;
}

void UDragPack::setFeedback(UDragFeedback* object)
{
    if (object == feedback)
        return;
    // Read before hideFeedback clears the flag. The old object has to remove its own image before
    // it is deleted, and the new one then shows its image if one was visible.
    bool shown = hasFlag(kFeedbackShown);
    hideFeedback();
    delete feedback;
    feedback = object;
    if (shown)
        showFeedback();
}

UDragPack::DragLoop UDragPack::setDragLoop(DragLoop loop)
{
    DragLoop previous = dragStatics().loop;
    dragStatics().loop = loop;
    return previous;
}

int32 UDragPack::doDragDrop()
{
    UDragStatics& statics = dragStatics();
    if (statics.current != this || !statics.dataObject || !statics.dropSource)
        return kNothing;
    if (statics.loop) {
        // Called through a copy, so the running function stays alive even if it installs another
        // loop.
        DragLoop loop = statics.loop;
        return loop(*this);
    }
    DWORD effect = DROPEFFECT_NONE;
    // The effect is not used: drop or setDropResult stores the result while the loop runs. As
    // dropResult is read afterwards, the caller needs a reference of its own beyond those that
    // leave gives back.
    DoDragDrop(statics.dataObject, statics.dropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
    return dropResult;
}

bool UDragPack::isCopy(int32 modifierBits) const
{
    // The copy option comes first: without it neither the settings object nor the Alt key can make
    // a copy.
    if (!hasFlag(kCopyAllowed))
        return false;
    if (keySettings)
        return keySettings->isCopy(modifierBits);
    return (modifierBits & UController::kAlt) != 0;
}

bool UDragPack::isConstraintKey(int32 modifierBits) const
{
    if (keySettings)
        return keySettings->isConstraint(modifierBits);
    return (modifierBits & UController::kCtrl) != 0;
}

bool UDragPack::noteStep(int32 modifierBits, bool copy)
{
    // The start values are no modifiers and no copy, so a first step with neither counts as
    // unchanged and the feedback is not updated.
    if (copy == hasFlag(kLastWasCopy) && modifierBits == modifiers)
        return false;
    flags = copy ? (flags | kLastWasCopy) : (flags & ~kLastWasCopy);
    modifiers = modifierBits;
    if (feedback)
        feedback->update(this, targetView, currentPoint);
    return true;
}

void UDragPack::enter(UWindow* target, IDataObject* data)
{
    // The same object is not counted twice, and null keeps the one already held.
    if (data && data != foreignData) {
        data->AddRef();
        if (foreignData)
            foreignData->Release();
        foreignData = data;
    }
    window = target;
}

void UDragPack::setTarget(UView* view)
{
    if (view == targetView)
        return;
    if (targetView)
        targetView->removeDependent(this);
    targetView = view;
    // Being a dependent is how the pack learns in update that the view is destroyed. Registration
    // and removal stay paired because target changes go through here, apart from the cleanup in
    // update and the destructor.
    if (view)
        view->addDependent(this);
}

void UDragPack::moveTo(const UPoint& screenPoint, int32 modifierBits)
{
    if (!window)
        return;
    if (UController* ui = UController::getInstance())
        ui->updateModifiers();
    UPoint p = screenPoint;
    if (targetView) {
        UPoint local = p;
        targetView->screenToLocal(local);
        URect visible;
        // The current target keeps the drag while the point is in its visible part and it belongs
        // to the window entered. Otherwise it is left, and the search below runs within the same
        // move.
        if (targetView->getVisibleRect(visible) && visible.pointInside(local) && targetView->getWindow() == window) {
            if (hasFlag(kConstrainFirst | kConstrainSecond) && targetView == sourceView) {
                bool constrain = true;
                // Without kAxisPerMove the constraint needs its key, and the axis chosen first
                // stays until the key is released. With it no key is needed and the axis is chosen
                // again on each move.
                if (!hasFlag(kAxisPerMove) && !isConstraintKey(modifierBits)) {
                    flags &= ~kAxisFlags;
                    constrain = false;
                } else if (hasFlag(kAxisPerMove)) {
                    flags &= ~kAxisFlags;
                }
                if (constrain) {
                    // The larger distance from the start wins, and a tie goes to vertical. From
                    // (100, 100) to (130, 110) the distances are 30 and 10, so the drag is
                    // horizontal and the point becomes (130, 100).
                    if (!hasFlag(kAxisFlags))
                        flags |= std::abs(local.h - startInSource.h) > std::abs(local.v - startInSource.v)
                                     ? kHorizontal
                                     : kVertical;
                    UPoint start = startInSource;
                    targetView->localToScreen(start);
                    if (hasFlag(kVertical))
                        p.h = start.h;
                    if (hasFlag(kHorizontal))
                        p.v = start.v;
                    // The target must see the constrained point, so the local one is computed
                    // again from it.
                    local = p;
                    targetView->screenToLocal(local);
                }
            }
            CmRef<UView> target(targetView);
            bool accepted = target->onDragOver(local, this);
            if (targetView != target)
                return; // the target ended inside its own drag-over: the next step looks again
            flags = accepted ? (flags | kAccepted) : (flags & ~kAccepted);
            if (!accepted) {
                hideFeedback();
            } else if (!hasFlag(kFeedbackShown)) {
                // The outline is drawn at currentPoint, so the point is set before showing.
                currentPoint = p;
                showFeedback();
            } else if (p != currentPoint) {
                if (feedback) {
                    feedback->update(this, targetView, p);
                } else {
                    // The order matters: hiding inverts the outline at the old point, and only
                    // then may the point move. Changed the other way round, the old outline would
                    // stay on the screen.
                    hideFeedback();
                    currentPoint = p;
                    showFeedback();
                }
            }
            currentPoint = p;
            // Scrolling comes last, after the point is stored, because the events it dispatches
            // may end the drag.
            if (!targetView->hasFlag(UView::kNoDragScroll))
                autoScroll();
            return;
        }
        leaveTarget(local);
    }
    UPoint inWindow = p;
    window->screenToLocal(inWindow);
    findTarget(window, inWindow);
}

// Asks a view before its children, so a parent that takes the drag hides it from them; children
// are tried from last to first. A disabled view excludes its whole subtree. The point is in the
// view's own coordinates.
bool UDragPack::findTarget(UView* view, const UPoint& where)
{
    if (!view->isEnabled())
        return false;
    CmRef<UView> hold(view); // the view may end itself while it is asked
    URect visible;
    if (view->getVisibleRect(visible) && visible.pointInside(where)) {
        // The view becomes the target before it is asked, so that its destruction during the call
        // reaches update and shows in the comparisons below.
        setTarget(view);
        if (view->acceptsDrag(where, this)) {
            bool accepted = targetView == view && view->onDragOver(where, this);
            if (targetView != view)
                return true; // it ended while asked: the next step looks again
            // A view that takes part but refuses this point still ends the search. It stays the
            // target, unaccepted, and is asked again on the next move.
            flags = accepted ? (flags | kAccepted) : (flags & ~kAccepted);
            currentPoint = UController::getMousePosition();
            if (accepted)
                showFeedback();
            return true;
        }
        setTarget(nullptr);
    }
    for (int32 i = view->countChildren() - 1; i >= 0; --i) {
        UView* child = view->getChild(i);
        UPoint inChild = where;
        child->parentToLocal(inChild);
        if (findTarget(child, inChild))
            return true;
        // With i at 4 and only 2 children left, i becomes 2 and the loop's decrement goes on with
        // child 1, the last one remaining.
        if (i > view->countChildren())
            i = view->countChildren(); // a child asked took siblings with it
    }
    return false;
}

void UDragPack::leaveTarget(const UPoint& where)
{
    CmRef<UDragPack> keep(this); // the target may end the drag or itself while it is told
    CmRef<UView> target(targetView);
    target->onDragLeave(where, this);
    // The image is hidden while its feedback object still exists. Feedback lasts for one target:
    // the next one starts with the outline unless another object is set.
    hideFeedback();
    delete feedback;
    feedback = nullptr;
    // Dropping the axis makes a later return to the source view choose it afresh.
    flags &= ~(kAccepted | kAxisFlags);
    if (targetView != sourceView)
        autoScroller->stop();
    setTarget(nullptr);
}

void UDragPack::autoScroll()
{
    CmRef<UDragPack> keep(this); // the events dispatched between the steps may end the drag
    UController* ui = UController::getInstance();
    // The loop gives up as soon as the pointer leaves this position, so that the drag loop can
    // deliver the next move.
    const UPoint noted = UController::getMousePosition();
    while (targetView && UController::getMouseButtons() != 0) {
        if (!autoScroller->check(targetView))
            break;
        if (hasFlag(kAccepted)) {
            // The inverted outline must be off the screen while the content moves; otherwise its
            // pixels would scroll along and could not be inverted back.
            hideFeedback();
            autoScroller->scroll();
            showFeedback();
            // The content moved under the pointer: the target is asked again where the pointer is now.
            UPoint local = currentPoint;
            CmRef<UView> target(targetView);
            target->screenToLocal(local);
            const bool accepted = target->onDragOver(local, this);
            if (targetView != target)
                break; // it ended inside its own drag-over
            if (accepted != hasFlag(kAccepted)) {
                flags = accepted ? (flags | kAccepted) : (flags & ~kAccepted);
                if (accepted)
                    showFeedback();
                else
                    hideFeedback();
            }
        }
        // Without a controller no events can be dispatched, so a single pass is made.
        if (!ui || UController::getMousePosition() != noted)
            break;
        ui->dispatchOrDeliver();
    }
}

int32 UDragPack::drop(const UPoint& screenPoint)
{
    // Without an accepting target the earlier result stands, which is kNothing unless a drop or
    // setDropResult changed it.
    if (!targetView || !hasFlag(kAccepted))
        return dropResult;
    UPoint local = screenPoint;
    targetView->screenToLocal(local);
    // Hidden before the target changes its content, since the second inversion restores only
    // pixels that are still the same.
    hideFeedback();
    // The drop may rebuild the target's panel and release the target, or end the drag: both are held.
    CmRef<UDragPack> keep(this);
    CmRef<UView> target(targetView);
    dropResult = target->onDrop(local, this);
    // The window is activated only if the target took something and is still the target after its
    // own drop code.
    if (dropResult != kNothing && targetView == target)
        if (UWindow* targetWindow = target->getWindow())
            targetWindow->activateWindow();
    return dropResult;
}

void UDragPack::leave()
{
    if (targetView) {
        CmRef<UDragPack> keep(this);
        CmRef<UView> target(targetView);
        // A leave brings no position, so the last known point is used.
        UPoint local = currentPoint;
        target->screenToLocal(local);
        target->onDragLeave(local, this);
        hideFeedback();
        delete feedback;
        feedback = nullptr;
        if (targetView != sourceView && dropResult == kNothing)
            autoScroller->stop();
        setTarget(nullptr);
    }
    window = nullptr;
    autoScroller->reset();
    flags &= ~kAccepted;
    // An internal drag gives the data object back here, and enter takes it again for the next
    // window. A drag from outside keeps it until the destructor.
    if (foreignData && !hasFlag(kFromOutside)) {
        foreignData->Release();
        foreignData = nullptr;
    }
    // A drag from outside ends with its leave (an internal one goes on to the next window).
    if (hasFlag(kFromOutside) && dragStatics().current == this)
        dragStatics().current = nullptr;
    // Must stay last, as it may delete the pack. The caller therefore has to own a reference for
    // each leave.
    decRef();
}

void UDragPack::showFeedback()
{
    // A second draw would invert the outline away, so repeated calls do nothing.
    if (hasFlag(kFeedbackShown))
        return;
    if (feedback)
        feedback->show(this, targetView);
    else
        drawOutline();
    flags |= kFeedbackShown;
}

void UDragPack::hideFeedback()
{
    if (!hasFlag(kFeedbackShown))
        return;
    // The outline is removed by the same call that drew it, which works only with an unchanged
    // currentPoint and drag rectangle.
    if (feedback)
        feedback->hide(this, targetView);
    else
        drawOutline();
    flags &= ~kFeedbackShown;
}

void UDragPack::drawOutline()
{
    UDesktop* desktop = UDesktop::getInstance();
    if (!desktop)
        return;
    URect outline(0, 0, dragRect.getWidth(), dragRect.getHeight());
    outline.offset(currentPoint.h - grabOffset.h, currentPoint.v - grabOffset.v);
    UDrawPort port(desktop);
    UPen pen;
    // Inverting the same frame twice restores the pixels, so no copy of the screen below has to be
    // kept.
    pen.setMode(UPen::kInvert);
    pen.setStyle(2);
    pen.setWidth(2);
    port.setPen(pen);
    port.frameRect(outline);
}
