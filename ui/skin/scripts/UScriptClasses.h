// The classes that scripts construct: "Bitmap" (a bitmap with its size and sections), "Rect" (a
// rectangle) and "Timer" (calls a script function every period through the UI controller's timers).
#pragma once

#include "core/CmRef.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/scripts/FScriptObject.h"

class FScriptContext;
class UBitmap;
class UTimer;

class USBitmap : public FScriptObject
{
    CM_CLASS_UNREGISTERED(USBitmap, FScriptObject)
public:
    enum Property : int32 { kWidth, kHeight };
    enum Method : int32 { kGetSection };
    static const FScriptClassDescriptor descriptor;

    // Holds the bitmap.
    explicit USBitmap(UBitmap* bitmap);
    ~USBitmap();

    UBitmap* getBitmap() const { return bitmap.get(); }

    const FScriptClassDescriptor* getScriptClass() const override { return &descriptor; }
    tresult setProperty(int32 id, const FTypedValue& value) override;
    tresult getProperty(int32 id, FTypedValue& value) override;
    tresult invoke(int32 method, FScriptArguments& arguments, FTypedValue& result) override;

private:
    CmRef<UBitmap> bitmap;
};

class USRect : public FScriptObject
{
    CM_CLASS_UNREGISTERED(USRect, FScriptObject)
public:
    enum Property : int32 { kLeft, kTop, kRight, kBottom, kWidth, kHeight };
    enum Method : int32 { kSet };
    static const FScriptClassDescriptor descriptor;

    explicit USRect(const URect& rect) : rect(rect) {}

    const URect& getRect() const { return rect; }

    const FScriptClassDescriptor* getScriptClass() const override { return &descriptor; }
    tresult setProperty(int32 id, const FTypedValue& value) override;
    tresult getProperty(int32 id, FTypedValue& value) override;
    tresult invoke(int32 method, FScriptArguments& arguments, FTypedValue& result) override;

private:
    URect rect;
};

class USTimer : public FScriptObject
{
    CM_CLASS_UNREGISTERED(USTimer, FScriptObject)
public:
    enum Property : int32 { kPeriod, kOnTimer };
    enum Method : int32 { kStart, kKill };
    enum : int32 { kDefaultPeriod = 100 };
    static const FScriptClassDescriptor descriptor;

    // The context is not held: its engine holds this object.
    explicit USTimer(FScriptContext* context);
    // Stops a running timer.
    ~USTimer();

    int32 getPeriod() const { return period; }
    void* getOnTimer() const { return onTimer; }
    UTimer* getTimer() const { return timer; }

    const FScriptClassDescriptor* getScriptClass() const override { return &descriptor; }
    tresult setProperty(int32 id, const FTypedValue& value) override;
    tresult getProperty(int32 id, FTypedValue& value) override;
    tresult invoke(int32 method, FScriptArguments& arguments, FTypedValue& result) override;
    // "Timer": calls onTimer; the timer keeps running only while the call succeeds and returns a non-zero
    // integer.
    int32 handleMessage(FMessage& message) override;

private:
    void stop();

    FScriptContext* context;
    int32 period;
    void* onTimer;
    UTimer* timer;
};
