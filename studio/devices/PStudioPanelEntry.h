// One device panel of the studio: its name (also its identifier), a creation function with its argument,
// and the view the function made, followed until it goes.
#pragma once

#include "core/CmString.h"

class UView;

// Makes the panel's view (with one reference for the caller), or null.
typedef UView* (*PStudioPanelCreator)(void* argument);

class PStudioPanelEntry : public CmString
{
    CM_CLASS_UNREGISTERED (PStudioPanelEntry, CmString)
public:
    PStudioPanelEntry(const char* name, PStudioPanelCreator create, void* argument);
    // Stops following the view.
    ~PStudioPanelEntry();

    // The creation function applied to the argument; a view that comes is recorded and followed (in
    // place of an earlier one). Null when none comes.
    UView* createView();
    // The created view while it exists, else null.
    UView* getView() const { return view; }
    // The view going away (code 2): forgotten.
    void update(CmObject* subject, int32 code) override;

private:
    PStudioPanelEntry(const PStudioPanelEntry&) = delete;
    PStudioPanelEntry& operator=(const PStudioPanelEntry&) = delete;
    void forgetView();

    void* argument;
    UView* view;
    PStudioPanelCreator create;
};
