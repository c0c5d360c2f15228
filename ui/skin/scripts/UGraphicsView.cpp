/*
 * Runs the held script on every draw and ignores its result, so the base view draws even after a
 * failure.
 */
#include "ui/skin/scripts/UGraphicsView.h"

#include "ui/skin/scripts/UIScriptContext.h"

UGraphicsView::UGraphicsView(const URect& frame, const char* title, UIScript* script)
    : UView(frame, title), script(script)
{
}

UGraphicsView::~UGraphicsView() {}

void UGraphicsView::draw(const URect& updateRect)
{
    if (script)
        script->run(this);
    UView::draw(updateRect);
}
