// The macro tree of the key-command editor that a skin lays out: under "Macros" the macros of the category
// "Macro", each with its steps. A macro's name is edited in place (its bindings follow); a step's is not,
// and a macro that stands as a step of another shows no steps of its own there.
#pragma once

#include "edit/trees/GTreeInformer.h"

class GCommandManager;

class GMacroCommandInformer : public GTreeInformer
{
    CM_CLASS_UNREGISTERED(GMacroCommandInformer, GTreeInformer)
public:
    // The controller (not owned) hears a renamed macro as update(macro, 1).
    GMacroCommandInformer(GCommandManager* manager, GTree* tree, CmObject* controller);
    GMacroCommandInformer(const GMacroCommandInformer& other);
    ~GMacroCommandInformer();

    // The manager: "Macros"; a macro: its title; a step: its category's title, " - " and its title.
    const char* getEntryName(CmObject* object) override;
    // Only a macro right under the root; the controller and the manager's dependants are told.
    bool renameEntry(GTreeEntry* entry, const char* newName) override;
    int32 getIcon(CmObject* object, int32 state, UBitmap*& out) override;
    bool setupColumns(CmObject* object, UColumnList* columns, int32 which) override;
    bool hasSubEntries(CmObject* object, GTreeEntry* parent) override;
    bool fillSubEntries(CmObject* object, CmContainer& list, uint8* outFlags) override;
    bool canRename(CmObject* object) override;

    void forgetController() { controller = nullptr; }

private:
    GCommandManager* manager; // not owned
    CmObject* controller;     // not owned
};
