// The preference page "Cross Hair Cursor": its view comes from the skin template
// "CrossHairCursorPreference", which binds the values "enabled", "maskWidth", "maskColor", "lineColor"
// and "lineStyle" through the item's handler part; the settings live in the settings store group
// "UCrossHairCursor". The item also answers the command "Preferences"/"Tools - Use Cross Hair Cursor",
// which switches the cursor on and off.
#pragma once

#include "app/preferences/GPreference.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UIntValue.h"

class UColorValue;
class UValue;

// The mask width 1 to 3 shown as the drawn width in pixels (2 v - 1: 1, 3 or 5).
class UMaskWidthValue : public UIntValue
{
    CM_CLASS_UNREGISTERED(UMaskWidthValue, UIntValue)
public:
    UMaskWidthValue() : UIntValue(1, 3) {}
    UMaskWidthValue(const UMaskWidthValue& other) : UIntValue(other) {}
    ~UMaskWidthValue() {}

    void toString(CmCString& out) const override;
    void getStringForValue(int32 v, CmCString& out) const override;
    // A typed width n gives (n - 1) / 2 + 1, held to the range.
    void CM_COMCALL setString(const char* text) override;
};

class GCrossHairCursorPreference : public GPreference, public UHandler
{
    CM_CLASS_UNREGISTERED(GCrossHairCursorPreference, GPreference)
public:
    static const char* const kCommandCategory; // "Preferences"
    static const char* const kCommandName;     // "Tools - Use Cross Hair Cursor"
    static const char* const kSettingsGroup;   // "UCrossHairCursor"

    // Joins the command manager's handlers when there is one.
    GCrossHairCursorPreference();
    ~GCrossHairCursorPreference();

    // Registers the toggle command and adds a new item to the preference manager at the page path.
    static void registerPreference(const char** location);

    bool getPagePath(CmCString& out) const override;
    bool hasOwnView() const { return true; }
    // The template's view with this item as controller, at the frame's corner; null without template.
    UView* createView(const URect& frame) override;
    // The page's defaults: off, width 2, mask 0xAAFFAA, black lines, style 2 (held at 1).
    void updateValues() override;
    void applyValues() override;
    [[nodiscard]] bool saveSettings() override;
    void loadSettings() override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // The toggle command, and "ColorCell Selected" from the page's colour cells.
    int32 handleMessage(FMessage& message) override;

    // Every page value that exists takes its setting.
    void showSettings();

    //--- UHandler
    CmObject* asObject() override { return this; }
    CmObject* getObjectByName(const char* name) override;

private:
    GCrossHairCursorPreference(const GCrossHairCursorPreference&) = delete;

    UValue* enabledValue;
    UMaskWidthValue* maskWidthValue;
    UColorValue* maskColorValue;
    UColorValue* lineColorValue;
    UIntValue* lineStyleValue;
};
