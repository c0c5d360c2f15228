/*
 * Keeps a process-wide list of the available font faces and a second list of those in use. The
 * constructor registers the private TrueType files before it lists the display's fonts, so that
 * the listing includes them, and then sorts. The find methods scan the first list, while useFont
 * and useFontByName turn a face into an index of the second. The first list owns its entries and
 * the second shares them. The destructor unregisters the private files before it releases both
 * lists.
 */
#include "ui/platform/drawing/UFontTable.h"

#include "app/commands/GAction.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileIterator.h"
#include "platform/files/FNPath.h"
#include "platform/startup/FTerminator.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UFontDesc.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

UFontTable* gFontTable = nullptr;

FTerminator gFontTableTerminator(&UFontTable::destroyInstance, "UFontTable");

bool faceOccursIn(const char* name, const char* face)
{
    // An empty face is turned away because a comparison of length 0 would match at the first
    // character of a name.
    size_t n = strlen(face);
    if (n == 0)
        return false;
    for (; *name; ++name)
        if (_strnicmp(name, face, n) == 0)
            return true;
    return false;
}

// The program's folder: the controller's, else the folder of the program file.
CmRef<FNPath> programFolder()
{
    // Both branches return a new path object, so the caller's reference never touches the
    // controller's own path.
    if (const FNPath* folder = UController::getModuleFolder())
        return CmRef<FNPath>::adopt(new FNPath(*folder));
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // The call returns 0 on failure and the full buffer size when the path was cut off; both cases
    // give an empty path here.
    std::string path(buffer, n < sizeof buffer ? n : 0);
    size_t slash = path.find_last_of("\\/");
    path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    return CmRef<FNPath>::adopt(new FNPath(path.c_str(), FPath::kFolder));
}

} // namespace

UFontTable& UFontTable::getInstance()
{
    if (!gFontTable)
        gFontTable = new UFontTable();
    return *gFontTable;
}

bool UFontTable::destroyInstance()
{
    UFontTable* table = gFontTable;
    // The global is cleared before the release, so getInstance cannot hand out a table that is
    // being destroyed.
    gFontTable = nullptr;
    if (table)
        table->decRef();
    return true;
}

UFontTable::UFontTable()
    : fonts(new CmArray(64, 32)), usedFonts(new CmArray(16, 16)), defaultFont(nullptr)
{
    fonts->setOwnership(CmContainer::kOwnsElements);
    usedFonts->setOwnership(CmContainer::kSharesElements);
    loadPrivateFonts(true);
    listDisplayFonts();
    fonts->sort();
}

UFontTable::~UFontTable()
{
    loadPrivateFonts(false);
    usedFonts->decRef();
    fonts->decRef();
}

void UFontTable::listDisplayFonts()
{
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!display)
        return;
    // With a null face name GDI reports one font for each typeface and hands the table back to
    // collectFont as the last argument.
    EnumFontsA(display, nullptr, reinterpret_cast<FONTENUMPROCA>(&UFontTable::collectFont),
               reinterpret_cast<LPARAM>(this));
    DeleteDC(display);
}

int __stdcall UFontTable::collectFont(const void* logFont, const void*, unsigned long, long table)
{
    reinterpret_cast<UFontTable*>(table)->addFont(*static_cast<const LOGFONTA*>(logFont));
    // A nonzero result makes GDI go on to the next font; 0 would end the listing.
    return 1;
}

void UFontTable::addFont(const LOGFONTA& description)
{
    // One byte more than the record's field leaves room for the terminator even when all of its
    // bytes are used.
    char face[LF_FACESIZE + 1];
    memcpy(face, description.lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE] = 0;
    auto font = new UFontDesc(uint16(description.lfCharSet << 8 | description.lfPitchAndFamily), face);
    // On success the owning list takes over the reference from new, so it is released here only
    // when the add fails.
    if (!fonts->add(font)) {
        font->decRef();
        return;
    }
    if (strcmp(face, "Arial") == 0)
        defaultFont = font;
}

void UFontTable::reload()
{
    loadPrivateFonts(true);
    listDisplayFonts();
}

int32 UFontTable::loadPrivateFonts(bool add)
{
    CmRef<FNPath> program = programFolder();
    FNPath folder("Fonts", *program, FPath::kFolder);
    return loadPrivateFontsFrom(folder, add);
}

int32 UFontTable::loadPrivateFontsFrom(const FNPath& folder, bool add)
{
    FFileType trueType("TrueType Font", nullptr, "ttf", nullptr, nullptr);
    CmRef<FNPath> where = CmRef<FNPath>::adopt(new FNPath(folder));
    FNFileIterator iterator(where, 0);
    int32 done = 0;
    while (FPath* entry = iterator.next()) {
        if (entry->isFolder())
            continue;
        CmCString extension;
        entry->getExtension(extension);
        FFileType entryType;
        entryType.setExtension(extension.getText());
        // Only an FNPath can give the native path used below, so the type test must come before
        // the cast.
        if (!entryType.matches(trueType) || !entry->isTypeOf("FNPath"))
            continue;
        char path[FNPath::kMaxNativePath];
        static_cast<FNPath*>(entry)->getNativePath(path);
        if (!path[0])
            continue;
        // Files are counted, not faces: a file for which AddFontResourceExA reports 3 fonts adds
        // 1. Removal needs the same flag as the add, or Windows does not find the font.
        if (add ? AddFontResourceExA(path, FR_PRIVATE, nullptr) > 0
                : RemoveFontResourceExA(path, FR_PRIVATE, nullptr) != 0)
            ++done;
    }
    return done;
}

// Returns the same index for a face until clearUsedFonts is called. Starting from an empty list,
// "Arial" gives 0, "Courier New" gives 1 and "Arial" again gives 0. Null or empty text gives -1
// and changes nothing.
int32 UFontTable::useFontByName(const char* face)
{
    if (!face || !*face)
        return -1;
    // The family word 0 does not matter to the loop below, as isEqual compares face names alone.
    UFontDesc probe(0, face);
    for (int32 i = 0; i < usedFonts->getCount(); ++i)
        if (probe.isEqual(usedFonts->at(i)))
            return i;
    if (CmObject* known = fonts->find(&probe)) {
        // The used list takes its own reference to the table's entry, so nothing is released here,
        // unlike in the other branch.
        usedFonts->add(known);
        signal(1);
    } else {
        auto own = new UFontDesc(0, face);
        usedFonts->add(own);
        own->decRef(); // the list holds it
    }
    return usedFonts->getCount() - 1;
}

int32 UFontTable::useFont(const UFont& font) { return useFontByName(font.getFaceName()); }

UFontDesc* UFontTable::getUsedFont(int16 index) const
{
    return index >= 0 && index < usedFonts->getCount() ? static_cast<UFontDesc*>(usedFonts->at(index)) : nullptr;
}

bool UFontTable::isUsedFontNamed(int16 index, const char* face) const
{
    UFontDesc* font = getUsedFont(index);
    return font && face && strcmp(font->getOwnFaceName().getText(), face) == 0;
}

int32 UFontTable::getUsedCount() const { return usedFonts->getCount(); }

void UFontTable::clearUsedFonts() { usedFonts->removeAll(); }

int32 UFontTable::getFontCount() const { return fonts->getCount(); }

UFontDesc* UFontTable::getFont(int32 index) const
{
    return index >= 0 && index < fonts->getCount() ? static_cast<UFontDesc*>(fonts->at(index)) : nullptr;
}

// The scan does not rely on the sort order, which reload leaves broken by appending entries.
int32 UFontTable::indexOfFont(const char* face) const
{
    if (!face)
        return -1;
    for (int32 i = 0; i < fonts->getCount(); ++i)
        if (strcmp(getFont(i)->getOwnFaceName().getText(), face) == 0)
            return i;
    return -1;
}

UFontDesc* UFontTable::fontForCommand(const GAction* action) const
{
    if (!action || action->getCategory() != "Text Font")
        return nullptr;
    for (int32 i = 0; i < fonts->getCount(); ++i)
        if (getFont(i)->getOwnFaceName() == action->getName())
            return getFont(i);
    return nullptr;
}

UFontDesc* UFontTable::findFont(const char* name) const
{
    if (!name)
        return nullptr;
    // Whole names are tried over the entire list first. "Arial Black" therefore finds its own
    // entry when there is one, and falls back to "Arial" in the second loop when there is none.
    for (int32 i = 0; i < fonts->getCount(); ++i)
        if (_stricmp(getFont(i)->getOwnFaceName().getText(), name) == 0)
            return getFont(i);
    for (int32 i = 0; i < fonts->getCount(); ++i)
        if (faceOccursIn(name, getFont(i)->getOwnFaceName().getText()))
            return getFont(i);
    return nullptr;
}

void UFontTable::collectFontNames(FontFilter usedFilter, FontFilter allFilter, CmContainer& out) const
{
    // Ownership is set before the first add because the strings made below are not released here.
    out.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < usedFonts->getCount(); ++i) {
        const UFontDesc* font = getUsedFont(int16(i));
        if (!usedFilter || usedFilter(*font))
            out.add(new CmString(font->getOwnFaceName().getText()));
    }
    if (out.getCount() > 0)
        out.add(new CmString("~-~"));
    for (int32 i = 0; i < fonts->getCount(); ++i) {
        const UFontDesc* font = getFont(i);
        if (!allFilter || allFilter(*font))
            out.add(new CmString(font->getOwnFaceName().getText()));
    }
}
