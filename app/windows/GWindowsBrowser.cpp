/*
 * Shows the application's open windows as a tree and runs commands on them, in a document window
 * or a modal dialog that embeds the same view. A button press reaches the view as a value change;
 * the view resets the button, then hands a closing tag to its host window or runs the command on
 * the windows the mode picks. Commands set static switches of UWindow for following a minimize and
 * for closing, and put the former settings back. The document window reads its placement from the
 * settings group when it is made and writes it in close.
 */
#include "app/windows/GWindowsBrowser.h"

#include "app/help/UHelpButton.h"
#include "app/help/UOnlineHelp.h"
#include "app/windows/GWindowsInformer.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmLinkedList.h"
#include "edit/treeview/GTreeView.h"
#include "edit/treeview/GTreeViewerBase.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/startup/FInitializer.h"
#include "ui/controls/buttons/UOptionToggle.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"


namespace gwindowsbrowser {

const char* const kGroup = "GWindowsBrowser";
const int32 kDefaultSize = 350;
// The tree viewer's options: every entry kept expanded, full-row highlight, selections reported.
const uint32 kViewerOptions = 0x43A;
// The scrolling frame's style and header height.
const int32 kTreeStyle = 0x13;
const int32 kTreeHeader = 0x10;
// The document window's style.
const uint32 kWindowStyle = 0x420F3;
const uint32 kDialogStyle = 0x2000;
const int32 kDialogWidth = 450;
// Bounds both the stored size that is accepted and the size limits of the window, so the two agree
// on the largest size.
const int32 kMaxSize = 1000;

// The constructor of this static object hands registerDefaults over during static initialization;
// nothing else here calls that function.
FInitializer gDefaults(&GWindowsBrowser::registerDefaults, kGroup);

// Null when there is no settings pool, so the callers test the result and go on without stored
// values.
FDefaults* group()
{
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getDefaults(kGroup, 0, true) : nullptr;
}

// A missing view or a view without a scheme falls back on the standard scheme, so the layout code
// can ask without testing first.
int32 metric(const UView* view, int32 index)
{
    const UScheme* scheme = view ? view->getScheme() : nullptr;
    return scheme ? scheme->getMetric(index) : UScheme::getStandard().getMetric(index);
}

// The width of the button column.
int32 columnWidth(const UView* view) { return int32(metric(view, UScheme::kMetricButtonWidth) * 1.5); }

// A pressed button's value: code 1 with the value above its minimum.
UValue* pressedValue(CmObject* subject, int32 changeCode)
{
    // Lets through a press and nothing else. The test against the minimum matters because update
    // sets the button back to its minimum: if that change is reported too, it is not taken for a
    // second press.
    UValue* value = cmCast<UValue>(subject);
    if (!value || changeCode != 1 || value->getValue() == value->getMin())
        return nullptr;
    return value;
}

// View, window and dialog all decide by this test, so they agree on what ends the browser. Tag -1
// closes like kOk, but only kOk makes the dialog activate a window.
bool isCloseTag(int32 tag) { return tag == GWindowsBrowserView::kOk || tag == -1; }

} // namespace gwindowsbrowser

namespace gwb = gwindowsbrowser;

//------------------------------------------------------------------------------------------------------------
// View
//------------------------------------------------------------------------------------------------------------

GWindowsBrowserView::GWindowsBrowserView(const URect& frame, bool inDialog)
    : UView(frame, nullptr), informer(new GWindowsInformer()), viewer(nullptr), mode(nullptr)
{
    const int32 m0 = gwb::metric(this, UScheme::kMetricMargin);
    const int32 m1 = gwb::metric(this, UScheme::kMetricButtonHeight);
    const int32 w = gwb::columnWidth(this);
    URect local;
    getLocalRect(local);

    // The tree leaves room on the right for a margin, the button column and another margin. With a
    // width of 350, m0 of 10 and w of 120 the tree runs from 10 to 210 and the buttons from 220 to
    // 340.
    URect treeRect(local.left + m0, local.top + m0, local.right - m0 - (m0 + w), local.bottom - m0);
    GTreeView* tree = new GTreeView(treeRect, informer, gwb::kViewerOptions, gwb::kTreeStyle, gwb::kTreeHeader);
    // A plain pointer into the tree view, without a reference of its own, so it must not be used
    // once that view has gone.
    viewer = tree->getViewer();
    addView(tree);
    tree->setAttach(kAttachAll);

    // Buttons keep to the right edge (attached top and right) so that the column never runs into the
    // tree as the window widens.
    const int32 columnAttach = kAttachTop | kAttachRight;
    const int32 left = local.getWidth() - m0 - w;
    const int32 right = local.getWidth() - m0;
    // Returns the button's bottom edge, from which the next one is placed. With m0 of 10 and m1 of
    // 20, "OK" spans 10 to 30, the toggle 50 to 65 and the next button 75 to 95.
    auto addButton = [&](int32 top, int32 tag, const char* title) {
        UTextButton* button = new UTextButton(URect(left, top, right, top + m1), 0, nullptr, CmTranslation::translate(title));
        // Makes this view the receiver of the press; the tag is what update later tells the
        // buttons apart by.
        button->setTarget(this, tag);
        button->setAttach(columnAttach);
        addView(button);
        return top + m1;
    };
    int32 bottom = addButton(m0, kOk, "OK");

    // The order has to match the Mode enum, because the chosen index is compared with kCascaded
    // and kAll. The null ends the list.
    const char* modes[] = {CmTranslation::translate("Selected"), CmTranslation::translate("Cascaded"),
                           CmTranslation::translate("All"), nullptr};
    mode = new UStringListValue(modes);
    const int32 toggleTop = bottom + 2 * m0;
    UOptionToggle* toggle = new UOptionToggle(URect(left, toggleTop, right, toggleTop + m1 - m0 / 2), 0, mode,
                                              CmTranslation::translate("Mode"), 3 * w / 4);
    mode->decRef(); // the toggle holds the only reference
    toggle->setAttach(columnAttach);
    addView(toggle);
    bottom = toggleTop + m1 - m0 / 2;

    // In the dialog this button takes the next place and moves those below it down by one button
    // and one margin.
    if (inDialog)
        bottom = addButton(bottom + m0, kActivate, "Activate");
    bottom = addButton(bottom + m0, kMinimize, "Minimize");
    bottom = addButton(bottom + m0, kRestore, "Restore");
    addButton(bottom + m0, kClose, "Close Windows");

    // Without online help there is no button. Unlike the others it keeps to the bottom edge, so a
    // taller window widens the gap above it.
    if (UOnlineHelp::getInstance()) {
        const int32 helpBottom = local.getHeight() - m0;
        UHelpButton* help = new UHelpButton(URect(left, helpBottom - m1, right, helpBottom), 0, nullptr, "window/windows");
        help->setAttach(kAttachBottom | kAttachRight);
        addView(help);
    }
    sizeToFit(m0, m0);
}

// A copy has neither viewer nor mode. The code that reads the mode tests for null and then works
// on the selection, as in mode "Selected".
GWindowsBrowserView::GWindowsBrowserView(const GWindowsBrowserView& other)
    : UView(other), informer(other.informer), viewer(nullptr), mode(nullptr)
{
    informer->incRef();
}

GWindowsBrowserView::~GWindowsBrowserView()
{
    // Gives back the one reference this view holds, from new in the first constructor or from
    // incRef in the copy.
    informer->release();
    informer = nullptr;
}

void GWindowsBrowserView::update(CmObject* subject, int32 changeCode)
{
    UValue* value = gwb::pressedValue(subject, changeCode);
    if (!value) {
        UView::update(subject, changeCode);
        return;
    }
    // A command may close the window this view sits in. The two references keep the view and the
    // button's value alive until this function returns.
    CmRef<GWindowsBrowserView> self(this);
    CmRef<UValue> held(value);
    value->setValue(value->getMin()); // the button is back at rest before anything closes
    const int32 tag = value->getTag();
    if (gwb::isCloseTag(tag)) {
        // The host decides what closing means, as the dialog activates a window first and the
        // document window does not. The value is already back at its minimum, which does no harm
        // because the hosts test the code and the tag.
        if (UWindow* window = getWindow())
            window->update(value, 1);
        return;
    }
    runCommand(tag);
}

void GWindowsBrowserView::collectTargets(CmContainer& out)
{
    if (mode && mode->getValue() == kAll)
        informer->collectWindows(out);
    else
        informer->collectSelection(out, true, nullptr);
}

void GWindowsBrowserView::runCommand(int32 tag)
{
    // The call returns the former setting, which each way out of this function puts back. In mode
    // "Cascaded" the switch is on while the windows are minimized or restored.
    const bool cascade = UWindow::setFollowMinimize(mode && mode->getValue() == kCascaded);
    CmLinkedList targets; // refers only
    collectTargets(targets);
    switch (tag) {
    case kActivate: {
        // In mode "All" the targets are all windows of the tree, so the window to bring forward is
        // read from the selection separately. With nothing selected no window is activated, but
        // the targets are still restored.
        CmLinkedList selected;
        informer->collectSelection(selected, true, nullptr);
        if (UWindow* first = cmCast<UWindow>(selected.getCount() > 0 ? selected.at(0) : nullptr))
            first->activateWindow();
        for (int32 i = 0; i < targets.getCount(); ++i)
            static_cast<UWindow*>(targets.at(i))->setMinimized(false);
        break;
    }
    case kMinimize:
        for (int32 i = 0; i < targets.getCount(); ++i) {
            UWindow* window = static_cast<UWindow*>(targets.at(i));
            // One target goes straight to minimized; with two or more, each is taken out of the
            // maximized state first.
            if (targets.getCount() > 1)
                window->setMaximized(false);
            window->setMinimized(true);
        }
        break;
    case kRestore:
        for (int32 i = 0; i < targets.getCount(); ++i)
            static_cast<UWindow*>(targets.at(i))->setMinimized(false);
        break;
    case kClose: {
        // Closing a window rebuilds the tree and may close this browser: the windows are taken from a copy,
        // each held while it is asked, and the browser's own window is asked last.
        const bool override = UWindow::setCloseOverride(true);
        CmLinkedList closing;
        // The list gives back a reference for each element when it goes out of scope, so the loop
        // below adds one per window before handing it over. That keeps a window valid even if
        // closing an earlier one takes it away.
        closing.setOwnership(CmContainer::kOwnsElements);
        CmLinkedList windows; // refers only
        // Mode "All" asks just the top-level windows here, not the windows owned by others that
        // the targets also contain.
        if (mode && mode->getValue() == kAll)
            GWindowsInformer::collectTopLevelWindows(windows);
        else
            windows.appendAll(targets);
        for (int32 i = 0; i < windows.getCount(); ++i) {
            windows.at(i)->incRef();
            closing.add(windows.at(i));
        }
        UWindow* own = getWindow();
        bool closeOwn = false;
        for (int32 i = 0; i < closing.getCount(); ++i) {
            UWindow* window = static_cast<UWindow*>(closing.at(i));
            if (window == own)
                closeOwn = true;
            else
                window->requestClose();
        }
        // Both switches are restored before the browser's own window is asked, while nothing has
        // touched this view yet. That is why this case returns instead of breaking to the reset at
        // the end.
        UWindow::setCloseOverride(override);
        UWindow::setFollowMinimize(cascade);
        if (closeOwn && own) {
            // Last, and this view may go with it.
            const bool again = UWindow::setCloseOverride(true);
            // Keeps the window object through its own closing. After the request no member of this
            // view is read, only locals and a static function.
            CmRef<UWindow> heldOwn(own);
            own->requestClose();
            UWindow::setCloseOverride(again);
        }
        return;
    }
    default:
        break;
    }
    UWindow::setFollowMinimize(cascade);
}

//------------------------------------------------------------------------------------------------------------
// Document window
//------------------------------------------------------------------------------------------------------------

GWindowsBrowserWindow::GWindowsBrowserWindow()
    : UDocWindow(URect(0, 0, gwb::kDefaultSize, gwb::kDefaultSize), gwb::kWindowStyle,
                 CmTranslation::translate("Windows")),
      view(nullptr)
{
    URect local;
    view = new GWindowsBrowserView(getLocalRect(local), false);
    view->setAttach(kAttachAll);
    addView(view);

    if (FDefaults* defaults = gwb::group()) {
        // A size beyond the window's limits or a place no window can have is refused: the window centres.
        int32 x = -1, y = 0, width = gwb::kDefaultSize, height = gwb::kDefaultSize;
        defaults->readInt("Width", 1, gwb::kMaxSize, width);
        defaults->readInt("Height", 1, gwb::kMaxSize, height);
        // An XPos of -1 means no stored place, as registerDefaults sets it; YPos is then not even
        // read. The stored size is applied only together with a place, so a centred window keeps
        // its 350 by 350.
        const bool placed =
            defaults->readInt("XPos", UDesktop::kMinWindowCoordinate, UDesktop::kMaxWindowCoordinate, x) && x != -1 &&
            defaults->readInt("YPos", UDesktop::kMinWindowCoordinate, UDesktop::kMaxWindowCoordinate, y);
        if (!placed) {
            centerOnScreen();
        } else {
            setPosition(UPoint(x, y));
            setWindowSize(UPoint(width, height));
            // The stored place may belong to a monitor that is no longer connected, so this
            // follows once position and size are set.
            UDesktop::moveWindowOntoMonitor(this);
        }
    }
    const int32 m0 = gwb::metric(this, UScheme::kMetricMargin);
    const int32 m1 = gwb::metric(this, UScheme::kMetricButtonHeight);
    // The smallest size is twice the button column wide and seven margins and six buttons high.
    // With m0 of 10, m1 of 20 and a column of 120 that is 240 by 190.
    setSizeLimits(URect(2 * gwb::columnWidth(this), 7 * m0 + 6 * m1, gwb::kMaxSize, gwb::kMaxSize));
    show();
}

GWindowsBrowserWindow::~GWindowsBrowserWindow() {}

void GWindowsBrowserWindow::close()
{
    // The placement is read while the native window is still there.
    if (FDefaults* defaults = gwb::group()) {
        UPoint size, position;
        getWindowSize(size);
        getPosition(position);
        // These are the keys the constructor reads the next time. Without a settings pool the
        // window closes and nothing is stored.
        defaults->setInt("Width", size.h);
        defaults->setInt("Height", size.v);
        defaults->setInt("XPos", position.h);
        defaults->setInt("YPos", position.v);
    }
    UDocWindow::close();
}

void GWindowsBrowserWindow::update(CmObject* subject, int32 changeCode)
{
    UValue* value = cmCast<UValue>(subject);
    if (value && changeCode == 1 && gwb::isCloseTag(value->getTag())) {
        requestClose();
        return;
    }
    UDocWindow::update(subject, changeCode);
}

//------------------------------------------------------------------------------------------------------------
// Dialog
//------------------------------------------------------------------------------------------------------------

GWindowsBrowserDialog::GWindowsBrowserDialog()
    : UModalDialog(URect(0, 0, gwb::kDialogWidth, gwb::kDefaultSize), gwb::kDialogStyle,
                   CmTranslation::translate("Windows")),
      view(nullptr)
{
    URect local;
    // Passing true adds the "Activate" button, so the column is taller here than in the document
    // window.
    view = new GWindowsBrowserView(getLocalRect(local), true);
    addView(view);
    sizeToFit(0, 0);
}

void GWindowsBrowserDialog::update(CmObject* subject, int32 changeCode)
{
    UValue* value = cmCast<UValue>(subject);
    if (!value || changeCode != 1 || !gwb::isCloseTag(value->getTag())) {
        UModalDialog::update(subject, changeCode);
        return;
    }
    // Tag -1 skips this and just closes. The activation is posted, not called, because the dialog
    // is still running modally at this point. With an empty selection or no messenger the dialog
    // closes without activating anything.
    if (value->getTag() == GWindowsBrowserView::kOk) {
        CmLinkedList selected;
        view->getInformer()->collectSelection(selected, true, nullptr);
        if (selected.getCount() > 0)
            if (FMessenger* messenger = FMessenger::instance())
                messenger->post(selected.at(0), new FMessage("Activate"));
    }
    requestClose();
}

//------------------------------------------------------------------------------------------------------------
// Opening
//------------------------------------------------------------------------------------------------------------

bool GWindowsBrowser::registerDefaults()
{
    if (FDefaults* defaults = gwb::group()) {
        defaults->initInt("Width", gwb::kDefaultSize);
        defaults->initInt("Height", gwb::kDefaultSize);
        // The constructor of the document window takes this -1 as the sign to centre.
        defaults->initInt("XPos", -1);
        defaults->initInt("YPos", -1);
    }
    return true;
}

void GWindowsBrowser::open()
{
    UController* controller = UController::getInstance();
    // With a main frame window the browser is modal: runModal comes back when the dialog has
    // ended, and release then gives up the reference from new.
    if (controller && controller->getFrameMode() == UController::kMdiFrame) {
        GWindowsBrowserDialog* dialog = new GWindowsBrowserDialog();
        dialog->runModal();
        dialog->release();
        return;
    }
    UDesktop* desktop = UDesktop::getInstance();
    CmLinkedList open;
    if (desktop)
        desktop->collectWindows("GWindowsBrowserWindow", open);
    // An open browser window is brought forward instead of making a second one. Without a desktop
    // the list stays empty, the cast yields null and a new window is made.
    if (UWindow* window = cmCast<UWindow>(open.getCount() > 0 ? open.at(0) : nullptr)) {
        window->activateWindow();
        return;
    }
    new GWindowsBrowserWindow(); // the desktop keeps it while it is open
}
