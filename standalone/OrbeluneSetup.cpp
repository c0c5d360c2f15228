/*
 * Backs the setup dialog with named, tagged values and turns their changes into actions on the
 * audio driver, the MIDI input and the time information. The constructor fills the values from the
 * settings and the running engine, update carries out the changes, and the destructor stores tempo
 * and signature. These are also kept in variables shared with the static methods, so they outlast
 * any one controller. As a dependant of the engine's routing the controller also refreshes the
 * matrix it built in createView.
 */
#include "standalone/OrbeluneSetup.h"

#include "core/CmTranslation.h"
#include "engine/audio/OrbeluneAudio.h"
#include "engine/audio/OrbeluneSettings.h"
#include "engine/audio/ZolPlugRouting.h"
#include "engine/drex/DrexHost.h"
#include "engine/midi/OrbeluneMidi.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "engine/plugin/ZolTimeRecord.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/UAlert.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/OrbeluneRoutingMatrix.h"
#include "studio/midi/PMidiInput.h"
#include "studio/ports/PPortFilter.h"
#include "studio/ports/PPortValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"

namespace orbelune_setup {

const UTranslatableText kDriverFailed = {"Failed to open Drex Device \"%s\"!"};
const UTranslatableText kPluginOutput = {"Zoli Output"};
const UTranslatableText kDriverOutput = {"Drex Output"};

// The time information the application and this controller keep.
int32 currentTempo = 120;
int32 currentNumerator = 4;
int32 currentDenominator = 4;

// The matrix view's style and header (a table with vertical scrolling and a column header).
const uint64 kMatrixStyle = 0x6001A;
const int32 kHeaderHeight = 16;

// The stored value of a setting, else the current one.
int32 storedOr(const FIntSetting& setting, int32 current)
{
    int32 value = current;
    setting.read(OrbeluneSettings::getStore(), value);
    return value;
}

} // namespace orbelune_setup

using namespace orbelune_setup;

// Only keeps the numbers; they are passed on at the next applyTimeInfo.
void OrbeluneSetup::setCurrentTimeInfo(int32 tempo, int32 numerator, int32 denominator)
{
    currentTempo = tempo;
    currentNumerator = numerator;
    currentDenominator = denominator;
}

int32 OrbeluneSetup::getCurrentTempo() { return currentTempo; }

void OrbeluneSetup::applyTimeInfo(double sampleRate)
{
    setTimeInfo(sampleRate, (double)currentTempo, currentNumerator, currentDenominator);
}

// The existence of the audio engine decides the mode; without it the constructor disables the
// driver, control panel and time values.
bool OrbeluneSetup::isDriverMode() { return OrbeluneAudio::getInstance() != nullptr; }

OrbeluneSetup::OrbeluneSetup() : ownerWindow(nullptr), matrixView(nullptr), routing(nullptr)
{
    const bool driverMode = isDriverMode();
    if (driverMode) {
        routing = OrbeluneAudio::getInstance()->getRouting();
        if (routing)
            routing->addDependent(this);
    }
    UStringListValue* drivers = values.addStringListValue(this, kDriverTag, "drexDevice");
    if (driverMode)
        fillDriverList();
    else
        drivers->setEnabled(false);
    values.addBoolValue(this, kControlPanelTag, "drexControlPanel")->setEnabled(driverMode);
    values.addBoolValue(this, kCloseTag, "close");
    OrbeluneMidi* midi = OrbeluneMidi::getInstance();
    values.addBoolValue(this, kMidiResetTag, "midiReset")->setEnabled(midi != nullptr);
    // Both branches use the same tag and name, so "midiInput" is found either way; update tells
    // the port value from the disabled list by its type.
    if (midi && midi->getInput()) {
        PPortValue* port = new PPortValue(midi->getInput(), PPortFilter(0, "midi"));
        values.add(port, this, kMidiInputTag, "midiInput");
    } else {
        values.addStringListValue(this, kMidiInputTag, "midiInput")->setEnabled(false);
    }
    // Whole beats: a step of the value box is one beat, not a share of the range.
    const FIntSetting& tempoSetting = OrbeluneApplication::kTempo;
    const FIntSetting& numerator = OrbeluneApplication::kNumerator;
    const FIntSetting& denominator = OrbeluneApplication::kDenominator;
    // The range comes from the setting, and a stored tempo wins over the current one.
    UIntValue* tempo = values.addIntValue(tempoSetting.minimum, tempoSetting.maximum, this, kTempoTag, "tempo");
    tempo->setDiscrete(true);
    tempo->setValue(storedOr(tempoSetting, currentTempo));
    values.addIntValue(numerator.minimum, numerator.maximum, this, kNumeratorTag, "sigNumerator")
        ->setValue(storedOr(numerator, currentNumerator));
    values.addIntValue(denominator.minimum, denominator.maximum, this, kDenominatorTag, "sigDenominator")
        ->setValue(storedOr(denominator, currentDenominator));
    values.addBoolValue(this, kHybridModeTag, "hybridMode")
        ->setValue(OrbeluneApplication::kHybridMode.get(OrbeluneSettings::getStore()) != 0);
    if (!driverMode)
        for (int32 tag : {kTempoTag, kNumeratorTag, kDenominatorTag})
            values.findValue(tag)->setEnabled(false);
}

// A copy takes the values but not the window, the view or the routing, so its destructor has no
// view to release and no routing to leave.
OrbeluneSetup::OrbeluneSetup(const OrbeluneSetup& other)
    : FController(other), ownerWindow(nullptr), values(other.values), matrixView(nullptr), routing(nullptr)
{
}

OrbeluneSetup::~OrbeluneSetup()
{
    // Tempo and signature are stored only here, unlike the hybrid mode, which update writes at
    // each change.
    FDefaultPool* settings = OrbeluneSettings::getStore();
    (void)OrbeluneApplication::kTempo.write(settings, values.getIntValue("tempo"));
    (void)OrbeluneApplication::kNumerator.write(settings, values.getIntValue("sigNumerator"));
    (void)OrbeluneApplication::kDenominator.write(settings, values.getIntValue("sigDenominator"));
    // Null if the routing went first, as update clears it on change code 2.
    if (routing)
        routing->removeDependent(this);
    // Gives back the reference taken in createView.
    if (matrixView)
        matrixView->decRef();
    // The values' target goes with this controller.
    values.setAllTargets(nullptr);
}

CmObject* OrbeluneSetup::getObjectByName(const char* name) { return values.getObjectByName(name); }

bool OrbeluneSetup::testCondition(const char* name)
{
    // Only "drexMode" can be true; null and every other name give false.
    return name && CmCString(name) == "drexMode" && isDriverMode();
}

// Builds the matrix only for the element named "routingMatrix", once per controller, and only
// while an engine with a plug-in exists; otherwise the answer is null.
UView* OrbeluneSetup::createView(UIElement* element, UIDescription*)
{
    if (!element || matrixView || !(element->getName() == "routingMatrix"))
        return nullptr;
    OrbeluneAudio* engine = OrbeluneAudio::getInstance();
    if (!engine || !engine->getPlugin())
        return nullptr;
    URect frame;
    if (element->isType(UIViewElement::kType))
        static_cast<UIViewElement*>(element)->getRect(frame);
    OrbeluneRoutingMatrix* definition = new OrbeluneRoutingMatrix();
    UColumnList* columns = new UColumnList(0);
    // The order must match the Column numbers of OrbeluneRoutingMatrix: 0 the output name, 1 the
    // speaker label, 2 the driver output, the only column whose press opens a menu.
    columns->addColumn(100, kPluginOutput.getText(), -1, 0, nullptr);
    columns->addColumn(15, nullptr, -1, 0, nullptr);
    columns->addColumn(300, kDriverOutput.getText(), -1, 0, nullptr);
    matrixView = new UMatrixView(frame, kMatrixStyle, definition, columns, kHeaderHeight, 0);
    matrixView->setRowCount(engine->getPlugin()->getOutputCount());
    // The controller keeps the view while it may refresh it; the builder gets one reference of its own.
    matrixView->incRef();
    return matrixView;
}

void OrbeluneSetup::refreshRoutingMatrix()
{
    if (!matrixView)
        return;
    if (OrbeluneRoutingMatrix* definition = cmCast<OrbeluneRoutingMatrix>(matrixView->getDef()))
        definition->refreshDriverOutputs();
    matrixView->invalidate();
}

// The list is filled in the host's order, so a position in it is the driver index that
// selectDriver gets back.
void OrbeluneSetup::fillDriverList()
{
    UStringListValue* list = cmCast<UStringListValue>(values.getObjectByName("drexDevice"));
    DrexHost* host = DrexHost::getInstance();
    if (!list)
        return;
    list->removeAllStrings();
    const int32 count = host ? host->getDriverCount() : 0;
    for (int32 i = 0; i < count; ++i) {
        char name[32] = "";
        host->getDriverName(name, i);
        list->addString(name);
    }
    list->setMin(0);
    // 3 drivers give the range 0 to 2; none gives 0 to 0 rather than a maximum of -1.
    list->setMax(count > 0 ? count - 1 : 0);
    const int32 open = host && host->isInitialised() ? host->getOpenDriverIndex() : -1;
    // With no driver open the value is 0 as well, so the value alone does not tell whether a
    // driver is open.
    list->setValue(open >= 0 ? open : 0);
}

void OrbeluneSetup::selectDriver(int32 index)
{
    OrbeluneAudio* engine = OrbeluneAudio::getInstance();
    if (!engine)
        return;
    CmCString chosen;
    if (UStringListValue* list = cmCast<UStringListValue>(values.getObjectByName("drexDevice")))
        list->toString(chosen);
    const OrbeluneAudio::DriverChange result = engine->selectDriver(index);
    if (result != OrbeluneAudio::kDriverOpened) {
        CmCString message;
        message.format(kDriverFailed.getText(), chosen.text());
        UAlert::show(message.text());
    }
    // Done after a failure too: the list then goes back to the driver that is open, or to position
    // 0 when none is.
    refreshRoutingMatrix();
    fillDriverList();
}

// Serves two kinds of subject: the routing, which at most refreshes the matrix, and values, told
// apart by their tags. Anything else is ignored.
void OrbeluneSetup::update(CmObject* subject, int32 changeCode)
{
    if (subject && subject == static_cast<CmObject*>(routing)) {
        // Change code 2 means the routing is going; the pointer is dropped so that the destructor
        // does not touch it.
        if (changeCode == 2) {
            routing = nullptr;
            return;
        }
        refreshRoutingMatrix();
        return;
    }
    if (!subject || !subject->isTypeOf("UValue"))
        return;
    UValue* value = static_cast<UValue*>(subject);
    OrbeluneMidi* midi = OrbeluneMidi::getInstance();
    switch (value->getTag()) {
    case kDriverTag:
        selectDriver(value->getValue());
        break;
    case kControlPanelTag:
        // Acts only on a non-zero value, so a return to 0 does not open the panel again.
        if (value->getValue() != 0)
            if (DrexHost* host = DrexHost::getInstance())
                host->showControlPanel();
        break;
    case kMidiInputTag:
        // The connection changes through the ports' own guarded lists, and the choice is the person's.
        if (midi && midi->getInput() && value->isTypeOf("PPortValue"))
            midi->selectPort(static_cast<PPortValue*>(value)->getCurrentPort());
        break;
    case kMidiResetTag:
        if (midi)
            midi->resetMidi();
        break;
    case kTempoTag:
        currentTempo = value->getValue();
        break;
    case kNumeratorTag:
        currentNumerator = value->getValue();
        break;
    case kDenominatorTag:
        currentDenominator = value->getValue();
        break;
    case kCloseTag:
        // The closing is posted because this method goes on using the controller after the switch.
        if (value->getValue() != 0 && ownerWindow)
            ownerWindow->postClose();
        break;
    case kHybridModeTag:
        (void)OrbeluneApplication::kHybridMode.write(OrbeluneSettings::getStore(), value->getValue() != 0 ? 1 : 0);
        break;
    default:
        break;
    }
    // Runs after every value change, not just one of tempo or signature, but needs a host for the
    // sample rate, a current application and a plug-in list.
    DrexHost* host = DrexHost::getInstance();
    if (host && OrbeluneApplication::getCurrent() && ZolPlugList::getInstance())
        applyTimeInfo(host->getSampleRate());
}
