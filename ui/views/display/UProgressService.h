// The progress dialog as loadable components reach it: a host object, made through the host class
// registry, that opens one progress dialog at a time and feeds it. Kind 2 opens the multi-step dialog;
// then the step-only operations address the step line and bar, and the plain ones the step bar.
#pragma once

#include "core/CmObject.h"
#include "core/FInterface.h"
#include "core/FUID.h"

class UProgressDialog;

class UProgressServiceInterface : public FInterface
{
public:
    // Also the identifier of the host class.
    static const FUID iid;
    // Dialog kinds of open.
    enum Kind : int32 { kTimed = 1, kMultiStep = 2, kBusy = 3 };
    // The answer of every operation but open while no dialog is open.
    enum : int32 { kNoDialog = int32(0x8000FFFF) };

    // kResultFailed while a dialog is open or the application quits; 1 for an unknown kind.
    virtual tresult CM_COMCALL open(int32 kind, const char* title, bool* abortFlag) = 0; // 3
    virtual tresult CM_COMCALL setMinimum(int32 value) = 0;                              // 4
    virtual tresult CM_COMCALL setMaximum(int32 value) = 0;                              // 5
    virtual tresult CM_COMCALL setProgress(int32 value) = 0;                             // 6
    virtual tresult CM_COMCALL setText(const char* text) = 0;                            // 7
    // Multi-step only (else 1): the main bar's maximum.
    virtual tresult CM_COMCALL setTotalMaximum(int32 value) = 0;                         // 8
    // The main bar moves on by delta.
    virtual tresult CM_COMCALL advance(int32 delta) = 0;                                 // 9
    // Multi-step only (else 1): the information line.
    virtual tresult CM_COMCALL setTotalText(const char* text) = 0;                       // 10
    virtual tresult CM_COMCALL show() = 0;                                               // 11
    // Closes the dialog and forgets it.
    virtual tresult CM_COMCALL close() = 0;                                              // 12

protected:
    ~UProgressServiceInterface() {}
};

class UProgressService : public CmObject
{
    CM_CLASS_UNREGISTERED(UProgressService, CmObject)
public:
    UProgressService();
    // Closes and releases a dialog still open.
    ~UProgressService();

    // The service interface for its identifier; everything else as any object.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    UProgressServiceInterface* getInterface() { return &part; }
    UProgressDialog* getDialog() const { return dialog; }
    bool isStepMode() const { return stepMode; }
    // The host class getter: a new object's interface.
    static FInterface* create();

private:
    UProgressService(const UProgressService&) = delete;
    UProgressService& operator=(const UProgressService&) = delete;

    class Part : public FInterfacePart<UProgressServiceInterface, UProgressService>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL open(int32 kind, const char* title, bool* abortFlag) override;
        tresult CM_COMCALL setMinimum(int32 value) override;
        tresult CM_COMCALL setMaximum(int32 value) override;
        tresult CM_COMCALL setProgress(int32 value) override;
        tresult CM_COMCALL setText(const char* text) override;
        tresult CM_COMCALL setTotalMaximum(int32 value) override;
        tresult CM_COMCALL advance(int32 delta) override;
        tresult CM_COMCALL setTotalText(const char* text) override;
        tresult CM_COMCALL show() override;
        tresult CM_COMCALL close() override;
    };

    // The value of the open dialog that the range operations address.
    int32 rangeTag() const;

    Part part;
    UProgressDialog* dialog = nullptr; // one reference
    bool stepMode = false;
};
