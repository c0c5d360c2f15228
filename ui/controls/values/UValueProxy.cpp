/*
 * Forwards value calls to one followed value and carries that value's change codes back to the
 * proxy's own dependants. Edits go down through the forwarding methods and are dropped while
 * nothing is followed; changes come back up through update. dropFollowed and takeFollowed keep the
 * reference and the dependant registration in step, so every switch of value goes through them.
 * The proxy refreshes its copy of target and tag when it follows a value and before it relays a
 * change, while the alias overrides both steps and leaves its own pair alone.
 */
#include "ui/controls/values/UValueProxy.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "ui/platform/input/UController.h"

CM_REGISTER_CLASS(UValueProxy, 0);
CM_REGISTER_CLASS(UAliasValue, 0);

UValueProxy::UValueProxy(UValue* value) : followed(nullptr)
{
    // Stays -1 only until a value is followed, whose tag then replaces it.
    tag = -1;
    if (value)
        setFollowedValue(value);
}

// The base part starts from a default UValue, not a copy, so without a followed value the target
// and tag of the other proxy are not taken over.
UValueProxy::UValueProxy(const UValueProxy& other) : UValue(), followed(nullptr)
{
    if (other.followed)
        setFollowedValue(other.followed);
}

UValueProxy::~UValueProxy()
{
    // The dependants hear code 2 from the value part next; no change signal of its own here.
    dropFollowed();
}

void UValueProxy::dropFollowed()
{
    UValue* old = followed;
    // Cleared before the release, so a call back into the proxy meanwhile finds nothing followed
    // and update ignores the old value.
    followed = nullptr;
    if (!old)
        return;
    // Must come before decRef, which may destroy the value.
    old->removeDependent(this);
    old->decRef();
}

void UValueProxy::takeFollowed(UValue* value)
{
    followed = value;
    if (!value)
        return;
    value->incRef();
    value->addDependent(this);
}

void UValueProxy::signalFollowChange()
{
    if (UController::isUIThread())
        CmObject::signal(1);
    else
        signal(1);
}

void UValueProxy::setFollowedValue(UValue* value)
{
    // A proxy never follows itself, not through other proxies either: refused, the following kept.
    for (UValue* link = value; link && link->isTypeOf("UValueProxy");
         link = static_cast<UValueProxy*>(link)->getFollowedValue())
        if (link == this)
            return;
    if (value == followed) {
        if (!value)
            return;
        // Compared before the copy is overwritten: following the same value again signals only if
        // the pair had changed. With tag 3 here and 5 in the value, the tag becomes 5 and code 1
        // goes out.
        const bool differs = target != value->getTarget() || tag != value->getTag();
        UValue::setTarget(value->getTarget(), value->getTag(), false);
        if (!differs)
            return;
    } else {
        if (followed) {
            dropFollowed();
            // When the new value is null, this is the final state: no target, tag 0.
            UValue::setTarget(nullptr, 0, false);
        }
        takeFollowed(value);
        if (value)
            UValue::setTarget(value->getTarget(), value->getTag(), false);
    }
    signalFollowChange();
}

void UValueProxy::setProxyTarget(CmObject* newTarget, int32 newTag)
{
    UValue::setTarget(newTarget, newTag, false);
    if (followed)
        followed->setTarget(newTarget, newTag, false);
    // Sent even when target and tag are the same as before.
    CmObject::signal(1);
}

UValue* UValueProxy::getInnermostValue() const
{
    // A followed proxy that itself follows nothing makes the result null, not that proxy.
    if (followed && followed->isTypeOf("UValueProxy"))
        return static_cast<UValueProxy*>(followed)->getInnermostValue();
    return followed;
}

void UValueProxy::setTag(int32 value)
{
    UValue::setTag(value);
    if (followed)
        followed->setTag(value);
}

void UValueProxy::setValue(int32 value)
{
    if (followed)
        followed->setValue(value);
}

int32 UValueProxy::getValue() const { return followed ? followed->getValue() : UValue::getValue(); }

void UValueProxy::setMin(int32 value)
{
    if (followed)
        followed->setMin(value);
}

void UValueProxy::setMax(int32 value)
{
    if (followed)
        followed->setMax(value);
}

void UValueProxy::setNormalized(float f)
{
    if (followed)
        followed->setNormalized(f);
}

void UValueProxy::enableSignals(bool on)
{
    if (followed)
        followed->enableSignals(on);
    // The proxy's own switch is set even with nothing followed, but a value followed later is not
    // given the earlier setting.
    UValue::enableSignals(on);
}

void UValueProxy::setImmediateSignal(bool on)
{
    if (followed)
        followed->setImmediateSignal(on);
    UValue::setImmediateSignal(on);
}

void UValueProxy::decrement()
{
    if (followed)
        followed->decrement();
}

void UValueProxy::increment()
{
    if (followed)
        followed->increment();
}

void UValueProxy::copyValueFrom(UValue* other)
{
    if (followed)
        followed->copyValueFrom(other);
}

void UValueProxy::updateTarget()
{
    if (followed)
        followed->updateTarget();
}

void UValueProxy::beginEdit()
{
    if (followed)
        followed->beginEdit();
}

void UValueProxy::endEdit()
{
    if (followed)
        followed->endEdit();
}

void UValueProxy::setUsesEditBrackets(bool on)
{
    if (followed)
        followed->setUsesEditBrackets(on);
}

void UValueProxy::setDiscrete(bool on)
{
    if (followed)
        followed->setDiscrete(on);
}

void UValueProxy::setEditing(bool on)
{
    if (followed)
        followed->setEditing(on);
}

void UValueProxy::toString(CmCString& out) const
{
    // With nothing followed, the caller's text is left as it was.
    if (followed)
        followed->toString(out);
}

void UValueProxy::toStringWithOptions(CmCString& out, int32 option) const
{
    if (followed)
        followed->toStringWithOptions(out, option);
}

void UValueProxy::setMode(int32 mode)
{
    if (followed)
        followed->setMode(mode);
}

tresult CM_COMCALL UValueProxy::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    const tresult own = UValue::queryInterface(iidBytes, obj);
    if (own == kResultOk || !followed)
        return own;
    // An interface obtained here belongs to the followed value, so calls on it go past the proxy.
    return followed->queryInterface(iidBytes, obj);
}

void UValueProxy::update(CmObject* subject, int32 changeCode)
{
    if (!followed || subject != followed)
        return;
    if (changeCode == 2) {
        // Dependants hear code 1 from this call rather than code 2, because the proxy itself lives
        // on.
        setFollowedValue(nullptr);
        return;
    }
    // Refreshed before the code is passed on, so dependants that react to it already read the new
    // target and tag.
    if (target != followed->getTarget() || tag != followed->getTag())
        UValue::setTarget(followed->getTarget(), followed->getTag(), false);
    CmObject::signal(changeCode);
}

void CM_COMCALL UValueProxy::setString(const char* text)
{
    if (followed)
        followed->setString(text);
}

void CM_COMCALL UValueProxy::setEnabled(bool on)
{
    if (followed)
        followed->setEnabled(on);
}

void CM_COMCALL UValueProxy::setFloatValue(float value, bool updateTargetToo)
{
    if (followed)
        followed->setFloatValue(value, updateTargetToo);
}

void CM_COMCALL UValueProxy::setFloatMin(float value)
{
    if (followed)
        followed->setFloatMin(value);
}

void CM_COMCALL UValueProxy::setFloatMax(float value)
{
    if (followed)
        followed->setFloatMax(value);
}

void CM_COMCALL UValueProxy::setIntValue(int32 value)
{
    if (!followed)
        return;
    followed->setIntValue(value);
    // The target is told with the proxy as the subject, not the followed value.
    if (!followed->getTarget() && target)
        target->update(this, 1);
}

void CM_COMCALL UValueProxy::setNormalizedEx(float value, bool updateTargetToo)
{
    const CmRef<UValue> self = cmHold(this); // a change told at once may drop the last reference
    if (!followed)
        return;
    followed->setNormalized(value);
    // The method tests followed again, which matters because the change above may have ended the
    // following.
    if (updateTargetToo)
        updateTarget();
}

// The base gets null because a virtual call in its constructor would run the proxy's
// setFollowedValue and take over the value's target and tag.
UAliasValue::UAliasValue(UValue* value) : UValueProxy(nullptr)
{
    if (value)
        setFollowedValue(value);
}

UAliasValue::UAliasValue(const UAliasValue& other) : UValueProxy(nullptr)
{
    tag = 0;
    if (other.followed)
        setFollowedValue(other.followed);
}

void UAliasValue::setFollowedValue(UValue* value)
{
    // Unlike in the proxy, following the same value again does nothing, as there is no copied pair
    // to refresh.
    if (value == followed)
        return;
    dropFollowed();
    takeFollowed(value);
    signal(1);
}

void UAliasValue::setProxyTarget(CmObject* newTarget, int32 newTag)
{
    // The alias's own pair stays unchanged and no signal is sent from here.
    if (followed)
        followed->setTarget(newTarget, newTag, false);
}

void UAliasValue::update(CmObject* subject, int32 changeCode)
{
    if (!followed || subject != followed)
        return;
    if (changeCode == 2) {
        setFollowedValue(nullptr);
        return;
    }
    CmObject::signal(changeCode);
}
