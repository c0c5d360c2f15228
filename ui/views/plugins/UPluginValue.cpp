/*
 * Presents one component parameter as a host value, leaving the number in the component: getters
 * ask for it anew and setters pass it on. connect looks for the full value interface and chooses
 * how changes come back, through a listener if the component accepts one and otherwise through the
 * dependency registry. Both ways end in signal on this object. Where the full interface is
 * missing, methods fall back to the basic one, to the base class or to doing nothing.
 */
#include "ui/views/plugins/UPluginValue.h"

#include "core/CmClassRecord.h"
#include "ui/views/plugins/UPlugCall.h"

#include <cmath>
#include <vector>

CM_REGISTER_CLASS_NOFACTORY(UPluginValue, 0);

UPluginValue::UPluginValue(FInterface* parameter, const char* name)
    : dependentPart(this), listenerPart(this), name(name ? name : ""), parameter(parameter), full(nullptr),
      listening(false)
{
    plugAddRef(parameter);
    connect();
}

// The copy makes its own connection, because listener and dependent are registered by the address
// of its own parts.
UPluginValue::UPluginValue(const UPluginValue& other)
    : UValue(other), dependentPart(this), listenerPart(this), name(other.name), parameter(other.parameter),
      full(nullptr), listening(false)
{
    plugAddRef(parameter);
    connect();
}

// Leaves by the way connect came in, as told by listening. This has to happen before the last
// release, while the parameter can still be reached and before the parts it points to are gone.
UPluginValue::~UPluginValue()
{
    if (parameter) {
        if (listening) {
            UPlugHold<UPlugValueNotifier> notifier(plugQuery<UPlugValueNotifier>(parameter));
            if (notifier)
                plugRun([&] { notifier->removeListener(&listenerPart); });
        } else if (FPlugDependencies* registry = FPlugDependencies::current()) {
            // At shutdown the registry may already be gone; current then gives null and there is
            // nothing to leave.
            registry->removeDependent(parameter, &dependentPart);
        }
    }
    plugRelease(parameter);
}

void UPluginValue::connect()
{
    setImmediateSignal(true);
    if (!parameter)
        return;
    // The full interface counts on the parameter's own reference.
    full = plugQuery<UValueInterface>(parameter, UValueInterface::iid);
    plugRelease(full);
    UPlugHold<UPlugValueNotifier> notifier(plugQuery<UPlugValueNotifier>(parameter));
    // A missing notifier or a refused listener leaves listening false. Exactly one of the two ways
    // is used, so one change is not signalled twice.
    if (notifier)
        listening = plugCall<tresult>(kResultFailed, [&] { return notifier->addListener(&listenerPart); }) == kResultOk;
    if (!listening)
        FPlugDependencies::getInstance()->addDependent(parameter, &dependentPart);
}

tresult CM_COMCALL UPluginValue::queryInterface(const FUIDBytes iid, void** obj)
{
    if (obj && (FUID::equal(iid, FInterface::iid.bytes()) || FUID::equal(iid, FDependentInterface::iid.bytes()))) {
        // The reference is counted on the value, since the dependent part is a member of it.
        addRef();
        *obj = static_cast<FDependentInterface*>(&dependentPart);
        return kResultOk;
    }
    if (obj && FUID::equal(iid, plugIid<UPlugValueListener>().bytes())) {
        *obj = static_cast<UPlugValueListener*>(&listenerPart);
        return kResultOk;
    }
    return UValue::queryInterface(iid, obj);
}

tresult CM_COMCALL UPluginValue::DependentPart::update(FInterface*, int32 changeCode)
{
    // The registry supplies a change code, which is passed on unchanged. parameterChanged has none
    // and signals 1.
    owner->signal(changeCode);
    return kResultOk;
}

tresult CM_COMCALL UPluginValue::ListenerPart::findParameter(const char* text, FInterface** out)
{
    if (!out)
        return kInvalidArgument;
    if (text && owner->name == text) {
        *out = owner->parameter;
        return kResultOk;
    }
    *out = nullptr;
    return kResultFalse;
}

tresult CM_COMCALL UPluginValue::ListenerPart::parameterChanged()
{
    owner->signal(1);
    return kResultOk;
}

void UPluginValue::setValue(int32 value)
{
    if (!parameter)
        return;
    // Clamping comes before the comparison, so a value outside the range sends nothing when the
    // component already stands at that limit. No signal is raised here; it comes when the
    // component reports the change.
    value = clamp(value);
    if (value == getValue())
        return;
    if (full)
        plugRun([&] { full->setIntValueEx(value, false); });
    else
        plugRun([&] { basic()->setIntValue(value); });
}

int32 UPluginValue::getValue() const
{
    // A missing parameter and a broken call both read as 0, so 0 does not prove that the component
    // answered.
    return parameter ? plugCall<int32>(0, [&] { return basic()->getIntValue(); }) : 0;
}

int32 UPluginValue::getMin() const
{
    return parameter ? plugCall<int32>(0, [&] { return basic()->getIntMin(); }) : 0;
}

int32 UPluginValue::getMax() const
{
    return parameter ? plugCall<int32>(0, [&] { return basic()->getIntMax(); }) : 0;
}

void UPluginValue::setMin(int32 value)
{
    // The basic interface is not used for setting limits, so without the full one the call has no
    // effect.
    if (full)
        plugRun([&] { full->setIntMin(value); });
}

void UPluginValue::setMax(int32 value)
{
    if (full)
        plugRun([&] { full->setIntMax(value); });
}

// A NaN position leaves the parameter as it was: it never reaches the component.
void UPluginValue::setNormalized(float f)
{
    if (std::isnan(f))
        return;
    if (full)
        plugRun([&] { full->setNormalizedEx(f, false); });
    else
        UValue::setNormalized(f);
}

void UPluginValue::enableSignals(bool on)
{
    UValue::enableSignals(on);
    if (full)
        plugRun([&] { full->setSignalsEnabled(on); });
    // Asked for separately from the full interface, so a parameter that offers just the flags is
    // also told.
    UPlugHold<UPlugValueFlags> flagsPart(plugQuery<UPlugValueFlags>(parameter));
    if (flagsPart)
        plugRun([&] { flagsPart->setFlag(1, on); });
}

void UPluginValue::beginEdit()
{
    if (full)
        plugRun([&] { full->edit(true); });
    UValue::beginEdit();
}

void UPluginValue::endEdit()
{
    if (full)
        plugRun([&] { full->edit(false); });
    UValue::endEdit();
}

bool UPluginValue::isEditing() const
{
    // With the full interface the component's own state decides, and the local flag bit is not
    // consulted.
    if (full)
        return plugCall<bool>(false, [&] { return full->isInEdit(); });
    return (flags & kEditing) != 0;
}

void UPluginValue::setEditing(bool on)
{
    if (full)
        plugRun([&] { full->edit(on); });
    // The bit is kept up to date in both cases, but isEditing reads it only without the full
    // interface.
    setFlagBits(kEditing, on);
}

void UPluginValue::toString(CmCString& out) const
{
    out = "";
    if (!parameter)
        return;
    if (full) {
        int32 size = 0;
        // The first call passes no buffer and just asks for the length. If it breaks off, size
        // stays 0 and the text stays empty.
        plugRun([&] { full->getString(nullptr, &size); });
        if (size <= 0)
            return;
        // A length of 5 gives 6 zeroed bytes; the second call is told 5, so the sixth remains the
        // terminator.
        std::vector<char> buffer(size_t(size) + 1, '\0');
        // The buffer's size goes with it, so that the component never writes beyond it; the last byte stays
        // a terminator.
        plugRun([&] { full->getString(buffer.data(), &size); });
        out = buffer.data();
        return;
    }
    char buffer[129] = {};
    plugRun([&] { basic()->getStringBuffer(buffer); });
    // The basic call is given no size, so the text has to fit in 129 bytes. The last one is set to
    // zero again in case the component filled it.
    buffer[128] = '\0';
    out = buffer;
}

void CM_COMCALL UPluginValue::setString(const char* text)
{
    if (parameter)
        plugRun([&] { basic()->setString(text ? text : ""); });
}

void CM_COMCALL UPluginValue::setIntValue(int32 value)
{
    if (!parameter)
        return;
    // Unlike setValue, this neither clamps nor compares first, and it passes true where setValue
    // passes false.
    if (full)
        plugRun([&] { full->setIntValueEx(value, true); });
    else
        plugRun([&] { basic()->setIntValue(value); });
}

float CM_COMCALL UPluginValue::getNormalized()
{
    // A component that answers NaN is answered for from the whole number.
    if (full) {
        // A broken call gives 0.0, which is not NaN, so that is returned and the base class is not
        // asked.
        const float position = plugCall<float>(0.0f, [&] { return full->getNormalized(); });
        if (!std::isnan(position))
            return position;
    }
    return UValue::getNormalized();
}
