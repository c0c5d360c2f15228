// The content of the built-in key-command editor: the categories, the commands of the chosen category and
// the keys of the chosen command in three lists, and the "Keyboard" group with the key entry field, the
// label naming the command that holds the entered key and the buttons that assign, remove and reset keys,
// import and export key-command files and list every binding. Every change reaches the command manager at
// once.
#pragma once

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/views/layout/UView.h"

#include <vector>

class GCommand;
class GCommandCategory;
class GCommandManager;
class ULabel;
class UKeyCodeEdit;
class UStringList;

class GCommandEditorView : public UView
{
    CM_CLASS_UNREGISTERED(GCommandEditorView, UView)
public:
    enum Tag : int32 {
        kCommandListTag = 1000, kCategoryListTag = 1001, kKeyListTag = 1002, kAssignTag = 1003, kRemoveTag = 1004,
        kResetTag = 1005, kImportTag = 1006, kExportTag = 1007, kShowListTag = 1008
    };

    GCommandEditorView(const URect& frame, GCommandManager* manager);
    GCommandEditorView(const GCommandEditorView&) = delete;
    ~GCommandEditorView();

    // List selections, the buttons, the key entry field, the manager (after an import) and categories.
    void update(CmObject* subject, int32 code) override;
    // "SelectCommand" with "Category" and "Title": 1.
    int32 handleMessage(FMessage& message) override;

    // Chooses the first category row showing the category text, then the first command row showing the
    // title; false when either is missing.
    bool selectCommand(const char* category, const char* title);
    // The operations of the buttons.
    void assignKey();
    void removeKey();
    void resetKeys();
    void resetAllKeys();
    bool importAndRefresh();
    bool exportKeyCommands();
    void showKeyList();

    GCommand* getCurrentCommand() const { return currentCommand.get(); }
    GCommandCategory* getChosenCategory() const;
    GCommandManager* getManager() const { return manager; }
    UStringList* getCategoryList() const { return categoryList; }
    UStringList* getCommandList() const { return commandList; }
    UStringList* getKeyList() const { return keyList; }
    UKeyCodeEdit* getKeyEdit() const { return keyEdit; }
    ULabel* getOwnerLabel() const { return ownerLabel; }
    int32 getKeyRow() const { return keyRow; }

    // The text of a key as the lists show it (a letter upper-cased, translated names).
    static CmCString keyText(const UKeyCode& key);

private:
    void fillCategories();
    void fillCommands();
    void fillKeys();
    void chooseCategory(int32 row);
    void chooseCommand(int32 row);
    void clearEntry();
    void showOwner();
    bool addButton(const URect& frame, const char* title, int32 tag);

    GCommandManager* manager; // not owned
    UStringList* categoryList = nullptr;
    UStringList* commandList = nullptr;
    UStringList* keyList = nullptr;
    UKeyCodeEdit* keyEdit = nullptr;
    ULabel* ownerLabel = nullptr;
    int32 categoryRow = -1;
    int32 commandRow = -1;
    int32 keyRow = -1;
    CmRef<GCommand> currentCommand;
    // The commands of the command list's rows.
    std::vector<CmRef<GCommand>> rowCommands;
};
