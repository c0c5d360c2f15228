/*
 * Follows another value by registering as its dependent and mirroring its target and tag.
 */
#include "ui/controls/values/UDesktopValueProxy.h"

UDesktopValueProxy::UDesktopValueProxy(UValue* value) : UValueProxy(nullptr)
{
    setFollowedValue(value);
}

UDesktopValueProxy::UDesktopValueProxy(const UDesktopValueProxy& other) : UValueProxy(nullptr)
{
    tag = 0;
    setFollowedValue(other.followed);
}

// Unregisters, or the followed value would keep a pointer to a destroyed proxy.
UDesktopValueProxy::~UDesktopValueProxy() { setFollowedValue(nullptr); }

void UDesktopValueProxy::setFollowedValue(UValue* value)
{
    if (value == followed)
        return;
    if (followed) {
        // Must come before the assignment below, which overwrites the pointer to the old value.
        followed->removeDependent(this);
        UValue::setTarget(nullptr, 0, false);
    }
    followed = value;
    if (value) {
        value->addDependent(this);
        UValue::setTarget(value->getTarget(), value->getTag(), false);
    }
}
