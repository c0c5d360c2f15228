// The key-command editor drawn in a real window: the key entry field in inverted colours while it has the
// focus.
#include "app/commands/GCommandManager.h"
#include "app/keyeditor/GCommandEditor.h"
#include "app/keyeditor/GCommandEditorView.h"
#include "app/keyeditor/UKeyCodeEdit.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmRef.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"

#include <gtest/gtest.h>

#include <windows.h>


namespace {

uint32 screenRgb(const UColor& c)
{
    return (uint32(c.getRed() >> 8) << 16) | (uint32(c.getGreen() >> 8) << 8) | uint32(c.getBlue() >> 8);
}

class OnScreenEditors : public uctest::ControllerFixture
{
protected:
    cmdtest::ManagerScope scope;
};

} // namespace

TEST_F(OnScreenEditors, TheKeyFieldIsDrawnInInvertedColoursWhileItHasTheFocus)
{
    GCommandManager::getInstance()->addCommand("Transport", "Start", "Start");
    uint32 before = 0, focused = 0, textColor = 0;
    int32 round = 0;
    uctest::ModalResponderScope responder([&](UWindow* window, int32) {
        auto editor = cmCast<GCommandEditor>(window);
        if (!editor)
            return false;
        UKeyCodeEdit* field = editor->getEditorView()->getKeyEdit();
        const URect frame = field->getFrame();
        HWND native = window->getWindowHandle();
        switch (round++) {
        case 0:
            window->redraw(false);
            return true;
        case 1: {
            before = uctest::screenPixel(native, frame.left + 3, frame.top + 3);
            textColor = screenRgb(field->getTextFont().getColor());
            field->onFocusGained();
            window->redraw(false);
            return true;
        }
        case 2:
            focused = uctest::screenPixel(native, frame.left + 3, frame.top + 3);
            window->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc));
            return true;
        default:
            return false;
        }
    });
    GCommandManager::getInstance()->showEditor(false);
    EXPECT_NE(before, focused);
    EXPECT_EQ(textColor, focused) << "the field's background takes the text colour";
}
