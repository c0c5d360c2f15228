// A variable of the skin builder: a name (borrowed from whoever made the variable, who keeps it alive
// longer) and a value. "for" and "mutable" elements put variables on the skin manager's stack for the
// length of their children.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/CmVariant.h"

class UIWizardVariable : public CmObject
{
    CM_CLASS_UNREGISTERED(UIWizardVariable, CmObject)
public:
    explicit UIWizardVariable(const CmCString* name = nullptr) : name(name) {}
    UIWizardVariable(const UIWizardVariable& other) : CmObject(other), name(other.name), value(other.value) {}

    const CmCString* getName() const { return name; }
    CmVariant& getValue() { return value; }
    const CmVariant& getValue() const { return value; }

    // The value as substitution writes it: a text as it is, an integer in decimal, a floating value with
    // two decimals; nothing for any other kind.
    void formatValue(CmCString& out) const;

private:
    const CmCString* name;
    CmVariant value;
};
