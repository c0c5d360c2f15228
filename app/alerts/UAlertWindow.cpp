/*
 * Shows the program's alert as a modal window and gives back the number of the button pressed.
 * run() either hands the alert to the skin's template or creates a UAlertWindow, whose constructor
 * stores the texts and lays out the built-in content. Pressing a button or the check box reaches
 * update(), which writes through the caller's result and option pointers, so both must stay valid
 * while the window is open. The button widths computed for the built-in layout are used again by
 * adoptTemplateView(), which keeps the buttons and exchanges the rest.
 */
#include "app/alerts/UAlertWindow.h"

#include "app/UApplication.h"
#include "app/alerts/UAlertController.h"
#include "app/alerts/UMainThreadRequest.h"
#include "core/CmLanguage.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/containers/CmArray.h"
#include "platform/UAlert.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/bitmaps/UIconBitmap.h"
#include "ui/platform/drawing/UTextLayout.h"
#include "ui/platform/input/UWaitCursor.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UAlignView.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/display/UImage.h"
#include "ui/views/layout/URowColumn.h"
#include "ui/views/text/UTextView.h"

#include <algorithm>
#include <string>

namespace ualertwindow {

const UTranslatableText kAlertOk = {"OK"};
const UTranslatableText kAlertDoNotShow = {"Do not show this message again"};

// The frame and style bits of the built-in window.
const URect kAlertFrame(150, 150, 450, 300);
const uint32 kAlertStyle = 0x20F2;

// May still be null when neither scheme exists, which is why the helpers below test it before use.
UScheme* dialogScheme() { return UScheme::getDialogScheme() ? UScheme::getDialogScheme() : UScheme::getDefault(); }

// As the dialog measures: the dialog scheme's metric, else the built-in default.
int32 schemeMetric(int32 index)
{
    UScheme* scheme = dialogScheme();
    return scheme ? scheme->getMetric(index) : UModalDialog::defaultMetric(index);
}

UFont schemeFont(int32 index)
{
    UScheme* scheme = dialogScheme();
    return scheme ? scheme->getFont(index) : UFont();
}

// Null or empty text and a failed measurement all count as width 0, so callers need no test of
// their own.
int32 textWidth(const char* text, const UFont& font)
{
    UPoint size;
    return text && *text && UTextLayout::measureText(text, font, size) ? size.h : 0;
}

// Holds idle processing off, the wait cursor off and the always-on-top choice while the alert runs.
struct AlertRun
{
    explicit AlertRun(UWindow* window) : waitCursor(false)
    {
        UController* ui = UController::getInstance();
        // The earlier state is remembered rather than assumed false, so an alert opened while idle
        // processing is already suspended leaves it suspended when it ends.
        wasSuspended = ui && ui->setIdleSuspended(true);
        window->setAlwaysOnTop(UAlert::isAlwaysOnTop());
    }
    ~AlertRun()
    {
        if (UController* ui = UController::getInstance())
            ui->setIdleSuspended(wasSuspended);
    }
    UWaitCursor waitCursor;
    bool wasSuspended = false;
};

// Must outlive every alert, since UAlert is given its address and not the functions themselves.
const UAlert::Presenter kAlertPresenter = {&UAlertWindow::run, &UMainThreadRequest::relayAlert, &UController::isUIThread};

} // namespace ualertwindow

using namespace ualertwindow;

UAlertWindow::UAlertWindow(int32* resultOut, const char* message, const char* button1, const char* button2,
                           const char* button3, bool* optionOut, uint32 windowStyle)
    : UModalDialog(kAlertFrame, windowStyle | kAlertStyle, nullptr), result(resultOut), text(message ? message : ""),
      option(optionOut)
{
    // Only the first title has a fallback. A null second or third title means no such button,
    // while an empty string still counts as a button, because hasTitle looks at the pointer and
    // not at the text.
    const char* given[3] = {button1 ? button1 : kAlertOk.getText(), button2, button3};
    for (int32 i = 0; i < 3; ++i) {
        hasTitle[i] = given[i] != nullptr;
        titles[i] = given[i] ? given[i] : "";
        widths[i] = 0;
    }
    // Cleared before anything is shown, so that closing the window without a button leaves the
    // answer 0.
    if (result)
        *result = 0;
    if (UApplication* application = UApplication::getInstance())
        setTitle(application->getName().text());
    // Has to come last: the layout reads the text, the titles, hasTitle and the option pointer set
    // above.
    buildContent();
}

UAlertWindow::~UAlertWindow() {}

int32 UAlertWindow::getButtonCount() const { return (hasTitle[0] ? 1 : 0) + (hasTitle[1] ? 1 : 0) + (hasTitle[2] ? 1 : 0); }

// With a margin of 10, a width of 47 becomes ((47 + 9) / 10) * 10 = 50, and is then raised to
// metric 2 if that is larger. The early return also keeps a zero margin from becoming a divisor.
int32 UAlertWindow::standardButtonWidth(int32 width)
{
    const int32 m = schemeMetric(0);
    if (m <= 0)
        return width;
    int32 rounded = ((width + m - 1) / m) * m;
    return std::max(rounded, schemeMetric(2));
}

URect UAlertWindow::textRect(const char* message, const UFont& font, int32 m, const int32 buttonWidths[3])
{
    // Bounds the measuring work for very long messages. The text view still receives the whole
    // text, so only the window's size depends on this limit.
    const std::string examined = std::string(message ? message : "").substr(0, kMaxExamined);
    int32 widest = 0;
    size_t start = 0;
    // The comparison includes the end, so an empty message still makes one pass; the last pass
    // sets start to size + 1 and ends the loop. A "\r\n" pair yields an extra empty line here,
    // which cannot change the widest width.
    while (start <= examined.size()) {
        size_t end = examined.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = examined.size();
        widest = std::max(widest, textWidth(examined.substr(start, end - start).c_str(), font));
        start = end + 1;
    }
    int32 w = widest + 3 * m;
    // With m = 10, a widest line of 480 gives 510 and is narrowed to 450, while one of 600 gives
    // 630 and stays that wide. In a multi-byte language the second is narrowed to 450 too.
    if ((w > kWrapWidth && w < kWideWidth) || (w > kWrapWidth && isMultiByteLanguage(CmLanguage::getLanguage())))
        w = kWrapWidth;
    // The gaps between the buttons need no term here: buildContent() makes the window 4 * m + 48
    // wider than w, and three buttons with their gaps and outer margins take 4 * m beyond their
    // own widths.
    w = std::max(w, buttonWidths[0] + buttonWidths[1] + buttonWidths[2]);
    int32 h = UTextLayout::measureHeight(examined.c_str(), w - kTextInset, font) + 3 * m;
    h = std::max(h, int32(kIconSize));
    return URect(2 * m + kIconSize, m, 2 * m + kIconSize + w, m + h);
}

void UAlertWindow::buildContent()
{
    const int32 m = getMetric(0);
    const int32 bh = getMetric(1);
    const UFont buttonFont = schemeFont(1);
    // The 20 is room around the title, added before rounding. Absent buttons get 0 so that the
    // sums in textRect() can include all three.
    for (int32 i = 0; i < 3; ++i)
        widths[i] = hasTitle[i] ? standardButtonWidth(textWidth(titles[i].text(), buttonFont) + 20) : 0;

    // The icon.
    auto icon = CmRef<UIconBitmap>::adopt(new UIconBitmap(UPoint(32, 32), 1));
    URect square(m, m, m + kIconSize, m + kIconSize);
    URect iconFrame(0, 0, 32, 32);
    // Centres the 32 pixel icon in its 48 pixel square: (48 - 32) / 2 = 8 on each side.
    iconFrame.offset(square.left + (kIconSize - 32) / 2, square.top + (kIconSize - 32) / 2);
    addView(new UImage(iconFrame, icon.get()));

    // The window's size around the text.
    const UFont textFont = schemeFont(0);
    URect textFrame = textRect(text.text(), textFont, m, widths);
    textFrame.right += m;
    textFrame.bottom += 2 * m;
    // Equals 3 * m + 48: the icon's width, the margins left and right of it and the one at the
    // window's right edge. For w = 450 and m = 10 the frame runs from 68 to 528 in a window 538
    // wide.
    int32 width = textFrame.getWidth() + 3 * (m + 16);
    int32 height = textFrame.getHeight() + bh + 3 * m;
    // Adds exactly what the check box takes below the text, its height and the m / 2 above it, so
    // the gap of m over the buttons stays the same.
    if (option)
        height += m / 2 + getMetric(9);
    setWindowSize(UPoint(width, height));
    centerOnScreen();

    // The message.
    UFrame* frame = new UFrame(textFrame, 3, nullptr);
    frame->setAttach(kAttachLeft | kAttachRight);
    // The text breaks at the width its height was measured for, which keeps it clear of the frame's border.
    UTextView* message = new UTextView(URect(m, m, textFrame.getWidth() - kTextInset, textFrame.getHeight() - m),
                                       text.text(), 1, nullptr);
    message->setFont(textFont);
    message->setAttach(kAttachAll);
    frame->addView(message);
    addView(frame);

    // The check box.
    if (option) {
        auto value = CmRef<UValue>::adopt(new UValue());
        // Tag 4 lets update() tell the check box from the buttons, which use 1 to 3.
        value->setTarget(this, kOptionTag, false);
        const int32 top = textFrame.bottom + m / 2;
        UCheckBox* box =
            new UCheckBox(URect(textFrame.left, top, width - m, top + getMetric(9)), value.get(), kAlertDoNotShow.getText());
        box->setAttach(kAttachBottom);
        addView(box);
    }

    // The buttons, right-aligned, bottom m above the window's bottom.
    int32 x = width - m - widths[0] - (hasTitle[1] ? widths[1] + m : 0) - (hasTitle[2] ? widths[2] + m : 0);
    UDialogButton* first = nullptr;
    for (int32 i = 0; i < 3; ++i) {
        if (!hasTitle[i])
            continue;
        URect place(x, height - m - bh, x + widths[i], height - m);
        // The tag i + 1 is the answer update() reports. It follows the title's position, so with
        // the second title missing the third button still answers 3.
        UDialogButton* button = new UDialogButton(place, titles[i].text(), this, i + 1);
        button->setAttach(kAttachRight | kAttachBottom);
        addView(button);
        if (!first)
            first = button;
        x += widths[i] + m;
    }
    if (first) {
        setDefaultButton(first);
        if (UController* ui = UController::getInstance())
            ui->setFocusView(first);
        setFocusView(first);
    }
}

void UAlertWindow::update(CmObject* subject, int32 code)
{
    UValue* value = cmCast<UValue>(subject);
    if (!value || code != 1)
        return;
    if (value->getTag() == kOptionTag) {
        if (option)
            *option = value->getValue() != 0;
        return;
    }
    // A value of 0 does not close the window. The answer is stored before close(), because run()
    // reads it as soon as the modal loop has ended.
    if (value->getValue() != 0 && value->getTag() >= 1 && value->getTag() <= 3) {
        if (result)
            *result = value->getTag();
        close();
    }
}

void UAlertWindow::adoptTemplateView(UView* view)
{
    if (!view)
        return;
    const int32 m = getMetric(0);
    const int32 bh = getMetric(1);
    // Uses the widths buildContent() computed, so the template's view also has room for the
    // buttons. The extra multiples of m and bh leave space for the template's own margins and the
    // button row.
    URect measured = textRect(text.text(), UFont(UFont::kSystem, 12), m, widths);
    view->setFrame(URect(0, 0, measured.getWidth() + 14 * m, measured.getHeight() + bh + 10 * m), false);

    // The buttons stay; everything else of the built-in content goes.
    CmArray buttons(0, 4);
    bool bitmapButtons = false;
    for (const char* kind : {"UTextSwitch", "UTextButton", "UBmpTextButton"}) {
        CmArray found(0, 4);
        collectViews(kind, &found, true);
        // The same button may be found under more than one class name; adding it twice would later
        // put it into the row twice.
        for (int32 i = 0; i < found.getCount(); ++i)
            if (!buttons.containsIdentical(found.at(i))) {
                buttons.add(found.at(i));
                bitmapButtons = bitmapButtons || found.at(i)->isTypeOf("UBmpTextButton");
            }
        found.removeAll();
    }
    // In their row order (left to right).
    std::vector<UView*> row;
    for (int32 i = 0; i < buttons.getCount(); ++i)
        row.push_back(static_cast<UView*>(buttons.at(i)));
    buttons.removeAll();
    std::sort(row.begin(), row.end(), [](UView* a, UView* b) { return a->getFrame().left < b->getFrame().left; });
    for (UView* button : row) {
        // Taken before the button leaves its parent, so that it survives both the removal and the
        // clearing of the other views below. One reference per button remains for the new row.
        button->incRef();
        if (UView* parent = button->getParent())
            if (parent->removeView(button))
                button->decRef(); // removeView handed back the tree's reference
    }
    while (UView* child = getFirstChild()) {
        removeView(child);
        child->decRef();
    }

    // Layout is held while the window is fitted to the new view, then set back to its earlier
    // state and not simply switched on.
    const bool wasSuspended = hasFlag(kLayoutSuspended);
    setLayoutSuspended(true);
    addView(view);
    sizeToFit(0, 0);
    setLayoutSuspended(wasSuspended);
    view->setAttach(kAttachAll);

    URowColumn* buttonRow = new URowColumn(URect(0, 0, 0, bh), URowColumnLayout::kHorizontal);
    buttonRow->setMargins(0, 0, bitmapButtons ? -2 : m, 0);
    for (UView* button : row) {
        button->setAttach(0);
        buttonRow->addView(button); // the row takes over the reference taken above
    }
    buttonRow->sizeToFit(0, 0);
    const int32 width = getWidth();
    const int32 height = getHeight();
    URect alignFrame(2 * m, height - 2 * m - bh, width - 2 * m, height);
    if (bitmapButtons)
        alignFrame.offset(0, 2);
    UAlignView* align = new UAlignView(alignFrame, UAlignView::kRight);
    align->addView(buttonRow);
    align->setAttach(kAttachLeft | kAttachRight | kAttachBottom);
    addView(align);
    // The aligned area is window width - 4 * m. For m = 10, a width of 300 and a row of 280, it is
    // 260 and missing is 280 + 40 - 260 = 60, so the window grows to 360 and the area, attached
    // left and right, grows with it. A negative result means the row already fits.
    const int32 missing = buttonRow->getWidth() + 4 * m - align->getWidth();
    if (missing > 0)
        setWindowSize(UPoint(width + missing, height));
    if ((getStyle() & kSkinnedGroup) != 0)
        setTransparentSchemeColor("windowTransparency");
    if (!row.empty()) {
        // The leftmost button, which is the first title's button because buildContent() placed
        // them in that order.
        setDefaultButton(static_cast<UControl*>(row.front()));
        setFocusView(row.front());
    }
}

int32 UAlertWindow::run(int32, const char* message, const char* button1, const char* button2, const char* button3,
                        bool* option)
{
    if (!UController::getInstance())
        return 0;
    // The window writes here through its result pointer. A local is enough, since runModal()
    // returns only after the alert is over.
    int32 answer = 0;
    // Preset so the caller reads false unless the box is ticked. An alert with an option skips the
    // template, which is given no option pointer to write to.
    if (option)
        *option = false;
    else if (UAlertController::hasTemplate())
        return UAlertController::runTemplate(message, button1, button2, button3);
    auto window = CmRef<UAlertWindow>::adopt(new UAlertWindow(&answer, message, button1, button2, button3, option, 0));
    // Declared after the window and thus destroyed before it, once the modal loop has returned and
    // the answer is set.
    AlertRun scope(window.get());
    window->runModal();
    return answer;
}

void UAlertWindow::installPresenter() { UAlert::setPresenter(&kAlertPresenter); }
