// The process-wide table of the font faces the display offers, sorted by face name. Made on first use:
// the TrueType files of the "Fonts" folder beside the program become private fonts of the process, then
// every font of the display is listed. The terminator "UFontTable" removes the private fonts and
// destroys the table at exit. Fonts of the table may point at its face names until then.
#pragma once

#include "core/CmObject.h"

class CmArray;
class CmContainer;
class FNPath;
class GAction;
class UFont;
class UFontDesc;
struct tagLOGFONTA;

class UFontTable : public CmObject
{
    CM_CLASS_UNREGISTERED(UFontTable, CmObject)
public:
    // A filter of collectFontNames: true keeps the font.
    typedef bool (*FontFilter)(const UFontDesc& font);

    static UFontTable& getInstance();
    // The terminator's work: the table goes (the next getInstance makes a new one).
    static bool destroyInstance();

    // The first face equal to the name ignoring case, else the first face that occurs inside the name
    // ignoring case (a face followed by a style word finds the face), in sorted order; else null.
    UFontDesc* findFont(const char* name) const;
    // Appends a font of the description's face (family word: character set * 256 + pitch and family);
    // the face "Arial" becomes the default font.
    void addFont(const tagLOGFONTA& description);
    // Adds (or removes) the TrueType fonts of the "Fonts" folder beside the program as private fonts;
    // the number of files added (removed).
    int32 loadPrivateFonts(bool add);
    // The same for the TrueType files of any folder.
    static int32 loadPrivateFontsFrom(const FNPath& folder, bool add);
    // Private fonts again and the display's fonts appended (not sorted again).
    void reload();

    // The font's index among the fonts in use; the table's font of that face is marked used first
    // (with signal 1), a face the table lacks is taken as a font of its own. -1 for no face.
    int32 useFont(const UFont& font);
    int32 useFontByName(const char* face);
    UFontDesc* getUsedFont(int16 index) const;
    bool isUsedFontNamed(int16 index, const char* face) const;
    int32 getUsedCount() const;
    void clearUsedFonts();

    int32 getFontCount() const;
    UFontDesc* getFont(int32 index) const;
    UFontDesc* getDefaultFont() const { return defaultFont; }
    // The index of the font with exactly that face, -1 when none.
    int32 indexOfFont(const char* face) const;
    // The font a font menu's command names: for the category "Text Font", the font whose face is the
    // action's name (default case mode); null for any other command.
    UFontDesc* fontForCommand(const GAction* action) const;
    // The faces of the used fonts that pass the first filter, then (when any came) the separator "~-~",
    // then the faces of all fonts that pass the second; null filters pass every font. The list takes
    // ownership of the new strings.
    void collectFontNames(FontFilter usedFilter, FontFilter allFilter, CmContainer& out) const;

private:
    UFontTable();
    ~UFontTable();
    UFontTable(const UFontTable&) = delete;
    UFontTable& operator=(const UFontTable&) = delete;

    void listDisplayFonts();
    static int __stdcall collectFont(const void* logFont, const void* metrics, unsigned long type, long table);

    CmArray* fonts;     // owns them
    CmArray* usedFonts; // shares them: each holds a reference of its own
    UFontDesc* defaultFont;
};
