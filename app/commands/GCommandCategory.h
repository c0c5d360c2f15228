// A named group of commands ("File", "Edit", "Macro" ...); it owns its commands, in the order of their
// registration.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNameIndex.h"

class CmIterator;
class GCommand;

class GCommandCategory : public CmObject
{
    CM_CLASS(GCommandCategory, CmObject)
public:
    GCommandCategory();
    // The title is the translated name.
    explicit GCommandCategory(const char* name);
    ~GCommandCategory();

    const CmCString& getName() const { return name; }
    const CmCString& getTitle() const { return title; }

    // Appends; the list takes over the caller's reference.
    void addCommand(GCommand* command);
    GCommand* getCommandAt(int32 index) const;
    int32 getCommandCount() const { return commands.getCount(); }
    // The caller deletes the iterator.
    CmIterator* newCommandIterator() const { return commands.newIterator(); }
    // The first command of that name (default case mode), or null.
    GCommand* findCommand(const char* commandName) const;
    // Releases the command; false when it is not in the category.
    bool removeCommand(GCommand* command);
    // The command of the category takes the name; its place in the category stays.
    void renameCommand(GCommand* command, const char* newName);

private:
    CmCString name;
    CmCString title;
    CmArray commands;
    CmNameIndex byName; // the commands by name, beside the list
};
