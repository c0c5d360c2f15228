/*
 * Supplies the default behaviour of a tool: no gesture, an arrow cursor, and a list of options of
 * which one can be current. The current option is stored as a tag, not a position, and
 * getCurrentOptionIndex looks up its index when the option itself is needed. A change through
 * setOption reaches the dependents first and then the viewer as "ToolConfigure"; setViewer sends
 * the same message to a newly attached viewer.
 */
#include "edit/tools/GTool.h"

#include "core/FMessage.h"
#include "edit/manipulators/GManipulator.h"
#include "edit/viewer/GViewer.h"
#include "ui/platform/input/UCursor.h"

// A null title is stored as an empty one, which matches how hasOption compares. Icon and cursor
// are plain pointers, so they must stay alive as long as the option and its copies are in use.
GToolOption::GToolOption(const char* optionTitle, int32 optionTag, UBitmap* optionIcon, UCursor* optionCursor)
    : title(optionTitle ? optionTitle : ""), tag(optionTag), icon(optionIcon), cursor(optionCursor)
{
}

GToolOption::GToolOption(const GToolOption& other)
    : CmObject(other), title(other.title), tag(other.tag), icon(other.icon), cursor(other.cursor)
{
}

GTool::GTool(GViewer* toolViewer)
    : modifiers(0), flags(0), viewer(toolViewer), currentOption(0), cursorMode(0)
{
    options.setOwnership(CmContainer::kOwnsElements);
}

GTool::GTool(const GTool& other)
    : CmObject(other), modifiers(0), flags(other.flags), viewer(nullptr), currentOption(other.currentOption),
      cursorMode(other.cursorMode)
{
    options.setOwnership(CmContainer::kOwnsElements);
    options.addAll(other.options);
}

GManipulator* GTool::createManipulator(GViewer*, const UPoint&) { return nullptr; }

bool GTool::finishManipulation(GManipulator* manipulator) { return manipulator && manipulator->apply(); }

void GTool::configureViewer()
{
    if (!viewer)
        return;
    FMessage message("ToolConfigure");
    message.setInt("OptionTag", currentOption);
    message.setObject("Tool", this, false);
    viewer->handleMessage(message);
}

// Null detaches the tool without a message.
void GTool::setViewer(GViewer* newViewer)
{
    viewer = newViewer;
    if (viewer && currentOption != -1)
        configureViewer();
}

void GTool::mouseMoved(const UPoint&, bool) {}

UCursor* GTool::namedCursor(int32 id) { return UCursor::getCursor(id); }

// A cursor mode wins over the option's cursor, and the arrow is the last resort. Mode 0 and
// unknown modes fall through the switch.
UCursor* GTool::getCursor(const UPoint&)
{
    switch (cursorMode) {
    case kCursorSizeHorizontal:
        return namedCursor(UCursor::kSizeHorizontal);
    case kCursorSizeVertical:
        return namedCursor(UCursor::kSizeVertical);
    case kCursorSizeNESW:
        return UCursor::createSystemCursor(UCursor::kStandardSizeNESW);
    case kCursorSizeNWSE:
        return UCursor::createSystemCursor(UCursor::kStandardSizeNWSE);
    case kCursorPencil:
        return namedCursor(UCursor::kPencil);
    default:
        break;
    }
    if (currentOption >= 0)
        if (GToolOption* option = getOptionAt(getCurrentOptionIndex()); option && option->getCursor()) {
            // The option does not count its cursor, so a reference is added here for the caller,
            // who would otherwise release one that was not taken.
            option->getCursor()->addRef();
            return option->getCursor();
        }
    return namedCursor(UCursor::kArrow);
}

UBitmap* GTool::getIcon() { return getOptionIcon(); }

UBitmap* GTool::getOptionIcon() const
{
    GToolOption* option = getOptionAt(getCurrentOptionIndex());
    return option ? option->getIcon() : nullptr;
}

// The tag is not checked against the list; an unknown one leaves the tool without a current
// option. It is stored before the signal because dependents such as GToolButton read the new
// option while handling it.
void GTool::setOption(int32 tag)
{
    currentOption = tag;
    signal(1);
    if (viewer)
        configureViewer();
}

// The list is tested before the add, since afterwards it is not empty. The first option becomes
// current without a signal or a message to the viewer.
void GTool::addOption(const char* title, int32 tag, UBitmap* icon, UCursor* cursor)
{
    const bool first = options.isEmpty();
    options.add(new GToolOption(title, tag, icon, cursor));
    if (first)
        currentOption = tag;
}

GToolOption* GTool::getOptionAt(int32 index) const
{
    if (index < 0 || index >= options.getCount())
        return nullptr;
    return static_cast<GToolOption*>(options.at(index));
}

// Tags 10, 20 and 30 with 20 current give 1. If two options share a tag, the first one wins. The
// -1 can go straight into getOptionAt, which answers it with null.
int32 GTool::getCurrentOptionIndex() const
{
    for (int32 i = 0; i < options.getCount(); ++i)
        if (getOptionAt(i)->getTag() == currentOption)
            return i;
    return -1;
}

bool GTool::hasOption(const char* title, int32 tag) const
{
    for (int32 i = 0; i < options.getCount(); ++i) {
        GToolOption* option = getOptionAt(i);
        if (option->getTag() == tag && option->getTitle() == (title ? title : ""))
            return true;
    }
    return false;
}

void GTool::selectOptionAt(int32 index)
{
    if (GToolOption* option = getOptionAt(index))
        setOption(option->getTag());
}

bool GTool::setCursorMode(int32 mode)
{
    if (mode == cursorMode)
        return false;
    cursorMode = mode;
    return true;
}
