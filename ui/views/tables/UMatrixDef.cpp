/*
 * Gives a table definition its neutral answers and a few drawing helpers. The defaults let the
 * client carry on by itself: keys, presses and drops are reported as not handled, while focus and
 * selection are allowed. Colours are not stored here but passed to the client of the attached
 * view, so they take effect only once a view with a client is set.
 */
#include "ui/views/tables/UMatrixDef.h"

#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixView.h"

bool UMatrixDef::drawCell(UDrawPort&, const URect&, int32, int32) { return true; }
bool UMatrixDef::drawRowBackground(UDrawPort&, const URect&, int32) { return false; }
bool UMatrixDef::onCellMouseDown(const URect&, int32, int32, int32) { return false; }
bool UMatrixDef::canFocusCell(int32, int32) { return true; }
bool UMatrixDef::currentCellChanged(int32, int32, bool) { return true; }
bool UMatrixDef::selectRow(int32) { return true; }
bool UMatrixDef::deselectRow(int32) { return true; }
bool UMatrixDef::isRowSelected(int32) { return true; }
void UMatrixDef::willSelectRow(int32) {}
bool UMatrixDef::acceptsDrop(UDragPack*, int32, int32) { return false; }
bool UMatrixDef::dropOnCell(UDragPack*, int32, int32) { return false; }
// False passes the key on to type-ahead and navigation in the client.
bool UMatrixDef::onKeyDown(UKeyCode) { return false; }
bool UMatrixDef::onMouseOverCell(int32, int32) { return false; }
const char* UMatrixDef::getRowText(int32) { return nullptr; }

int32 UMatrixDef::getTextWidth(const char* text, bool bold)
{
    if (!view || !text)
        return 0;
    UScheme* scheme = view->getScheme();
    if (!scheme)
        return 0;
    // The style is set on a local font object, not on the scheme's own.
    UFont font(scheme->getFont(UScheme::kFontList));
    font.setStyle(bold ? UFont::kBold : 0);
    return UDrawPort::measureStringWidth(font, text);
}

void UMatrixDef::setColor(int32 index, const UColor& color)
{
    if (view && view->getMatrixClient())
        view->getMatrixClient()->setColor(index, color);
}

void UMatrixDef::setColorByName(int32 index, const char* name)
{
    UScheme* scheme = UScheme::getCurrent();
    UColor color;
    if (scheme && name && scheme->findColor(name, color))
        setColor(index, color);
}

const UColor& UMatrixDef::getColor(int32 index) const
{
    // Static, because a reference is returned and must outlive the call when there is no client.
    static const UColor none;
    return view && view->getMatrixClient() ? view->getMatrixClient()->getColor(index) : none;
}

void UMatrixDef::drawCheckBox(UDrawPort& port, const URect& cell, bool checked, int32 markColorKey) const
{
    UScheme* scheme = view ? view->getScheme() : UScheme::getCurrent();
    if (!scheme)
        return;
    URect square(0, 0, kCheckBoxSize, kCheckBoxSize);
    // In a cell 40 wide and 20 high at left 10, top 30, the box starts at 10 + 27 / 2 = 23 and 30
    // + 7 / 2 = 33.
    square.offset(cell.left + (cell.getWidth() - kCheckBoxSize) / 2, cell.top + (cell.getHeight() - kCheckBoxSize) / 2);
    scheme->drawPart(port, square, kCheckBoxPart, nullptr);
    if (!checked)
        return;
    URect mark(square);
    mark.inset(kCheckMarkInset);
    scheme->drawCheckMark(port, mark, scheme->getColor(markColorKey));
}
