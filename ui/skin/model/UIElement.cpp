/*
 * Implements the tree that a skin description is held in: a parent owns its children through plain
 * pointers, and destroying it destroys the whole subtree. Changes to the child array take a new
 * serial from one process-wide counter, and the cached list of property children is rebuilt when
 * its serial no longer equals that of the element. Names are ordered by one comparison, shared by
 * sorting, sorted insertion and binary search, so these agree only while they all go through it.
 * Lookups by name run as binary search in sorted sections and as a linear or depth-first walk
 * elsewhere. View searches are also bounded by the skin budget and pass over variants whose
 * condition is false.
 */
#include "ui/skin/model/UIElement.h"

#include "core/containers/CmNodeSteps.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UISkinBudget.h"
#include "ui/skin/model/UIStructureElements.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Tag indexes of the view elements, the variant and the property.
enum : int32 { kUICommentType = 1, kUIViewType = 46, kUIVariantType = 39, kUIPropertyType = 42 };

int32 uiCompareNames(const CmCString& a, const char* b) { return UIElement::compareNames(a, b); }

// Type 0 accepts an element of whatever type, leaving the name alone to decide.
bool uiNameMatches(const UIElement* element, const char* name, int32 type)
{
    return (type == 0 || element->isType(type)) && uiCompareNames(element->getName(), name) == 0;
}

} // namespace

UIElement::UIElement(const char* nameText) : parent(nullptr), name(nameText) {}

UIElement::~UIElement()
{
    // Deleting a child runs this same destructor for its own children, so the subtree goes
    // depth-first. A child deleted elsewhere must have been removed from its parent first, or it
    // would be deleted here a second time.
    for (int32 i = 0; i < children.getCount(); ++i)
        delete children[i];
    children.removeAll();
}

void UIElement::readAttributes(const FXmlAttributeList& attributes)
{
    name = attributes.getValue("name");
    data = attributes.getValue("data");
}

void UIElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("name", name.getText());
    attributes.setValue("data", data.getText());
}

void UIElement::resolve()
{
    // The count is read again on each turn, so a child appended while its siblings resolve is
    // resolved too.
    for (int32 i = 0; i < children.getCount(); ++i)
        children[i]->resolve();
}

bool UIElement::isValid() const { return true; }

void UIElement::setText(const char*) {}

const char* UIElement::getText() const { return nullptr; }

// The question climbs parent by parent until an override answers it; a detached tree whose top has
// no such override gives null.
UIDescription* UIElement::getDescription() const { return parent ? parent->getDescription() : nullptr; }

bool UIElement::readBinary(FStream& stream)
{
    // The order must stay that of `writeBinary`, name before data, since nothing in the stream
    // written here tells the two apart. If the name fails, the data is not attempted.
    if (!name.readFrom(stream))
        return false;
    return data.readFrom(stream);
}

bool UIElement::writeBinary(FStream& stream) const { return name.writeTo(stream) && data.writeTo(stream); }

UIElement* UIElement::newInstance() const { return new UIElement(); }

int32 UIElement::getType() const { return kType; }

// The sign follows the usual convention: negative when the name sorts before the text. Null text
// counts as empty, so an empty name against null gives 0 and against "a" gives -1.
int32 UIElement::compareNames(const CmCString& name, const char* text)
{
    // An empty name held without text would compare after every text: it is taken as the empty text.
    if (name.isEmpty())
        return text && text[0] ? -1 : 0;
    return name.compare(text ? text : "", kCaseDefault);
}

// Ends the chain built by UI_ELEMENT, where each class tests its own index and then asks its base.
// Answering true for 0 here is what makes 0 match elements of every class.
bool UIElement::isType(int32 type) const { return type == 0; }

namespace {

// Room for one child more, the array doubling when full: a skin's many children cost linear time.
void uiMakeRoomForChild(UIElementArray& children)
{
    // Above INT32_MAX / 2 the doubling would overflow, so growth is then left to the array itself.
    // Otherwise a full array goes from 0 to 8, then to 16, 32 and so on.
    const int32 count = children.getCount();
    if (count < children.getSize() || count > INT32_MAX / 2)
        return;
    children.setCapacity(count < 8 ? 8 : count * 2);
}

} // namespace

void UIElement::childrenChanged()
{
    // One counter serves all elements, and it is atomic so that trees changed on different threads
    // still draw distinct numbers. The first number given out is 1, which keeps 0 for an element
    // whose children never changed.
    static std::atomic<uint64> serials{0};
    childrenSerial = ++serials;
}

// The element takes ownership; null is ignored. The child is not taken out of an earlier parent,
// so it must have been removed or released there first, or two parents would delete it.
void UIElement::addChild(UIElement* child)
{
    if (!child)
        return;
    child->parent = this;
    uiMakeRoomForChild(children);
    children.add(child);
    childrenChanged();
}

std::vector<UIElement*> UIElement::releaseChildren()
{
    std::vector<UIElement*> released;
    released.reserve(size_t(children.getCount()));
    for (int32 i = 0; i < children.getCount(); ++i)
        released.push_back(children[i]);
    // Only the pointers are dropped here, which is why they are copied out beforehand.
    children.removeAll();
    childrenChanged();
    return released;
}

// For example, the children comment, "b", comment, "a" become comment, "a", comment, "b".
void UIElement::sortChildrenByName()
{
    std::vector<UIElement*> sorted;
    sorted.reserve(size_t(children.getCount()));
    for (int32 i = 0; i < children.getCount(); ++i)
        if (children[i]->getType() != kUICommentType)
            sorted.push_back(children[i]);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const UIElement* a, const UIElement* b) { return uiCompareNames(a->name, b->name.getText()) < 0; });
    // Comments keep their places; the other children fill the rest in name order.
    size_t next = 0;
    // Each slot is tested before it is overwritten, so exactly as many slots are refilled as were
    // collected above and `next` stays within `sorted`.
    for (int32 i = 0; i < children.getCount(); ++i)
        if (children[i]->getType() != kUICommentType)
            children[i] = sorted[next++];
    childrenChanged();
}

void UIElement::addChildSorted(UIElement* child)
{
    if (!child)
        return;
    if (UIDescriptionOptions & kUISortedSections)
        insertChild(child, findInsertIndex(child));
    else
        addChild(child);
}

void UIElement::insertChild(UIElement* child, int32 index)
{
    if (!child)
        return;
    int32 count = children.getCount();
    if (index < 0)
        index = 0;
    if (index > count)
        index = count;
    child->parent = this;
    uiMakeRoomForChild(children);
    // Appending first makes the array one longer; the slot at the end is then overwritten by the
    // shift. Inserting "c" at 2 into a, b, d gives a, b, d, c, then a, b, d, d, and finally a, b,
    // c, d.
    if (!children.add(child))
        return;
    // Runs from the end downwards, so that each pointer is copied before its slot is overwritten.
    for (int32 i = count; i > index; --i)
        children[i] = children[i - 1];
    children[index] = child;
    childrenChanged();
}

bool UIElement::removeChild(UIElement* child)
{
    // A null or foreign child gives -1, and the call then answers false with nothing changed.
    int32 index = indexOfChild(child);
    if (index < 0 || !children.removeAt(index))
        return false;
    childrenChanged();
    return true;
}

int32 UIElement::removeChildrenOfType(int32 type)
{
    // The children are first taken out of the array and deleted only afterwards, so no destructor
    // runs while the array is being compacted or still holds a dead pointer. The type must be
    // equal: elements of derived classes with their own index stay.
    std::vector<UIElement*> removed;
    children.removeWhere([&](UIElement* child) {
        if (child->getType() != type)
            return false;
        removed.push_back(child);
        return true;
    });
    if (!removed.empty())
        childrenChanged();
    for (UIElement* child : removed)
        delete child;
    return int32(removed.size());
}

int32 UIElement::indexOfChild(const UIElement* child) const
{
    for (int32 i = 0; i < children.getCount(); ++i)
        if (children[i] == child)
            return i;
    return -1;
}

UIElement* UIElement::getChild(int32 index) const
{
    return (index >= 0 && index < children.getCount()) ? children[index] : nullptr;
}

UIElement* UIElement::getRoot()
{
    UIElement* element = this;
    while (element->parent)
        element = element->parent;
    return element;
}

// Starts at the parent, so the element itself is never the answer, and compares the exact type,
// not the base classes.
UIElement* UIElement::findAncestor(int32 type) const
{
    for (UIElement* element = parent; element; element = element->parent)
        if (element->getType() == type)
            return element;
    return nullptr;
}

void UIElement::collectChildren(UIElementArray& list, const UIElement* container, const char* prefix, int32 type)
{
    if (!container)
        return;
    size_t length = prefix ? std::strlen(prefix) : 0;
    for (int32 i = 0; i < container->countChildren(); ++i) {
        UIElement* child = container->getChild(i);
        // A null prefix has length 0, for which the comparison matches each name. With type 0 the
        // prefix is not looked at.
        if (type == 0 || (child->isType(type) && std::strncmp(child->getName().text(), prefix ? prefix : "", length) == 0))
            list.add(child);
    }
}

bool UIElement::getFont(UFont& out) const
{
    const UIFontElement* font = static_cast<const UIFontElement*>(findAncestor(UIFontElement::kType));
    // The cast holds because `findAncestor` compares the exact type index. Each further source is
    // tried only when the one before it made no font.
    return font && (font->createFontFromTable(out) || font->createFontFromFamily(out) || font->createFontFromScheme(out));
}

bool UIElement::isAncestorOf(const UIElement* other) const
{
    // An element does not count as its own ancestor, and null gives false.
    for (const UIElement* element = other ? other->parent : nullptr; element; element = element->parent)
        if (element == this)
            return true;
    return false;
}

// The children must already be in `compareNames` order. The two tests at the ends settle a name
// before the first child or at or after the last one without a search, so adding names in rising
// order is cheap.
int32 UIElement::findInsertIndex(const UIElement* child) const
{
    int32 count = children.getCount();
    const char* newName = child->name.getText();
    if (count == 0 || uiCompareNames(children[0]->name, newName) > 0)
        return 0;
    if (uiCompareNames(children[count - 1]->name, newName) <= 0)
        return count;
    int32 low = 0, high = count - 1, position = -1;
    while (low <= high) {
        int32 middle = (low + high) / 2;
        int32 order = uiCompareNames(children[middle]->name, newName);
        if (order > 0) {
            high = middle - 1;
        } else if (order < 0) {
            low = middle + 1;
        } else {
            position = middle;
            break;
        }
    }
    // Without an equal name the search ends with `low` at the first greater child: for "d" among
    // a, c, e it returns 2.
    if (position < 0)
        return low;
    // Past every child of an equal name, by a second binary search: the first child whose name is greater.
    low = position + 1;
    // Here `high` is exclusive. For "b" among a, b, b, d the first search stops at 1, this one
    // starts with 2..4, narrows to 3 and returns 3, in front of "d".
    high = count;
    while (low < high) {
        const int32 middle = low + (high - low) / 2;
        if (uiCompareNames(children[middle]->name, newName) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

UIElement* UIElement::findChild(const UIElement* container, const char* name, int32 type, bool recursive)
{
    if (!container)
        return nullptr;
    for (int32 i = 0; i < container->children.getCount(); ++i) {
        UIElement* child = container->children[i];
        // A child is tested before its descendants, and these before its next sibling, so a match
        // nested in an earlier child wins over a later direct child. The container itself is not
        // tested.
        if (uiNameMatches(child, name, type))
            return child;
        if (recursive)
            if (UIElement* found = findChild(child, name, type, true))
                return found;
    }
    return nullptr;
}

UIElement* UIElement::findSorted(const UIElementArray& children, const char* name, int32 type)
{
    int32 count = children.getCount();
    // With one or two children a plain scan is enough, and it does not depend on their order.
    if (count < 3) {
        for (int32 i = 0; i < count; ++i)
            if (uiNameMatches(children[i], name, type))
                return children[i];
        return nullptr;
    }
    int32 low = 0, high = count - 1;
    while (low <= high) {
        int32 middle = (low + high) / 2;
        int32 order = uiCompareNames(children[middle]->name, name);
        if (order > 0) {
            high = middle - 1;
        } else if (order < 0) {
            low = middle + 1;
        } else {
            // Equal names may belong to elements of different types, so when the one hit has the
            // wrong type, its neighbours of the same name are tried, first to the left and then to
            // the right. Among several that match, the result need not be the first in order.
            if (children[middle]->isType(type))
                return children[middle];
            for (int32 i = middle - 1; i >= 0 && uiCompareNames(children[i]->name, name) == 0; --i)
                if (children[i]->isType(type))
                    return children[i];
            for (int32 i = middle + 1; i < count && uiCompareNames(children[i]->name, name) == 0; ++i)
                if (children[i]->isType(type))
                    return children[i];
            return nullptr;
        }
    }
    return nullptr;
}

UIElement* UIElement::findElement(const UIElement* container, const char* name, int32 type)
{
    if (!container)
        return nullptr;
    // The same option governs `addChildSorted`; the binary search relies on the section having
    // been kept in that order.
    if (UIDescriptionOptions & kUISortedSections)
        return findSorted(container->children, name, type);
    return findChild(container, name, type, false);
}

namespace {

// A variant below which `findView` searches: its condition holds for the skin manager (without a controller).
bool uiVariantSearched(const UIElement* variant)
{
    // A variant's name is the text of its condition. Without a wizard there is nothing to evaluate
    // it, and the variant is searched.
    UIWizard* wizard = UIWizard::peekInstance();
    return !wizard || wizard->evaluateCondition(variant->getName().text(), nullptr);
}

} // namespace

UIElement* UIElement::findView(const char* viewName) const
{
    // The charge comes after the bounds test, so it is paid only for a child that exists. A null
    // result can therefore also mean that the budget ran out before the view was reached.
    for (int32 i = 0; i < children.getCount() && UISkinBudget::charge(1); ++i) {
        UIElement* child = children[i];
        if (child->isType(kUIViewType) && uiCompareNames(child->getName(), viewName) == 0)
            return child;
        // Leaves out childless elements before the variant test, which spares evaluating the
        // condition of an empty variant.
        if (child->countChildren() == 0)
            continue;
        if (child->getType() == kUIVariantType && !uiVariantSearched(child))
            continue;
        if (UIElement* found = child->findView(viewName))
            return found;
    }
    return nullptr;
}

void UIElement::collectViewsInOrder(std::vector<UIElement*>& out) const
{
    for (int32 i = 0; i < children.getCount() && UISkinBudget::charge(1); ++i) {
        UIElement* child = children[i];
        // Stored before its own children are walked, which gives the order of `findView`. Views
        // nested in views are included, and `out` is appended to, not cleared.
        if (child->isType(kUIViewType))
            out.push_back(child);
        if (child->countChildren() == 0)
            continue;
        if (child->getType() == kUIVariantType && !uiVariantSearched(child))
            continue;
        child->collectViewsInOrder(out);
    }
}

UIElement* UIElement::findViewElement(const char* viewName, bool honourVariants) const
{
    // The search that ignores variants goes through `findChild`, which charges nothing to the skin
    // budget.
    return honourVariants ? findView(viewName) : findChild(this, viewName, kUIViewType, true);
}

const std::vector<const UIElement*>& UIElement::listedProperties() const
{
    // The list holds pointers to the children, not texts, so a changed property value needs no
    // rebuild. Since this const method writes the cache, threads sharing an element need a lock
    // even for reading properties by index.
    if (!propertyList || propertyList->serial != childrenSerial) {
        if (!propertyList)
            propertyList.reset(new PropertyList());
        propertyList->serial = childrenSerial;
        propertyList->properties.clear();
        cmCountElementVisits(children.getCount());
        for (int32 i = 0; i < children.getCount(); ++i)
            if (children[i]->getType() == kUIPropertyType)
                propertyList->properties.push_back(children[i]);
    }
    return propertyList->properties;
}

const UIElement* UIElement::propertyAt(int32 index) const
{
    // The list is brought up to date before the index is tested, so the range is that of the
    // present children.
    const std::vector<const UIElement*>& properties = listedProperties();
    return index >= 0 && size_t(index) < properties.size() ? properties[size_t(index)] : nullptr;
}

int32 UIElement::countProperties() const { return int32(listedProperties().size()); }

const char* UIElement::getPropertyName(int32 index) const
{
    const UIElement* property = propertyAt(index);
    // The text belongs to the property element and must not be kept beyond its life or a change of
    // its name.
    return property ? property->getName().text() : nullptr;
}

const char* UIElement::getPropertyValue(int32 index) const
{
    const UIElement* property = propertyAt(index);
    return property ? property->getData().text() : nullptr;
}

const char* UIElement::getProperty(const char* propertyName) const
{
    // Scans the children directly, without the cached list; of several properties with one name
    // the first wins.
    for (int32 i = 0; i < children.getCount(); ++i)
        if (children[i]->getType() == kUIPropertyType && uiCompareNames(children[i]->getName(), propertyName) == 0)
            return children[i]->getData().text();
    return nullptr;
}

bool UIElement::getBoolProperty(const char* propertyName, bool dflt) const
{
    const char* value = getProperty(propertyName);
    if (!value)
        return dflt;
    CmCString text(value);
    // These are substring tests: "10" and "Yes" are true, while "0" or "off" is false. The default
    // stands in only for a missing property, not for an unknown word.
    return text.find("1", -1, kCaseDefault) >= 0 || text.find("yes", -1, kCaseInsensitive) >= 0 ||
           text.find("true", -1, kCaseInsensitive) >= 0;
}

int32 UIElement::getIntProperty(const char* propertyName, int32 dflt) const
{
    const char* value = getProperty(propertyName);
    if (!value)
        return dflt;
    // A number outside 32 bits is refused for the default, not cut.
    const int64 number = CmCString(value).toInt64();
    // The range is tested in 64 bits before the cast: "3000000000" exceeds 2147483647 and gives
    // the default, while "-5" gives -5.
    return number >= INT32_MIN && number <= INT32_MAX ? int32(number) : dflt;
}
