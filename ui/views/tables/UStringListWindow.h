// The string list window offered to loadable components: a document window holding a string list, opened,
// shown and filled through a COM-style interface.
#pragma once

#include "core/CmObject.h"
#include "core/FInterface.h"
#include "core/FUID.h"

class UDocWindow;
class UStringList;

class IStringListWindow : public FInterface
{
public:
    static const FUID iid;
    enum : int32 { kNoWindow = int32(0x8000FFFF) };
    // 1 when the window exists already; otherwise makes it (hidden) and answers 0.
    virtual tresult CM_COMCALL open(const char* title) = 0;
    virtual tresult CM_COMCALL show(bool visible) = 0;
    virtual tresult CM_COMCALL appendString(const char* text) = 0;
    virtual tresult CM_COMCALL removeAll() = 0;
    // 0 without list.
    virtual int32 CM_COMCALL getCount() = 0;

protected:
    ~IStringListWindow() {}
};

class UStringListWindow : public CmObject
{
    CM_CLASS_UNREGISTERED(UStringListWindow, CmObject)
public:
    UStringListWindow();
    // A window that is not shown closes; a shown one stays open.
    ~UStringListWindow();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    IStringListWindow* getInterface() { return &part; }
    // The host class getter: a new object's interface.
    static FInterface* create();

    UDocWindow* getWindow() const { return window; }
    UStringList* getList() const { return list; }

private:
    UStringListWindow(const UStringListWindow&) = delete;
    UStringListWindow& operator=(const UStringListWindow&) = delete;

    class Part : public FInterfacePart<IStringListWindow, UStringListWindow>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL open(const char* title) override;
        tresult CM_COMCALL show(bool visible) override;
        tresult CM_COMCALL appendString(const char* text) override;
        tresult CM_COMCALL removeAll() override;
        int32 CM_COMCALL getCount() override;
    };

    Part part;
    UStringList* list;
    UDocWindow* window;
};
