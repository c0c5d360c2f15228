/*
 * Starts, joins and ends the parts of the standalone program. The constructor prepares the
 * process-wide services; startup then tries ReWire, loads the plug-in, opens its editor and goes
 * on either as a slave or, through startEngine, with its own audio. The plug-in pointers and the
 * slave flag set there steer the splash, the about box, the quit question and the destructor.
 * update handles notices from the plug-in and from the two setup windows.
 */
#include "standalone/OrbeluneApplication.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandKeySource.h"
#include "app/keyeditor/GCommandEditController.h"
#include "app/links/GHTMLBrowser.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "edit/presets/UPluginPresets.h"
#include "engine/audio/OrbeluneAudio.h"
#include "engine/audio/OrbeluneSettings.h"
#include "engine/drex/DrexHost.h"
#include "engine/midi/OrbeluneMidi.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "engine/plugin/ZolTimeRecord.h"
#include "engine/rewire/ReWireSlave.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/UAlert.h"
#include "platform/startup/FInitializer.h"
#include "standalone/OrbelunePortSetupWindow.h"
#include "standalone/OrbeluneSetup.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "standalone/ZolPlugEditorWind.h"
#include "studio/devices/PStudio.h"
#include "studio/midi/PDirectMusicDevice.h"
#include "ui/platform/dialogs/UAboutDialog.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/input/UWaitCursor.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/text/UTextEditorView.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>

CM_REGISTER_CLASS(OrbeluneApplication, 0);

const char* const OrbeluneApplication::kSettingsGroup = "Orbelune";
const char* const OrbeluneApplication::kHomePageKey = "Home Page URL";
const char* const OrbeluneApplication::kForumKey = "Users Forum URL";
const char* const OrbeluneApplication::kUpdatesKey = "Product Updates URL";
// Both suffixes begin with a blank because startup appends them directly to the window title.
const char* const OrbeluneApplication::kSlaveModeSuffix = " (ReWire Slave Mode)";
const char* const OrbeluneApplication::kHybridModeSuffix = " (Hybrid ReWire Slave Mode)";

namespace orbelune_application {

const UTranslatableText kPluginNotFound = {"Plugin \"%s\" not found!"};
const UTranslatableText kEditorFailed = {"Failed to open Plugin Editor!"};
const UTranslatableText kAudioFailed = {"Audio Engine could not be started !"};
const UTranslatableText kQuitQuestion = {"Do you want to quit %s?"};
const UTranslatableText kQuit = {"Quit"};
const UTranslatableText kCancel = {"Cancel"};

// The key commands of the program's text editors.
GCommandKeySource keyCommands;

// The key-command editor is laid out by the program's own "KeyCommands" template.
FInitializer keyEditorSkinHook(&GCommandEditController::installSkinTemplate, "KeyCommands");

// The quit question's answer when there is no application of this class (an editor window of a test).
bool quitConfirmedWithoutApplication = false;

} // namespace orbelune_application

using namespace orbelune_application;

//------------------------------------------------------------------------------------------------------------
// Construction and destruction
//------------------------------------------------------------------------------------------------------------

OrbeluneApplication::OrbeluneApplication(const char* name)
    : OrbeluneApplicationBase(UController::kHiddenFrame, name, false), quitConfirmed(false), rewireSlave(false),
      timerRaised(false), pluginSet(nullptr), plugin(nullptr), setupDialog(nullptr), portSetupWindow(nullptr)
{
    UIDescription* description = new UIDescription();
    UIWizard::getInstance()->setDescription(description);
    // Gives up the reference that came with new, so the pointer must not be used here any more.
    description->release();
    UTextEditorView::setKeyCommandSource(&keyCommands);
    // Remembered because Windows wants each successful timeBeginPeriod matched by one
    // timeEndPeriod of the same value.
    timerRaised = timeBeginPeriod(1) == TIMERR_NOERROR;
    new PStudio();  // the studio records itself as the current one
    // MIDI devices join the studio when the MIDI input glue connects.
    setCreateMidiDevicesAtStart(false);
    // Components' "Preset" sub-controllers keep their presets in the preset pool.
    UPluginPresetController::install();
    // The Help menu's web pages open in the browser the system opens HTML files with.
    if (!GHTMLBrowser::getInstance())
        GHTMLBrowser::setInstance(new GHTMLBrowser(GHTMLBrowser::kHtmlFileBrowser));
}

// The copy starts without the plug-in, the windows or a claim on the timer, as those stay with the
// original.
OrbeluneApplication::OrbeluneApplication(const OrbeluneApplication& other)
    : OrbeluneApplicationBase(other), quitConfirmed(other.quitConfirmed), rewireSlave(false),
      timerRaised(false),
      pluginSet(nullptr), plugin(nullptr), setupDialog(nullptr), portSetupWindow(nullptr)
{
}

OrbeluneApplication::~OrbeluneApplication()
{
    // Only the process's application object takes things down; the end of a copy must leave the
    // running engine alone.
    if (getCurrent() != this)
        return;
    if (setupDialog) {
        // Leaving the dependents first keeps a window that outlives this object from calling
        // update on it.
        setupDialog->removeDependent(this);
        setupDialog = nullptr;
    }
    if (portSetupWindow) {
        portSetupWindow->removeDependent(this);
        portSetupWindow = nullptr;
    }
    // The engine's threads stop before the studio and the plug-in go.
    if (rewireSlave) {
        if (ReWireSlave* slave = ReWireSlave::getInstance())
            slave->close();
    } else {
        // The host stops first but is deleted last, so it still exists while the engine is
        // released.
        DrexHost* host = DrexHost::getInstance();
        if (host)
            host->stop();
        if (OrbeluneAudio* engine = OrbeluneAudio::getInstance())
            engine->release();
        delete host;
    }
    if (OrbeluneMidi* midi = OrbeluneMidi::getInstance()) {
        midi->disconnect();
        // Cleared before the release, so that getInstance cannot hand out an object that may be
        // gone.
        OrbeluneMidi::setInstance(nullptr);
        midi->release();
    }
    if (PStudio* studio = PStudio::getCurrent()) {
        studio->removeAllDevices();
        // The counterpart of the new in the constructor, which kept no pointer of its own.
        studio->release();
    }
    // The wrapper outlives its removal until a fault in its last calls is told, once the settings are
    // stored.
    CmRef<ZolPlug> removed;
    if (pluginSet) {
        if (plugin) {
            // This reference also keeps the wrapper alive for removeDependent, which is called
            // after the list has let go of it.
            removed = plugin;
            pluginSet->removePlugin(plugin);
            plugin->removeDependent(this);
        }
        plugin = nullptr;
        pluginSet->removeAll();
        delete pluginSet;
        pluginSet = nullptr;
    }
    ZolPlugList::setRewireSlaveMode(false);
    storeSettingsAtQuit();
    // Without a loaded plug-in this passes null, which tellPluginFault accepts.
    tellPluginFault(removed.get());
    removed = nullptr;
    GHTMLBrowser::destroyInstance();
    // Start-up has done this already when the program plays through its own engine; a slave run,
    // or a start-up that ended early, leaves it to this call.
    ReWireSlave::destroyInstance();
    if (timerRaised)
        timeEndPeriod(1);
    // The source is a static object of this file, so the editors drop their pointer to it before
    // the program's statics are destroyed.
    UTextEditorView::setKeyCommandSource(nullptr);
}

OrbeluneApplication* OrbeluneApplication::getCurrent()
{
    // The class is tested by name before the cast, so an application object of another class gives
    // null instead of a wrong pointer.
    UApplication* application = UApplication::getInstance();
    return application && application->isTypeOf("OrbeluneApplication") ? static_cast<OrbeluneApplication*>(application)
                                                                         : nullptr;
}

CmCString OrbeluneApplication::nameForModule(const char* modulePath)
{
    const char* path = modulePath ? modulePath : "";
    const char* slash = strrchr(path, '\\');
    const char* name = slash ? slash + 1 : path;
    // Searched in the file name only, so a dot in a folder name does no harm.
    // "C:\Tools\Synth.v2.dll" gives "Synth.v2 Standalone"; a name without a dot is taken whole,
    // and a null path gives " Standalone".
    const char* dot = strrchr(name, '.');
    CmCString out(name, dot ? int32(dot - name) : -1);
    out.append(" Standalone");
    return out;
}

//------------------------------------------------------------------------------------------------------------
// Start-up
//------------------------------------------------------------------------------------------------------------

void OrbeluneApplication::closeSplash()
{
    // The base start-up closes the splash before the plug-in is there; it stays until then.
    if (pluginSet)
        OrbeluneApplicationBase::closeSplash();
}

// Runs on the main thread and has three kinds of end: a missing plug-in or editor shows an alert
// and asks the controller to quit, a slave run returns once the plug-in is handed to ReWire, and a
// normal run ends in startEngine. What was made before an early return stays for the destructor to
// take down.
void OrbeluneApplication::startup()
{
    UApplication::startup();
    FDefaultPool::instance()->restoreAutoSavers();
    UController* controller = getController();

    // A ReWire mixer that runs makes this run a ReWire slave; without one nothing is reported.
    showInitializing("ReWire");
    ReWireSlave* slave = ReWireSlave::getInstance();
    rewireSlave = slave && slave->open();
    // Set before the list is made, so the loading below already runs in the right mode.
    ZolPlugList::setRewireSlaveMode(rewireSlave);

    plugin = nullptr;
    // From here on closeSplash takes effect, since it tests this pointer and not the plug-in; the
    // failure branch below relies on that.
    pluginSet = new ZolPlugList(nullptr, true);
    CmCString module;
    ZolPlugList::getExpectedModuleName(module);
    showInitializing(module.text());
    {
        // The block ends the wait cursor before an alert can come up.
        UWaitCursor wait;
        plugin = pluginSet->loadPlugin(0);
    }
    if (!plugin) {
        // The message is the only window the person sees: the splash goes first.
        closeSplash();
        CmCString path;
        ZolPlugList::getExpectedModulePath(path);
        CmCString message;
        message.format(kPluginNotFound.getText(), path.text());
        UAlert::show(message.text());
        if (slave)
            slave->close();
        if (controller)
            controller->quit();
        return;
    }

    // A fault of the plug-in on the audio or ReWire thread is told here, on the main thread.
    plugin->addDependent(this);
    closeSplash();
    if (!ZolPlugEditorWind::openEditor(pluginSet, plugin)) {
        // This says what failed, a fault of the plug-in in the attempt included: the program ends.
        CmCString fault;
        (void)plugin->takeFaultMessage(fault);
        // The fault text taken above is dropped on purpose, so that the destructor does not show a
        // second message for the same failure.
        UAlert::show(kEditorFailed.getText());
        if (controller)
            controller->quit();
        return;
    }
    UWaitCursor wait;
    // Both additions follow the opening of the editor window, which carries the menu bar, and come
    // before the branch below, so that slave runs get them too.
    addHelpMenuItems();
    addDefaultBankItem();

    // rewireSlave is true only when slave was not null, so slave needs no test in this branch.
    // Neither the audio engine nor the first-start step of startEngine is reached from here.
    if (rewireSlave) {
        const bool hybrid = kHybridMode.get(OrbeluneSettings::getStore()) != 0;
        if (hybrid) {
            OrbeluneMidi* midi = new OrbeluneMidi();
            OrbeluneMidi::setInstance(midi);
            midi->connect();
        }
        slave->setPlugin(plugin);
        // Without an editor window only the title change is left out. A window titled "Synth"
        // becomes "Synth (ReWire Slave Mode)".
        if (UWindow* window = static_cast<UWindow*>(plugin->getEditorWindow())) {
            CmCString title(window->getTitle());
            title.append(hybrid ? kHybridModeSuffix : kSlaveModeSuffix);
            window->setTitle(title.text());
        }
        return;
    }

    if (slave)
        slave->close();
    // The local slave pointer must not be used after this.
    ReWireSlave::destroyInstance();
    OrbeluneMidi* midi = new OrbeluneMidi();
    // Registered before connect, so code that runs during the connection can already find it
    // through getInstance.
    OrbeluneMidi::setInstance(midi);
    midi->connect();
    if (!startEngine())
        return;
}

// Expects a loaded plug-in and a connected MIDI input. False means that the alert was shown and
// the controller was asked to quit.
bool OrbeluneApplication::startEngine()
{
    UController* controller = getController();
    if (!OrbeluneAudio::start(plugin)) {
        UAlert::show(kAudioFailed.getText());
        if (controller)
            controller->quit();
        return false;
    }
    FDefaultPool* settings = OrbeluneSettings::getStore();
    int32 started = 0;
    // The result of read decides, not the number: a stored 0 also counts as a later start. The
    // result of the write is ignored; if it fails, the preferences simply come up again next time.
    if (!kFirstStart.read(settings, started)) {
        GCommand command("File", "Preferences");
        command.execute(0);
        (void)kFirstStart.write(settings, 1);
        if (UWindow* window = static_cast<UWindow*>(plugin->getEditorWindow()))
            window->activateWindow();
    }

    if (pluginSet && OrbeluneAudio::getInstance()) {
        // Read after the preferences command above, so that values stored while it ran are used. A
        // stored tempo of 300 is brought to 240, and a missing one gives 120. The values are set
        // first because applyTimeInfo gets only the sample rate.
        OrbeluneSetup::setCurrentTimeInfo(kTempo.get(settings), kNumerator.get(settings), kDenominator.get(settings));
        OrbeluneSetup::applyTimeInfo(OrbeluneAudio::getInstance()->getSampleRate());
    }
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Quit, about box
//------------------------------------------------------------------------------------------------------------

bool OrbeluneApplication::confirmQuit(const char* name)
{
    OrbeluneApplication* application = getCurrent();
    // A reference, so that the answer below is stored in whichever flag was chosen.
    bool& confirmed = application ? application->quitConfirmed : quitConfirmedWithoutApplication;
    if (confirmed)
        return true;
    CmCString question;
    question.format(kQuitQuestion.getText(), name ? name : "");
    // 1 stands for the first button, "Quit". Any other answer leaves the flag false, and the next
    // attempt asks again.
    if (UAlert::ask(question.text(), kQuit.getText(), kCancel.getText(), nullptr, 0) != 1)
        return false;
    confirmed = true;
    return true;
}

bool OrbeluneApplication::canQuit()
{
    // No question without an open editor window, so a start-up that failed can quit without
    // asking.
    if (quitConfirmed || !plugin || !plugin->getEditorWindow())
        return true;
    return confirmQuit(getName().text());
}

void OrbeluneApplication::showAbout(bool asSplash)
{
    // One box at a time: a splash or about box that is still registered blocks a second one.
    if (getSplashWindow())
        return;
    UAboutDialog* box = new UAboutDialog(asSplash, getName().text(), kAboutBitmap, false);
    const URect& size = box->getSize();
    // The lowest 25 units of the box; with a height of 128 the line runs from 103 to 128.
    const URect line(0, size.getHeight() - 25, size.getWidth(), size.getHeight());
    if (plugin) {
        UFont font(UFont::kTimes, 12, UFont::kBold);
        font.setColor(UColor(UColor::kWhite));
        box->addLabel(line, plugin->getName(), font, 0);
    } else if (asSplash) {
        // The splash's status line: "Initializing: " and what start-up is busy with.
        UFont font(UFont::kHelvetica, 9);
        font.setColor(UColor(UColor::kWhite));
        ULabel* status = box->addLabel(line, "", font, 0);
        box->setStatusView(status);
    }
    // Registered before open, because a plain about box stays inside that call, and a further
    // request must find it here meanwhile.
    setSplashWindow(box);
    // A plain about box runs modally until it is clicked and lets go of itself.
    box->open();
    // Only the pointers are compared, since the box may no longer exist after its modal run.
    if (!asSplash && getSplashWindow() == box)
        setSplashWindow(nullptr);
}

void OrbeluneApplication::tellPluginFault(ZolPlug* faulted)
{
    CmCString message;
    // Taking the message also uses it up, so a fault reported by update is not repeated by the
    // destructor.
    if (faulted && faulted->takeFaultMessage(message))
        UAlert::show(message.text());
}

void OrbeluneApplication::update(CmObject* subject, int32 changeCode)
{
    // The test of subject keeps a null subject from matching a null member; the casts make both
    // sides pointers to the same base class.
    if (changeCode == ZolPlug::kFaulted && subject && subject == static_cast<CmObject*>(plugin)) {
        tellPluginFault(plugin);
        return;
    }
    // Forgetting the window here keeps the destructor from touching it later.
    if (changeCode == 2 && subject && subject == static_cast<CmObject*>(setupDialog)) {
        setupDialog->removeDependent(this);
        setupDialog = nullptr;
    }
    if (changeCode == 2 && subject && subject == static_cast<CmObject*>(portSetupWindow)) {
        portSetupWindow->removeDependent(this);
        portSetupWindow = nullptr;
    }
}
