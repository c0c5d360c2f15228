#include "edit/manipulators/GManipulationHooks.h"

#include "core/CmStringBuffer.h"
#include "edit/manipulators/GManipulator.h"
#include "edit/viewer/GViewer.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

void GManipulationHook::manipulate(GManipulator*, const UPoint&) {}

//------------------------------------------------------------------------------------------------------------
// GStringFeedbackManipHook
//------------------------------------------------------------------------------------------------------------

GStringFeedbackManipHook::GStringFeedbackManipHook(GManipTextProvider* textProvider, bool owns)
    : provider(textProvider), ownsProvider(owns), lastArea(0, 0, 0, 0)
{
}

GStringFeedbackManipHook::GStringFeedbackManipHook(const GStringFeedbackManipHook& other)
    : GManipulationHook(other), provider(other.provider), ownsProvider(false), lastArea(0, 0, 0, 0)
{
}

GStringFeedbackManipHook::~GStringFeedbackManipHook()
{
    if (ownsProvider)
        delete provider;
}

void GStringFeedbackManipHook::manipulate(GManipulator* manipulator, const UPoint& where)
{
    GViewer* view = manipulator->getTarget();
    if (!view)
        return;
    UWindow* window = view->getWindow();
    UView* surface = window ? static_cast<UView*>(window) : view;
    const int32 phase = manipulator->getPhase();
    if ((phase == GManipulator::kMove || phase == GManipulator::kEnd) && !lastArea.isEmpty()) {
        manipulator->getOverlay().drawArea(lastArea, surface, true);
        lastArea.set(0, 0, 0, 0);
    }
    if (phase == GManipulator::kEnd)
        return;
    CmStringBuffer text;
    if (!provider || !provider->getText(view, where, text)) {
        lastArea.set(0, 0, 0, 0);
        return;
    }
    UPoint q(where);
    if (window)
        view->localToWindow(q);
    q.h += 15;
    q.v += 2;
    UScheme* scheme = view->getScheme();
    UFont font(scheme ? scheme->getFont(UScheme::kFontSmallData) : UFont());
    font.setMode(0);
    font.setColor(UColor(UColor::kBlack));
    UDrawPort* port = manipulator->openOverlayPort(surface);
    if (!port)
        return;
    port->setFont(font);
    URect box;
    port->getStringRect(text.getText(), box);
    if (box.isEmpty())
        UDrawPort::measureStringRect(font, text.getText(), box);
    box.left -= 5;
    box.right += 5;
    q.v += box.getHeight();
    box.offset(q.h - box.left, q.v - box.top);
    lastArea = box;
    port->setFillColor(UColor::kWhite);
    port->fillRect(box);
    port->setPenColor(UColor::kBlack);
    port->frameRect(box);
    port->drawStringInRect(text.getText(), box, 0, 0);
    port->release();
}

//------------------------------------------------------------------------------------------------------------
// GCrossHairCursorManipHook
//------------------------------------------------------------------------------------------------------------

void GCrossHairCursorManipHook::manipulate(GManipulator* manipulator, const UPoint& where)
{
    GViewer* viewer = manipulator->getTarget();
    if (!viewer)
        return;
    UPoint p(where);
    if (GViewer* outer = viewer->findParentViewer()) {
        viewer->localToWindow(p);
        outer->windowToLocal(p);
        viewer = outer;
    }
    switch (manipulator->getPhase()) {
    case GManipulator::kBegin:
        viewer->showCrossHair(p, manipulator, false, false);
        break;
    case GManipulator::kMove: {
        UPoint shown;
        if (viewer->getCrossHairPoint(shown))
            viewer->moveCrossHair(p, manipulator, false);
        else
            viewer->showCrossHair(p, manipulator, false, false);
        break;
    }
    case GManipulator::kEnd:
        viewer->hideCrossHair(false);
        break;
    default:
        break;
    }
}
