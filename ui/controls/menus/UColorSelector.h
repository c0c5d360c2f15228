// Lets the user choose a colour: in mode 0 the framework's own modal dialog with the standard colours, a
// brightness control, red, green and blue fields with sliders, a preview and a hexadecimal field; in any
// other mode the system colour chooser, placed where the user last left it (the settings store keeps the
// place as "Window Location" in the group "UColorSelector").
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/dialogs/UModalDialog.h"

#include <windows.h>

#include <commdlg.h>

class UColorCell;
class UColorCellArray;
class UColorValue;
class UIntValue;
class USlider;
class UValueBox;

class UColorSelector : public CmObject
{
    CM_CLASS_UNREGISTERED (UColorSelector, CmObject)
public:
    enum : int32 { kDialogMode = 0, kSystemMode = 1 };

    // Black.
    explicit UColorSelector(int32 mode = kDialogMode);
    // Copies the colour and signals change code 1.
    UColorSelector(const UColor& color, int32 mode);
    UColorSelector(const UColorSelector& other);
    ~UColorSelector() {}

    // Copies the kind and the three channels, then signals change code 1.
    void setColor(const UColor& color);
    const UColor& getColor() const { return color; }
    int32 getMode() const { return mode; }
    void setMode(int32 value) { mode = value; }

    // The dialog in mode 0, the system chooser otherwise; their answer.
    bool run();
    // The modal dialog (400 x 310) until OK or Cancel closes it; true whichever closed it (the colour
    // holds what OK or Apply stored last, or is unchanged).
    bool runDialog();
    // True when the user confirmed a colour, which then becomes the colour (an RGB colour).
    bool runSystemChooser();

    // The system chooser that runSystemChooser calls (tests answer in its place); answers the one replaced.
    typedef BOOL(WINAPI* ChooseColorFunction)(CHOOSECOLORA* info);
    static ChooseColorFunction setChooseColorFunction(ChooseColorFunction function);
    // The 33 custom colours (0x00BBGGRR) handed to the system chooser, filled with the named colours.
    static COLORREF* getCustomColors();
    // The hook of the system chooser: places it on WM_INITDIALOG, remembers where it was on WM_DESTROY.
    static UINT_PTR CALLBACK chooserHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The start-up work: an empty group "UColorSelector" gets "Window Location" (300, 300).
    static bool initializeSettings();

private:
    UColor color;
    int32 mode;
};

class UColorSelectorDialog : public UModalDialog
{
    CM_CLASS_UNREGISTERED (UColorSelectorDialog, UModalDialog)
public:
    // The tags of the values and buttons the dialog hears.
    enum Tag : int32 {
        kOkTag = 0,
        kApplyTag = 1,
        kCancelTag = 2,
        kStandardColorTag = 3,
        kBrightnessSliderTag = 4,
        kBrightnessTag = 5,
        kChannelTag = 6,
        kHexTag = 7
    };

    // The selector is not retained: it outlives the dialog.
    UColorSelectorDialog(const URect& frame, UColorSelector* selector);
    ~UColorSelectorDialog();

    // Hears its values and buttons by their tags.
    void update(CmObject* subject, int32 code) override;

    const UColor& getReferenceColor() const { return reference; }
    UColorSelector* getSelector() const { return selector; }
    UIntValue* getBrightnessValue() const { return brightness; }
    UIntValue* getRedValue() const { return red; }
    UIntValue* getGreenValue() const { return green; }
    UIntValue* getBlueValue() const { return blue; }
    UIntValue* getIndexValue() const { return index; }
    UColorValue* getHexValue() const { return hex; }
    USlider* getBrightnessSlider() const { return brightnessSlider; }
    UValueBox* getBrightnessBox() const { return brightnessBox; }
    UColorCellArray* getStandardColors() const { return standardColors; }
    UColorCell* getPreview() const { return preview; }

    // 16-bit channel to a field of 0 .. 255, rounded or truncated; and back (field x 256).
    static int32 channelToField(uint16 channel, bool rounded);
    static uint16 fieldToChannel(int32 field);

private:
    // The red, green and blue fields, as channels.
    UColor fieldColor() const;
    // The three fields from the colour's channels (rounded), without telling any target.
    void setFields(const UColor& c);
    // White for black, else the colour.
    void takeReference(const UColor& c);
    void showColor(const UColor& c);
    // The channels of the reference colour scaled to the brightness.
    void rescale();

    UColorSelector* selector;
    UColor reference;
    USlider* brightnessSlider = nullptr;
    UValueBox* brightnessBox = nullptr;
    UIntValue* brightness;
    UIntValue* red;
    UIntValue* green;
    UIntValue* blue;
    UIntValue* index;
    UColorValue* hex;
    UColorCellArray* standardColors = nullptr;
    UColorCell* preview = nullptr;
};
