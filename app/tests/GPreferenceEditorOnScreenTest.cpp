// The preference editor on a real display, run as the program runs it: the page tree with the selected
// page, the header over the page in its own colour, a click on another page that shows its rows, and a
// click on OK that applies the edit and ends the dialog.
#include "app/preferences/GPreferenceEditor.h"
#include "app/tests/PreferenceEditorTestSupport.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTreeEntry.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/handlers/UControlLook.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using namespace preditortest;

namespace {

// The point of the view, in screen coordinates.
POINT screenPoint(UView* view, int32 x, int32 y)
{
    UPoint p(x, y);
    view->localToScreen(p);
    return POINT{p.h, p.v};
}

uint32 rgb(const UColor& c) { return (uint32(c.getRed() >> 8) << 16) | (uint32(c.getGreen() >> 8) << 8) | uint32(c.getBlue() >> 8); }

} // namespace

class OnScreenPreferenceEditor : public preditortest::EditorFixture
{
};

TEST_F(OnScreenPreferenceEditor, APersonPicksAPageTicksARowAndConfirms)
{
    preftest::Owner::reset(0);
    int32 step = 0;
    // What the last click does once it has travelled through the display server; the next step waits for it.
    std::function<bool()> clicked;
    uint32 headerPixel = 0;
    uint32 headerColour = 1;
    GTreeEntry* afterClick = nullptr;
    UCheckBox* ticked = nullptr;
    UController::ModalResponder previous = UController::setModalResponder([&](UWindow* window, int32) {
        auto running = cmCast<GPreferenceEditor>(window);
        if (!running)
            return false;
        GTreeViewer* viewer = running->getViewer();
        if (clicked && !clicked())
            return uctest::awaitInput("the click of step " + std::to_string(step - 1) + " to reach the editor");
        clicked = nullptr;
        std::vector<INPUT> inputs;
        switch (step++) {
        case 0: {
            HWND handle = running->getWindowHandle();
            ShowWindow(handle, SW_SHOWNORMAL);
            SetForegroundWindow(handle);
            running->redraw(false);
            uctest::pumpMessages(5);
            UTextDisplay* header = running->getHeader();
            UPoint inside(header->getWidth() - 4, header->getHeight() / 2);
            header->localToParent(inside);
            for (UView* v = header->getParent(); v && v != running; v = v->getParent())
                v->localToParent(inside);
            headerPixel = uctest::screenPixel(handle, inside.h, inside.v);
            headerColour = rgb(UControlLook::getScheme(running).getBrush(UScheme::kColorPreferenceHeader).getColor());
            // A click on the name of "Audio" in the page tree.
            URect rect;
            viewer->getEntryRectOfRow(viewer->getEntryRow(page("Audio")), rect);
            uctest::pushClick(inputs, screenPoint(viewer, rect.left + 6, rect.top + 8));
            SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
            clicked = [this, viewer] { return viewer->getCurrentEntry() == page("Audio"); };
            return true;
        }
        case 1: {
            afterClick = viewer->getCurrentEntry();
            // Back to "General", where the row "Beta" is ticked with a click.
            URect rect;
            viewer->getEntryRectOfRow(viewer->getEntryRow(page("General")), rect);
            uctest::pushClick(inputs, screenPoint(viewer, rect.left + 6, rect.top + 8));
            SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
            clicked = [this, viewer, running] {
                return viewer->getCurrentEntry() == page("General") && row("Beta", running);
            };
            return true;
        }
        case 2: {
            ticked = row("Beta", running);
            if (ticked)
                uctest::pushClick(inputs, screenPoint(ticked, 6, ticked->getHeight() / 2));
            SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
            clicked = [&ticked] { return !ticked || ticked->getValue() != 0; };
            return true;
        }
        case 3: {
            UDialogButton* ok = UModalDialog::findControlByTag(running, GPreferenceEditor::kOkTag);
            if (ok && ok->getControlHandle()) {
                RECT r;
                GetWindowRect(ok->getControlHandle(), &r);
                uctest::pushClick(inputs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            }
            SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
            clicked = [] { return false; }; // OK ends the editor
            return true;
        }
        default:
            return false;
        }
    });
    // The editor the test's fixture would open is the manager's: run it as the program does.
    scope.manager->openEditor(nullptr);
    UController::setModalResponder(previous);
    EXPECT_GE(step, 4);
    EXPECT_EQ(headerColour, headerPixel);
    EXPECT_EQ(page("Audio"), afterClick);
    EXPECT_NE(nullptr, ticked);
    // OK took the ticked row into the owner's setting.
    EXPECT_EQ(1, preftest::Owner::setting());
}
