// Online help: a help map ("help map.txt" in the program's "Help" folder) maps help keys to topics of
// compiled help files, which the system's help viewer shows; manuals in the "documentation" folder open
// with the program registered for their type. The process-wide object exists once a help map was loaded;
// until then every help request does nothing.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmHashDictionary.h"
#include "platform/files/FNPath.h"

class FFileType;

class UOnlineHelp : public CmObject
{
    CM_CLASS_UNREGISTERED(UOnlineHelp, CmObject)
public:
    // Keys and topics longer than this are not taken; the map starts with kMapBuckets buckets.
    enum : int32 { kMaxEntryLength = 255, kMapBuckets = 50 };

    // Starts the help viewer.
    UOnlineHelp();
    // Closes the viewer's windows and ends the viewer.
    ~UOnlineHelp();

    // The process-wide object, or null before a help map was loaded.
    static UOnlineHelp* getInstance();
    // Reads "help map.txt" of the program's "Help" folder, creating the process-wide object first.
    [[nodiscard]] static bool loadHelpMap();
    // The same from the help folder given. False when the file cannot be opened or read whole, a file past
    // the data-file bound among them (the previous map stays), or when a ':' inside a topic ended the
    // reading (the entries before it stay).
    [[nodiscard]] static bool loadHelpMap(const FNPath& helpFolder);
    // Releases the process-wide object; true (the terminator "UOnlineHelp").
    static bool releaseInstance();

    // Replaces map and help files by those of the map text; false when a ':' in a topic ended it.
    [[nodiscard]] bool readHelpMap(const char* text, int32 length);
    // Shows the key's topic (Shift, Alt and Ctrl held: the key itself in an alert). Keys the map lacks show
    // the first help file's contents ("toc") or index ("index"); any other unknown key answers false.
    bool showTopic(const char* key);

    // Opens the manual (a plain file name, without folder) of the program's "documentation" folder.
    static bool openManual(const char* name);
    // The same from the folder given.
    static bool openManual(const FNPath& folder, const char* name);

    // The topic stored for the key (with its help-file prefix), or null.
    const char* findTopic(const char* key) const;
    int32 countHelpFiles() const { return helpFiles.getCount(); }
    // The declared name at the index, or null.
    const char* getHelpFile(int32 index) const;
    const FNPath& getHelpFolder() const { return helpFolder; }
    uint32 getCookie() const { return helpCookie; }
    // The index of the help file shown last (-1: none yet).
    static int32 getShownFileIndex();

    // "Help File" ("chm") and "PDF File" ("pdf").
    static const FFileType& getHelpFileType();
    static const FFileType& getManualFileType();

private:
    // Help files declared by the map that exist in the language in use as name + "_" + code take that name.
    void useLocalisedFiles();

    FNPath helpFolder;
    CmHashDictionary helpMap;
    CmArray helpFiles;
    uint32 helpCookie;

    UOnlineHelp(const UOnlineHelp&) = delete;
    UOnlineHelp& operator=(const UOnlineHelp&) = delete;
};
