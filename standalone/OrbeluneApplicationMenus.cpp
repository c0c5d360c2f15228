// The application's File and Help menus and the commands they send.
#include "standalone/OrbeluneApplication.h"

#include "app/commands/GAction.h"
#include "app/commands/GCommandManager.h"
#include "app/links/GHTMLBrowser.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "engine/audio/OrbeluneSettings.h"
#include "engine/midi/OrbeluneMidi.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/url/FWebLink.h"
#include "standalone/OrbelunePortSetupWindow.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "studio/midi/PMidiPortSetup.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"

namespace orbelune_menus {

const UTranslatableText kFile = {"File"};
const UTranslatableText kHelp = {"Help"};
const UTranslatableText kPreferences = {"Preferences..."};
const UTranslatableText kSaveProgram = {"Save Program..."};
const UTranslatableText kLoadProgram = {"Load Program..."};
const UTranslatableText kSaveBank = {"Save Bank..."};
const UTranslatableText kSaveDefaultBank = {"Save as Default Bank"};
const UTranslatableText kLoadBank = {"Load Bank..."};
const UTranslatableText kResetMidi = {"Reset MIDI"};
const UTranslatableText kQuitItem = {"Quit"};
const UTranslatableText kHelpItem = {"Help..."};
const UTranslatableText kHomePage = {"Ravelmont Home Page"};
const UTranslatableText kForum = {"Users Forum"};
const UTranslatableText kUpdates = {"Product Updates"};
const UTranslatableText kAbout = {"About %s"};

// The menus never ask their target whether an item can be chosen.
const uint32 kMenuFixedState = 0x40;
// The one command that opens the setup dialog (the menu item, a key command and the first start).
const char* const kCommandCategory = "File";
// With the category this is the command's identity: createMenuBar registers the pair and
// isPreferencesAction compares with it, so both must use these constants.
const char* const kCommandName = "Preferences";

// One row of the File menu; an empty key or a null name leaves that part of the item unset.
struct FileRow {
    int32 tag;  // 0: separator
    const UTranslatableText* title;
    UKeyCode key;
    const char* name;
};

// True only if the message's "Action" object is a GAction with both the category and the name of
// the preferences command. The type test must come before the cast, as the message may carry
// another kind of object or none.
bool isPreferencesAction(FMessage& message)
{
    CmObject* object = message.getObject("Action");
    if (!object || !object->isTypeOf("GAction"))
        return false;
    GAction* action = static_cast<GAction*>(object);
    return action->getCategory() == kCommandCategory && action->getName() == kCommandName;
}

} // namespace orbelune_menus

using namespace orbelune_menus;

// Registers the preferences command and builds the bar with its File menu and an empty Help menu.
// Entries that depend on the plug-in come from addHelpMenuItems and addDefaultBankItem, which need
// the menus made here.
UMenuBar* OrbeluneApplication::createMenuBar()
{
    if (GCommandManager* commands = GCommandManager::getInstance())
        commands->addCommand(kCommandCategory, kCommandName, kPreferences.getText());

    // The order of the rows is the order of the items. Tag 0 makes a separator, so no real command
    // may have 0 as its tag.
    const FileRow rows[] = {
        {kPreferencesTag, &kPreferences, UKeyCode(0, UKeyCode::kKeyF1, UKeyCode::kCtrl), "preferences item"},
        {0, nullptr, UKeyCode(), nullptr},
        {kSaveProgramTag, &kSaveProgram, UKeyCode('S', 'S' + UKeyCode::kCharacterBase, UKeyCode::kCtrl), nullptr},
        {kLoadProgramTag, &kLoadProgram, UKeyCode('O', 'O' + UKeyCode::kCharacterBase, UKeyCode::kCtrl), nullptr},
        {kSaveBankTag, &kSaveBank, UKeyCode(), nullptr},
        {kLoadBankTag, &kLoadBank, UKeyCode(), nullptr},
        {0, nullptr, UKeyCode(), nullptr},
        {kResetMidiTag, &kResetMidi, UKeyCode('R', 'R' + UKeyCode::kCharacterBase, UKeyCode::kCtrl), nullptr},
        {0, nullptr, UKeyCode(), nullptr},
        {kQuitTag, &kQuitItem, UKeyCode('Q', 'Q' + UKeyCode::kCharacterBase, UKeyCode::kCtrl), "quit item"},
    };
    UMenuBar* bar = new UMenuBar();
    fileMenu = new UMenu(kFile.getText());
    for (const FileRow& row : rows) {
        if (row.tag == 0) {
            fileMenu->addItem("~-~", 0, nullptr);
            continue;
        }
        UCommandMenuItem* item = fileMenu->addItem(row.title->getText(), row.tag, this);
        if (!item)
            continue;
        if (!row.key.isEmpty())
            item->setKey(row.key);
        if (row.name)
            item->setName(row.name);
    }
    bar->addMenu(fileMenu);
    fileMenu->setFlag(kMenuFixedState, true);

    UMenu* help = new UMenu(kHelp.getText());
    help->setName("Help");
    bar->setHelpMenu(help);
    help->setFlag(kMenuFixedState, true);
    return bar;
}

// Without a plug-in the answer is 0, so callers that ask for 1 treat a missing plug-in like one
// that declines.
int32 OrbeluneApplication::vendorRequest(int32 selector, float option)
{
    return plugin ? plugin->dispatch(kZolOpVendorSpecific, kZolVendorIndex, selector, nullptr, option) : 0;
}

// Reaches the Help menu through the controller's menu bar, so it does nothing until the bar is in
// place there. Each call appends its entries, so a second call would list them twice.
void OrbeluneApplication::addHelpMenuItems()
{
    UController* controller = getController();
    UMenuBar* bar = controller ? controller->getMenuBar() : nullptr;
    UMenu* help = bar ? bar->getHelpMenu() : nullptr;
    if (!help)
        return;
    if (vendorRequest(kZolVendorHasHelp, 0.0f) == 1) {
        help->addItem(kHelpItem.getText(), kHelpTag, this);
        help->addItem("~-~", 0, nullptr);
    }
    const struct {
        int32 tag;
        const UTranslatableText* title;
    } links[] = {{kHomePageTag, &kHomePage}, {kForumTag, &kForum}, {kUpdatesTag, &kUpdates}};
    // Always enabled like every item of the menu: a link without a web address opens nothing.
    for (const auto& link : links)
        help->addItem(link.title->getText(), link.tag, this);
    // An answer of 1 also proves that plugin is not null, since vendorRequest gives 0 without one;
    // the title below relies on that. A plug-in named "Piano" gets "About Piano".
    if (vendorRequest(kZolVendorHasAbout, 0.0f) == 1) {
        help->addItem("~-~", 0, nullptr);
        CmCString title;
        title.format(kAbout.getText(), plugin->getName());
        if (UCommandMenuItem* item = help->addItem(title.text(), kAboutTag, this))
            item->setName("about item");
    }
}

// Offers the default bank only when the plug-in answers 1, and needs the Save Bank item of the
// File menu as its anchor.
void OrbeluneApplication::addDefaultBankItem()
{
    if (!fileMenu || !plugin || vendorRequest(kZolVendorHasDefaultBank, 0.0f) != 1)
        return;
    UMenuItem* saveBank = fileMenu->findItemByTag(kSaveBankTag);
    if (!saveBank)
        return;
    // The new item goes right behind Save Bank: with that at index 4 it is inserted at 5, and Load
    // Bank moves from 5 to 6.
    fileMenu->insertNewItem(fileMenu->indexOf(saveBank) + 1, kSaveDefaultBank.getText(), kSaveDefaultBankTag, this);
}

CmCString OrbeluneApplication::webAddress(int32 tag) const
{
    // Any tag other than the home page and forum ones reads the updates address, so callers must
    // pass one of the three link tags.
    const char* key = tag == kHomePageTag ? kHomePageKey : tag == kForumTag ? kForumKey : kUpdatesKey;
    const char* stored = OrbeluneSettings::getStore()->readText(kSettingsGroup, key, FWebLink::kMaxAddressLength);
    return CmCString(stored ? stored : "");
}

// The address is read from the settings at each choice, so a changed setting counts without
// building the menu again.
void OrbeluneApplication::openWebPage(int32 tag)
{
    // Only web pages: the browser would also prepare a mail for a "mailto:" address.
    const CmCString address = webAddress(tag);
    GHTMLBrowser* browser = GHTMLBrowser::getInstance();
    if (browser && FWebLink::isWebPage(address.text()))
        browser->openURL(address.text());
}

void OrbeluneApplication::openSetupDialog()
{
    if (setupDialog) {
        setupDialog->activateWindow();
        return;
    }
    setupDialog = new OrbeluneSetupDialog();
    // When rewireSlave is set the title gets a suffix: the hybrid one for any non-zero
    // kHybridMode, the slave one for 0.
    if (rewireSlave) {
        const int32 hybrid = kHybridMode.get(OrbeluneSettings::getStore());
        CmCString title(setupDialog->getTitle());
        title.append(hybrid ? kHybridModeSuffix : kSlaveModeSuffix);
        setupDialog->setTitle(title.text());
    }
    setupDialog->addDependent(this);
    setupDialog->show();
}

void OrbeluneApplication::openPortSetup()
{
    if (portSetupWindow) {
        portSetupWindow->activateWindow();
        return;
    }
    PMidiPortSetupDevice* device = PMidiPortSetupDevice::find();
    if (!device)
        return;
    // The window holds its own reference while it is open, and none is taken here. Being a
    // dependant lets the application hear change code 2 when the window goes.
    portSetupWindow = new OrbelunePortSetupWindow(device);
    portSetupWindow->addDependent(this);
    portSetupWindow->show();
}

// Takes menu choices by tag and the preferences command by its action. Returning 1 ends the
// handling; a menu case that breaks does its work and still passes the message to UApplication.
int32 OrbeluneApplication::handleMessage(FMessage& message)
{
    if (message.isNamed("MenuSelect")) {
        // The tag is cut to 16 bits, so a menu tag has to fit an int16 to match its case.
        const int16 tag = int16(message.getInt("Tag"));
        switch (tag) {
        case kAboutTag:
            // The message stops here only if the plug-in answers 1; otherwise the base class gets
            // the About choice.
            if (plugin && vendorRequest(kZolVendorShowAbout, 1.0f) == 1)
                return 1;
            break;
        case kPreferencesTag:
            openSetupDialog();
            break;
        // The file commands tell the person themselves when a file fails or is refused.
        case kSaveProgramTag:
            if (plugin)
                (void)plugin->saveProgramFile();
            break;
        case kLoadProgramTag:
            if (plugin)
                (void)plugin->loadProgramFile();
            break;
        case kSaveBankTag:
            if (plugin)
                (void)plugin->saveBankFile();
            break;
        case kSaveDefaultBankTag:
            if (plugin)
                vendorRequest(kZolVendorSaveDefaultBank, 1.0f);
            break;
        case kLoadBankTag:
            if (plugin)
                (void)plugin->loadBankFile();
            break;
        case kResetMidiTag:
            if (OrbeluneMidi* midi = OrbeluneMidi::getInstance())
                midi->resetMidi();
            break;
        case kHomePageTag:
        case kForumTag:
        case kUpdatesTag:
            openWebPage(tag);
            break;
        case kHelpTag:
            if (plugin)
                vendorRequest(kZolVendorShowHelp, 1.0f);
            break;
        default:
            break;
        }
    } else if (isPreferencesAction(message)) {
        // The registered command's one name: a key command reaches the dialog as the menu item does.
        if (message.isNamed("Interpret"))
            openSetupDialog();
        // "CanInterpret" is answered with 1 without opening the dialog; other messages with this
        // action go on to the base class.
        if (message.isNamed("Interpret") || message.isNamed("CanInterpret"))
            return 1;
    }
    return UApplication::handleMessage(message);
}
