/*
 * Keeps the standard fonts in one constant table and finds a row by its exact name, case included.
 * Callers get pointers into that static table, so they must not free them and may keep them while
 * the program runs.
 */
#include "core/CmStandardFonts.h"

#include <cstring>

namespace {

const CmStandardFont kCmStandardFonts[CmStandardFonts::kCount] = {
    {"message", "MS Sans Serif", 12, 0},   {"label", "MS Sans Serif", 12, 0},
    {"smalllabel", "Arial", 11, 0},        {"tinylabel", "Arial", 9, 0},
    {"data", "Arial", 12, 1},              {"smalldata", "Arial", 11, 0},
    {"largedata", "Arial", 16, 1},         {"monospaced", "Courier New", 12, 1},
    {"smallmonospaced", "Courier New", 10, 1}, {"list", "MS Sans Serif", 12, 0},
    {"tab", "MS Sans Serif", 12, 0},       {"column", "MS Sans Serif", 11, 0},
    {"songpos", "Arial", 11, 1},           {"smallsongpos", "Arial", 11, 0}};

} // namespace

const CmStandardFont* CmStandardFonts::getTable() { return kCmStandardFonts; }

const CmStandardFont* CmStandardFonts::find(const char* name)
{
    // strcmp needs a real string, so null is answered like an unknown name.
    if (!name)
        return nullptr;
    for (const CmStandardFont& font : kCmStandardFonts)
        if (std::strcmp(font.name, name) == 0)
            return &font;
    return nullptr;
}
