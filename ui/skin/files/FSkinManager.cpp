/*
 * Finds skins on disk, keeps a list of those that read and suit the running application, and loads
 * the one picked from a menu. In a scan, a path first passes the cheap type test of isSkin;
 * addPack then reads its description through validateSkinPack, which also fills the pack's texts
 * and preview. setCurrentSkin instead lists an already loaded skin without that check. List
 * positions link menu and manager: createSkinMenu stores a pack's index as the item's tag, and
 * handleMessage turns it back into a pack and posts a second message that does the loading.
 */
#include "ui/skin/files/FSkinManager.h"

#include "app/UApplication.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "persistence/archive/FResourceArchive.h"
#include "persistence/xml/FXmlParser.h"
#include "platform/UAlert.h"
#include "platform/files/FFileIterator.h"
#include "platform/files/FFileSystem.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FPath.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/input/UController.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIDescription.h"

#include <cstdio>
#include <string>

CM_REGISTER_CLASS(FSkinPack, 0);
CM_REGISTER_CLASS(FSkinManager, 0);

namespace {

// Returns a reference to the pointer, so the same function serves to read the installed manager
// and to replace it.
FSkinManager*& fskinManagerInstance()
{
    static FSkinManager* manager = nullptr;
    return manager;
}

// A text contains another, ignoring letter case.
bool fskinContainsNoCase(const char* text, const char* part)
{
    // Null counts as an empty text. An empty part is found in any text, since find() then answers
    // position 0.
    std::string haystack(text ? text : "");
    std::string needle(part ? part : "");
    // The cast matters for letters beyond ASCII: where char is signed they are negative, and
    // std::tolower is undefined for such values other than EOF.
    for (char& c : haystack)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : needle)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return haystack.find(needle) != std::string::npos;
}

CmCString fskinApplicationName()
{
    UApplication* application = UApplication::getInstance();
    return application ? application->getName() : CmCString();
}

// The pack's description read alone (without its includes), as the skin manager reads a file; one
// reference for the caller, or null with the reader's texts. The default scheme stays as it is.
UIDescription* fskinReadPack(const FPath& path, CmCString& error, CmCString& context)
{
    FPath file;
    // openSkin yields the file system to read from and sets file to the description inside it.
    // When it yields none, error stays empty, and validateSkinPack falls back to its general
    // alert.
    CmRef<FFileSystem> fileSystem = CmRef<FFileSystem>::adopt(UIWizard::openSkin(path, file));
    if (!fileSystem)
        return nullptr;
    return UIWizard::readDescriptionFile(fileSystem.get(), file, nullptr, false, error, context);
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// FSkinPack
//------------------------------------------------------------------------------------------------------------

FSkinPack::FSkinPack() : path(new FPath()), preview(nullptr) {}

FSkinPack::FSkinPack(const FPath& path) : path(static_cast<FPath*>(path.clone())), preview(nullptr) {}

// The path is cloned, so each pack owns its own, while the preview bitmap is shared and needs a
// reference for this pack.
FSkinPack::FSkinPack(const FSkinPack& other)
    : CmObject(other), path(static_cast<FPath*>(other.path->clone())), skinName(other.skinName),
      author(other.author), contact(other.contact), comment(other.comment), preview(other.preview)
{
    if (preview)
        preview->incRef();
}

FSkinPack::~FSkinPack()
{
    path->release();
    if (preview)
        preview->decRef();
}

bool FSkinPack::isEqual(const CmObject* other) const
{
    // The type test comes first because the cast below is valid only for another pack. Texts and
    // preview play no part in the comparison.
    if (!other || !other->isTypeOf("FSkinPack"))
        return CmObject::isEqual(other);
    return path->isEqual(static_cast<const FSkinPack*>(other)->path);
}

void FSkinPack::readInfo(UIDescription* description)
{
    if (!description)
        return;
    description->getInfo("Skin-Name", skinName);
    description->getInfo("Author", author);
    description->getInfo("Contact", contact);
    description->getInfo("Comment", comment);
    // The new bitmap is retained before the old one is released: when both are the same object,
    // the other order could destroy it in between. A description without a preview clears the
    // pack's.
    UBitmap* bitmap = description->getPreviewBitmap();
    if (bitmap)
        bitmap->incRef();
    if (preview)
        preview->decRef();
    preview = bitmap;
}

CmCString FSkinPack::getTitle() const
{
    CmCString title(skinName);
    title.append(" - ");
    // Works on a copy, as ascend() changes the path it is called on. With the skin name "Blue", a
    // path ending in "Ocean/skin.xml" gives "Blue - Ocean", and one ending in "ocean.xml" gives
    // "Blue - ocean.xml".
    FPath named(*path);
    // A folder's pack stands for its "skin.xml": the folder names it.
    if (named.getName() == "skin.xml" && named.ascend())
        title.append(named.getName());
    else
        title.append(path->getName());
    return title;
}

bool validateSkinPack(FSkinPack* pack, bool showErrors)
{
    if (!pack)
        return false;
    CmCString error;
    CmCString context;
    CmRef<UIDescription> description =
        CmRef<UIDescription>::adopt(fskinReadPack(*pack->getPath(), error, context));
    bool valid = false;
    if (!description) {
        // The reader's own message replaces the general one below, so this branch returns at once
        // and the user sees a single alert.
        if (showErrors && !error.isEmpty()) {
            CmCString text("Skin validation failed: ");
            text.append(error);
            text.append("\n");
            text.append(context);
            UAlert::show(text.text());
            return false;
        }
    } else {
        CmCString application;
        // A skin without the "Application" entry suits every application. Otherwise the entry must
        // contain this application's name: "Alpha, Beta" accepts an application named "beta", but
        // an entry "Bet" does not.
        valid = !description->findInfo("Application") ||
                (description->getInfo("Application", application) &&
                 fskinContainsNoCase(application.text(), fskinApplicationName().text()));
        // Runs even when the application does not match, so the pack carries the skin's texts
        // whatever the result is.
        pack->readInfo(description.get());
    }
    if (showErrors && !valid) {
        char text[600];
        // snprintf cuts an overlong file name to fit the buffer and still ends the text with a
        // zero.
        std::snprintf(text, sizeof text, "'%s' is no valid skin file for this application!",
                      pack->getPath()->getName().text());
        UAlert::show(text);
    }
    return valid;
}

//------------------------------------------------------------------------------------------------------------
// FSkinManager
//------------------------------------------------------------------------------------------------------------

FSkinManager::FSkinManager() : packs(0, 10), currentPack(nullptr) { packs.setOwnership(CmContainer::kOwnsElements); }

// Copies each pack, so the two managers share none. currentPack must be moved over to the matching
// copy, because the other manager's pack may be destroyed before this one.
FSkinManager::FSkinManager(const FSkinManager& other)
    : CmObject(other), packs(0, 10), currentPack(nullptr), defaultSkinPath(other.defaultSkinPath)
{
    packs.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < other.packs.getCount(); ++i) {
        FSkinPack* copy = new FSkinPack(*static_cast<FSkinPack*>(other.packs.at(i)));
        packs.add(copy);
        if (other.packs.at(i) == other.currentPack)
            currentPack = copy;
    }
}

FSkinManager::~FSkinManager()
{
    // A "loadSkin" message may still be waiting for this manager; cancelling it keeps the
    // messenger from delivering to a destroyed object.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (fskinManagerInstance() == this)
        fskinManagerInstance() = nullptr;
}

FSkinManager* FSkinManager::getInstance() { return fskinManagerInstance(); }

void FSkinManager::setInstance(FSkinManager* manager)
{
    FSkinManager* old = fskinManagerInstance();
    // The pointer is exchanged before the old manager is released. Its destructor clears the
    // pointer only if it still names that manager, so the new one stays installed.
    fskinManagerInstance() = manager;
    if (old && old != manager)
        old->release();
}

bool FSkinManager::isSkin(const FPath& path)
{
    FResourceArchive::registerType();
    // descend() below changes the path, so it works on a clone and leaves the caller's path alone.
    CmRef<FPath> copy = CmRef<FPath>::adopt(static_cast<FPath*>(path.clone()));
    if (copy->isFolder()) {
        copy->descend("skin.xml", FPath::kFile);
        return FNFileSystem::instance()->exists(copy.get());
    }
    const FFileType& type = copy->getFileType();
    return type.matches(FXmlParser::getFileType()) || type.matches(FResourceArchive::getFileType());
}

// Compares every listed pack by path equality, so the cost grows with the list. The pack found
// still belongs to the list; the caller gets no reference.
FSkinPack* FSkinManager::findPack(const FPath& path) const
{
    for (int32 i = 0; i < packs.getCount(); ++i) {
        FSkinPack* pack = static_cast<FSkinPack*>(packs.at(i));
        if (pack->getPath()->isEqual(&path))
            return pack;
    }
    return nullptr;
}

bool FSkinManager::addPack(const FPath& path)
{
    // A listed path answers true before the limit is looked at, so it succeeds even when the list
    // is full and is not read again.
    if (findPack(path))
        return true;
    if (packs.getCount() >= kMaxPacks)
        return false;
    FSkinPack* pack = new FSkinPack(path);
    // Validated before it is listed, so a skin that fails never shows up in a menu; the rejected
    // pack is released here.
    if (!validateSkinPack(pack, false)) {
        pack->release();
        return false;
    }
    packs.add(pack);
    return true;
}

bool FSkinManager::checkPack(const FPath& path, bool showErrors)
{
    CmRef<FSkinPack> pack = CmRef<FSkinPack>::adopt(new FSkinPack(path));
    return validateSkinPack(pack.get(), showErrors);
}

bool FSkinManager::containsPack(const FPath& path) const { return findPack(path) != nullptr; }

FSkinPack* FSkinManager::getPack(int32 index) const { return static_cast<FSkinPack*>(packs.at(index)); }

void FSkinManager::setCurrentSkin(const FPath& path, UIDescription* description)
{
    FSkinPack* pack = new FSkinPack(path);
    pack->readInfo(description);
    // A listed pack is refreshed in place and keeps its index, on which the tags of an existing
    // menu depend. Only an unlisted path is appended, without validation or the kMaxPacks limit,
    // because the skin is already loaded.
    if (FSkinPack* listed = findPack(path)) {
        listed->readInfo(description);
        currentPack = listed;
        pack->release();
        return;
    }
    packs.add(pack);
    currentPack = pack;
}

bool FSkinManager::findSkinsFolder(FNPath& out)
{
    const FNPath* program = UController::getModuleFolder();
    if (!program)
        return false;
    FNPath folder(*program);
    folder.descend("Skins", FPath::kFolder);
    if (FNFileSystem::instance()->exists(&folder)) {
        out = folder;
        return true;
    }
    FNPath climb(*program);
    for (int32 tries = 0; tries < 3; ++tries) {
        // climb keeps its position between the tries, while the folder name is added to a copy.
        // From /a/b/c/d/e the tries look for /a/b/c/skins, /a/skins and, stopping at the root,
        // /skins.
        for (int32 up = 0; up < 2 && !climb.isRoot(); ++up)
            climb.ascend();
        FNPath candidate(climb);
        candidate.descend("skins", FPath::kFolder);
        if (FNFileSystem::instance()->exists(&candidate)) {
            out = candidate;
            return true;
        }
    }
    return false;
}

int32 FSkinManager::scanSkins(const char* defaultSkinName)
{
    defaultSkinPath = FNPath();
    FNPath folder;
    if (!findSkinsFolder(folder))
        return 0;
    return scanFolder(folder, defaultSkinName);
}

int32 FSkinManager::scanFolder(const FNPath& folder, const char* defaultSkinName)
{
    defaultSkinPath = FNPath();
    FNPath listed(folder);
    FFileIterator* it = FNFileSystem::instance()->newIterator(&listed, 0);
    if (!it)
        return packs.getCount();
    int32 entries = 0;
    // The limit of 1024 entries counts everything the iterator returns, including what isSkin
    // refuses, so a huge folder cannot hold up the scan without end.
    for (FPath* entry = it->next(); entry && entries < kMaxPacks * 4; entry = it->next(), ++entries) {
        if (!isSkin(*entry))
            continue;
        CmRef<FPath> path = CmRef<FPath>::adopt(static_cast<FPath*>(entry->clone()));
        // The name is taken before the path descends, so a folder is compared with the default
        // skin by its own name and not as "skin.xml".
        const CmCString name = path->getName();
        if (path->isFolder())
            path->descend("skin.xml", FPath::kFile);
        // Set before addPack and independent of its result: the default skin path is kept even if
        // the pack then fails to validate.
        if (defaultSkinName && *defaultSkinName && name == defaultSkinName && path->isTypeOf("FNPath"))
            defaultSkinPath = *static_cast<FNPath*>(path.get());
        addPack(*path);
    }
    it->release();
    return packs.getCount();
}

UStringListValue* FSkinManager::createSkinListValue() const
{
    UStringListValue* value = new UStringListValue();
    for (int32 i = 0; i < packs.getCount(); ++i)
        value->addString(getPack(i)->getTitle().text());
    // The value is the pack's position, which matches the strings because both follow list order.
    // Without a current pack the new value keeps its initial setting.
    if (currentPack)
        value->setValue(packs.indexOf(currentPack));
    return value;
}

UMenu* FSkinManager::createSkinMenu()
{
    UMenu* menu = new UMenu(CmTranslation::translate("Skins"));
    for (int32 i = 0; i < packs.getCount(); ++i) {
        // The index passed as tag comes back in "MenuSelect" as "Tag", so the list must keep its
        // order while the menu is in use.
        UCommandMenuItem* item = menu->addItem(getPack(i)->getTitle().text(), i, this);
        if (item && getPack(i) == currentPack)
            item->setChecked(true);
    }
    return menu;
}

int32 FSkinManager::handleMessage(FMessage& message)
{
    if (message.isNamed("MenuSelect")) {
        FSkinPack* pack = getPack(int32(message.getInt("Tag")));
        if (pack) {
            // Posted rather than loaded here, so the skin is not exchanged while the menu is still
            // delivering its selection. The message carries a clone of the path and so does not
            // depend on the pack.
            FMessage* load = new FMessage("loadSkin");
            if (pack->getPath()->isTypeOf("FNPath"))
                load->setObject("path", pack->getPath()->clone(), true);
            if (FMessenger* messenger = FMessenger::instance())
                messenger->post(this, load);
            else
                load->release();
        }
        return 1;
    }
    if (message.isNamed("loadSkin")) {
        CmObject* object = message.getObject("path");
        // Only the packs of the program's own skins folder are loaded this way.
        if (object && object->isTypeOf("FPath") && containsPack(*static_cast<FPath*>(object)))
            if (UApplication* application = UApplication::getInstance())
                (void)application->loadSkin(*static_cast<FPath*>(object), true); // tells its own failure
        return 1;
    }
    return CmObject::handleMessage(message);
}
