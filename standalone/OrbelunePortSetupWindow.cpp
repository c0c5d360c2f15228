/*
 * Puts the MIDI port device's own setup panel in a window with a reset button under it. The
 * constructor sizes the window to that panel; a press on the button arrives in update through the
 * reset value and is handed to the device. The window lives on its own reference until the first
 * close gives it up.
 */
#include "standalone/OrbelunePortSetupWindow.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "studio/midi/PMidiPortSetup.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UView.h"

namespace orbelune_port_setup {

const UTranslatableText kWindowTitle = {"MIDI Port Setup"};
const UTranslatableText kResetTitle = {"Reset All Ports..."};
const URect kWindowFrame(60, 80, 400, 300);
const int32 kButtonMargin = 4;

} // namespace orbelune_port_setup

using namespace orbelune_port_setup;

OrbelunePortSetupWindow::OrbelunePortSetupWindow(PMidiPortSetupDevice* device)
    : UPanel(kWindowFrame, kWindowStyle, kWindowTitle.getText()), panel(nullptr), reset(new UValue()), open(true)
{
    reset->setTarget(this, kResetTag, false);
    panel = device ? device->createSetupPanel() : nullptr;
    if (!panel)
        return;
    const URect& area = panel->getFrame();
    const int32 buttonHeight = UScheme::getCurrent() ? UScheme::getCurrent()->getMetric(UScheme::kMetricButtonHeight) : 22;
    const int32 width = area.getWidth();
    // A panel 200 high with a button 22 high gives 200 + 22 + 2 * 4 = 230.
    const int32 height = area.getHeight() + buttonHeight + 2 * kButtonMargin;
    UView* content = new UView(URect(0, 0, width, height));
    panel->setAttach(UView::kAttachAll);
    content->addView(panel);
    UTextButton* button = new UTextButton(URect(kButtonMargin, area.bottom + kButtonMargin, kButtonMargin + 140, area.bottom + kButtonMargin + buttonHeight),
                                          0, reset, kResetTitle.getText());
    button->setAttach(UView::kAttachLeft | UView::kAttachBottom);
    content->addView(button);
    addView(content);
    setWindowSize(UPoint(width, height));
    // Attached only now: content already has its final size, and the resize above could otherwise
    // stretch it.
    content->setAttach(UView::kAttachAll);
    const int32 w = getSize().getWidth();
    const int32 h = getSize().getHeight();
    setSizeLimits(URect(w, h, w + 400, h + 600));
}

OrbelunePortSetupWindow::~OrbelunePortSetupWindow()
{
    signal(2);
    // Detached before the release, since another holder may keep the value longer than this window
    // lives.
    reset->setTarget(nullptr, 0, false);
    reset->release();
}

void OrbelunePortSetupWindow::close()
{
    // hold keeps the window alive until this method ends, even if decRef gives up the last other
    // reference; open lets only the first close do that.
    CmRef<OrbelunePortSetupWindow> hold(this);
    UPanel::close();
    if (open) {
        open = false;
        decRef();
    }
}

void OrbelunePortSetupWindow::update(CmObject* subject, int32 changeCode)
{
    if (subject == reset && reset->getValue() != 0) {
        reset->setValue(0);
        if (PMidiPortSetupDevice* device = PMidiPortSetupDevice::find())
            device->restart();
        return;
    }
    UPanel::update(subject, changeCode);
}
