// A view that a script draws: its script runs with "port" drawing into the view and "view" describing it,
// then the view draws as every view does.
#pragma once

#include "core/CmRef.h"
#include "ui/skin/scripts/UIScriptContext.h"
#include "ui/views/layout/UView.h"

class UGraphicsView : public UView
{
    CM_CLASS_UNREGISTERED(UGraphicsView, UView)
public:
    // Holds the script (null: a plain view).
    UGraphicsView(const URect& frame, const char* title, UIScript* script);
    ~UGraphicsView();

    void draw(const URect& updateRect) override;

    UIScript* getScript() const { return script.get(); }

private:
    CmRef<UIScript> script;
};
