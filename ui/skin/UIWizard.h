// The skin manager. This form holds the defined condition names and evaluates conditions; loading,
// variables and building join it with the skin subsystem.
#pragma once

#include "core/CmObject.h"
#include "core/CmCString.h"

#include <vector>

class UHandler;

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

private:
    UIWizard(const UIWizard&) = delete;

    std::vector<CmCString> defines; // in the order of definition
};
