// The application preferences: tool tips, drag delay, the undo depth, auto save, the start-up action, knob
// and slider modes and the usage profiler with its send button and information link, registered on the
// pages "General", "Editing" and "Editing"/"Controls", and one callback that moves each between its item and
// its setting by the item's tag.
#include "app/model/GApplication.h"

#include "app/commands/GActionProcessor.h"
#include "app/preferences/GMaxUndoValue.h"
#include "app/preferences/GPrefLink.h"
#include "app/preferences/GPreferenceManager.h"
#include "app/preferences/GPreferenceValue.h"
#include "core/CmTranslation.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UValue.h"
#include "platform/url/FWebLink.h"
#include "ui/platform/input/UController.h"

namespace gapplication_preferences {

// Registers the preference items that the caller's flags ask for and keeps them in step with the
// settings behind them. addPreferences builds each item with its value object, tag and page; every
// item made by valueItem shares the callback preferenceChanged. That callback goes by the tag and
// works in both directions: on kTakeValue it passes the item's value to the setting, otherwise it
// fills the item from the setting. Some settings live in static members of other classes, the rest
// in the application object.
const int32 kDragDelay = 200;
// The undo depth item's range; its largest value stands for unlimited (-1).
const int32 kMinUndoDepth = 1;
// Doubles as the mark for unlimited, so 100000 cannot be set as a real limit: preferenceChanged
// turns it into -1, and -1 back into the item's largest value.
const int32 kMaxUndoDepth = 100000;

// One item: made, located (a settings key of the group "GApplication", or a page path when the
// application keeps the setting itself), given its unit and added to its page.
void addItem(GPreferenceManager& manager, GPreference* item, const char* title, const char* key,
             const char* pagePathText, const char** page)
{
    item->setTitle(title);
    // A key wins over a page path. With neither, as for the send button and the link, the item is
    // given no location at all.
    if (key)
        item->setLocation(GApplication::kSettingsGroup, key);
    else if (pagePathText)
        item->setPagePath(pagePathText);
    manager.addPreference(item, page);
}

// Ties the item to preferenceChanged by its tag, so a new tag also needs a case there or the item
// has no effect. Check boxes and push buttons pass a null value and bring no value object of their
// own.
GPreferenceValue* valueItem(int32 kind, const char* name, int32 tag, UValue* value, const char* unit = nullptr)
{
    auto item = new GPreferenceValue(kind, CmTranslation::translate(name), &GApplication::preferenceChanged, tag, value);
    if (unit)
        item->setUnitText(unit);
    return item;
}

// The entries are translated for display, but the setting is the chosen entry's number, so their
// order must match the modes that the number is passed on to.
UStringListValue* listOf(std::initializer_list<const char*> entries)
{
    auto list = new UStringListValue();
    for (const char* entry : entries)
        list->addString(CmTranslation::translate(entry));
    return list;
}

} // namespace gapplication_preferences

namespace gap = gapplication_preferences;

void GApplication::addPreferences(int32 flags)
{
    GPreferenceManager* manager = GPreferenceManager::getInstance();
    if (!manager)
        return;
    // A page is a path of translated names ended by null; Controls lies below Editing, so its path
    // has both names.
    const char* general[] = {CmTranslation::translate("General"), nullptr};
    const char* editing[] = {CmTranslation::translate("Editing"), nullptr};
    const char* controls[] = {CmTranslation::translate("Editing"), CmTranslation::translate("Controls"), nullptr};

    if (flags & kKnobModePreference)
        gap::addItem(*manager,
                     gap::valueItem(GPreferenceValue::kOptionMenu, "Knob Mode", kKnobModeTag,
                                    gap::listOf({"Circular", "Relative Circular", "Linear"})),
                     "z Controls", "Knob Mode", nullptr, controls);
    if (flags & kSliderModePreference)
        gap::addItem(*manager,
                     gap::valueItem(GPreferenceValue::kOptionMenu, "Slider Mode", kSliderModeTag,
                                    gap::listOf({"Jump", "Touch", "Ramp", "Relative"})),
                     "z Controls", "Slider Mode", nullptr, controls);
    if (flags & kShowTipsPreference)
        gap::addItem(*manager, gap::valueItem(GPreferenceValue::kCheckBox, "Show Tips", kShowTipsTag, nullptr), "edit",
                     "Show Tips", nullptr, general);
    if (flags & kDragDelayPreference) {
        // Set before the item is added, so the item starts from 200, inside its range of 0 to 500,
        // and anything that adding it brings in comes later and is not overwritten.
        UController::setDragDelay(gap::kDragDelay);
        gap::addItem(*manager,
                     gap::valueItem(GPreferenceValue::kValueBox, "Drag Delay", kDragDelayTag, new UIntValue(0, 500), "ms"),
                     "edit", "Drag Delay", nullptr, editing);
    }
    if (flags & kMaxUndoPreference)
        gap::addItem(*manager,
                     gap::valueItem(GPreferenceValue::kValueBox, "Maximum Undo", kMaxUndoTag,
                                    new GMaxUndoValue(gap::kMinUndoDepth, gap::kMaxUndoDepth)),
                     "edit", "Maximum Undo", nullptr, general);
    if (flags & kAutoSavePreferences) {
        gap::addItem(*manager, gap::valueItem(GPreferenceValue::kCheckBox, "Auto Save", kAutoSaveTag, nullptr),
                     "autoSave", nullptr, "GApplication - AutosaveOnOff", general);
        // Half a minute to an hour, shown with one decimal. preferenceChanged converts it, so the
        // application gets 30000 to 3600000.
        auto interval = new UFloatValue(0.5f, 60.0f);
        interval->setPrecision(1);
        gap::addItem(*manager,
                     gap::valueItem(GPreferenceValue::kValueBox, "Auto Save Interval", kAutoSaveIntervalTag, interval, "min"),
                     "autoSave", nullptr, "GApplication - AutosaveInterval", general);
        // Nested on purpose: the number of backup files is offered only together with the auto
        // save items, whatever its own flag says.
        if (flags & kBackupFilesPreference)
            gap::addItem(*manager,
                         gap::valueItem(GPreferenceValue::kValueBox, "Maximum Backup Files", kBackupFilesTag,
                                        new UIntValue(1, 25)),
                         "autoSave", nullptr, "GApplication - AutosaveVersions", general);
    }
    if (flags & kStartupPreference) {
        auto actions = new UStringListValue();
        // With a hidden frame the list starts at Open Last Project, so the same action has a
        // position one lower than in the other modes.
        if (windowMode != UController::kHiddenFrame)
            actions->addString(CmTranslation::translate("Do Nothing"));
        for (const char* entry : {"Open Last Project", "Open 'Default' Template", "Show Open Dialog",
                                  "Show Template Dialog", "Show Open Options Dialog"})
            actions->addString(CmTranslation::translate(entry));
        gap::addItem(*manager, gap::valueItem(GPreferenceValue::kOptionMenu, "On Startup", kStartupActionTag, actions),
                     "startup", nullptr, "GApplication - StartupAction", general);
    }
    if (flags & kUsageProfilePreferences) {
        gap::addItem(*manager, gap::valueItem(GPreferenceValue::kCheckBox, "Usage Profile", kUsageProfileTag, nullptr),
                     "usage profile", "Usage Profile", nullptr, general);
        gap::addItem(*manager,
                     gap::valueItem(GPreferenceValue::kPushButton, "Send Usage Profile to Ravelmont", kSendUsageProfileTag,
                                    nullptr),
                     "usage profile", nullptr, nullptr, general);
        const char* address =
            FDefaultPool::instance()->readText(kSettingsGroup, kUsageProfileInfoKey, FWebLink::kMaxAddressLength);
        // The link is no value item: it has no tag and never reaches preferenceChanged. Its
        // address comes from the defaults pool.
        gap::addItem(*manager, new GPrefLink(CmTranslation::translate("Usage Profiling Info"), address),
                     "usage profile", nullptr, nullptr, general);
    }
}

void GApplication::preferenceChanged(UValue* value, int32 code)
{
    if (!value)
        return;
    // Gives the direction for every case below: true moves the item's value into the setting,
    // false shows the setting in the item.
    const bool take = code == GPreferenceValue::kTakeValue;
    // May be null. The cases whose settings are static, such as tool tips, undo depth and drag
    // delay, work without it; those that need the application check it first.
    GApplication* app = cmCast<GApplication>(UApplication::getInstance());
    const int32 number = value->getValue();
    switch (value->getTag()) {
    case kShowTipsTag:
        if (take)
            UController::setToolTipsEnabled(number != 0);
        else
            value->setValue(UController::getToolTipsEnabled() ? 1 : 0);
        return;
    case kMaxUndoTag:
        if (take)
            GActionProcessor::setHistoryLimit(number == value->getMax() ? -1 : number);
        else
            value->setValue(GActionProcessor::getHistoryLimit() == -1 ? value->getMax()
                                                                       : GActionProcessor::getHistoryLimit());
        return;
    case kAutoSaveTag:
        if (!app)
            return;
        if (take)
            app->setAutoSave(number != 0);
        else
            value->setValue(app->isAutoSave() ? 1 : 0);
        return;
    case kAutoSaveIntervalTag: {
        // The interval has a fraction, which the integer read above would lose, so this case reads
        // the float value itself and does nothing when the value is of another class.
        UFloatValue* minutes = cmCast<UFloatValue>(value);
        if (!app || !minutes)
            return;
        // The item counts minutes and the application milliseconds: 1.5 becomes 90000 here and
        // 90000 is shown as 1.5 again. The largest value, 3600000, fits easily into an int32.
        if (take)
            app->setAutoSaveInterval(int32(double(minutes->getFloat()) * 60000.0));
        else
            minutes->setFloat(float(app->getAutoSaveInterval() / 60000.0));
        return;
    }
    case kBackupFilesTag:
        if (!app)
            return;
        if (take)
            app->setAutoSaveFiles(number);
        else
            value->setValue(app->getAutoSaveFiles());
        return;
    case kStartupActionTag:
        if (!app)
            return;
        if (take)
            app->setStartupAction(number);
        else
            value->setValue(app->getStartupAction());
        return;
    case kKnobModeTag:
        if (take) {
            // The mode is set for the knobs first, so the application already finds the new mode
            // in force when knobModeChanged tells it. Showing the value does not notify it.
            UKnob::setKnobMode(int16(number));
            if (app)
                app->knobModeChanged(number);
        } else {
            value->setValue(UKnob::getKnobMode());
        }
        return;
    case kDragDelayTag:
        if (take)
            UController::setDragDelay(number);
        else
            value->setValue(UController::getDragDelay());
        return;
    case kSliderModeTag:
        if (take)
            USlider::setSliderMode(int16(number));
        else
            value->setValue(USlider::getSliderMode());
        return;
    case kUsageProfileTag:
        if (!app)
            return;
        if (take)
            app->setUsageProfiling(number != 0);
        else
            value->setValue(app->isUsageProfiling() ? 1 : 0);
        return;
    case kSendUsageProfileTag:
        // Sending happens only on a press, not when the item is merely being filled.
        if (take && app)
            app->sendUsageProfile();
        // The button stands for no setting, so its value goes back to 0 in both directions and it
        // is ready for the next press.
        value->setValue(0);
        return;
    default:
        return;
    }
}
