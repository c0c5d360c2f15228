// The dialogs that show a long operation's progress while the main thread does the work: an information
// line, a progress bar, an optional remaining-time estimate and an optional Abort button bound to the
// caller's abort flag. The user cannot close them; the operation feeds them and closes them. The
// multi-step dialog adds a step line and a second bar. Their values are found by name through the
// dialog's handler part, as the skin builder looks them up.
#pragma once

#include "core/CmTypes.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValueList.h"
#include "ui/platform/dialogs/UModalDialog.h"

class UControl;
class UProgressBar;
class UValue;

class UProgressDialog : public UModalDialog
{
    CM_CLASS_UNREGISTERED(UProgressDialog, UModalDialog)
public:
    // Tags of the dialogs' values.
    enum Tag : int32 {
        kTitleTag = 200,
        kInfoTag = 201,
        kTimeTag = 202,
        kProgressTag = 203,
        kStepBarTag = 204,
        kStepTag = 205,
        kAbortTag = 206
    };
    // Option bits; the bits other than the remaining-time line go to the bars as their style.
    enum : uint32 { kShowRemainingTime = 0x10 };
    enum : int32 { kWidth = 400, kHeight = 140, kAbortWidth = 100 };
    enum : uint32 { kNothingShown = 0xFFFFFFFF };

    // A null title gives the translated "Progress". A given abort flag is set to false. The skin's
    // "ProgressDialog" template gives the window style and the content when it exists.
    UProgressDialog(const char* title, bool* abortFlag, uint32 options);
    // A dialog that goes while shown first gives the application back.
    ~UProgressDialog();

    // Replaces the flag. The first flag of a dialog that had none shows the Abort button (made now when
    // the dialog has none).
    void setAbortFlag(bool* flag);
    bool* getAbortFlag() const { return abortFlag; }
    // "info", then the busy message pump.
    void setInfo(const char* text);
    // The range and the position of "progress"; setProgress then updates the remaining time.
    void setMinimum(int32 value);
    void setMaximum(int32 value);
    void setProgress(int32 value);
    // The bar's style (it invalidates itself).
    void setBarStyle(uint32 bits);

    // The value of that tag, or null.
    UValue* getValue(int32 tag) { return values.findValue(tag); }
    UHandler* getHandler() { return &handler; }
    UProgressBar* getBar() const { return bar; }
    UControl* getAbortControl() const { return abortControl; }
    uint32 getOptions() const { return options; }
    bool wasAborted() const { return aborted; }
    uint32 getLastShownSeconds() const { return lastShownSeconds; }

    // The Abort button's value (tag 206) sets the abort flag; everything else goes to the dialog's
    // controller.
    void update(CmObject* subject, int32 code) override;
    // Shown once: the window, then the UI controller holds the application behind it (its modal
    // window), then the busy message pump.
    void show() override;
    // The application hold ends (when the dialog was shown), then the window closes.
    void close() override;
    // The user cannot close the dialog.
    bool canClose() override { return false; }
    // Esc sets the abort flag; every key counts as handled.
    bool onKeyDown(UKeyCode key) override;
    bool onMouseDown(const UPoint& where) override { return UView::onMouseDown(where); }
    bool onMouseUp(const UPoint& where) override { return UView::onMouseUp(where); }

    //--- Slot after those of UModalDialog.
    // The remaining time by the main bar's position.
    virtual void updateProgress();

protected:
    // The window (400 x 140 unless given, the fixed dialog style) with the title, the kept abort flag
    // (set to false) and an empty value list.
    UProgressDialog(const URect& frame, const char* title, bool* abortFlag);

    // The remaining time at the fraction of the work done: a fraction of 0 restarts the clock; the
    // estimate shows once half a second has passed, rounded for long estimates of little progress, and
    // a later estimate that grows only a little is not shown.
    void updateRemainingTime(float fraction);
    // The Abort button at the bottom right, over "abort"; it becomes the abort control.
    void addAbortButton();
    // A bar over a value of the list, with the options as style (framed), maximum 100.
    UProgressBar* addBar(const URect& frame, int32 tag);
    void addTextView(const URect& frame, int32 style, int32 tag);
    void setText(int32 tag, const char* text);
    // The view of the skin's "ProgressDialog" template with the handler part, the dialog sized around it
    // (the scheme's transparent colour for a transparent window style); false without template or view.
    bool buildFromTemplate();
    // The layout by code: the information line, the main bar and, with its option, the remaining-time
    // line (its clock starts now).
    void layOutMain();
    // Ends the application hold of a shown dialog.
    void endHold();

    class HandlerPart : public UHandler
    {
    public:
        explicit HandlerPart(UProgressDialog* owner) : owner(owner) {}
        CmObject* asObject() override;
        // The value of that name.
        CmObject* getObjectByName(const char* name) override;
        // "canCancel": there is an abort flag; every other name is false.
        bool testCondition(const char* name) override;
        // "progress" (a progress bar) becomes the bar and takes the options as its style; "abort" (a
        // control) becomes the abort control, hidden until there is an abort flag.
        UView* viewCreated(UView* view, UIElement* element) override;

    private:
        UProgressDialog* owner;
    };

    HandlerPart handler;
    UProgressBar* bar = nullptr;     // not owned
    UControl* abortControl = nullptr; // not owned
    uint32 startTime = 0;
    uint32 lastShownSeconds = kNothingShown;
    bool* abortFlag = nullptr;
    bool aborted = false;
    bool holding = false; // shown: the UI controller holds the application behind the dialog
    UValueList values;
    uint32 options = 0;
};

// The progress dialog of work made of several steps: a step line and a second bar below the main bar.
class UMultiStepProgressDialog : public UProgressDialog
{
    CM_CLASS_UNREGISTERED(UMultiStepProgressDialog, UProgressDialog)
public:
    enum : int32 { kStepHeight = 210 };

    UMultiStepProgressDialog(const char* title, bool* abortFlag, uint32 options);
    ~UMultiStepProgressDialog() {}

    // "step", then the busy message pump.
    void setStepText(const char* text);
    // The range and position of the step bar; setStepProgress then updates the remaining time.
    void setStepMinimum(int32 value);
    void setStepMaximum(int32 value);
    void setStepProgress(int32 value);
    int32 getStepProgress();
    UProgressBar* getStepBar() const { return stepBar; }

    // The remaining time by (step bar's value + main bar's position) / step bar's maximum.
    void updateProgress() override;

private:
    UProgressBar* stepBar = nullptr; // not owned
};
