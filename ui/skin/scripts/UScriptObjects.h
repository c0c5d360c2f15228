// The objects that the UI script context publishes to scripts: "port" (drawing into the view a script
// runs for), "view", "scheme", "skin", "alert", "console" and "theApp".
#pragma once

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/scripts/FScriptObject.h"
#include "ui/skin/scripts/UScriptClasses.h"

#include <map>
#include <string>

class FScriptContext;
class UBitmap;
class UDrawDevice;
class UView;

// "Port": draws with the device it is bound to; without one every method answers 1.
class USDrawDevice : public FScriptObject
{
    CM_CLASS_UNREGISTERED(USDrawDevice, FScriptObject)
public:
    enum Method : int32 { kLineTo, kMoveTo, kSetPen, kDrawString, kDrawBitmap };
    static const FScriptClassDescriptor descriptor;

    USDrawDevice() {}
    ~USDrawDevice();

    UDrawDevice* getDevice() const { return device; }
    // Holds the device (null releases it).
    void setDevice(UDrawDevice* newDevice);

    const FScriptClassDescriptor* getScriptClass() const override { return &descriptor; }
    tresult invoke(int32 method, FScriptArguments& arguments, FTypedValue& result) override;

private:
    UDrawDevice* device = nullptr;
};

// "View": the title and size of the view it refers to (not held).
class USView : public FScriptObject
{
    CM_CLASS_UNREGISTERED(USView, FScriptObject)
public:
    enum Property : int32 { kTitle, kWidth, kHeight };
    static const FScriptClassDescriptor descriptor;

    UView* getView() const { return view; }
    void setView(UView* newView) { view = newView; }

    const FScriptClassDescriptor* getScriptClass() const override { return &descriptor; }
    tresult setProperty(int32 id, const FTypedValue& value) override;
    tresult getProperty(int32 id, FTypedValue& value) override;

private:
    UView* view = nullptr;
};

// "Scheme": the default scheme's metrics (ids 0 to 15) and colours (ids 16 to 54), and named colours.
class USScheme : public FScriptObject
{
    CM_CLASS_UNREGISTERED(USScheme, FScriptObject)
public:
    enum : int32 { kFirstColorId = 16, kLastId = 54 };
    enum Method : int32 { kGetColor };
    // Its two properties are named by the scheme's first metric and first colour.
    static const FScriptClassDescriptor& descriptor();

    const FScriptClassDescriptor* getScriptClass() const override { return &descriptor(); }
    tresult setProperty(int32 id, const FTypedValue& value) override;
    tresult getProperty(int32 id, FTypedValue& value) override;
    tresult invoke(int32 method, FScriptArguments& arguments, FTypedValue& result) override;
};

// "Skin": the skin's bitmaps as "Bitmap" objects (cached by name until the skin is reloaded), and new
// bitmap resources.
class USSkin : public FScriptObject, public UIWizardListener
{
    CM_CLASS_UNREGISTERED(USSkin, FScriptObject)
public:
    enum Method : int32 { kGetBitmap, kAddBitmap };
    static const FScriptClassDescriptor descriptor;

    USSkin() {}
    ~USSkin();

    const FScriptClassDescriptor* getScriptClass() const override { return &descriptor; }
    tresult invoke(int32 method, FScriptArguments& arguments, FTypedValue& result) override;
    void descriptionChanged() override;

private:
    std::map<std::string, CmRef<USBitmap>> cache;
};

// "Alert": shows a message.
class USAlert : public FScriptObject
{
    CM_CLASS_UNREGISTERED(USAlert, FScriptObject)
public:
    enum Method : int32 { kWarn };
    static const FScriptClassDescriptor descriptor;

    const FScriptClassDescriptor* getScriptClass() const override { return &descriptor; }
    tresult invoke(int32 method, FScriptArguments& arguments, FTypedValue& result) override;
};

// "Console": prints to its context's console, when the context has one. The context is not held: its
// engine holds this object.
class USConsole : public FScriptObject
{
    CM_CLASS_UNREGISTERED(USConsole, FScriptObject)
public:
    enum Method : int32 { kPrint };
    static const FScriptClassDescriptor descriptor;

    explicit USConsole(FScriptContext* context) : context(context) {}

    const FScriptClassDescriptor* getScriptClass() const override { return &descriptor; }
    tresult invoke(int32 method, FScriptArguments& arguments, FTypedValue& result) override;

private:
    FScriptContext* context;
};

// "Application": the application's name and version, and its registered commands.
class USApplication : public FScriptObject
{
    CM_CLASS_UNREGISTERED(USApplication, FScriptObject)
public:
    enum Property : int32 { kName, kVersion };
    enum Method : int32 { kCommand };
    static const FScriptClassDescriptor descriptor;

    const FScriptClassDescriptor* getScriptClass() const override { return &descriptor; }
    tresult getProperty(int32 id, FTypedValue& value) override;
    tresult invoke(int32 method, FScriptArguments& arguments, FTypedValue& result) override;

private:
    CmCString answer; // the last text handed out, alive until the next
};
