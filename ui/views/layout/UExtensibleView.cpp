/*
 * Puts a second view beside a base view while a linked value is positive and takes it away when
 * the value falls to zero or below. update turns value changes into extend and retract; extend
 * gets the extension from the template builder that UExpandView holds, so that must be installed
 * first. Both methods use the sizes store, which carries the base's old size, the extension's
 * default size and, with kRememberExtension, its last size and state. With kResize the parent
 * chain grows and shrinks too, through growTo; otherwise base and extension divide the present
 * frame.
 */
#include "ui/views/layout/UExtensibleView.h"

#include "core/CmNumberRange.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UWindowUpdateLock.h"
#include "ui/views/layout/UExpandView.h"
#include "ui/views/layout/USeparatorView.h"

#include <algorithm>

namespace {

const char* const kBaseDefSize = "baseDefSize";
const char* const kDefSize = "defSize";
const char* const kLastExtendedSize = "lastExtendedSize";
const char* const kExtendedAttributes = "extendedAttributes";

} // namespace

UExtensibleView::UExtensibleView(const URect& frame, UValue* newValue, int32 newStyle, UView* newBase,
                                 UHandler* newHandler, const char* name)
    : UView(frame), value(newValue), style(newStyle), base(newBase), handler(newHandler), templateName(name)
{
    if (base) {
        URect local;
        base->setFrame(getLocalRect(local), true);
        base->setAttach(kAttachAll);
        addView(base);
    }
    if (handler)
        handler->retain();
    // With a separator and no remembering, storeAttributes has nothing to write, so that one
    // combination is not marked persistent.
    if (!(style & kSeparator) || (style & kRememberExtension))
        setFlag(kPersistent, true);
    if (value) {
        value->incRef();
        value->addDependent(this);
        if (value->getValue() != 0) {
            extend();
            // extend has just enlarged the frame, with no parent above it yet. Setting the given
            // frame again makes that the size of base and extension together.
            if (style & kResize)
                UView::setFrame(frame, false);
        }
    }
}

UExtensibleView::UExtensibleView(const UExtensibleView& other)
    : UView(other), value(other.value), style(other.style), sizes(other.sizes), base(nullptr),
      handler(other.handler), templateName(other.templateName), builder(other.builder)
{
    if (value) {
        value->incRef();
        value->addDependent(this);
    }
    if (handler)
        handler->retain();
}

UExtensibleView::~UExtensibleView()
{
    if (value) {
        value->removeDependent(this);
        value->decRef();
    }
    if (handler)
        handler->releaseRef();
}

void UExtensibleView::setBuilder(CmObject* object) { builder = object; }

int32 UExtensibleView::side() const
{
    // When several side bits are set the first test wins, so kLeft with kTop counts as kLeft.
    if (style & kLeft)
        return kLeft;
    if (style & kRight)
        return kRight;
    if (style & kBottom)
        return kBottom;
    if (style & kTop)
        return kTop;
    return 0;
}

UView* UExtensibleView::findExtension() const
{
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        if (child != base && !child->isTypeOf("USeparatorView"))
            return child;
    }
    return nullptr;
}

UView* UExtensibleView::findSeparator() const
{
    for (int32 i = 0; i < countChildren(); ++i)
        if (getChild(i)->isTypeOf("USeparatorView"))
            return getChild(i);
    return nullptr;
}

void UExtensibleView::extend()
{
    // More than one child means the view is already extended, so a value that goes from 1 to 2
    // does not build a second extension.
    if (!handler || countChildren() > 1 || !base)
        return;
    UExpandView::TemplateBuilder build = UExpandView::getTemplateBuilder();
    UView* extension = build ? build(builder.get(), templateName.text(), handler, 0) : nullptr;
    if (!extension)
        return;
    UWindowUpdateLock lock(this, true);
    const int32 w = getWidth();
    const int32 h = getHeight();
    const int32 ew = extension->getFrame().getWidth();
    const int32 eh = extension->getFrame().getHeight();
    const int32 mw = std::max(w, ew);
    const int32 mh = std::max(h, eh);
    // Must be saved before the frames change: with kResize a larger extension stretches the base
    // across the axis, and retract needs the old measure to undo that.
    sizes.setInt(kBaseDefSize, acrossAxis(base->getFrame()));
    const bool resize = (style & kResize) != 0;
    const int32 where = side();
    URect e;
    URect b(0, 0, w, h);
    int32 extensionAttach = kAttachAll;
    int32 baseAttach = kAttachAll;
    int32 separatorSide = 0;
    switch (where) {
    case kLeft:
        // Growing example: a view of 200 by 100 and an extension of 50 by 150 give mh 150, so the
        // extension gets (0, 0, 50, 150) and the base (50, 0, 250, 150).
        if (resize) {
            e.set(0, 0, ew, mh);
            b.set(ew, 0, w + ew, mh);
        } else {
            // Without kResize the extension is cut so that kMinBase remains for the base. The
            // other sides keep the same rule, with the lower bound on the left or top edge for
            // right and bottom.
            e.set(0, 0, std::min(ew, w - kMinBase), h);
        }
        extensionAttach = 0xB00;
        baseAttach = 0xE00;
        separatorSide = 0x10;
        break;
    case kRight:
        if (resize) {
            e.set(w, 0, w + ew, mh);
            b.set(0, 0, w, mh);
        } else {
            e.set(std::max(w - ew, int32(kMinBase)), 0, w, h);
        }
        extensionAttach = 0xE00;
        baseAttach = 0xB00;
        separatorSide = 0x8;
        break;
    case kBottom:
        if (resize) {
            e.set(0, h, mw, h + eh);
            b.set(0, 0, mw, h);
        } else {
            e.set(0, std::max(h - eh, int32(kMinBase)), w, h);
        }
        extensionAttach = 0xD00;
        baseAttach = 0x700;
        separatorSide = 0x9;
        break;
    default: // top
        if (resize) {
            e.set(0, 0, mw, eh);
            b.set(0, eh, mw, h + eh);
        } else {
            e.set(0, 0, w, std::min(eh, h - kMinBase));
        }
        extensionAttach = 0x700;
        baseAttach = 0xD00;
        separatorSide = 0x11;
        break;
    }
    // Normally the extension holds to the outer edges and the base stretches; "inv" swaps the roles.
    if ((style & kInverse) && !(style & kSeparator)) {
        extension->setAttach(kAttachAll);
        base->setAttach(baseAttach);
    } else {
        extension->setAttach(extensionAttach);
        base->setAttach(kAttachAll);
    }
    if (resize) {
        URect grown(b);
        grown.join(e);
        URect target(frame.left, frame.top, frame.left + grown.getWidth(), frame.top + grown.getHeight());
        // With layout suspended, growing the view does not move the children by their attachments;
        // both frames are set explicitly afterwards.
        const bool suspended = hasFlag(kLayoutSuspended);
        setLayoutSuspended(true);
        growTo(target);
        setLayoutSuspended(suspended);
    } else {
        // The base keeps what the extension leaves: (0, 0, 200, 100) less (0, 0, 50, 100) is (50,
        // 0, 200, 100).
        b.subtract(e);
    }
    base->setFrame(b, true);
    extension->setFrame(e, true);
    addView(extension);
    USeparatorView* separator = nullptr;
    if (style & kSeparator) {
        int32 s = (style & kFullSeparator) ? 0x40 : 0x140;
        // The attachments above are not swapped when there is a separator, so the inversion is
        // handed to it as this bit instead.
        if (style & kInverse)
            s |= 0x20;
        if (style & kResetSeparator)
            s |= 0x800;
        const bool extensionFirst = where == kLeft || where == kTop;
        separator = extensionFirst ? new USeparatorView(extension, base, s | separatorSide, nullptr)
                                   : new USeparatorView(base, extension, s | separatorSide, nullptr);
        addView(separator);
    }
    // Measured after setFrame, so a cut extension records its cut size. "Reset Position" later
    // returns to this size.
    const int32 defSize = alongAxis(extension->getFrame());
    sizes.setInt(kDefSize, defSize);
    if (style & kRememberExtension) {
        int32 last = 0;
        if (separator && sizes.getInt32(kLastExtendedSize, last) && last != defSize) {
            // A stored size is outside input: a move no 32-bit coordinate can hold is passed over.
            const int64 delta = extensionAfter() ? int64(defSize) - last : int64(last) - defSize;
            if (cmFitsIn<int32>(delta))
                separator->moveBy(int32(delta), true);
        }
        if (FAttributes* state = sizes.getAttributes(kExtendedAttributes))
            extension->restoreViewState(*state);
    }
    // The remembered entries serve one extension only; the next retract writes fresh ones.
    sizes.removeMember(kLastExtendedSize);
    sizes.removeMember(kExtendedAttributes);
    FMessage added("View Added");
    handler->handleMessage(added);
}

void UExtensibleView::retract()
{
    UWindowUpdateLock lock(this, true);
    // The handler's reset may rebuild the panel around this view or take the extension itself: both are
    // held, and an extension the handler already took away is left to it.
    CmRef<UExtensibleView> self = cmHold(this);
    // The index advances only past the base, because removing a child moves the following ones
    // down into its place.
    for (int32 i = 0; i < countChildren();) {
        CmRef<UView> child(getChild(i));
        if (child == base) {
            ++i;
            continue;
        }
        if (!child->isTypeOf("USeparatorView") && handler) {
            FMessage reset("Reset State");
            reset.setObject("Parent", child, false);
            handler->handleMessage(reset);
            // Size and state are read before removeView, while the extension still has its place
            // in this view.
            if (style & kRememberExtension) {
                sizes.setInt(kLastExtendedSize, alongAxis(child->getFrame()));
                FAttributes* state = new FAttributes();
                // On success the store takes over the new object's reference; otherwise it is
                // given back here.
                if (child->storeViewState(*state))
                    sizes.setObject(kExtendedAttributes, state, true);
                else
                    state->decRef();
            }
        }
        if (child->getParent() == this && removeView(child))
            child->decRef(); // the reference the children held
    }
    sizes.removeMember(kDefSize);
    if (!base)
        return;
    if (style & kResize) {
        int32 width = base->getFrame().getWidth();
        int32 height = base->getFrame().getHeight();
        int32 baseDefSize = 0;
        // Only the measure across the axis returns to its saved value; the other keeps what the
        // base has now. A base of 200 by 150 beside a left extension, saved as 100, goes back to
        // 200 by 100.
        if (sizes.getInt32(kBaseDefSize, baseDefSize) && baseDefSize > 0) {
            if (horizontalAxis())
                height = baseDefSize;
            else
                width = baseDefSize;
        }
        URect target(frame.left, frame.top, frame.left + width, frame.top + height);
        const bool suspended = hasFlag(kLayoutSuspended);
        setLayoutSuspended(true);
        growTo(target);
        setLayoutSuspended(suspended);
        // Uses the size really reached, since growTo may end at another size than the target.
        base->setFrame(URect(0, 0, getWidth(), getHeight()), true);
    } else {
        URect local;
        base->setFrame(getLocalRect(local), true);
    }
    base->setAttach(kAttachAll);
}

// On return the target holds the size that was reached, with its left and top unchanged.
void UExtensibleView::growTo(URect& target)
{
    int32 dw = target.getWidth() - frame.getWidth();
    int32 dh = target.getHeight() - frame.getHeight();
    growStep(this, dw, dh);
    target.right = target.left + frame.getWidth();
    target.bottom = target.top + frame.getHeight();
}

// Climbs to the topmost view, taking each view out of its parent on the way, and resizes that one
// first. dw and dh are then cut to what it accepted, and each view below grows by that amount as
// the calls return. If 50 is asked for and the top view takes 30, the whole chain grows by 30.
// Negative amounts shrink it the same way.
void UExtensibleView::growStep(UView* view, int32& dw, int32& dh)
{
    UView* above = view->getParent();
    if (!above) {
        const URect old(view->getFrame());
        URect grown(old);
        grown.right += dw;
        grown.bottom += dh;
        view->setFrame(grown, true);
        dw = view->getFrame().getWidth() - old.getWidth();
        dh = view->getFrame().getHeight() - old.getHeight();
        return;
    }
    // Taken out first, so the parent's resize cannot also stretch this view through its
    // attachments and count the change twice. The children's reference is left with this call
    // until addView takes it back.
    above->removeView(view);
    growStep(above, dw, dh);
    URect grown(view->getFrame());
    grown.right += dw;
    grown.bottom += dh;
    view->setFrame(grown, true);
    above->addView(view);
}

void UExtensibleView::update(CmObject* subject, int32 changeCode)
{
    if (!value || subject != value)
        return;
    if (changeCode == 1) {
        if (value->getValue() > 0)
            extend();
        else
            retract();
    } else if (changeCode == 2) {
        value->removeDependent(this);
        value = nullptr;
    }
}

bool UExtensibleView::storeAttributes(FAttributes& attributes)
{
    UView* extension = findExtension();
    if (!(style & kSeparator) && base && extension) {
        URect baseFrame(base->getFrame());
        URect extensionFrame(extension->getFrame());
        attributes.storeObject("BaseViewRect", &baseFrame);
        attributes.storeObject("ExtendedViewRect", &extensionFrame);
    }
    // While extended, sizes no longer holds these entries, as extend has removed them.
    if ((style & kRememberExtension) && !extension) {
        int64 last = 0;
        if (sizes.getInt64(kLastExtendedSize, last))
            attributes.setInt(kLastExtendedSize, last);
        if (FAttributes* state = sizes.getAttributes(kExtendedAttributes)) {
            // setObject with true takes over a reference, so the borrowed state needs one of its
            // own.
            state->incRef();
            attributes.setObject(kExtendedAttributes, state, true);
        }
    }
    return true;
}

bool UExtensibleView::restoreAttributes(FAttributes& attributes)
{
    if (style & kRememberExtension) {
        int64 last = 0;
        if (attributes.getInt64(kLastExtendedSize, last))
            sizes.setInt(kLastExtendedSize, last);
        if (FAttributes* state = attributes.getAttributes(kExtendedAttributes)) {
            state->incRef();
            sizes.setObject(kExtendedAttributes, state, true);
        }
    }
    UView* extension = findExtension();
    if (!(style & kSeparator) && base && extension) {
        URect baseFrame;
        URect extensionFrame;
        // Both rectangles must be read before either is applied, so a partial record leaves the
        // present layout alone.
        if (attributes.restoreObject("BaseViewRect", &baseFrame) &&
            attributes.restoreObject("ExtendedViewRect", &extensionFrame)) {
            const bool suspended = hasFlag(kLayoutSuspended);
            setLayoutSuspended(true);
            base->setFrame(baseFrame, true);
            extension->setFrame(extensionFrame, true);
            setLayoutSuspended(suspended);
        }
    }
    return true;
}

int32 UExtensibleView::handleMessage(FMessage& message)
{
    if (message.isNamed("Reset Position")) {
        UView* separatorObject = static_cast<UView*>(message.getObject("Separator"));
        UView* extension = findExtension();
        int32 defSize = 0;
        if (sizes.getInt32(kDefSize, defSize) && defSize >= 1 && separatorObject &&
            separatorObject->isTypeOf("USeparatorView") && extension) {
            const int32 size = alongAxis(extension->getFrame());
            // Moves the separator by the difference: with a default of 50 and a present size of
            // 80, by +30 when the extension lies after it and by -30 otherwise. The message counts
            // as handled even when no move is needed.
            if (size != defSize)
                static_cast<USeparatorView*>(separatorObject)
                    ->moveBy(extensionAfter() ? size - defSize : defSize - size, true);
            return 1;
        }
    }
    return CmObject::handleMessage(message);
}
