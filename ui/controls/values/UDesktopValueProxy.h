// The desktop's proxy of the value of a control under the mouse, handed to components: it follows
// without a reference of its own (the control keeps the value), releases none and sends no change
// signal when it is pointed elsewhere; pointing it at the value it follows does nothing.
#pragma once

#include "ui/controls/values/UValueProxy.h"

class UDesktopValueProxy : public UValueProxy
{
    CM_CLASS_UNREGISTERED (UDesktopValueProxy, UValueProxy)
public:
    explicit UDesktopValueProxy(UValue* value = nullptr);
    UDesktopValueProxy(const UDesktopValueProxy& other);
    ~UDesktopValueProxy();

    void setFollowedValue(UValue* value) override;
};
