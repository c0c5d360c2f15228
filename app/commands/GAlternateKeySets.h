// Alternate key sets: named snapshots of key bindings, one XML file ("KeyCommands" object) per set in the
// folder "Alt_Keycommands" of the user's settings folder, copied once from the program's folder when the
// user has none. "Toggle Alternate Key Commands" loads the sets one after the other (loadNext) and names
// each in a short popup; an editor lists the sets, stores, deletes and loads them by row.
//
// A list remembers the file of every row as it was listed, so that a row always means the set it showed.
// A set's name is what a person typed: it must stand as one file name in the set folder.
//
// Main thread only.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/CmRef.h"
#include "platform/files/FNPath.h"

#include <vector>

class CmContainer;
class FAttributes;
class GCommandManager;

class GAlternateKeySets : public CmObject
{
    CM_CLASS_UNREGISTERED(GAlternateKeySets, CmObject)
public:
    // How long the toggle's popup stays (ms).
    enum : int32 { kNoticeTime = 1400, kMaxNameLength = 120 };

    GAlternateKeySets();
    ~GAlternateKeySets() {}

    // Lists the set folder afresh: each row is a set file (sub-folders and other files skipped), in the
    // order the folder gives them.
    void refresh();
    int32 getCount() const { return int32(rows.size()); }
    // The row's set name (the file's base name); empty outside the list.
    CmCString getName(int32 row) const;
    const FNPath* getPath(int32 row) const;

    // Reads the row's set into the manager; false when its file does not open or holds no set.
    [[nodiscard]] bool loadSet(int32 row, GCommandManager& manager) const;
    // Asks "Do you want to remove this key command set?" and, on "Remove", deletes the row's file and
    // lists the folder again; true when the file went.
    bool removeSet(int32 row);
    // Writes the object as the set of that name (an existing set of the name is replaced) and lists the
    // folder again; false, writing nothing, for a name that cannot be a set name or when the file could
    // not be written whole.
    [[nodiscard]] bool storeSet(const char* name, FAttributes& keyCommands);

    // A name that stands as one file name: not empty, at most kMaxNameLength characters, no separator,
    // no control character, not "." or "..", no character the file system refuses, no trailing dot or
    // blank, and no device name (also with an extension or blanks after it, such as "NUL .x").
    static bool isValidSetName(const char* name);

    // Builds the stored object: without a list of marked commands the manager's whole object; with one,
    // a "Categories" entry for each run of marked commands of one category (in the list's order) and
    // "Macros" for the marked macros. False, storing nothing, when the list holds no command; false too
    // when the object holds more than a restore takes (GCommandManager::storedFormFits).
    static bool collectKeyCommands(GCommandManager& manager, FAttributes& attributes, const CmContainer* marked);

    // The toggle: loads the set at the next position (wrapping to the first), names it in a popup and
    // advances; false when there is no set or it cannot be read (the position then moves past it, so
    // that one bad set never blocks the others).
    [[nodiscard]] static bool loadNext(GCommandManager& manager);
    // The position of the next set to load (for the run only).
    static int32 getNextPosition();
    static void setNextPosition(int32 position);

    // The folders: the user's set folder, and the one that comes with the program.
    static FNPath getSetFolder();
    static FNPath getProgramSetFolder();
    // The start-up work: copies the program's sets when the user has no set folder. True.
    static bool install();
    // Copies the source folder's tree as the target folder when the target does not exist; true when it
    // copied.
    static bool copySetsOnce(const FNPath& source, const FNPath& target);

private:
    struct Row
    {
        CmCString name;
        FNPath path;
    };
    std::vector<Row> rows;
};
