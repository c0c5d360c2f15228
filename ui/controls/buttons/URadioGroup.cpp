/*
 * Three ways to keep one choice among several values in step with an index value. URadioGroup
 * collects the values of controls added to it, URadioGroupControl builds its own buttons from the
 * choices of its value, and URadioValueGroup joins bare values without any view. Each listens to
 * the index and to its members: a member that goes on clears the others and writes its position to
 * the index, and a changed index turns its member on. Members going off are ignored, and that
 * keeps these updates from chasing each other.
 */
#include "ui/controls/buttons/URadioGroup.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/buttons/URadioButton.h"
#include "ui/controls/buttons/USwitch.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"

#include <algorithm>
#include <cstdio>

namespace {

// Anything other than the minimum counts as on, so a 0..100 member at 40 is on although not at its
// maximum.
bool isOnValue(UValue* value) { return value->getValue() != value->getMin(); }

// The member goes to its maximum inside an edit gesture.
void turnOn(UValue* member)
{
    member->beginEdit();
    member->setIntValue(member->getMax());
    member->endEdit();
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// Container group
//------------------------------------------------------------------------------------------------------------

URadioGroup::URadioGroup(const URect& frame, const char* title, UValue* given, int32 styleWord)
    : UControl(frame, title, given), style(styleWord)
{
    // Without a target the range starts at 0 and join() raises it as members arrive; a value with
    // a target keeps its maximum until a member's index exceeds it.
    if (!value->getTarget() && !(style & kFixedRange))
        setMax(0);
}

URadioGroup::URadioGroup(const URadioGroup& other)
    : UControl(other), members(other.members), memberAt(other.memberAt), style(other.style)
{
    // The copy shares the members and takes its own reference on each, which its destructor gives
    // back.
    for (UValue* member : members)
        member->incRef();
}

URadioGroup::~URadioGroup()
{
    for (UValue* member : members) {
        // The group unregisters first, since decRef() may free the member.
        member->removeDependent(this);
        member->decRef();
    }
    members.clear();
    memberAt.clear();
}

UValue* URadioGroup::getMember(int32 index) const
{
    return index >= 0 && index < countMembers() ? members[size_t(index)] : nullptr;
}

void URadioGroup::join(UValue* member)
{
    member->addDependent(this);
    member->incRef();
    members.push_back(member);
    const int32 index = countMembers() - 1;
    // Lets update() go from a changed value to its position without a search.
    memberAt.emplace(member, index);
    if (!(style & kFixedRange) && value->getMax() < index)
        setMax(index);
    // With a target the index is the authority and the member follows it. Without one, a member
    // that arrives already on sets the index instead.
    if (value->getTarget())
        member->setValue(value->getValue() == index ? member->getMax() : member->getMin());
    else if (isOnValue(member))
        value->setValue(index);
    if (!value->isEnabled())
        member->setEnabled(false);
}

bool URadioGroup::addView(UView* child)
{
    if (child && child->isTypeOf("UControl")) {
        UValue* member = static_cast<UControl*>(child)->getValueObject();
        // Two controls that share a value make one member, so positions count distinct values, not
        // child views.
        if (member && memberAt.find(member) == memberAt.end())
            join(member);
    }
    return UView::addView(child);
}

bool URadioGroup::attached(UView* parentView)
{
    // With this flag join() leaves the maximum alone and it is set once, here: three members give
    // 2.
    if (style & kFixedRange)
        setMax(countMembers() - 1);
    return UControl::attached(parentView);
}

void URadioGroup::update(CmObject* subject, int32 changeCode)
{
    CmRef<URadioGroup> keep(this); // the index's or a member's target may release the group
    if (subject == value) {
        // Code 1 brings the members in line with the index, code 2 goes to the base class, and
        // other codes are dropped.
        if (changeCode != 1) {
            if (changeCode == 2)
                UControl::update(subject, changeCode);
            return;
        }
        const int32 index = value->getValue();
        for (int32 i = 0; i < countMembers(); ++i) {
            UValue* member = members[size_t(i)];
            if (i == index) {
                // A member already at its maximum is not written again, which ends the round trip
                // when the change began at that member. A disabled member is not turned on.
                if (member->getValue() != member->getMax() && member->isEnabled())
                    turnOn(member);
            } else {
                member->setValue(member->getMin());
            }
        }
        const bool enabled = value->isEnabled();
        // Members are enabled or disabled only when the state really changes, not on each change
        // of the index.
        if (isEnabled() != enabled) {
            UView::setEnabled(enabled);
            for (UValue* member : members)
                member->setEnabled(enabled);
        }
        UWindow* window = getWindow();
        // A group that has just been disabled must not keep the keyboard focus.
        if (!enabled && window && window->getFocusView() == this)
            window->setFocusView(nullptr);
        return;
    }
    const auto found = memberAt.find(subject);
    if (found == memberAt.end()) {
        UControl::update(subject, changeCode);
        return;
    }
    const int32 position = found->second;
    UValue* member = members[size_t(position)];
    if (changeCode != 1 || !isOnValue(member))
        return;
    // The others go off before the index is written, so a target of the index finds them at their
    // minimum. Turning on member 2 while the index is 0 clears members 0 and 1, then moves the
    // index to 2 in one edit.
    for (UValue* other : members)
        if (other != member)
            other->setValue(other->getMin());
    // An index that already holds the position is left alone; this stops the loop when the index
    // started the change.
    if (value->getValue() != position) {
        value->beginEdit();
        value->setIntValue(position);
        value->endEdit();
    }
}

//------------------------------------------------------------------------------------------------------------
// Group control with its own buttons
//------------------------------------------------------------------------------------------------------------

namespace {

// A new value is owned by the caller's reference alone, so that must stay in scope until
// setValueObject() has taken the returned pointer.
UValue* givenOrMade(UValue* given, CmRef<UValue>& made, bool stringList)
{
    if (given)
        return given;
    if (stringList)
        made = CmRef<UValue>::adopt(new UStringListValue());
    else
        made = CmRef<UValue>::adopt(new UIntValue(0, 1));
    return made.get();
}

} // namespace

URadioGroupControl::URadioGroupControl(const URect& frame, int16 styleWord, UValue* given, UBitmapCollection* collection)
    : UControl(frame, nullptr, nullptr), style(int32(styleWord)), bitmaps(collection)
{
    CmRef<UValue> made;
    setValueObject(givenOrMade(given, made, true));
    UView::setEnabled(value->isEnabled());
    // A value made here gets no buttons; the group then starts without children.
    if (given)
        buildButtons();
}

URadioGroupControl::URadioGroupControl(UValue* given) : UControl(URect(), nullptr, nullptr), style(0)
{
    CmRef<UValue> made;
    setValueObject(givenOrMade(given, made, false));
    UView::setEnabled(value->isEnabled());
}

URadioGroupControl::URadioGroupControl(const URadioGroupControl& other)
    : UControl(other), style(other.style), bitmaps(other.bitmaps)
{
}

URadioGroupControl::~URadioGroupControl()
{
    // Done here, before the base destructors run, while the children can still be reached;
    // otherwise their values would go on notifying a group that is gone.
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        if (child->isTypeOf("UControl"))
            if (UValue* childValue = static_cast<UControl*>(child)->getValueObject())
                childValue->removeDependent(this);
    }
}

bool URadioGroupControl::isClass(const char* name) const { return cmNameEquals(name, "URadioGroupControl"); }

bool URadioGroupControl::isTypeOf(const char* name) const
{
    // "UControl" is not among the names, so code that tests for it, such as
    // URadioGroup::addView(), passes over this group.
    return cmNameEquals(name, "URadioGroupControl") || cmNameEquals(name, "UView") || cmNameEquals(name, "CmObject");
}

CmObject* URadioGroupControl::clone() const { return cmCloneOf<URadioGroupControl>(this); }

CmObject* URadioGroupControl::destroy(uint32 flags)
{
    // The lowest bit decides whether the memory is freed too; without it only the destructor runs
    // and the storage stays with the caller.
    if (flags & 1)
        delete this;
    else
        this->~URadioGroupControl();
    return this;
}

void URadioGroupControl::buildButtons()
{
    const int32 max = value->getMax();
    // A range whose maximum lies below its minimum (or below 0) has no choices to lay out.
    if (max < value->getMin() || max < 0)
        return;
    const bool horizontal = (style & kHorizontal) != 0;
    const int32 span = horizontal ? frame.getWidth() : frame.getHeight();
    // Counted in 64 bits: a maximum of INT32_MAX has that many choices plus one.
    const int64 choices = int64(max) + 1;
    // Choices are counted from 0: a maximum of 3 makes four, so a horizontal group 202 wide gets
    // steps of 50 and the remainder stays unused. The step comes from all choices, even when
    // kMaxButtons limits how many are built.
    const int32 step = int32(span / choices);
    const int32 count = int32(std::min<int64>(choices, kMaxButtons));
    for (int32 i = 0; i < count; ++i) {
        // A quiet trip: the value comes back exactly as it was (a float stays between its steps).
        CmCString text;
        value->getStringForValue(i, text);
        URect cell(0, 0, frame.getWidth(), step);
        if (horizontal)
            cell.offset(i * step, 0);
        else
            cell.offset(0, i * step);
        UControl* button;
        if (bitmaps) {
            UBitmap* picture = bitmaps->getAt(i);
            // A choice without a picture still gets a switch, with an empty box, so that later
            // buttons keep their positions.
            URect box(cell.left, cell.top, cell.left, cell.top);
            if (picture)
                box.set(cell.left, cell.top, cell.left + picture->getWidth(), cell.top + picture->getHeight());
            button = new USwitch(box, nullptr, picture, USwitchBase::kToggle);
        } else {
            button = new URadioButton(cell, nullptr, text.text());
        }
        // Each button was given no value, so it must bring its own; that one reports to update()
        // from here on.
        button->getValueObject()->addDependent(this);
        addView(button);
    }
}

UControl* URadioGroupControl::getControlAt(int32 index) const
{
    int32 seen = 0;
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        if (!child->isTypeOf("UControl"))
            continue;
        // Counts controls only: with a control, a plain view and a control as children, index 1
        // finds the third child.
        if (seen++ == index)
            return static_cast<UControl*>(child);
    }
    return nullptr;
}

UControl* URadioGroupControl::findControlByTag(int32 tag) const
{
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        if (child->isTypeOf("UControl") && static_cast<UControl*>(child)->getTag() == tag)
            return static_cast<UControl*>(child);
    }
    return nullptr;
}

void URadioGroupControl::update(CmObject* subject, int32 changeCode)
{
    CmRef<URadioGroupControl> keep(this); // the value's or a button's target may release the group
    if (subject == value) {
        if (changeCode == 2) {
            UControl::update(subject, changeCode);
            return;
        }
        UView* child = getChild(value->getValue());
        if (child && child->isTypeOf("UControl")) {
            UValue* childValue = static_cast<UControl*>(child)->getValueObject();
            // A button already on is left alone, which ends the round trip when the index was
            // written on that button's behalf.
            if (!isOnValue(childValue))
                turnOn(childValue);
        }
        return;
    }
    UValue* changed = cmCast<UValue>(subject);
    if (!changed)
        return;
    if (changeCode == 2) {
        for (int32 i = 0; i < countChildren(); ++i) {
            UView* child = getChild(i);
            if (child->isTypeOf("UControl") && static_cast<UControl*>(child)->getValueObject() == changed) {
                // The list of children changes here, so the loop has to stop after this one.
                removeView(child);
                child->release();
                break;
            }
        }
        changed->removeDependent(this);
        return;
    }
    // The clearing in the loop below comes back here as members going off and stops at this test.
    if (!isOnValue(changed))
        return;
    // Stays -1 when no child holds the changed value, and the index is then not written.
    int32 position = -1;
    int32 seen = 0;
    for (int32 i = 0; i < countChildren(); ++i) {
        UView* child = getChild(i);
        if (!child->isTypeOf("UControl"))
            continue;
        UControl* control = static_cast<UControl*>(child);
        if (control->getValueObject() == changed)
            position = seen;
        else
            control->setValue(control->getMin());
        ++seen;
    }
    if (position >= 0 && position != value->getValue()) {
        value->beginEdit();
        value->setIntValue(position);
        value->endEdit();
    }
}

//------------------------------------------------------------------------------------------------------------
// Value group
//------------------------------------------------------------------------------------------------------------

URadioValueGroup::URadioValueGroup() : indexValue(new UStringListValue())
{
    // The group is the target of its own index, so a position set from outside arrives in update()
    // just as a member's change does.
    indexValue->setTarget(this, kIndexTag, false);
}

URadioValueGroup::URadioValueGroup(const URadioValueGroup& other)
    : CmObject(other), UHandler(), members(other.members), indexValue(other.indexValue)
{
    for (UValue* member : members)
        member->incRef();
    // The index is shared as well and its target is not changed here; the destructor clears the
    // target only when it is the group being destroyed.
    indexValue->incRef();
}

URadioValueGroup::~URadioValueGroup()
{
    for (UValue* member : members) {
        member->removeDependent(this);
        member->decRef();
    }
    members.clear();
    // No notice may reach the group once it is gone.
    if (indexValue->getTarget() == this)
        indexValue->setTarget(nullptr, kIndexTag, false);
    indexValue->decRef();
    indexValue = nullptr;
}

void URadioValueGroup::addValue(UValue* member, const char* name)
{
    if (!member)
        return;
    member->incRef();
    member->addDependent(this);
    members.push_back(member);
    // Declared outside the branch because the name may point into it until addString() has run.
    // The third member without a name is called "2".
    char position[16];
    if (!name || !name[0]) {
        std::snprintf(position, sizeof position, "%d", int(members.size() - 1));
        name = position;
    }
    // One string for each member keeps the entries of the index and the positions in the list
    // equal.
    indexValue->addString(name);
}

CmObject* URadioValueGroup::getObjectByName(const char* name)
{
    if (!name)
        return nullptr;
    if (cmNameEquals(name, "index"))
        return indexValue;
    int position = 0;
    // Leading digits are enough: "2" and "2x" both find the third member, while "x" finds none.
    if (std::sscanf(name, "%d", &position) != 1)
        return nullptr;
    return position >= 0 && position < countMembers() ? members[size_t(position)] : nullptr;
}

void URadioValueGroup::update(CmObject* subject, int32 changeCode)
{
    UValue* changed = cmCast<UValue>(subject);
    if (!changed || changeCode != 1)
        return;
    if (changed == indexValue) {
        const int32 position = indexValue->getValue();
        // An index with no member behind it changes nothing. Otherwise turning the member on leads
        // back here with that member as the subject, and that pass clears the others.
        if (position >= 0 && position < countMembers())
            turnOn(members[size_t(position)]);
        return;
    }
    if (!isOnValue(changed))
        return;
    const int32 position = int32(std::find(members.begin(), members.end(), changed) - members.begin());
    // The other members go off before the index takes the new position.
    for (UValue* member : members)
        if (member != changed)
            member->setValue(member->getMin());
    indexValue->setValue(position);
}
