/*
 * Merges the dialog's skin text into the UI wizard at start-up, then builds each setup window from
 * the template in it. The constructor makes the controller first, because the wizard needs it to
 * bind the named controls and to decide which variant of the template applies. The window then
 * takes its size from the built content. Two references govern the lifetime: the dialog's own on
 * the controller, dropped in the destructor, and the dialog's on itself, dropped by the first
 * close.
 */
#include "standalone/OrbeluneSetupDialog.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "platform/startup/FInitializer.h"
#include "standalone/OrbeluneSetup.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/layout/UView.h"

// The names hybridMode, midiInput and midiReset occur in both variants, so a change to one of
// these controls usually has to be made twice. Attribute values must not contain an apostrophe,
// since every single quote is turned into a double one.
const char* const OrbeluneSetupDialog::kSkinText =
    "<skin>"
    "<scheme>"
    "<color name='valuebar' value='#A0A0A0'/>"
    "<color name='valuebarback' value='#A0A0A0'/>"
    "<color name='valuebarhandle' value='#303030'/>"
    "</scheme>"
    "<template name='OrbeluneSetup'>"
    "<col attach='all'>"
    "<variant condition='drexMode'>"
    "<decor style='groupframe' title='AUDIO' attach='all'>"
    "<col attach='all'>"
    "<optmenu name='drexDevice' size='0,0,300,22' title='Drex Device' style='border title-left' displaywidth='200'"
    " attach='top left'/>"
    "<view name='routingMatrix' size='0,0,300,100' attach='all'/>"
    "<switch name='drexControlPanel' title='Drex Control Panel' style='push' attach='left bottom'/>"
    "</col>"
    "</decor>"
    "<decor style='groupframe' title='MIDI' attach='left right bottom'>"
    "<col attach='all'>"
    "<view size='0,0,300,1' attach='left right top'/>"
    "<checkbox name='hybridMode' title='Enable Hybrid Rewire Mode (requires restart!)'/>"
    "<optmenu name='midiInput' size='0,0,300,22' title='MIDI Input' style='border title-left' displaywidth='200'"
    " attach='left bottom'/>"
    "<switch name='midiReset' title='Reset MIDI' style='push' attach='left bottom'/>"
    "</col>"
    "</decor>"
    "<decor style='groupframe' title='TEMPO' attach='left right bottom'>"
    "<view size='0,0,300,1' attach='left right top'/>"
    "<row>"
    "<label title='Tempo'/>"
    "<valuebox name='tempo' size='0,0,49,25' style='border popup-slider horiz-valuebar'/>"
    "<view size='0,0,20,25'/>"
    "<label title='Time Sign.'/>"
    "<valuebox name='sigNumerator' size='0,0,45,25' style='border popup-slider horiz-valuebar'/>"
    "<valuebox name='sigDenominator' size='0,0,45,25' style='border popup-slider horiz-valuebar'/>"
    "</row>"
    "</decor>"
    "</variant>"
    "<variant condition='NOT drexMode'>"
    "<decor style='groupframe' title='MIDI' attach='all'>"
    "<col attach=''>"
    "<checkbox name='hybridMode' title='Enable Hybrid Rewire Mode (requires restart!)'/>"
    "<optmenu name='midiInput' size='0,0,300,22' title='MIDI Input' style='border title-left' displaywidth='200'"
    " attach=''/>"
    "<switch name='midiReset' title='Reset MIDI' style='push' attach=''/>"
    "</col>"
    "</decor>"
    "</variant>"
    "<align size='0,0,300,30' style='right bottom' attach='right bottom left'>"
    "<switch name='close' title='Close' style='push'/>"
    "</align>"
    "</col>"
    "</template>"
    "</skin>";

namespace orbelune_setup_dialog {

const UTranslatableText kTitle = {"Preferences"};
// Left, top, right, bottom: 340 by 340 at first. The size remains only when the template yields no
// view.
const URect kFrame(40, 60, 380, 400);
// The content follows the window's four edges.
const int32 kAttachAll = 0xF00;
// The window may grow by this much beyond the content's size.
const int32 kExtraWidth = 50;
const int32 kExtraHeight = 150;

// Must have run before a dialog is constructed, or the wizard has no template to build. The
// temporary string lives just until the call returns.
bool mergeSkinText() { return UIWizard::getInstance()->loadDescriptionText(OrbeluneSetupDialog::getSkinText().text()); }

FInitializer skinHook(&mergeSkinText, "OrbeluneSetup");

} // namespace orbelune_setup_dialog

using namespace orbelune_setup_dialog;

CmCString OrbeluneSetupDialog::getSkinText()
{
    CmCString text(kSkinText);
    // For example, name='tempo' becomes name="tempo".
    text.replace('\'', '"');
    return text;
}

OrbeluneSetupDialog::OrbeluneSetupDialog()
    : UPanel(kFrame, kDialogStyle, kTitle.getText()), controller(nullptr), open(true)
{
    // The dialog keeps a reference of its own on the controller, so that the controller outlives every
    // call of the dialog into it; the built views hold theirs.
    controller = new OrbeluneSetup();
    UView* view = UIWizard::getInstance()->createView("OrbeluneSetup", controller, nullptr);
    controller->setOwnerWindow(this);
    if (view) {
        addView(view);
        const URect& size = view->getFrame();
        setWindowSize(UPoint(size.getWidth(), size.getHeight()));
        // Attached only after the window has been fitted, so that the fitting itself does not
        // stretch the content.
        view->setAttach(kAttachAll);
        const int32 width = getSize().getWidth();
        const int32 height = getSize().getHeight();
        // The fitted size is also the minimum: a window of 320 by 300 can grow to 370 by 450 but
        // not shrink.
        setSizeLimits(URect(width, height, width + kExtraWidth, height + kExtraHeight));
    }
    setAlwaysOnTop(true);
}

OrbeluneSetupDialog::~OrbeluneSetupDialog()
{
    // Sent first, while the controller is still held.
    signal(2);
    // Views may keep the controller alive beyond this point, so its uncounted window pointer is
    // cleared before the release.
    controller->setOwnerWindow(nullptr);
    controller->release();
}

void OrbeluneSetupDialog::close()
{
    // Keeps the object alive until the end of the method, since decRef may drop the last other
    // reference.
    CmRef<OrbeluneSetupDialog> hold(this);
    UPanel::close();
    // The flag makes a second close harmless to the count: the self-reference is given up once.
    if (open) {
        open = false;
        decRef();
    }
}
