// The application model's documents: reading, writing, the File commands that act on the active document,
// the document types, the recent list and its menus.
#include "app/model/GApplication.h"

#include "app/menus/UMenu.h"
#include "app/model/GDocument.h"
#include "app/model/GOpenDocumentOptions.h"
#include "app/model/GRecentDocumentPaths.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UWaitCursor.h"
#include "ui/platform/input/UKeyCode.h"

#include <cstdio>

namespace gapplication_documents {

// Moves documents between files and the application, and runs the File commands on the active
// document. Loading goes from loadDocument through readDocument to the document's own open and
// documentLoaded; saving goes through saveDocument, which hands writeDocument and readsAsDocument
// to the file replacement. Commands that choose or change a path go through saveNamingPath, so a
// failed save puts the old path back. Loads and saves to a document's own path feed the shared
// recent list, and a change there rebuilds the menus kept in the member list menus.
const char* const kProjectPathKey = "Project";
// Recent entries longer than this are shown as their first and last kShownEnds characters.
const int32 kMaxShownPath = 95;
// Two ends of 46 plus the three dots make 95, which is kMaxShownPath; change the two constants
// together, or shortened entries no longer come out at the limit.
const int32 kShownEnds = 46;
const int32 kMaxItemText = 511;

GDocument* documentOf(CmObject* object) { return cmCast<GDocument>(object); }

// A document read from the stream, or null (one reference for the caller).
GDocument* readDocument(FStream* stream)
{
    FObjectArchive archive(stream, false);
    CmObject* object = archive.readObject("GDocument");
    GDocument* document = documentOf(object);
    // An object of another class, or one read while the archive reports an error, is given back
    // here, so the caller gets either a complete document or null and has nothing to clean up.
    if (object && (!document || archive.getStatus() != kArchiveOk)) {
        object->release();
        return nullptr;
    }
    return document;
}

const UTranslatableText kNotSaved = {"The document could not be saved as \"%s\"."};

// Saves the document into the path, which it names from then on; a failed save is told and the
// document keeps the path it had.
bool saveNamingPath(GApplication& model, GDocument& document, FPath* path)
{
    // Holds the old path across setPath, because the document may drop its own reference there and
    // the path is needed again if the save fails.
    CmRef<FPath> old(document.getPath());
    // The new path has to be set before saving: saveDocument with a null path writes to the path
    // the document names and puts that one in the recent list.
    document.setPath(path);
    if (model.saveDocument(&document, nullptr))
        return true;
    document.setPath(old);
    CmCString text;
    text.format(kNotSaved.getText(), path->getFullPathText().text());
    UAlert::show(text.text());
    return false;
}

// The document written into the stream; true when every step succeeded.
bool writeDocument(GDocument* document, FStream& stream)
{
    FObjectArchive archive(&stream, true);
    // The status is asked after the write, so an error the archive has recorded counts as a
    // failure even when writeObject returned true.
    return archive.writeObject(document) && archive.getStatus() == kArchiveOk;
}

// The written file reads back as a document.
bool readsAsDocument(FPath* file)
{
    FNFileSystem* files = FNFileSystem::instance();
    FStream* check = files->openStream(file, 1, nullptr);
    if (!check)
        return false;
    GDocument* copy = readDocument(check);
    // Closed before the result is looked at, so the stream is not left open when the read fails.
    files->closeStream(check);
    if (!copy)
        return false;
    copy->release();
    return true;
}

// The text of a recent entry: the full path of a native path (shortened), else the name.
CmCString recentEntryText(FPath* path)
{
    CmCString text;
    if (FNPath* native = cmCast<FNPath>(path)) {
        if (!native->getFullPath(text))
            text = "";
        // A path of 120 characters keeps characters 0 to 45, then the dots, then everything from
        // index 74 on, 95 in all. Above the limit the two ends cannot overlap, since they need
        // only 92 characters.
        if (text.length() > kMaxShownPath) {
            CmCString shortened(text.text(), kShownEnds);
            shortened.append("...");
            shortened.append(text.text() + text.length() - kShownEnds);
            text = shortened;
        }
    } else if (path) {
        text = path->getName();
    }
    return text;
}

} // namespace gapplication_documents

using namespace gapplication_documents;

//------------------------------------------------------------------------------------------------------------
// Reading and writing
//------------------------------------------------------------------------------------------------------------

FPath* GApplication::pathOf(CmObject* document)
{
    GDocument* doc = documentOf(document);
    return doc ? doc->getPath() : nullptr;
}

CmObject* GApplication::newDocument(CmObject*) { return nullptr; }

// Gives the caller one reference or null. With a null path the user chooses the file, and a
// cancelled choice ends in null; otherwise the given path is read. A document that reads but
// refuses to open is released here and never reaches the recent list.
CmObject* GApplication::loadDocument(FPath* path, bool reload)
{
    FNFileSystem* files = FNFileSystem::instance();
    CmRef<FPath> file(path);
    if (!path) {
        auto folder = CmRef<FNPath>::adopt(new FNPath(FPath::kFolder));
        (void)folder->loadDefaultPath(kProjectPathKey); // none stored: the selector's own start
        CmLinkedList types;
        getDocumentFileTypes(1, types);
        file = CmRef<FPath>::adopt(
            files->chooseFileToOpen(CmTranslation::translate("Open"), &types, 0, folder, nullptr, 0, nullptr));
        if (!file)
            return nullptr;
        // Reached only after a choice, so cancelling the selector leaves the stored folder as it
        // was.
        folder->storeAsDefaultPath(kProjectPathKey);
        // A chosen file that is already open is answered with the open document instead of a
        // second copy. It gets an extra reference, so the caller can release it just like a newly
        // read one. A reload skips the search because it wants the file's contents afresh.
        if (!reload)
            for (int32 i = 0; i < documents.getCount(); ++i) {
                CmObject* open = documents.at(i);
                FPath* openPath = pathOf(open);
                if (openPath && openPath->isEqual(file)) {
                    open->incRef();
                    return open;
                }
            }
    }
    GDocument* document = nullptr;
    if (FStream* stream = files->openStream(file, 1, nullptr)) {
        document = readDocument(stream);
        files->closeStream(stream);
        if (document)
            document->setPath(file);
    }
    file = nullptr;
    if (!document)
        return nullptr;
    // The path is already set at this point, so the document knows its file while it opens;
    // documentLoaded follows only after open succeeds.
    if (!document->open()) {
        document->release();
        return nullptr;
    }
    document->documentLoaded(0);
    if (FPath* documentPath = document->getPath())
        addRecentDocument(documentPath);
    return document;
}

// With a null path the document is saved to its own path; with a path given it is written there,
// while its own path and the recent list stay unchanged. Returns false for an object that is no
// document and for a target that is not a native path.
bool GApplication::saveDocument(CmObject* object, FNPath* path)
{
    GDocument* document = documentOf(object);
    if (!document)
        return false;
    CmRef<GDocument> held(document);
    CmRef<FPath> target(path ? static_cast<FPath*>(path) : document->getPath());
    FNPath* file = cmCast<FNPath>(target);
    if (!file)
        return false;
    // writeDocument fills the stream and readsAsDocument reads the file back as a check. A failure
    // returns before documentSaved, so the document is not told that it was saved.
    if (!FFileReplacement::write(file, [&](FStream& stream) { return writeDocument(document, stream); },
                                 &readsAsDocument, kStreamRead | kStreamWrite))
        return false;
    if (!path)
        if (FPath* own = document->getPath())
            addRecentDocument(own);
    document->documentSaved();
    return true;
}

bool GApplication::openDocument(FPath* path, FPath*)
{
    if (!canOpenDocument(path))
        return false;
    // The reference from loadDocument ends with this function; an opened document lives on only
    // through references taken elsewhere.
    CmRef<CmObject> document = CmRef<CmObject>::adopt(loadDocument(path, false));
    return document != nullptr;
}

bool GApplication::canOpenDocument(FPath* path)
{
    if (!path)
        return false;
    CmLinkedList types;
    // Uses the same list of types that loadDocument offers in the selector, so what can be picked
    // and what is accepted here stay in step.
    getDocumentFileTypes(1, types);
    const FFileType& type = path->getFileType();
    for (int32 i = 0; i < types.getCount(); ++i)
        if (FFileType* offered = cmCast<FFileType>(types.at(i)))
            if (offered->matches(type))
                return true;
    return false;
}

bool GApplication::getDocumentFileTypes(int32, CmLinkedList& types)
{
    // Appends the shared type object itself, not a copy, so a list passed in must not own its
    // elements.
    types.append(&getDocumentFileType());
    return true;
}

FFileType& GApplication::getDocumentFileType()
{
    // One object for the whole run, made on first use and never deleted, so references to it stay
    // valid. It starts out blank, and whoever takes the reference can fill it in.
    static FFileType* type = new FFileType();
    return *type;
}

void GApplication::addDocument(CmObject* document)
{
    // Compared by identity, so adding the same document twice leaves one entry, which a single
    // removeDocument takes out.
    if (document && !documents.containsIdentical(document))
        documents.append(document);
}

void GApplication::removeDocument(CmObject* document)
{
    if (document)
        documents.removeObject(document);
}

//------------------------------------------------------------------------------------------------------------
// File commands of the active document
//------------------------------------------------------------------------------------------------------------

int32 GApplication::saveActiveDocument(bool newVersion)
{
    GDocument* document = documentOf(getActiveDocument());
    if (!document || !document->canSave())
        return -1;
    // Keeps the document alive while the selector or an alert is up, even if it is closed
    // meanwhile.
    CmRef<GDocument> held(document);
    CmRef<FPath> use;
    if (FPath* own = document->getPath()) {
        // Works on a clone, because makeUnique changes the path in place and the document must
        // keep its old one in case the save fails.
        use = CmRef<FPath>::adopt(static_cast<FPath*>(own->clone()));
        if (newVersion)
            use->makeUnique();
    } else {
        auto suggested = CmRef<FNPath>::adopt(new FNPath());
        document->getDefaultPath(*suggested);
        auto folder = CmRef<FNPath>::adopt(new FNPath(*suggested));
        folder->ascend();
        CmLinkedList types;
        getDocumentFileTypes(0, types);
        use = CmRef<FPath>::adopt(FNFileSystem::instance()->chooseFileToSave(
            CmTranslation::translate("Save As"), &types, 0, folder, suggested, 0, nullptr));
    }
    if (use)
        saveNamingPath(*this, *document, use);
    // Also returned after a cancelled selector or a failed save; it says that the command was
    // taken up, not that a file was written.
    return 1;
}

int32 GApplication::saveActiveDocumentAs()
{
    GDocument* document = documentOf(getActiveDocument());
    if (!document)
        return -1;
    CmRef<GDocument> held(document);
    CmRef<FPath> old(document->getPath());
    auto suggested = CmRef<FNPath>::adopt(new FNPath());
    // The selector starts from the current file's name and folder; a document without a native
    // path suggests its default path instead.
    if (FNPath* current = cmCast<FNPath>(old))
        *suggested = *current;
    else
        document->getDefaultPath(*suggested);
    auto folder = CmRef<FNPath>::adopt(new FNPath(*suggested));
    folder->ascend();
    CmLinkedList types;
    getDocumentFileTypes(0, types);
    CmRef<FPath> chosen = CmRef<FPath>::adopt(FNFileSystem::instance()->chooseFileToSave(
        CmTranslation::translate("Save As"), &types, 0, folder, suggested, 0, nullptr));
    if (!chosen)
        return -1;
    saveNamingPath(*this, *document, chosen);
    return 1;
}

int32 GApplication::revertActiveDocument()
{
    GDocument* document = documentOf(getActiveDocument());
    if (!document || !document->getPath())
        return -1;
    CmRef<GDocument> held(document);
    const int32 answer = UAlert::ask(CmTranslation::translate("Revert to the previously saved version?"),
                                     CmTranslation::translate("Revert"), CmTranslation::translate("Cancel"), nullptr, nullptr);
    // 1 is the first button, Revert; any other answer leaves the document alone.
    if (answer != 1)
        return -1;
    UWaitCursor busy;
    CmRef<FPath> path(document->getPath());
    // The saved version is loaded before the open document is closed, so a file that cannot be
    // read leaves the user with the document still open.
    CmRef<CmObject> reverted = CmRef<CmObject>::adopt(loadDocument(path, true));
    if (reverted)
        document->close();
    return -1;
}

//------------------------------------------------------------------------------------------------------------
// Recent documents
//------------------------------------------------------------------------------------------------------------

GRecentDocumentPaths& GApplication::getRecentDocumentPaths() { return GRecentDocumentPaths::instance(); }

CmLinkedList& GApplication::getRecentDocumentList() { return GRecentDocumentPaths::instance().getPaths(); }

bool GApplication::addRecentDocument(FPath* path)
{
    if (!path)
        return false;
    // The menus are rebuilt only when add returns true. The function's own result says merely that
    // there was a path.
    if (GRecentDocumentPaths::instance().add(path))
        updateRecentMenu(nullptr);
    return true;
}

UMenu* GApplication::addMenu(const char* title)
{
    UMenu* menu = new UMenu(title, UMenuItem::kNoCleanUp);
    menus.append(menu);
    UMenu* file = getFileMenu();
    if (windowMode == UController::kMdiFrame && file) {
        UMenuItem* quit = file->findItemByTag(kQuitTag);
        const int32 q = quit ? file->indexOf(quit) : -1;
        // Both inserts use the same index, so the later one ends up in front. With Quit at 8 the
        // menu goes to 7, then the separator to 7, which gives separator 7, menu 8, the item
        // formerly at 7 now at 9, and Quit at 10. Without a Quit item, or with Quit first, both go
        // to the end of the File menu.
        if (q - 1 >= 0) {
            file->insertItem(menu, q - 1);
            file->insertNewItem(q - 1, "~-~", 0, nullptr);
        } else {
            file->addItem("~-~", 0, nullptr);
            file->addItemObject(menu);
        }
        return menu;
    }
    updateRecentMenu(menu);
    return menu;
}

// Rebuilds one given menu, or with null every menu that addMenu has registered.
void GApplication::updateRecentMenu(UMenu* only)
{
    GRecentDocumentPaths& recent = GRecentDocumentPaths::instance();
    for (int32 m = 0; m < (only ? 1 : menus.getCount()); ++m) {
        UMenu* menu = only ? only : static_cast<UMenu*>(menus.at(m));
        if (!menu)
            continue;
        menu->removeAllItems();
        for (int32 i = 0; i < recent.getCount(); ++i) {
            CmCString text;
            // The path goes in as an argument, not as part of the format, so percent signs in a
            // file name are harmless. The shown number counts from 1, while the item's tag is the
            // index from 0 into the recent list; the items therefore have to be rebuilt whenever
            // the list changes.
            text.format("%d %s", i + 1, recentEntryText(recent.getPathAt(i)).text());
            // Native paths are already cut to 95 characters by recentEntryText, but the name of
            // another kind of path arrives in full length.
            if (text.length() > kMaxItemText)
                text = CmCString(text.text(), kMaxItemText);
            UMenuItem* item = menu->addItem(text.text(), i, &recent);
            // The number is the entry's mnemonic (a plain key binding would fire on ordinary typing).
            if (item) {
                item->setMnemonic(uint16('1' + i));
                item->setFlag(UMenuItem::kFixedMnemonic, true);
            }
        }
        menu->setEnabled(menu->getItemCount() > 0);
    }
}

void GApplication::removeMenu(UMenu* menu)
{
    // Menus made by addMenu are taken from the model's own list; all others are left to the base
    // class.
    if (menu && menus.containsIdentical(menu)) {
        menus.removeObject(menu);
        return;
    }
    UApplication::removeMenu(menu);
}

void GApplication::showOpenDocumentOptions()
{
    UController* controller = getController();
    // Keeps a second dialog from opening over the first, and none comes up once the application is
    // quitting.
    if (GOpenDocumentOptions::isOpen() || (controller && controller->isQuitFlagSet()))
        return;
    GOpenDocumentOptions* dialog = new GOpenDocumentOptions();
    dialog->runModal();
    dialog->release();
}
