/*
 * Shows or hides a content view below a header strip of fixed height and changes the view's own
 * height to match. setExpanded does the work, reached from clicks through toggleByGroupRule, from
 * the linked value through update, and from setTemplate or setContentView when the style asks for
 * an open start. The content comes from setContentView or, on demand, from one template builder
 * shared by all these views, which must be installed before a template can expand.
 */
#include "ui/views/layout/UExpandView.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmLinkedList.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/views/text/ULabel.h"

namespace {

UExpandView::TemplateBuilder uexpandBuilder = nullptr;

} // namespace

void UExpandView::setTemplateBuilder(TemplateBuilder builder) { uexpandBuilder = builder; }
UExpandView::TemplateBuilder UExpandView::getTemplateBuilder() { return uexpandBuilder; }

UExpandView::UExpandView()
    : style(0), expanded(false), collapsedHeight(0), content(nullptr), handler(nullptr), value(nullptr)
{
}

UExpandView::UExpandView(const URect& frame, int32 style, const char* title, UValue* value)
    : UView(frame), style(style), expanded(false), collapsedHeight(frame.getHeight()), content(nullptr),
      handler(nullptr), value(value)
{
    if (style & kTitle)
        addView(new ULabel(URect(5, 0, 40, 20), title, ULabel::kAlignLeft, ULabel::kAutoSize));
    if (value) {
        value->addRef();
        value->addDependent(this);
    }
}

UExpandView::UExpandView(const UExpandView& other)
    : UView(other), style(other.style), expanded(other.expanded), collapsedHeight(other.collapsedHeight),
      content(other.content), handler(other.handler), templateName(other.templateName), value(other.value),
      identifier(other.identifier), builder(other.builder)
{
    if (content)
        content->addRef();
    if (handler)
        handler->retain();
    if (value) {
        value->addRef();
        value->addDependent(this);
    }
}

UExpandView::~UExpandView()
{
    if (value) {
        value->removeDependent(this);
        value->release();
    }
    // A content that is a child goes with the children; the copy's own reference is given back here
    // only while it hangs elsewhere or nowhere.
    if (content && content->getParent() != this)
        content->release();
    if (handler)
        handler->releaseRef();
}

void UExpandView::setBuilder(CmObject* object) { builder = object; }

void UExpandView::setTemplate(const char* name, UHandler* newHandler)
{
    // A second template is dropped, so the name and handler cannot change under content already
    // built from them.
    if (!templateName.isEmpty() || handler)
        return;
    templateName = name ? name : "";
    handler = newHandler;
    if (handler)
        handler->retain();
    if (style & kStartExpand)
        setExpanded(true);
}

void UExpandView::setContentView(UView* view)
{
    if (content)
        return;
    content = view;
    if (style & kStartExpand)
        setExpanded(true);
}

void UExpandView::applyFrame(const URect& next)
{
    // This lets the parent react: an open expand view that has this one as its content adjusts its
    // own height in resizeChild.
    if (parent)
        parent->resizeChild(this, next, true);
    else
        setFrame(next, true);
}

bool UExpandView::setExpanded(bool expand)
{
    if (expand == expanded)
        return true;
    CmRef<UExpandView> keep(this); // the controller's reset or the value's target may release the view
    if (expand) {
        if (!content && handler && uexpandBuilder)
            content = uexpandBuilder(builder.get(), templateName.text(), handler, 0);
        if (!content)
            return false;
        URect r(content->getFrame());
        // Moves the content to the left edge just below the header. With a header of 20 and a view
        // 200 wide, a content frame of (10, 5, 110, 85) becomes (0, 20, 200, 100).
        r.offset(-r.left, collapsedHeight - r.top);
        r.right = r.left + getWidth();
        content->setFrame(r, true);
        addView(content);
        // The flag gets its earlier value back instead of being cleared, as a caller may have
        // suspended layout already.
        const bool wasSuspended = hasFlag(kLayoutSuspended);
        setLayoutSuspended(true);
        sizeToFit(0, 0);
        setLayoutSuspended(wasSuspended);
    } else {
        if (!content)
            return false;
        removeView(content);
        // Without kStaticExpand the content is dropped after the handler's reset and built anew at
        // the next expansion. Content without a handler is kept, as nothing here could rebuild it.
        if (!(style & kStaticExpand) && handler) {
            FMessage reset("Reset State");
            reset.setObject("Parent", this, false);
            handler->handleMessage(reset);
            content->release();
            content = nullptr;
        }
        URect next(frame);
        next.bottom = next.top + collapsedHeight;
        applyFrame(next);
    }
    invalidate();
    // Must be set before the value changes: a notice that comes back through update then finds the
    // wanted state and stops there.
    expanded = expand;
    if (value)
        value->setIntValue(expand ? 1 : 0);
    return true;
}

bool UExpandView::collectGroup(CmContainer& container) const
{
    for (UView* up = parent; up; up = up->getParent()) {
        FMessage aware("UExpandViewAware");
        if (up->handleMessage(aware) != 1)
            continue;
        up->collectViews("UExpandView", &container, true);
        return container.getCount() > 0;
    }
    return false;
}

void UExpandView::toggleByGroupRule(bool expand, int32 modifiers)
{
    enum { kAlt = 2, kCtrl = 4 };
    // With modifiers 0, opening B in a group of A, B and C closes A and C, while closing B leaves
    // them alone. Alt (2) gives all three the requested state; Ctrl (4) wins over Alt and touches
    // B only.
    if ((modifiers & kCtrl) || (!(modifiers & kAlt) && !expand)) {
        setExpanded(expand);
        return;
    }
    // Each member is held: a member's change may release another one.
    CmLinkedList group;
    group.setOwnership(CmContainer::kSharesElements);
    if (!collectGroup(group)) {
        setExpanded(expand);
        return;
    }
    CmIterator* it = group.newIterator();
    while (CmObject* object = it->next()) {
        UExpandView* member = static_cast<UExpandView*>(object);
        if (modifiers & kAlt)
            member->setExpanded(expand);
        else
            member->setExpanded(member == this);
    }
    delete it;
}

void UExpandView::update(CmObject* subject, int32 changeCode)
{
    if (!value || subject != value)
        return;
    if (changeCode == 1) {
        const bool wanted = value->getValue() != 0;
        if (wanted != expanded)
            setExpanded(wanted);
    } else if (changeCode == kChangeDestroyed) {
        UValue* going = value;
        value = nullptr;
        going->removeDependent(this);
        if (going->getRefCount() > 1)
            going->release();
    }
}

bool UExpandView::onMouseDown(const UPoint& where)
{
    if (UView::onMouseDown(where))
        return true;
    UController* controller = UController::getInstance();
    // The base class had the click first. With a collapsed height of 20, v 19 toggles and v 20 is
    // refused.
    if ((controller && controller->getEditFocusView()) || !(style & kTitleExpand) || where.v >= collapsedHeight)
        return false;
    toggleByGroupRule(!expanded, controller ? controller->getModifiers() : 0);
    return true;
}

bool UExpandView::containsView(const UView* view) const
{
    if (UView::containsView(view))
        return true;
    // Content kept while collapsed has no parent, so the search through the children misses it and
    // it is checked here.
    return content && !content->getParent() && view && (view == content || content->containsView(view));
}

bool UExpandView::resizeChild(UView* child, const URect& newFrame, bool redraw)
{
    if (!UView::resizeChild(child, newFrame, redraw))
        return false;
    // While setExpanded is still opening the view, expanded is false and this step is skipped.
    // Once open, content resized to a height of 80 under a header of 20 gives 100.
    if (child == content && expanded) {
        URect next(frame);
        next.bottom = next.top + content->getFrame().getHeight() + collapsedHeight;
        applyFrame(next);
    }
    return true;
}
