// The skin manager. This form holds the defined condition names and evaluates conditions; loading,
// variables and building join it with the skin subsystem.
#pragma once

#include "core/CmObject.h"
#include "core/CmCString.h"
#include "core/CmRef.h"

#include <vector>

class UHandler;
class UIDescription;
class UIWizardListener;

class UIWizard : public CmObject
{
    CM_CLASS_UNREGISTERED(UIWizard, CmObject)
public:
    UIWizard();
    ~UIWizard();

    // The process-wide skin manager, made by the first call; `peekInstance` answers null until then.
    static UIWizard* getInstance();
    static UIWizard* peekInstance();

    // Adds the name unless it already holds.
    void define(const char* name);
    // Removes the first defined name equal to it.
    void undefine(const char* name);
    void clearDefines();
    // A defined name (default case mode), or exactly "WINDOWS".
    bool isDefined(const char* name) const;

    // Blank-separated names joined by "NOT", "AND" and "OR", combined strictly from left to right; an
    // empty condition is false. Names that a controller answers come with the controllers.
    bool evaluateCondition(const char* condition, UHandler* controller) const;

    // The skin description; an empty one is made on first use.
    UIDescription* getDescription();
    // The description, or null while there is none.
    UIDescription* peekDescription() const { return description.get(); }
    // Holds the new description (null leaves none); a new one reads its presets, and its scheme cursors.
    void setDescription(UIDescription* newDescription);

    // Objects told that the description was reloaded, in the order they were added (not owned).
    void addListener(UIWizardListener* listener);
    void removeListener(UIWizardListener* listener);
    void notifyListeners();

private:
    UIWizard(const UIWizard&) = delete;

    std::vector<CmCString> defines; // in the order of definition
    CmRef<UIDescription> description;
    std::vector<UIWizardListener*> listeners;
};

// An object that follows the skin: made, it joins the listeners of the skin manager (which it makes when
// there is none); destroyed, it leaves them.
class UIWizardListener
{
public:
    UIWizardListener();
    virtual ~UIWizardListener();
    // The skin description was reloaded.
    virtual void descriptionChanged() = 0;
    // Never sent by the skin manager.
    virtual void descriptionChanging() {}

private:
    UIWizardListener(const UIWizardListener&) = delete;
    UIWizardListener& operator=(const UIWizardListener&) = delete;
};
