/*
 * Turns the studio's panel list into a column of equally wide buttons and a press back into a
 * panel index. The index travels in the button's tag: the constructor adds kFirstTag, update
 * subtracts it again and hands the rest to toggleDevicePanel. Layout runs from the inside out,
 * with buttons first, then the column, then the window.
 */
#include "studio/devices/PPanelStrip.h"

#include "core/CmCString.h"
#include "core/CmTranslation.h"
#include "studio/devices/PStudio.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/layout/URowColumn.h"

#include <algorithm>
#include <vector>

namespace panel_strip {

const uint32 kWindowStyle = 0x20D2;
const int32 kLayoutFlags = 2;
const int32 kFrameStyle = 2;
const int32 kSpacing = 2;

int32 buttonHeight()
{
    if (UScheme* scheme = UScheme::getCurrent())
        return scheme->getMetric(UScheme::kMetricButtonHeight);
    // Without a current scheme a temporary default one supplies the height.
    return UScheme().getMetric(UScheme::kMetricButtonHeight);
}

} // namespace panel_strip

PPanelStrip::PPanelStrip()
    : UPanel(URect(0, 400, 100, 800), panel_strip::kWindowStyle, CmTranslation::translate("Devices"))
{
    const int32 height = panel_strip::buttonHeight();
    URowColumn* column = new URowColumn(URect(0, 0, getWidth(), getHeight()), panel_strip::kLayoutFlags);
    column->setSpacing(panel_strip::kSpacing, panel_strip::kSpacing);

    std::vector<UTextButton*> buttons;
    PStudio* studio = PStudio::getCurrent();
    const int32 count = studio ? studio->countDevicePanels() : 0;
    for (int32 i = 0; i < count; ++i) {
        CmCString name;
        if (!studio->getDevicePanelName(i, name))
            continue;
        UTextButton* button =
            new UTextButton(URect(0, 0, 100, height), 0, nullptr, CmTranslation::translate(name.text()));
        button->sizeToFit();
        // The tag carries the list index, not the button's place in the column. If entry 1 is
        // skipped, entry 2 still gets tag 1002 and opens the right panel.
        button->setTarget(this, kFirstTag + i);
        column->addView(button);
        buttons.push_back(button);
    }
    // The common width is known only after the last button has been fitted to its text, hence the
    // second pass.
    int32 widest = 0;
    for (UTextButton* button : buttons)
        widest = std::max(widest, button->getWidth());
    for (UTextButton* button : buttons) {
        URect frame = button->getFrame();
        frame.right = frame.left + widest;
        column->resizeChild(button, frame, false);
    }
    column->sizeToFit(0, 0);

    URect background = column->getFrame();
    background.moveTo(UPoint(0, 0));
    addView(new UFrame(background, panel_strip::kFrameStyle, nullptr));
    addView(column);

    const int32 width = column->getWidth();
    setWindowSize(UPoint(width, column->getHeight()));
    const URect desktop = UDesktop::getScreenRect();
    setPosition(UPoint(desktop.right - width, desktop.top + 100));
    show();
}

void PPanelStrip::update(CmObject* subject, int32)
{
    UValue* value = cmCast<UValue>(subject);
    if (!value)
        return;
    const int32 tag = static_cast<UValueInterface*>(value)->getTag();
    if (tag < kFirstTag)
        return;
    if (PStudio* studio = PStudio::getCurrent())
        studio->toggleDevicePanel(tag - kFirstTag);
}

void PPanelStrip::close()
{
    // Read before the base class closes the window. A second close finds no handle and so does not
    // release twice; the release comes last because it may destroy the strip.
    const bool open = getWindowHandle() != nullptr;
    UPanel::close();
    if (open)
        release();
}
