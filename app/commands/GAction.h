// The request that the command system and the undo system share: a command named by category and name,
// with named attributes, optional sub-actions (a macro or a grouped edit) and the executor that makes,
// takes back and describes the change. The action itself changes nothing: everything goes through the
// executor's messages "Execute", "Undo", "Redo" and "Get Action Description".
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/attributes/FAttributeSet.h"

class CmContainer;
class CmString;
class GAction;

// A predicate over actions for the searches of actions and action processors; the filter stays the
// caller's.
class GActionFilter
{
public:
    virtual bool matches(GAction* action) = 0;

protected:
    ~GActionFilter() {}
};

class GAction : public CmObject
{
    CM_CLASS(GAction, CmObject)
public:
    GAction();
    GAction(const char* category, const char* name);
    // The texts and the attributes; neither the sub-actions nor the executor field (see `duplicate`).
    GAction(const GAction& other);
    ~GAction();

    const CmCString& getCategory() const { return category; }
    void setCategory(const char* text) { category = text ? text : ""; }
    const CmCString& getName() const { return name; }
    void setName(const char* text) { name = text ? text : ""; }
    const CmCString& getDescription() const { return description; }
    void setDescription(const char* text) { description = text ? text : ""; }

    bool isUndoable() const { return undoable; }
    void setUndoable(bool state) { undoable = state; }
    // The object that receives the executor messages; not counted.
    CmObject* getExecutor() const { return executor; }
    void setExecutor(CmObject* object) { executor = object; }

    // Appends; the list takes over the caller's reference.
    void addSubAction(GAction* action);
    const CmLinkedList& getSubActions() const { return subActions; }

    // Thin calls on the attribute set. Numbers read 0 when absent, texts and objects null.
    int64 getInt(const char* attribute) const;
    void setInt(const char* attribute, int64 value);
    double getFloat(const char* attribute) const;
    void setFloat(const char* attribute, double value);
    const char* getString(const char* attribute) const;
    // owned: the attribute takes over the caller's reference; otherwise it holds the object without one.
    void setObject(const char* attribute, CmObject* object, bool owned);
    // The object, or the framework object behind an interface value.
    CmObject* getObject(const char* attribute) const;
    void setPointer(const char* attribute, void* pointer);
    void* getPointer(const char* attribute) const;
    void removeAttribute(const char* attribute);
    void clearAttributes();

    // A new action (reference count 1) with the texts and a copy of the attributes.
    GAction* duplicate() const;

    // Sub-actions first, in order (those that stay not undoable are dropped), then "Execute" to the
    // executor; remaining sub-actions make the action undoable. True.
    bool execute();
    // Sub-actions from the last, then "Undo". True.
    bool undo();
    // Sub-actions from the first, then "Redo". True.
    bool redo();

    // This action or any sub-action at any depth has an executor / uses that executor.
    bool hasExecutor() const;
    bool usesExecutor(const CmObject* object) const;
    // Removes the action from the subtree; a sub-action that held it and has no executor left goes too.
    bool removeSubAction(GAction* action);
    // Every sub-action in pre-order (not this action). True.
    bool collectSubActions(CmContainer& out) const;
    int32 countSubActions(bool deep) const;
    // The first sub-action in pre-order that the filter accepts, or null.
    GAction* findSubAction(GActionFilter& filter) const;

    // Asks the executor and every sub-action to write into the text; true when any answered exactly 1.
    bool queryDescription(CmString& text);

    // "Interpret" along the command dispatch chain: > 0 done, 0 not taken, < 0 failed. -1 without
    // sending while the messenger's delivery is suspended (a document window is being activated).
    int32 interpret();
    // "CanInterpret" along the chain; true for an answer > 0.
    bool canInterpret();

private:
    // Sends the message with "Action" = this action (not counted) to the executor; its answer, 0 without one.
    int32 tellExecutor(const char* message, CmString* text = nullptr);
    int32 dispatch(const char* message);

    bool undoable;
    CmObject* executor;
    CmCString description;
    CmCString category;
    CmCString name;
    FAttributeSet attributes;
    CmLinkedList subActions;
};
