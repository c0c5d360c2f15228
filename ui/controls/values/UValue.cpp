/*
 * Implements the on/off value and the behaviour that richer values inherit: target handling,
 * signals, edit brackets, text and number conversion, and storage. A change travels two ways:
 * observers hear it through signal, at once or deferred, and the single target through
 * updateTarget. setValue reaches the observers only; setIntValue and its relatives add the target.
 * For a component, UPlugTarget stands in as the target and turns updates and edit messages into
 * interface calls. Both ways can run foreign code that drops the last reference, so several
 * methods hold the value while they work.
 */
#include "ui/controls/values/UValue.h"

#include "core/CmClassRecord.h"
#include "core/CmDate.h"
#include "core/CmRef.h"
#include "core/CmTime.h"
#include "core/CmTranslation.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/views/plugins/UPlugCall.h"

#include <cmath>
#include <cstring>

CM_REGISTER_CLASS(UValue, 0);
CM_DEFINE_IID(UValueInterface, 0x7996D80C, 0x0C444221, 0xBD9EA6D8, 0x79F33A3E);
const FUID UValueInterface::iid2(0x5220E2C6, 0x4521450E, 0xAF2381AF, 0x28BD2208);
const FUID UValueInterface::familyIid(0x0466B780, 0xA08611D5, 0xBECC00A0, 0xC9A636BC);
CM_DEFINE_IID(UValueEditInterface, 0xFD4E5827, 0xC8984306, 0xB49DF0B7, 0x8A80AF22);

namespace value_texts {

const UTranslatableText kOn = {"On", 0};
const UTranslatableText kOff = {"Off", 0};
const UTranslatableText kYes = {"Yes", 0};
const UTranslatableText kNo = {"No", 0};

} // namespace value_texts

namespace value_host {

// The cast selects the UValueInterface part of the object, which is the pointer a component
// expects. No reference is added, so the one from creation passes to the caller.
FInterface* offer(UValue* value) { return static_cast<UValueInterface*>(value); }

FInterface* createOnOff() { return offer(new UValue()); }

FInterface* createInt()
{
    UIntDefValue* value = new UIntDefValue(0, 1, 0);
    value->setDiscrete(true);
    return offer(value);
}

FInterface* createFloat() { return offer(new UFloatDefValue(0.0f, 1.0f, 0.0f)); }
FInterface* createString() { return offer(new UStringValue()); }
FInterface* createStringList() { return offer(new UStringListValue()); }
FInterface* createTransform() { return offer(new UFloatTransformValue(nullptr)); }

// Components create values of six kinds by these identifiers.
FHostClassRegistrar gHostClasses([] {
    registerHostClass(FUID(0x6F1A9248, 0x4D0548A6, 0x88FCF26A, 0xAF46D307).bytes(), &createOnOff);
    registerHostClass(FUID(0x5ABBE926, 0xA52F4F46, 0x93593657, 0x5562669A).bytes(), &createInt);
    registerHostClass(FUID(0x20042660, 0x62E44B3C, 0x9384A3AA, 0x1968EF4B).bytes(), &createFloat);
    registerHostClass(FUID(0xFDD71653, 0x030545AD, 0x95DBBBB8, 0x46E2BD74).bytes(), &createString);
    registerHostClass(FUID(0x220D8C5A, 0xF2FE42E9, 0xB8B0EBC0, 0x9CC2DE74).bytes(), &createStringList);
    registerHostClass(FUID(0x1B8853E2, 0xA7C14F2E, 0x9D2B1945, 0x86D0735E).bytes(), &createTransform);
});

} // namespace value_host

// Converting a double outside the int32 range is undefined in C++, so the ends are caught first
// and NaN becomes 0. The rest is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
int32 saturateToInt32(double number)
{
    if (std::isnan(number))
        return 0;
    if (number >= 2147483647.0)
        return 2147483647;
    if (number <= -2147483648.0)
        return int32(-2147483647 - 1);
    return int32(number);
}

// An open edit belongs to the original, so kEditing is not copied. The target is shared, and an
// owned one gets a further reference because both destructors will release it.
UValue::UValue(const UValue& other)
    : CmObject(other), UValueInterface(), flags(other.flags & ~kEditing), tag(other.tag), target(other.target)
{
    if ((flags & kOwnsTarget) && target)
        target->incRef();
}

UValue::~UValue()
{
    if ((flags & kOwnsTarget) && target)
        target->decRef();
    target = nullptr;
    flags &= ~kOwnsTarget;
    // Called on CmObject directly, past the switches in UValue::signal: the end of the value must
    // be announced even with signals off, and a deferred signal would arrive after the object is
    // gone.
    CmObject::signal(2);
    if (FDependencies* manager = FDependencies::instance()) {
        manager->cancelDeferred(this);
        manager->removeDependent(this, nullptr); // a later object at this address must not inherit them
    }
}

// The caller receives a reference of its own and must release it.
UValueInterface* UValue::getInterface(UValue* value)
{
    if (!value)
        return nullptr;
    value->incRef();
    return static_cast<UValueInterface*>(value);
}

UValue* UValue::fromInterface(FInterface* unknown)
{
    if (!unknown)
        return nullptr;
    void* object = nullptr;
    // The pointer comes back as void*, so it must first be cast to exactly the type the identifier
    // stands for; only then can cmCast check that it is a UValue.
    if (unknown->queryInterface(CmObject::iid.bytes(), &object) != kResultOk || !object)
        return nullptr;
    return cmCast<UValue>(static_cast<CmObject*>(object));
}

// With owned set, the caller's reference is taken over, not added to. The old target is released
// first, so passing the same owned target again needs a fresh reference. A null target is not
// marked as owned.
void UValue::setTarget(CmObject* newTarget, int32 newTag, bool owned)
{
    if ((flags & kOwnsTarget) && target)
        target->decRef();
    target = newTarget;
    tag = newTag;
    setFlagBits(kOwnsTarget, owned && newTarget);
}

// Any number but 0 is on, so going from 1 to 5 changes nothing and signals nothing.
void UValue::setValue(int32 value)
{
    const uint32 before = flags & kOn;
    setFlagBits(kOn, value != 0);
    if ((flags & kOn) != before)
        valueChanged();
}

int32 UValue::clamp(int32 value) const
{
    if (value < getMin())
        value = getMin();
    if (value > getMax())
        value = getMax();
    return value;
}

void UValue::setNormalized(float f)
{
    // Held at the ends of the range (an on/off value is on for any number but 0); a NaN position
    // leaves the value.
    const double position = double(getMin()) + double(getSpan()) * f;
    // The fraction is cut, not rounded: with minimum 0 and a span of 10, 0.99 gives 9.9 and so 9.
    // Saturating before clamping keeps huge positions convertible.
    if (!std::isnan(position))
        setValue(clamp(saturateToInt32(position)));
}

void UValue::enableSignals(bool on) { setFlagBits(kSignalsOff, !on); }

void UValue::setImmediateSignal(bool on) { setFlagBits(kImmediateSignal, on); }

// Goes through setIntValue, so the target hears of the step. At the minimum nothing happens and
// the target is not told.
void UValue::decrement()
{
    const int32 value = getValue();
    if (value != getMin())
        setIntValue(value - 1);
}

void UValue::increment()
{
    const int32 value = getValue();
    if (value != getMax())
        setIntValue(value + 1);
}

void UValue::copyValueFrom(UValue* other)
{
    if (other)
        setIntValue(other->getValue());
}

// The base has no default, which makes resetToDefault and getFloatDefault answer false. A type
// with a default must override this and setDefaultValue together.
bool UValue::getDefaultValue(int32&) const { return false; }

bool UValue::setDefaultValue(int32) { return false; }

void UValue::updateTarget()
{
    // The target may release this value or itself while it answers.
    CmRef<UValue> self = cmHold(this);
    if (CmRef<CmObject> told = cmHold(target))
        told->update(this, 1);
}

// Answers true only when the target is a UPlugTarget, in which case the callers leave out their
// plain update. Other targets receive the message too, but are still updated afterwards.
bool UValue::sendEditMessage(const char* name)
{
    if (!(flags & kEditMessages) || !target)
        return false;
    CmRef<UValue> self = cmHold(this);
    // Held separately because the handler may replace or release the target during the call.
    CmRef<CmObject> told = cmHold(target);
    if (!told)
        return false;
    FMessage message(name);
    message.setObject("Value", this, false);
    const bool plugTarget = told->isTypeOf("UPlugTarget");
    told->handleMessage(message);
    return plugTarget;
}

void UValue::beginEdit()
{
    // Set before the message goes out, so the receiver already sees the value as being edited.
    flags |= kEditing;
    const bool delivered = sendEditMessage("BeginEdit");
    if (usesEditBrackets() && !delivered)
        updateTarget();
}

void UValue::endEdit()
{
    flags &= ~kEditing;
    const bool delivered = sendEditMessage("EndEdit");
    const int32 mode = getMode();
    // Only the two range modes repeat the update at the end; beginEdit does so in any mode.
    if (usesEditBrackets() && !delivered && (mode == kModeRange || mode == kModeReversedRange))
        updateTarget();
}

// Records the switch of the value and of each value it passes its switches to, outermost first,
// and only then sets the outermost. Recording later would keep the new state instead of the old
// one. A null value records nothing, so the destructor has nothing to do.
UValueSwitchHold::UValueSwitchHold(UValue* value, Switch switchKind, bool on) : which(switchKind)
{
    if (!value)
        return;
    for (UValue* layer = value; layer; layer = layer->getSwitchesPassedTo()) {
        // A chain that comes back to a value already kept ends here.
        for (const Kept& k : kept)
            if (k.value.get() == layer)
                layer = nullptr;
        // Needed before the loop's own step, which would otherwise follow the null pointer.
        if (!layer)
            break;
        kept.push_back(Kept{CmRef<UValue>(layer), isOn(*layer)});
    }
    set(*value, on);
}

// If the outer value was on and the inner one off, setting the outer on again also turns the inner
// on; the next round finds that and turns it off.
UValueSwitchHold::~UValueSwitchHold()
{
    // Outermost first: setting a value's switch sets those it passes them to, and the inner values then
    // put their own back.
    for (Kept& k : kept)
        if (isOn(*k.value) != k.on)
            set(*k.value, k.on);
}

bool UValueSwitchHold::isOn(const UValue& value) const
{
    return which == kSignals ? value.areSignalsEnabled() : value.hasImmediateSignal();
}

void UValueSwitchHold::set(UValue& value, bool on) const
{
    if (which == kSignals)
        value.enableSignals(on);
    else
        value.setImmediateSignal(on);
}

namespace {

// Moves the value for a text and back to exactly what it held; its signals and those of the values it
// passes them to stay off for the trip and come back as they were.
template <typename Move>
void textAtAnotherPosition(UValue* value, Move move, CmCString& out)
{
    // Declared first and therefore destroyed last, so signals are still off while the exact state
    // is put back. Only signals are silenced, not the target, so move must not call anything that
    // updates it.
    UValueSwitchHold quiet(value, UValueSwitchHold::kSignals, false);
    UValue::ExactState kept;
    value->keepExactState(kept);
    move();
    value->toString(out);
    value->restoreExactState(kept);
}

} // namespace

void UValue::getStringForValue(int32 value, CmCString& out) const
{
    UValue* self = const_cast<UValue*>(this);
    // Uses setValue because setIntValue would tell the target of a position that is only visited.
    // The const_cast is tolerable since the state is restored before returning.
    textAtAnotherPosition(self, [self, value] { self->setValue(value); }, out);
}

void UValue::getStringForNormalized(float normalized, CmCString& out) const
{
    UValue* self = const_cast<UValue*>(this);
    textAtAnotherPosition(self, [self, normalized] { self->setNormalized(normalized); }, out);
}

void UValue::toString(CmCString& out) const
{
    out = (flags & kOn) ? value_texts::kOn.getText() : value_texts::kOff.getText();
}

void UValue::toStringWithOptions(CmCString& out, int32) const { toString(out); }

CmCString& UValue::toYesNoString(CmCString& out) const
{
    out = (flags & kOn) ? value_texts::kYes.getText() : value_texts::kNo.getText();
    return out;
}

tresult CM_COMCALL UValue::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    // All three identifiers lead to the same interface pointer, and the caller owns the added
    // reference. Anything else, including a null obj, is left to CmObject.
    if (obj && (FUID::equal(iidBytes, UValueInterface::iid.bytes()) ||
                FUID::equal(iidBytes, UValueInterface::iid2.bytes()) ||
                FUID::equal(iidBytes, UValueInterface::familyIid.bytes()))) {
        addRef();
        *obj = static_cast<UValueInterface*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

void UValue::signal(int32 changeCode)
{
    // A signal raised while signals are off is dropped, not kept for later.
    if (flags & kSignalsOff)
        return;
    if (flags & kImmediateSignal)
        CmObject::signal(changeCode);
    else
        CmObject::deferSignal(changeCode);
}

bool UValue::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeInt32(getValue());
    return archive.getStatus() == kArchiveOk;
}

bool UValue::load(FArchive& archive)
{
    int32 value = 0;
    FStream* stream = archive.getStream();
    // An unreadable stream sets the value to 0 rather than keeping the old one, and the answer is
    // still true.
    if (!stream || !stream->readInt32(&value))
        value = 0;
    setValue(value);
    return true;
}

bool UValue::storeAttributes(FAttributes& attributes)
{
    attributes.setInt("Value", getValue());
    attributes.setInt("Min", getMin());
    attributes.setInt("Max", getMax());
    return true;
}

// The range comes before the value, so a type that limits its value judges it by the stored range:
// 300 from a stored 0..500 would not survive an old 0..100. Members that are absent leave their
// settings alone.
bool UValue::restoreAttributes(FAttributes& attributes)
{
    int32 number = 0;
    if (attributes.getInt32("Min", number))
        setMin(number);
    if (attributes.getInt32("Max", number))
        setMax(number);
    if (attributes.getInt32("Value", number))
        setValue(number);
    return true;
}

// The buffer must have room for 128 bytes, since strncpy fills the rest with zeros. It writes no
// terminator for a text of 127 bytes or more, so the last byte is set by hand.
void CM_COMCALL UValue::getStringBuffer(char* buffer128)
{
    if (!buffer128)
        return;
    CmCString text;
    toString(text);
    strncpy(buffer128, text.text(), 127);
    buffer128[127] = 0;
}

// Compares with the translated text that toString gives for on. Any other text, and null, switches
// the value off.
void CM_COMCALL UValue::setString(const char* text)
{
    const char* on = value_texts::kOn.getText();
    setIntValue(text && strcmp(text, on) == 0 ? 1 : 0);
}

// The value changes before the target is told, so the target can read the new state. It is told
// even if nothing changed.
void CM_COMCALL UValue::setIntValue(int32 value)
{
    const CmRef<UValue> self = cmHold(this); // a change told at once may drop the last reference
    setValue(value);
    updateTarget();
}

void CM_COMCALL UValue::setComponentTarget(UValueTargetInterface* component, int32 newTag)
{
    if (!component) {
        setTarget(nullptr, newTag, true);
        return;
    }
    UPlugTarget* plug = new UPlugTarget(component);
    // Asked only to learn whether the component takes edit messages, so it is released at once;
    // handleMessage asks for it again when needed.
    if (UValueEditInterface* edit = plugQuery<UValueEditInterface>(component, UValueEditInterface::iid)) {
        flags |= kEditMessages;
        plugRelease(edit);
    }
    // The plug's creation reference is handed over, so it goes away with the next setTarget or
    // with the value.
    setTarget(plug, newTag, true);
}

void CM_COMCALL UValue::setEnabled(bool on)
{
    const uint32 before = flags & kEnabled;
    setFlagBits(kEnabled, on);
    if ((flags & kEnabled) != before)
        valueChanged();
}

void CM_COMCALL UValue::edit(bool begin)
{
    if (begin)
        beginEdit();
    else
        endEdit();
}

// Call once with a null buffer to learn the size, terminator included, then again with the buffer.
// "Off" asks for 4; a size of 3 yields "Of" and the terminator.
void CM_COMCALL UValue::getString(char* buffer, int32* size)
{
    CmCString text;
    toString(text);
    const int32 length = int32(strlen(text.text()));
    if (!buffer) {
        if (size)
            *size = length + 1;
        return;
    }
    // A caller without a size gets nothing: the buffer's room is unknown.
    if (!size || *size <= 0)
        return;
    const int32 count = length < *size - 1 ? length : *size - 1;
    memcpy(buffer, text.text(), size_t(count));
    buffer[count] = 0;
}

void CM_COMCALL UValue::setStringEx(const char* text, bool updateTargetToo)
{
    if (!text)
        return;
    if (updateTargetToo) {
        setString(text);
        return;
    }
    // The target is set aside without releasing it, so an owned target stays alive for the caller.
    CmObject* kept = target;
    // Keeps the flag bit itself, so it can be put back below with a plain OR.
    const uint32 keptOwned = flags & kOwnsTarget;
    target = nullptr;
    flags &= ~kOwnsTarget;
    // With no target set, the update inside setString reaches nobody, while observers are still
    // signalled.
    setString(text);
    if (!target) {
        target = kept;
        flags |= keptOwned;
    } else if (keptOwned && kept) {
        kept->decRef(); // a new target came during the call: the old owned one goes
    }
}

void CM_COMCALL UValue::setIntValueEx(int32 value, bool updateTargetToo)
{
    const CmRef<UValue> self = cmHold(this); // a change told at once may drop the last reference
    setValue(value);
    if (updateTargetToo)
        updateTarget();
}

// A NaN number leaves the value, its range and its default as they were.
void CM_COMCALL UValue::setFloatValue(float value, bool updateTargetToo)
{
    if (!std::isnan(value))
        setIntValueEx(saturateToInt32(value), updateTargetToo);
}

void CM_COMCALL UValue::setFloatMin(float value)
{
    if (!std::isnan(value))
        setMin(saturateToInt32(value));
}

void CM_COMCALL UValue::setFloatMax(float value)
{
    if (!std::isnan(value))
        setMax(saturateToInt32(value));
}

float CM_COMCALL UValue::getNormalized()
{
    const int32 minimum = getMin();
    const int32 maximum = getMax();
    // Equal ends would divide by zero. The subtraction below runs in double because the distance
    // between int32 ends can exceed int32.
    if (maximum == minimum)
        return 0.0f;
    return float((double(getValue()) - minimum) / (double(maximum) - minimum));
}

void CM_COMCALL UValue::setNormalizedEx(float value, bool updateTargetToo)
{
    const CmRef<UValue> self = cmHold(this); // a change told at once may drop the last reference
    setNormalized(value);
    if (updateTargetToo)
        updateTarget();
}

bool CM_COMCALL UValue::resetToDefault()
{
    int32 value = 0;
    if (!getDefaultValue(value))
        return false;
    // Already at the default: success, with no edit brackets and no word to the target.
    if (value == getValue())
        return true;
    // Read once, so begin and end stay paired even if the setting changes during setIntValue.
    const bool brackets = usesEditBrackets();
    if (brackets)
        beginEdit();
    setIntValue(value);
    if (brackets)
        endEdit();
    return true;
}

void CM_COMCALL UValue::setFloatDefault(float value)
{
    // Adding 0.5 before the cut rounds: 2.6 becomes 3 here, where setFloatValue makes it 2.
    if (!std::isnan(value))
        setDefaultValue(saturateToInt32(double(value) + 0.5));
}

bool CM_COMCALL UValue::getFloatDefault(float* out)
{
    int32 value = 0;
    if (!getDefaultValue(value))
        return false;
    if (out)
        *out = float(value);
    return true;
}

// The argument names one flag, not a mask: 3 answers false. Flags 4 and 8 can be read here, but
// setFlag ignores them.
bool CM_COMCALL UValue::hasFlag(int32 which)
{
    switch (which) {
    case 1:
        return usesEditBrackets();
    case 2:
        return (flags & kComponentFlag2) != 0;
    case 4:
        return (flags & kComponentFlag4) != 0;
    case 8:
        return (flags & kComponentFlag8) != 0;
    default:
        return false;
    }
}

void CM_COMCALL UValue::setFlag(int32 which, bool on)
{
    if (which == 1)
        setUsesEditBrackets(on);
    else if (which == 2)
        setFlagBits(kComponentFlag2, on);
}

// Larger counts stop at the highest int32 instead of turning negative.
void UValue::setFromTime(const CmTime& time) { setValue(time.seconds > 0x7FFFFFFFu ? 0x7FFFFFFF : int32(time.seconds)); }

void UValue::setFromTime(const CmDate& date) { setValue(date.julian > 0x7FFFFFFFu ? 0x7FFFFFFF : int32(date.julian)); }

bool UValue::getDefaultNormalized(float& out)
{
    float value = 0.0f;
    if (!getFloatDefault(&value))
        return false;
    const float minimum = getFloatMin();
    const float range = getFloatMax() - minimum;
    // An empty range has no relative position and would divide by zero. Otherwise a default of 25
    // in 0..100 gives 0.25.
    if (range == 0.0f)
        return false;
    out = (value - minimum) / range;
    return true;
}

// Passes the change on to the component with the value's tag, by which a component serving several
// values can tell them apart.
void UPlugTarget::update(CmObject* subject, int32)
{
    UValue* value = cmCast<UValue>(subject);
    if (!value || !component)
        return;
    const int32 tag = value->getTag();
    plugRun([&] { component->valueChanged(static_cast<UValueInterface*>(value), tag); });
}

// Answers 0 for messages other than the two edit ones, and 1 for those even when no component or
// edit interface was there to be told.
int32 UPlugTarget::handleMessage(FMessage& message)
{
    const bool begin = message.isNamed("BeginEdit");
    if (!begin && !message.isNamed("EndEdit"))
        return 0;
    UValue* value = cmCast<UValue>(message.getObject("Value"));
    if (!value || !component)
        return 1;
    if (UValueEditInterface* editor = plugQuery<UValueEditInterface>(component, UValueEditInterface::iid)) {
        UValueInterface* told = static_cast<UValueInterface*>(value);
        plugRun([&] { begin ? editor->beginEdit(told) : editor->endEdit(told); });
        plugRelease(editor);
    }
    return 1;
}
