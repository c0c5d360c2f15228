/*
 * Links a preferences page to the cross hair cursor, whose current settings are reached through
 * UCrossHairCursor while the page edits its own value objects. The values are made when first
 * asked for by name, so every transfer has to cope with ones that don't exist yet. showSettings
 * copies from the cursor to the values and applyValues copies back; saving reads the cursor, so
 * edits must be applied before they are saved. The same object also answers a command that
 * switches the cursor on or off, which works without a page.
 */
#include "edit/crosshair/GCrossHairCursorPreference.h"

#include "app/commands/GAction.h"
#include "app/commands/GCommandManager.h"
#include "app/preferences/GPreferenceManager.h"
#include "core/CmNumberRange.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "edit/crosshair/UCrossHairCursor.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/menus/UColorSelector.h"
#include "ui/controls/values/UColorValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/layout/UView.h"

#include <cstdio>
#include <cstdlib>

// Category and name are used both to add the command and to recognise it in handleMessage, so both
// places must keep using these constants.
const char* const GCrossHairCursorPreference::kCommandCategory = "Preferences";
const char* const GCrossHairCursorPreference::kCommandName = "Tools - Use Cross Hair Cursor";
// Saving and loading must name the same group; under another name, settings stored earlier would
// no longer be found.
const char* const GCrossHairCursorPreference::kSettingsGroup = "UCrossHairCursor";

namespace crosshair_preference {

const char* const kTemplate = "CrossHairCursorPreference";

// The setting is a step, not the number shown: steps 1, 2 and 3 appear as 1, 3 and 5 in
// UMaskWidthValue.
const int32 kMinMaskWidth = 1;
const int32 kMaxMaskWidth = 3;
// Takes 64 bits so that a restored number is checked before it is narrowed to int32.
bool isMaskWidth(int64 width) { return width >= kMinMaskWidth && width <= kMaxMaskWidth; }

// A stored colour within 24 bits.
const int32 kMaxColor = 0xFFFFFF;
bool isColor(int64 rgb) { return rgb >= 0 && rgb <= kMaxColor; }

} // namespace crosshair_preference

//------------------------------------------------------------------------------------------------------------
// UMaskWidthValue
//------------------------------------------------------------------------------------------------------------

void UMaskWidthValue::getStringForValue(int32 v, CmCString& out) const
{
    // Step v is shown as the odd number 2v - 1, so 2 gives "3". setString does the reverse.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", int(2 * v - 1));
    out = text;
}

void UMaskWidthValue::toString(CmCString& out) const { getStringForValue(value, out); }

void CM_COMCALL UMaskWidthValue::setString(const char* text)
{
    // Null text leaves the value as it was.
    if (!text)
        return;
    // Text that doesn't start with a number reads as 0 and so ends up as step 1.
    const long typed = std::strtol(text, nullptr, 10);
    // Even numbers fall to the odd one below: 4 gives (4 - 1) / 2 + 1 = 2, which is shown as 3.
    // The limits are tested on the long, before the cast, so a huge number gives 3 and a negative
    // one 1.
    int32 width = typed < 1 ? 1 : (typed > 5 ? 3 : int32((typed - 1) / 2 + 1));
    setIntValue(width);
}

//------------------------------------------------------------------------------------------------------------
// GCrossHairCursorPreference
//------------------------------------------------------------------------------------------------------------

GCrossHairCursorPreference::GCrossHairCursorPreference()
    : enabledValue(nullptr), maskWidthValue(nullptr), maskColorValue(nullptr), lineColorValue(nullptr),
      lineStyleValue(nullptr)
{
    if (GCommandManager* commands = GCommandManager::getInstance())
        commands->addHandler(this);
}

GCrossHairCursorPreference::~GCrossHairCursorPreference()
{
    // Undoes the constructor's registration, so the manager doesn't keep a handler that is gone.
    if (GCommandManager* commands = GCommandManager::getInstance())
        commands->removeHandler(this);
    UValue* values[] = {enabledValue, maskWidthValue, maskColorValue, lineColorValue, lineStyleValue};
    for (UValue* value : values)
        if (value) {
            // The target is cleared before the release because someone else may still hold the
            // value, which would then point to a destroyed preference.
            value->setTarget(nullptr, 0, false);
            value->release();
        }
}

void GCrossHairCursorPreference::registerPreference(const char** location)
{
    if (GCommandManager* commands = GCommandManager::getInstance())
        commands->addCommand(kCommandCategory, kCommandName);
    if (GPreferenceManager* manager = GPreferenceManager::getInstance())
        manager->addPreference(new GCrossHairCursorPreference(), location);
}

bool GCrossHairCursorPreference::getPagePath(CmCString& out) const
{
    out = "Cross Hair Cursor";
    return true;
}

UView* GCrossHairCursorPreference::createView(const URect& frame)
{
    UIWizard* wizard = UIWizard::peekInstance();
    UView* view = wizard ? wizard->createView(crosshair_preference::kTemplate, static_cast<UHandler*>(this), nullptr) : nullptr;
    if (!view)
        return nullptr;
    // Runs after the wizard has built the view, since showSettings fills only values that were
    // already requested by then.
    showSettings();
    const URect& own = view->getFrame();
    // Takes only the position from the given frame and keeps the template's size: a 200 by 120
    // view placed at left 10, top 20 ends at right 210, bottom 140.
    view->setFrame(URect(frame.left, frame.top, frame.left + own.getWidth(), frame.top + own.getHeight()));
    return view;
}

// Makes each value on its first request and returns the same one afterwards. The preference keeps
// its own reference until its destructor; an unknown or null name gives null.
CmObject* GCrossHairCursorPreference::getObjectByName(const char* name)
{
    const CmCString key(name ? name : "");
    UValue* made = nullptr;
    UValue* found = nullptr;
    if (key == "enabled")
        found = enabledValue ? enabledValue : (made = enabledValue = new UValue());
    else if (key == "maskWidth")
        found = maskWidthValue ? maskWidthValue : (made = maskWidthValue = new UMaskWidthValue());
    else if (key == "maskColor")
        found = maskColorValue ? maskColorValue : (made = maskColorValue = new UColorValue());
    else if (key == "lineColor")
        found = lineColorValue ? lineColorValue : (made = lineColorValue = new UColorValue());
    else if (key == "lineStyle")
        found = lineStyleValue ? lineStyleValue : (made = lineStyleValue = new UIntValue(0, 1));
    // Set only when this call created the value, so the target is attached once per value.
    if (made)
        made->setTarget(this, 0, false);
    return found;
}

void GCrossHairCursorPreference::showSettings()
{
    if (enabledValue)
        enabledValue->setValue(UCrossHairCursor::isEnabled() ? 1 : 0);
    if (maskWidthValue)
        maskWidthValue->setValue(UCrossHairCursor::getMaskWidthSetting());
    if (maskColorValue)
        maskColorValue->setColor(UColor(UCrossHairCursor::getMaskColor()));
    if (lineColorValue)
        lineColorValue->setColor(UColor(UCrossHairCursor::getLineColor()));
    if (lineStyleValue)
        lineStyleValue->setValue(UCrossHairCursor::getLineStyle());
}

// Puts fixed settings into the page's values without calling UCrossHairCursor; applyValues is what
// passes them on.
void GCrossHairCursorPreference::updateValues()
{
    if (enabledValue)
        enabledValue->setValue(0);
    if (maskWidthValue)
        maskWidthValue->setValue(2);
    if (maskColorValue)
        maskColorValue->setColor(UColor(uint32(0xAAFFAA)));
    if (lineColorValue)
        lineColorValue->setColor(UColor(UColor::kBlack));
    if (lineStyleValue)
        lineStyleValue->setValue(2);
}

void GCrossHairCursorPreference::applyValues()
{
    if (enabledValue)
        UCrossHairCursor::setEnabled(enabledValue->getValue() != 0);
    if (maskWidthValue)
        UCrossHairCursor::setMaskWidthSetting(maskWidthValue->getValue());
    // One variable serves both colours. It is used only after getColor succeeded, so a value
    // without a colour leaves the cursor's colour unchanged.
    UColor color;
    if (maskColorValue && maskColorValue->getColor(color))
        UCrossHairCursor::setMaskColor(color.getRGB());
    if (lineColorValue && lineColorValue->getColor(color))
        UCrossHairCursor::setLineColor(color.getRGB());
    if (lineStyleValue)
        UCrossHairCursor::setLineStyle(lineStyleValue->getValue());
}

// Stores the cursor's settings, not the page's values. The result is true even when there is no
// group to write to.
bool GCrossHairCursorPreference::saveSettings()
{
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(kSettingsGroup, 0, true) : nullptr;
    if (!group)
        return true;
    group->setInt("Show Cursor", UCrossHairCursor::isEnabled() ? 1 : 0);
    group->setInt("Mask Width", UCrossHairCursor::getMaskWidthSetting());
    // A 24-bit colour stays positive as int32, which the lower bound of 0 in loadSettings relies
    // on.
    group->setInt("Mask Color", int32(UCrossHairCursor::getMaskColor()));
    group->setInt("Line Color", int32(UCrossHairCursor::getLineColor()));
    group->setInt("Line Style", UCrossHairCursor::getLineStyle());
    return true;
}

void GCrossHairCursorPreference::loadSettings()
{
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(kSettingsGroup, 0, false) : nullptr;
    if (group) {
        // A flag is on for any number but 0; a width is kept within the page's range; a colour beyond 24
        // bits means nothing and is refused.
        int32 v = 0;
        if (group->readInt("Show Cursor", INT32_MIN, INT32_MAX, v))
            UCrossHairCursor::setEnabled(v != 0);
        if (group->readInt("Mask Width", crosshair_preference::kMinMaskWidth, crosshair_preference::kMaxMaskWidth, v,
                           FStoredValue::Range::kClamp))
            UCrossHairCursor::setMaskWidthSetting(v);
        if (group->readInt("Mask Color", 0, crosshair_preference::kMaxColor, v))
            UCrossHairCursor::setMaskColor(uint32(v));
        if (group->readInt("Line Color", 0, crosshair_preference::kMaxColor, v))
            UCrossHairCursor::setLineColor(uint32(v));
        if (group->readInt("Line Style", INT32_MIN, INT32_MAX, v))
            UCrossHairCursor::setLineStyle(v);
    }
    // Also runs when no group was found, so the page then shows the cursor's present settings.
    showSettings();
}

// Prefers the page's values, so edits not yet applied are included; a value that doesn't exist, or
// a colour that can't be read, is replaced by the cursor's setting.
bool GCrossHairCursorPreference::storeAttributes(FAttributes& attributes)
{
    UColor color;
    attributes.setInt("Enabled", enabledValue ? (enabledValue->getValue() != 0) : UCrossHairCursor::isEnabled());
    attributes.setInt("MaskWidth", maskWidthValue ? maskWidthValue->getValue() : UCrossHairCursor::getMaskWidthSetting());
    attributes.setInt("LineStyle", lineStyleValue ? lineStyleValue->getValue() : UCrossHairCursor::getLineStyle());
    attributes.setInt("UserMaskColor", maskColorValue && maskColorValue->getColor(color)
                                           ? int64(color.getRGB())
                                           : int64(UCrossHairCursor::getMaskColor()));
    attributes.setInt("UserLineColor", lineColorValue && lineColorValue->getColor(color)
                                           ? int64(color.getRGB())
                                           : int64(UCrossHairCursor::getLineColor()));
    return true;
}

// Each attribute stands alone: a missing or unacceptable one leaves that setting as it is. Unlike
// loadSettings, a mask width of 7 is ignored here, not reduced to 3.
bool GCrossHairCursorPreference::restoreAttributes(FAttributes& attributes)
{
    int64 v = 0;
    if (attributes.getInt64("Enabled", v))
        UCrossHairCursor::setEnabled(v != 0);
    if (attributes.getInt64("MaskWidth", v) && crosshair_preference::isMaskWidth(v))
        UCrossHairCursor::setMaskWidthSetting(int32(v));
    // Without the range check the cast could turn a number beyond 32 bits into an unrelated style,
    // 4294967297 into 1 for example.
    if (attributes.getInt64("LineStyle", v) && cmFitsIn<int32>(v))
        UCrossHairCursor::setLineStyle(int32(v));
    if (attributes.getInt64("UserMaskColor", v) && crosshair_preference::isColor(v))
        UCrossHairCursor::setMaskColor(uint32(v));
    if (attributes.getInt64("UserLineColor", v) && crosshair_preference::isColor(v))
        UCrossHairCursor::setLineColor(uint32(v));
    showSettings();
    return true;
}

int32 GCrossHairCursorPreference::handleMessage(FMessage& message)
{
    // Both messages are matched against the command in the same way, but "CanInterpret" only
    // answers 1, while "Interpret" also switches the cursor. Any other action gets 0.
    const bool interpret = message.isNamed("Interpret");
    if (interpret || message.isNamed("CanInterpret")) {
        GAction* action = cmCast<GAction>(message.getObject("Action"));
        if (!action || !(action->getCategory() == kCommandCategory) || !(action->getName() == kCommandName))
            return 0;
        if (interpret) {
            UCrossHairCursor::setEnabled(!UCrossHairCursor::isEnabled());
            // Keeps the page in step; otherwise a later applyValues would write the old state back
            // over the switch.
            if (enabledValue)
                enabledValue->setValue(UCrossHairCursor::isEnabled() ? 1 : 0);
        }
        return 1;
    }
    if (message.isNamed("ColorCell Selected")) {
        UControl* cell = cmCast<UControl>(message.getObject("ColorCell"));
        UColorValue* value = cell ? cmCast<UColorValue>(cell->getValueObject()) : nullptr;
        if (value) {
            UColor current;
            // The chooser starts from the cell's present colour.
            value->getColor(current);
            UColorSelector chooser(current, UColorSelector::kSystemMode);
            // The value changes only if the chooser reports success, and the cursor itself is not
            // set here. The message counts as handled either way, even when the cell has no colour
            // value.
            if (chooser.run())
                value->setColor(chooser.getColor());
        }
        return 1;
    }
    return 0;
}
