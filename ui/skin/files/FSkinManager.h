// Skin packs: the skins a user can choose from the program's skins folder. A pack is a skin description
// file, a resource archive holding one, or a folder holding "skin.xml"; the skin-pack manager lists the
// packs that read and are made for this application, offers them as a value list or a menu of titles,
// and loads the chosen one through the application's skin loading. Main thread only.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmArray.h"
#include "platform/files/FNPath.h"

class FPath;
class UBitmap;
class UIDescription;
class UMenu;
class UStringListValue;

class FSkinPack : public CmObject
{
    CM_CLASS(FSkinPack, CmObject)
public:
    FSkinPack();
    // A copy of the path.
    explicit FSkinPack(const FPath& path);
    FSkinPack(const FSkinPack& other);
    ~FSkinPack();

    // Equal to another pack of an equal path.
    bool isEqual(const CmObject* other) const override;

    // The information texts "Skin-Name", "Author", "Contact", "Comment" and the "Preview-Bitmap" of the
    // description (retained).
    void readInfo(UIDescription* description);
    // The skin name, " - " and the name of the pack's file or folder.
    CmCString getTitle() const;

    FPath* getPath() const { return path; }
    const CmCString& getSkinName() const { return skinName; }
    const CmCString& getAuthor() const { return author; }
    const CmCString& getContact() const { return contact; }
    const CmCString& getComment() const { return comment; }
    UBitmap* getPreview() const { return preview; }

private:
    FPath* path;
    CmCString skinName;
    CmCString author;
    CmCString contact;
    CmCString comment;
    UBitmap* preview;
};

// Reads the pack's skin; true when it reads and its "Application" information, when it has one, names
// this application (ignoring case). With showErrors a failure is told by an alert. The pack takes the
// skin's information texts and preview.
bool validateSkinPack(FSkinPack* pack, bool showErrors);

class FSkinManager : public CmObject
{
    CM_CLASS(FSkinManager, CmObject)
public:
    // Limit of what a scan takes from the skins folder.
    enum : int32 { kMaxPacks = 256 };

    FSkinManager();
    // Copies of the packs; the same current pack when it is among them.
    FSkinManager(const FSkinManager& other);
    ~FSkinManager();

    // The process-wide skin-pack manager, or null while none is installed.
    static FSkinManager* getInstance();
    // Installs the manager (the process-wide pointer takes over the caller's reference; null removes
    // and releases the one installed).
    static void setInstance(FSkinManager* manager);

    // An XML file, a resource archive, or a folder that holds "skin.xml".
    static bool isSkin(const FPath& path);
    // True when a pack of an equal path is listed, or when a new one validates (without alerts) and is
    // appended.
    bool addPack(const FPath& path);
    // Validates a pack of the path without listing it.
    bool checkPack(const FPath& path, bool showErrors);
    bool containsPack(const FPath& path) const;
    FSkinPack* getPack(int32 index) const;
    int32 countPacks() const { return packs.getCount(); }
    FSkinPack* getCurrentPack() const { return currentPack; }
    const FNPath& getDefaultSkinPath() const { return defaultSkinPath; }
    // The pack of the loaded skin becomes current, with the description's information.
    void setCurrentSkin(const FPath& path, UIDescription* description);

    // The skins folder: "Skins" in the program's folder; else, climbing up to three times two levels up
    // from there, a folder "skins". False when none exists.
    static bool findSkinsFolder(FNPath& out);
    // Lists the packs of the skins folder in the order the file system gives them (a folder stands for
    // its "skin.xml"); the entry named like the default skin becomes the default skin path. The number
    // of packs.
    int32 scanSkins(const char* defaultSkinName);
    // The same for a given folder (the program's own skins folder is the one scanSkins finds).
    int32 scanFolder(const FNPath& folder, const char* defaultSkinName);

    // The titles of the packs in list order, set to the current pack; the caller's reference.
    UStringListValue* createSkinListValue() const;
    // A menu "Skins" of the titles, each item's tag its pack's index, the manager the target; the
    // caller's reference.
    UMenu* createSkinMenu();

    // "MenuSelect" with "Tag": posts "loadSkin" with the pack's "path" to the manager; "loadSkin" with a
    // listed "path": the application loads it with alerts.
    int32 handleMessage(FMessage& message) override;

private:
    FSkinPack* findPack(const FPath& path) const;

    CmArray packs; // owns its packs
    FSkinPack* currentPack;
    FNPath defaultSkinPath;
};
