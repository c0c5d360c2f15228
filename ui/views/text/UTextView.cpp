/*
 * Draws its title as text and keeps it in step with an optional linked value. New text from the
 * value, from the edit dialog or from setTitle() passes through setTitleText(), which drops equal
 * text and otherwise stores it and redraws. The link consists of a counted reference and a
 * registration as dependent, which the constructors make and the destructor undoes.
 */
#include "ui/views/text/UTextView.h"

#include "app/UContextMenu.h"
#include "core/CmString.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UClipboard.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UTextLayout.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/text/UTextEditorDialog.h"

namespace {

const UTranslatableText kTextViewCopy = {"Copy"};

} // namespace

UTextView::UTextView(const URect& frame, const char* title, int32 newStyle, UValue* newValue)
    : UView(frame, title), style(newStyle), value(nullptr)
{
    if (UScheme* scheme = UScheme::getCurrent())
        font = scheme->getFont(UScheme::kFontLabel);
    if (newValue) {
        CmCString text;
        newValue->toString(text);
        setTitleText(text.text());
        newValue->incRef();
        newValue->addDependent(this);
        value = newValue;
    }
}

UTextView::UTextView(const UTextView& other) : UView(other), font(other.font), style(other.style), value(other.value)
{
    // The copy follows the same value and needs its own reference and registration, since its
    // destructor gives up both.
    if (value) {
        value->incRef();
        value->addDependent(this);
    }
}

UTextView::~UTextView()
{
    if (value) {
        // Unregister first: giving up the reference may destroy the value.
        value->removeDependent(this);
        value->decRef();
    }
}

bool UTextView::setTitleText(const char* text)
{
    // A null text counts as empty.
    if (title == (text ? text : ""))
        return false;
    // The base version is named because this class's setTitle() calls setTitleText() and would
    // recurse without end.
    UView::setTitle(text);
    URect local;
    redrawRect(getLocalRect(local));
    return true;
}

void UTextView::update(CmObject* subject, int32 changeCode)
{
    if (subject != value || changeCode != 1)
        return;
    CmCString text;
    value->toString(text);
    setTitleText(text.text());
}

int32 UTextView::handleMessage(FMessage& message)
{
    if (!(style & kEditable))
        return 0;
    if (message.isNamed("ContextMenu")) {
        UContextMenu* menu = cmCast<UContextMenu>(message.getObject("ContextMenu"));
        if (!menu)
            return 0;
        menu->addItem(kTextViewCopy.getText(), kCopyTag, this);
        return 2;
    }
    if (message.isNamed("MenuSelect") && message.getInt("Tag") == kCopyTag) {
        CmString* text = new CmString(title.text());
        UClipboard::getInstance()->addItem(text);
        text->decRef();
        return 1;
    }
    return 0;
}

void UTextView::draw(const URect&)
{
    UDrawPort port(this);
    port.setFont(font);
    URect rect;
    getLocalRect(rect);
    if (style & kShortenMiddle) {
        // Only a copy is shortened; "Copy" and the edit dialog keep using the whole title.
        CmCString shortened(title);
        shortenTextToWidth(&port, shortened, rect, 1);
        UTextLayout::drawText(&port, shortened.text(), rect, font, style & ~kEditable);
    } else {
        // The editable bit is this view's own and is masked out; the other style bits reach the
        // text layout as its flags.
        UTextLayout::drawText(&port, title.text(), rect, font, style & ~kEditable);
    }
}

bool UTextView::redrawRect(const URect&)
{
    invalidate();
    // When hidden or deferred, the view is only marked for redrawing and the window is not redrawn
    // at once.
    if (isVisible() && !isDrawingDeferred())
        if (UWindow* window = getWindow())
            window->redraw(true);
    return true;
}

bool UTextView::sizeChanged(const URect& oldSize)
{
    UView::sizeChanged(oldSize);
    // Line breaks and the shortened middle depend on the width alone, so a change of height
    // requests no redraw here.
    if (!title.isEmpty() && oldSize.getWidth() != getWidth()) {
        URect local;
        redrawRect(getLocalRect(local));
    }
    return true;
}

bool UTextView::onMouseDown(const UPoint& where)
{
    if (!(style & kEditable))
        return UView::onMouseDown(where);
    URect local;
    UTextEditorDialog* dialog = new UTextEditorDialog(getLocalRect(local), CmTranslation::translate("Edit"), 0);
    dialog->setFont(font);
    dialog->setText(title.text());
    dialog->runModal();
    // The edited text changes only the title and is not written to a linked value, whose next
    // change replaces it.
    if (!dialog->isCancelled())
        setTitleText(dialog->getText().text());
    // Released only after its text has been read.
    dialog->decRef();
    return true;
}
