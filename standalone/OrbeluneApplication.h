// The program's application object. It brings up the instrument engine with the one plug-in beside the
// program, opens the plug-in's editor window, connects MIDI input and plays through a Drex driver or as a
// ReWire slave; it builds the File and Help menus and answers their commands, opens the setup dialog,
// asks once before the program quits, shows the about box (also as the splash), and on destruction takes
// everything down again in a fixed order.
#pragma once

#include "app/model/GApplication.h"
#include "core/CmTypes.h"
#include "persistence/settings/FIntSetting.h"

class OrbelunePortSetupWindow;
class OrbeluneSetupDialog;
class ZolPlug;
class ZolPlugList;

typedef GApplication OrbeluneApplicationBase;

class OrbeluneApplication : public OrbeluneApplicationBase
{
    CM_CLASS(OrbeluneApplication, OrbeluneApplicationBase)
public:
    // Settings of the program (group "Orbelune"), each with the range its readers take.
    static const char* const kSettingsGroup;    // "Orbelune"
    // Written 1 at the first start; any number there marks a later start.
    static constexpr FIntSetting kFirstStart{"Orbelune", "First Start", INT32_MIN, INT32_MAX, 0};
    // MIDI input in ReWire slave mode for any number but 0.
    static constexpr FIntSetting kHybridMode{"Orbelune", "HybridRewireMode", INT32_MIN, INT32_MAX, 0};
    // Tempo and time signature as the setup dialog allows them; a stored number outside is brought into
    // the range, as the dialog's values do.
    static constexpr FIntSetting kTempo{"Orbelune", "Tempo", 20, 240, 120, FStoredValue::Range::kClamp};
    static constexpr FIntSetting kNumerator{"Orbelune", "SigNumerator", 2, 16, 4, FStoredValue::Range::kClamp};
    static constexpr FIntSetting kDenominator{"Orbelune", "SigDenominator", 2, 16, 4, FStoredValue::Range::kClamp};
    // The addresses of the Help menu's web items (empty: the item is disabled).
    static const char* const kHomePageKey;      // "Home Page URL"
    static const char* const kForumKey;         // "Users Forum URL"
    static const char* const kUpdatesKey;       // "Product Updates URL"
    // What the editor window's and the setup dialog's titles end in as a ReWire slave.
    static const char* const kSlaveModeSuffix;  // " (ReWire Slave Mode)"
    static const char* const kHybridModeSuffix; // " (Hybrid ReWire Slave Mode)"
    // The about bitmap resource: 128 x 128, 24-bit colour.
    enum : int32 { kAboutBitmap = 1000 };
    // Menu tags of the program's items.
    enum MenuTag : int32 {
        kPreferencesTag = 1001, kSaveProgramTag = 1002, kLoadProgramTag = 1003, kSaveBankTag = 1004,
        kSaveDefaultBankTag = 1005, kLoadBankTag = 1006, kResetMidiTag = 1008, kHomePageTag = 1010,
        kForumTag = 1011, kUpdatesTag = 1012, kHelpTag = 1013
    };

    // The application model in the hidden-frame mode, in which the editor window carries the menu bar
    // (the model makes the preference manager); an empty skin description, the 1 ms timer resolution,
    // the studio.
    explicit OrbeluneApplication(const char* name = nullptr);
    // Only the quit flag of the other one; the process's application stays the original.
    OrbeluneApplication(const OrbeluneApplication& other);
    // The shut-down road: audio or ReWire, MIDI, studio, plug-ins, settings, ReWire, timer resolution.
    ~OrbeluneApplication();

    // The process's application object, when it is one of these.
    static OrbeluneApplication* getCurrent();
    // The program's name ("<module name> Standalone") for its module path.
    static CmCString nameForModule(const char* modulePath);

    //--- The application model
    // The application object's start-up and the settings store's saved state; then the program's own
    // road (the model's start-up action for documents is not taken: the program has no documents).
    void startup() override;
    UMenuBar* createMenuBar() override;
    bool canQuit() override;
    void showAbout(bool asSplash) override;
    void closeSplash() override;
    int32 handleMessage(FMessage& message) override;
    void update(CmObject* subject, int32 changeCode) override;

    // The quit question "Do you want to quit %s?" with the name, asked at most once in a run: true once
    // the person answered "Quit" (here or before).
    static bool confirmQuit(const char* name);
    bool isQuitConfirmed() const { return quitConfirmed; }

    //--- The program's parts
    ZolPlugList* getPluginSet() const { return pluginSet; }
    ZolPlug* getPlugin() const { return plugin; }
    OrbeluneSetupDialog* getSetupDialog() const { return setupDialog; }
    OrbelunePortSetupWindow* getPortSetupWindow() const { return portSetupWindow; }
    bool isReWireSlave() const { return rewireSlave; }
    // The open dialog comes to the front; otherwise a new one opens.
    void openSetupDialog();
    // The MIDI port setup window of the studio's port setup device: brought to the front when it is open.
    void openPortSetup();
    // The Help menu's items that depend on the plug-in and the web links; nothing without a help menu.
    void addHelpMenuItems();
    // "Save as Default Bank" after "Save Bank..." when the plug-in offers a default bank.
    void addDefaultBankItem();
    // The vendor-specific request of the selector to the plug-in; 0 without plug-in.
    int32 vendorRequest(int32 selector, float option);

private:
    // Start-up steps after the plug-in is loaded (false: the program quits).
    bool startEngine();
    // Tells the person of the plug-in's fault, unless it was told already.
    static void tellPluginFault(ZolPlug* faulted);
    // The web address stored for a Help item (empty when none).
    CmCString webAddress(int32 tag) const;
    void openWebPage(int32 tag);

    bool quitConfirmed;
    bool rewireSlave;
    bool timerRaised;
    ZolPlugList* pluginSet;
    ZolPlug* plugin;
    OrbeluneSetupDialog* setupDialog;
    OrbelunePortSetupWindow* portSetupWindow;
};
