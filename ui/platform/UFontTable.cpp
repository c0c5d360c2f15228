/*
 * Collects the system's font faces through one GDI enumeration, run when the table is first asked
 * for, and answers lookups by scanning the list in the order found. The array holds pointers, so
 * an entry keeps its address when the array grows. Without a screen device context the table stays
 * empty.
 */
#include "ui/platform/UFontTable.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

bool containsIgnoringCase(const char* text, const char* part)
{
    size_t n = strlen(part);
    if (n == 0)
        return true;
    for (; *text; ++text)
        if (_strnicmp(text, part, n) == 0)
            return true;
    return false;
}

} // namespace

UFontTable& UFontTable::getInstance()
{
    static UFontTable* table = new UFontTable(); // lives to the end of the process: fonts keep its faces
    return *table;
}

UFontTable::UFontTable() : entries(nullptr), count(0), capacity(0)
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return;
    LOGFONTA pattern = {};
    // With this character set and no face name, GDI reports every face once for each character set
    // it supports; add drops the repeats.
    pattern.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(screen, &pattern, reinterpret_cast<FONTENUMPROCA>(&UFontTable::collectFace),
                        reinterpret_cast<LPARAM>(this), 0);
    ReleaseDC(nullptr, screen);
}

UFontTable::~UFontTable()
{
    for (int32 i = 0; i < count; ++i)
        delete entries[i];
    free(entries);
}

int __stdcall UFontTable::collectFace(const void* logFont, const void*, unsigned long, long table)
{
    reinterpret_cast<UFontTable*>(table)->add(static_cast<const LOGFONTA*>(logFont)->lfFaceName);
    // A nonzero answer keeps the enumeration going.
    return 1;
}

void UFontTable::add(const char* face)
{
    if (!face || !*face || face[0] == '@') // vertical variants are not faces of their own
        return;
    for (int32 i = 0; i < count; ++i)
        if (strcmp(entries[i]->getFaceName(), face) == 0)
            return;
    if (count == capacity) {
        int32 grown = capacity ? capacity * 2 : 64;
        // Capacity goes 64, 128, 256 and so on. If realloc fails the old array remains valid, and
        // only this face is left out.
        auto bigger = static_cast<Entry**>(realloc(entries, sizeof(Entry*) * grown));
        if (!bigger)
            return;
        entries = bigger;
        capacity = grown;
    }
    entries[count++] = new Entry(face);
}

int32 UFontTable::countFonts() const { return count; }

const UFontTable::Entry* UFontTable::getFont(int32 index) const
{
    return index >= 0 && index < count ? entries[index] : nullptr;
}

const UFontTable::Entry* UFontTable::findFont(const char* name) const
{
    if (!name)
        return nullptr;
    // Whole names are tried over the full list first, so "Arial" is not answered with an "Arial
    // Black" that happens to stand earlier.
    for (int32 i = 0; i < count; ++i)
        if (_stricmp(entries[i]->getFaceName(), name) == 0)
            return entries[i];
    for (int32 i = 0; i < count; ++i)
        if (containsIgnoringCase(entries[i]->getFaceName(), name))
            return entries[i];
    return nullptr;
}
