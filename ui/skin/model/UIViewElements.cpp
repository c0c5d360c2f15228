/*
 * Moves the elements of a skin's view tree between three forms: XML attributes, a binary stream
 * and typed members. A derived element runs its base version and then handles its own fields, so
 * stream order and defaults build up along the class chain. A size that is neither four numbers
 * nor a rect is kept as text and worked out later by resolve(), when the views it names can be
 * looked up under the enclosing template. That work goes through resolveSize, evaluateSize,
 * evaluatePiece and evaluateOperand, which may call resolveSize of another view; a depth limit, a
 * per-view flag and a step budget bound it. While a UISizeResolution object exists, name lookups
 * on its thread use the sorted lists it holds.
 */
#include "ui/skin/model/UIViewElements.h"

#include "core/CmTranslation.h"
#include "persistence/streams/FStream.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/platform/windows/UWindowShape.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/model/UIControlElements.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UISkinBudget.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/schemes/UScheme.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Words of a style attribute with the bit each one sets; a row with a null word ends the table.
// The same table serves parsing and formatting, and the bits also go into binary streams, so
// changing a value alters how stored skins are read.
const UIWordRow kBitmapScaleWords[] = {{"horizontal", 0}, {"vertical", 0x1}, {"manipulate", 0x2}, {nullptr, 0}};
const UIWordRow kBitmapDisplayWords[] = {{"inactive-dimmed", 0x1}, {"inactive-nodraw", 0x2}, {nullptr, 0}};
const UIWordRow kExpandableWords[] = {
    {"title", 0x1}, {"exchange", 0x2}, {"start-expand", 0x4}, {"static-expand", 0x8}, {"title-expand", 0x10}, {nullptr, 0}};
const UIWordRow kProgressBarWords[] = {{"border", 0x1}, {"nodigits", 0x2}, {"animated", 0x4}, {nullptr, 0}};
const UIWordRow kTextEditorWords[] = {
    {"border", 0x1}, {"wordwrap", 0x2}, {"sync-on-detach", 0x4}, {"sync-on-focus", 0x8}, {nullptr, 0}};
const UIWordRow kPathSelectorWords[] = {{"lable-top", 0x1},           {"hide-inactive", 0x2}, {"path-must-exists", 0x4},
                                        {"allow-open-packages", 0x8}, {"files-only", 0x10},   {"dirs-only", 0x20},
                                        {nullptr, 0}};

// Reads h before v, the order in which uiWriteOffset puts them.
bool uiReadOffset(FStream& stream, UPoint& point) { return stream.readInt32(&point.h) && stream.readInt32(&point.v); }
bool uiWriteOffset(FStream& stream, const UPoint& point)
{
    return stream.writeInt32(point.h) && stream.writeInt32(point.v);
}

// A title or tip as the skin states it, translated with the option bit.
const char* uiViewTranslated(const char* text)
{
    // A missing attribute becomes an empty string, so callers can pass the result of getValue on
    // unchecked.
    if (!text)
        return "";
    return (UIDescriptionOptions & kUITranslateTitles) ? CmTranslation::translate(text) : text;
}

bool uiIsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// ASCII letters only. The first character of an operand decides with this test whether it is a
// name or a number.
bool uiIsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Two's-complement arithmetic of the accumulator: sums and products wrap, a division by 0 leaves it.
int32 uiApply(int32 accumulator, char op, int32 value)
{
    switch (op) {
    // The sum is formed in unsigned arithmetic, where wrapping is defined; overflow of a signed
    // int32 would be undefined behaviour.
    case '+': return int32(uint32(accumulator) + uint32(value));
    case '-': return int32(uint32(accumulator) - uint32(value));
    // The product of two 32-bit values fits in 64 bits, and the cast keeps its low 32 bits: 65536
    // * 65536 is 2^32 and gives 0.
    case '*': return int32(uint32(int64(accumulator) * int64(value)));
    case '/':
        if (value == 0)
            return accumulator;
        if (value == -1)
            return int32(0u - uint32(accumulator)); // INT_MIN / -1 stays INT_MIN
        // Integer division drops the fraction towards zero: 7 / 2 is 3 and -7 / 2 is -3.
        return accumulator / value;
    default: return accumulator;
    }
}

// The child views of the container, and the views below its other children.
bool uiCollectViews(UIElement* container, UIElementArray& list)
{
    bool found = false;
    for (int32 i = 0; i < container->countChildren(); ++i) {
        UIElement* child = container->getChild(i);
        // A view is added without looking below it, so views nested in it are left to its own
        // collectViews. Children that are not views are searched through, which makes grouping
        // elements transparent.
        if (child->isType(UIViewElement::kType)) {
            list.add(child);
            found = true;
        } else if (uiCollectViews(child, list)) {
            found = true;
        }
    }
    return found;
}

} // namespace

UIViewElement::UIViewElement() : x(0), y(0), width(0), height(0), attach(0), noFocus(0) {}

// Takes the size in one of three forms, tried in this order: four numbers in "size", four numbers
// in "rect", or else the text of "size" as an expression to be resolved later. The frame members
// keep their former values while an expression is pending.
void UIViewElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    int32 values[4];
    if (uivalues::getSize(attributes, "size", values)) {
        x = values[0];
        y = values[1];
        width = values[2];
        height = values[3];
        pendingSize = "";
        sizeExpression = "";
    } else if (uivalues::getRect(attributes, "rect", values)) {
        // A rect gives edges, not extents: 10, 20, 110, 70 becomes x 10, y 20, width 100 and
        // height 50.
        setRect(URect(values[0], values[1], values[2], values[3]));
        pendingSize = "";
        sizeExpression = "";
    } else {
        pendingSize = attributes.getValue("size");
        // Kept beside pendingSize, which is cleared on success, so that writeAttributes can give
        // the expression back both before and after it is resolved.
        sizeExpression = pendingSize;
    }
    // An absent "attach" leaves the present value, unlike title, tip and cursor, which are
    // assigned on each read.
    if (const char* text = attributes.getValue("attach"))
        attach = uivalues::parseAttach(text);
    title = uiViewTranslated(attributes.getValue("title"));
    tip = uiViewTranslated(attributes.getValue("tip"));
    cursor = attributes.getValue("cursor");
    const char* focus = attributes.getValue("focus");
    // Any text that contains "no" switches the focus off; other text or a missing attribute gives
    // 0. The member stays at 0 or 1, which readBinary insists on.
    noFocus = (focus && std::strstr(focus, "no")) ? 1 : 0;
}

// Setting null drops the reference that this element holds on its shape.
UITemplateElement::~UITemplateElement() { setWindowShape(nullptr); }

void UITemplateElement::setWindowShape(UWindowShape* made)
{
    // The new shape gains its reference before the old one loses its own. If both are the same
    // object, releasing first could destroy it while it is still being set.
    if (made)
        made->addRef();
    if (windowShape)
        windowShape->release();
    windowShape = made;
}

void UITemplateElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    background = attributes.getValue("background");
    const char* name = attributes.getValue("shape");
    shape = name ? name : "";
    scheme = attributes.getValue("scheme");
    // Only the low 8 bits of the parsed button flags are kept.
    buttons = uivalues::parseStyleFlags(attributes.getValue("buttons"), uivalues::kTemplateButtonWords) & 0xFF;
    const char* styleText = attributes.getValue("style");
    // One attribute carries both a window kind, of which one applies, and a set of flags. The kind
    // is kept apart as well as merged into style, because writeAttributes needs it alone to find
    // its word.
    windowKind = uivalues::parseStyleEnum(styleText, uivalues::kWindowKindWords);
    style = uivalues::parseStyleFlags(styleText, uivalues::kWindowFlagWords) | windowKind;
    backgroundStyle = uivalues::parseStyleFlags(attributes.getValue("background-style"), uivalues::kImageStyleWords);
    int32 limits[4];
    // The limits change only when the attribute yields four values, in the order left, top, right,
    // bottom.
    if (uivalues::getRect(attributes, "sizelimit", limits))
        sizeLimits.set(limits[0], limits[1], limits[2], limits[3]);
    help = attributes.getValue("help");
}

void UITemplateElement::writeAttributes(FXmlAttributeList& attributes) const
{
    // Only what the template sets is written, so that a template read back gives the same element.
    UIViewElement::writeAttributes(attributes);
    if (!background.isEmpty())
        attributes.setValue("background", background.text());
    if (!shape.isEmpty())
        attributes.setValue("shape", shape.text());
    if (!scheme.isEmpty())
        attributes.setValue("scheme", scheme.text());
    if (buttons)
        attributes.setValue("buttons", uivalues::formatStyleFlags(buttons, uivalues::kTemplateButtonWords).text());
    if (style) {
        CmCString styleText(uivalues::formatStyleEnum(windowKind, uivalues::kWindowKindWords));
        CmCString flags(uivalues::formatStyleFlags(style, uivalues::kWindowFlagWords));
        // The separator goes in only when both parts have text; a lone kind or a lone set of flags
        // is written without a stray bar.
        if (!styleText.isEmpty() && !flags.isEmpty())
            styleText.append('|');
        styleText.append(flags);
        attributes.setValue("style", styleText.text());
    }
    if (backgroundStyle)
        attributes.setValue("background-style",
                            uivalues::formatStyleFlags(backgroundStyle, uivalues::kImageStyleWords).text());
    if (hasSizeLimits())
        uivalues::setQuad(attributes, "sizelimit", sizeLimits.left, sizeLimits.top, sizeLimits.right, sizeLimits.bottom);
    if (!help.isEmpty())
        attributes.setValue("help", help.text());
}

bool UITemplateElement::readBinary(FStream& stream)
{
    // The order of fields is the stream format and has to stay the same as in writeBinary; note
    // that help comes before the size limits. The chain stops at the first failed read, and fields
    // read up to then keep their new values.
    return UIViewElement::readBinary(stream) && background.readFrom(stream) && shape.readFrom(stream) &&
           scheme.readFrom(stream) && stream.readInt32(&buttons) && stream.readInt32(&style) &&
           stream.readInt32(&windowKind) && stream.readInt32(&backgroundStyle) && help.readFrom(stream) &&
           stream.readInt32(&sizeLimits.left) && stream.readInt32(&sizeLimits.top) &&
           stream.readInt32(&sizeLimits.right) && stream.readInt32(&sizeLimits.bottom);
}

bool UITemplateElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && background.writeTo(stream) && shape.writeTo(stream) &&
           scheme.writeTo(stream) && stream.writeInt32(buttons) && stream.writeInt32(style) &&
           stream.writeInt32(windowKind) && stream.writeInt32(backgroundStyle) && help.writeTo(stream) &&
           stream.writeInt32(sizeLimits.left) && stream.writeInt32(sizeLimits.top) &&
           stream.writeInt32(sizeLimits.right) && stream.writeInt32(sizeLimits.bottom);
}

void UIViewElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    // The expression wins over the numbers, so a resolved view is written with its formula and can
    // be evaluated afresh when read back. Plain numbers follow if one of them is not 0, and
    // otherwise the attribute is written empty.
    if (!sizeExpression.isEmpty())
        attributes.setValue("size", sizeExpression.text());
    else if (x || y || width || height)
        uivalues::setQuad(attributes, "size", x, y, width, height);
    else
        attributes.setValue("size", "");
    attributes.setValue("attach", uivalues::formatAttach(attach).text());
    attributes.setValue("title", title.text());
    attributes.setValue("tip", tip.text());
    attributes.setValue("cursor", cursor.text());
    // Only the switched-off state is written; on reading, a missing "focus" means 0.
    if (noFocus)
        attributes.setValue("focus", "no");
}

// Resolves the view's own size before the base step. The result of resolveSize is not used: a size
// that cannot be worked out stays in pendingSize and does not stop the rest.
void UIViewElement::resolve()
{
    resolveSize(0);
    UIElement::resolve();
}

bool UIViewElement::readBinary(FStream& stream)
{
    // Both size texts are part of the stream, so a view stored before its size was resolved can
    // still be resolved after loading. A focus value other than 0 or 1 makes the whole read fail.
    return UIElement::readBinary(stream) && stream.readInt32(&x) && stream.readInt32(&y) &&
           stream.readInt32(&width) && stream.readInt32(&height) && stream.readInt32(&attach) &&
           title.readFrom(stream) && tip.readFrom(stream) && cursor.readFrom(stream) && sizeExpression.readFrom(stream) &&
           pendingSize.readFrom(stream) && stream.readInt32(&noFocus) && (noFocus == 0 || noFocus == 1);
}

bool UIViewElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && stream.writeInt32(x) && stream.writeInt32(y) &&
           stream.writeInt32(width) && stream.writeInt32(height) && stream.writeInt32(attach) &&
           title.writeTo(stream) && tip.writeTo(stream) && cursor.writeTo(stream) && sizeExpression.writeTo(stream) &&
           pendingSize.writeTo(stream) && stream.writeInt32(noFocus);
}

UIElement* UIViewElement::getTemplate()
{
    // The search starts at the parent, so a template asking for its template gets an enclosing one
    // or null, not itself. The nearest match wins.
    for (UIElement* element = parent; element; element = element->getParent())
        if (element->getType() == UITemplateElement::kType)
            return element;
    return nullptr;
}

// Works out a pending size and turns it into the frame. False means that the depth limit was
// passed; true does not promise a frame, since a failed evaluation also returns true and leaves
// pendingSize filled. A caller that needs the frame must test getPendingSize too, as
// evaluateOperand does.
bool UIViewElement::resolveSize(int32 depth)
{
    if (pendingSize.isEmpty())
        return true;
    if (depth > kMaxSizeDepth)
        return false;
    // A size that reaches itself stays pending at once instead of going round to the depth limit.
    if (resolving)
        return true;
    // Marks this view as being worked on, so that an operand leading back here through other views
    // is noticed.
    resolving = true;
    URect rect;
    CmCString text(pendingSize);
    if (evaluateSize(text, rect, depth)) {
        // The frame is set first because setRect clears sizeExpression; in the other order the
        // formula would be lost.
        setRect(rect);
        sizeExpression = text; // the frame stands for the expression
        pendingSize = "";
    }
    // Cleared on failure as well, so a later call can try the pending size again.
    resolving = false;
    return true;
}

URect& UIViewElement::getRect(URect& out) const
{
    // The far edges are added as unsigned values, so extreme frames wrap instead of overflowing a
    // signed int32.
    out = URect(x, y, int32(uint32(x) + uint32(width)), int32(uint32(y) + uint32(height)));
    return out;
}

void UIViewElement::setRect(const URect& rect)
{
    // A frame set from outside replaces the formula; otherwise writeAttributes would go on writing
    // the old expression instead of the new numbers.
    sizeExpression = "";
    x = rect.left;
    y = rect.top;
    width = int32(uint32(rect.right) - uint32(rect.left));
    height = int32(uint32(rect.bottom) - uint32(rect.top));
}

// Looks up one value of the current frame by its word. An unknown word or null gives 0, so a
// misspelt coordinate in an expression counts as 0 instead of failing.
int32 UIViewElement::getCoordinate(const char* coordinate) const
{
    if (!coordinate)
        return 0;
    if (std::strcmp(coordinate, "left") == 0)
        return x;
    if (std::strcmp(coordinate, "top") == 0)
        return y;
    if (std::strcmp(coordinate, "right") == 0)
        return int32(uint32(x) + uint32(width));
    if (std::strcmp(coordinate, "bottom") == 0)
        return int32(uint32(y) + uint32(height));
    if (std::strcmp(coordinate, "width") == 0)
        return width;
    if (std::strcmp(coordinate, "height") == 0)
        return height;
    return 0;
}

// Gives the value of one operand: a number, a coordinate of this view, a scheme metric, a
// definition of the skin, or a coordinate of another view in the template. Names that cannot be
// found count as 0. Only a view whose own size is still open clears ok, which keeps the whole
// expression pending.
int32 UIViewElement::evaluateOperand(const CmCString& operand, int32 depth, bool& ok)
{
    const char* text = operand.text();
    if (!uiIsLetter(text[0])) {
        int32 value = 0; // none, or one outside 32 bits, counts as 0
        uivalues::parseNumber(text, value);
        return value;
    }
    const char* dot = std::strchr(text, '.');
    // Without a dot the word is a coordinate of this view. The frame is set after the four parts
    // are done, so this reads the values from before the evaluation: in "0,0,100,width" the last
    // part is the old width, not 100.
    if (!dot)
        return getCoordinate(text);
    // The text splits at the first dot; whatever follows it, further dots included, is the name of
    // the metric, definition or coordinate.
    CmCString word(text, int32(dot - text));
    const char* rest = dot + 1;
    // "scheme" and "def" are tested before view names, so a view with one of these names cannot be
    // referred to in an expression.
    if (word == "scheme") {
        UScheme* scheme = UScheme::getDefault();
        int32 index = UScheme::metricIndexOf(rest);
        return (scheme && index >= 0) ? scheme->getMetric(index) : 0;
    }
    if (word == "def") {
        UIElement* root = findAncestor(UISkinElement::kType);
        if (!root)
            return 0;
        // Looks at the definition sections directly below the skin element, in order, and takes
        // the first section that knows the name.
        for (int32 i = 0; i < root->countChildren(); ++i) {
            UIElement* section = root->getChild(i);
            if (section->getType() != UIDefinitionsElement::kType)
                continue;
            if (UIElement* define = UIElement::findChild(section, rest, UIDefineElement::kType, false))
                return static_cast<UIDefineElement*>(define)->getValue();
        }
        return 0;
    }
    UIElement* owner = getTemplate();
    UIElement* found = owner ? UISizeResolution::findView(owner, word.text()) : nullptr;
    if (!found)
        return 0;
    UIViewElement* view = static_cast<UIViewElement*>(found);
    // The other view is resolved first, one level deeper, because its coordinates mean nothing
    // while its size is open. If A refers to B and B to A, the inner call on A returns true at
    // once with A still pending; B then fails, and so does A. A view that names itself skips this
    // step and reads its present frame.
    if (view != this && (!view->resolveSize(depth + 1) || !view->getPendingSize().isEmpty())) {
        ok = false; // a cycle of references stays pending
        return 0;
    }
    return view->getCoordinate(rest);
}

// Computes one comma-separated part strictly from left to right, without precedence: "2+3*4" goes
// 0+2, 2+3, 5*4 and gives 20. When ok is cleared the returned 0 has no meaning.
int32 UIViewElement::evaluatePiece(const char* piece, int32 length, int32 depth, bool& ok)
{
    // A part with a leading minus is parsed as one number. The loop below skips leading operators,
    // so "-5" would come out of it as 5.
    if (piece[0] == '-') {
        int32 value = 0;
        uivalues::parseNumber(CmCString(piece, length).text(), value);
        return value;
    }
    int32 accumulator = 0;
    // Starting from 0 with a pending plus makes the first operand enter unchanged.
    char pending = '+';
    int32 at = 0;
    while (at < length) {
        // Skips the operator that ended the previous operand and others directly after it. The
        // first one of such a run is already in pending and is the one that counts: "10+-4" gives
        // 14.
        while (at < length && uiIsOperator(piece[at]))
            ++at;
        int32 begin = at;
        // An operand runs to the next operator character, so a dash or slash inside a name splits
        // it into two operands.
        while (at < length && !uiIsOperator(piece[at]))
            ++at;
        CmCString operand(piece + begin, at - begin);
        operand.trim();
        char ender = at < length ? piece[at] : 0;
        // Nothing but blanks between two operators: pending is left as it was and the next round
        // goes on after the second operator.
        if (operand.isEmpty())
            continue;
        // Each operand is a step of the resolution: a budget that ran out leaves the size pending.
        if (!UISkinBudget::charge(1)) {
            ok = false;
            return 0;
        }
        int32 value = evaluateOperand(operand, depth, ok);
        // One open operand spoils the part; no partial sum is passed on.
        if (!ok)
            return 0;
        accumulator = uiApply(accumulator, pending, value);
        // The operator found after this operand joins it to the next. At the end of the text there
        // is none, and a trailing operator has no effect.
        if (ender)
            pending = ender;
    }
    return accumulator;
}

// Splits the text at commas into left, top, width and height and evaluates each part. Parts that
// are not given are 0. On false, out is untouched and the caller keeps the text pending.
bool UIViewElement::evaluateSize(const CmCString& text, URect& out, int32 depth)
{
    if (depth > kMaxSizeDepth)
        return false;
    int32 values[4] = {0, 0, 0, 0};
    int32 count = 0;
    const char* p = text.text();
    // Reading ends after four values; text behind the fourth is not looked at.
    while (count < 4) {
        const char* comma = std::strchr(p, ',');
        // Length -1 takes the rest of the string when no comma follows.
        CmCString piece(p, comma ? int32(comma - p) : -1);
        piece.trim();
        // An empty part is passed over without using up a place: "10,,30,40" gives left 10, top
        // 30, width 40 and height 0.
        if (!piece.isEmpty()) {
            bool ok = true;
            values[count++] = evaluatePiece(piece.text(), piece.length(), depth, ok);
            if (!ok)
                return false;
        }
        if (!comma)
            break;
        p = comma + 1;
    }
    // The text states extents while the rectangle holds edges: "10,20,100,50" becomes right 110
    // and bottom 70.
    out = URect(values[0], values[1], int32(uint32(values[0]) + uint32(values[2])),
                int32(uint32(values[1]) + uint32(values[3])));
    return true;
}

// Lookup tables of one resolution scope. A template's list is made at the first lookup and not
// refreshed, so views must not be added, removed or renamed below it while the scope lasts.
struct UISizeResolution::Lists
{
    // Per template, its views by name; views of one name in the order findView meets them.
    std::map<const UIElement*, std::vector<UIElement*>> owners;
};

// The lists now in use on the calling thread, or null outside a scope. It returns a reference so
// that the constructor and destructor can swap the pointer.
UISizeResolution::Lists*& UISizeResolution::inForce()
{
    static thread_local Lists* lists = nullptr;
    return lists;
}

// Remembers the scope in force and takes its place, so scopes can nest; an inner one starts with
// empty lists of its own.
UISizeResolution::UISizeResolution() : lists(new Lists()), previous(inForce()) { inForce() = lists; }

UISizeResolution::~UISizeResolution()
{
    // The former lists return before these are deleted, so the thread's pointer does not refer to
    // freed memory. This needs scopes to end in the reverse order of their creation, on the thread
    // that made them, as local objects do.
    inForce() = previous;
    delete lists;
}

// Finds a view of the template by name. Within a scope the first call for a template collects and
// sorts its views, and later calls are binary searches, which matters when many sizes refer to
// views of one template.
UIElement* UISizeResolution::findView(UIElement* owner, const char* name)
{
    Lists* in = inForce();
    // Outside a scope the tree is searched directly, with the same result but at full cost for
    // each call.
    if (!in)
        return owner->findView(name);
    auto known = in->owners.find(owner);
    if (known == in->owners.end()) {
        known = in->owners.emplace(owner, std::vector<UIElement*>()).first;
        owner->collectViewsInOrder(known->second);
        // The sort has to be stable: views of one name stay in the order they were collected, and
        // the search below then lands on the first of them, the one a direct search would return.
        std::stable_sort(known->second.begin(), known->second.end(), [](const UIElement* a, const UIElement* b) {
            return UIElement::compareNames(a->getName(), b->getName().text()) < 0;
        });
    }
    const std::vector<UIElement*>& views = known->second;
    // Must compare with the same function as the sort, since a binary search on another order
    // would miss names.
    auto at = std::lower_bound(views.begin(), views.end(), name, [](const UIElement* view, const char* text) {
        return UIElement::compareNames(view->getName(), text) < 0;
    });
    // The search gives the first view not less than the name, which may be a different name or the
    // end of the list.
    return at != views.end() && UIElement::compareNames((*at)->getName(), name) == 0 ? *at : nullptr;
}

bool UIViewElement::collectViews(UIElementArray& list) { return uiCollectViews(this, list); }

// Gives the view's own frame or, when that is empty, the rectangle around its child views. The
// children are asked in the same way, so empty containers are seen through at each level. Their
// frames are joined as they stand, without adding this view's origin.
URect& UIViewElement::getBounds(URect& out)
{
    getRect(out);
    if (!out.isEmpty())
        return out;
    UIElementArray views;
    // No child views: out still holds the view's own empty frame.
    if (!collectViews(views))
        return out;
    for (int32 i = 0; i < views.getCount(); ++i) {
        URect bounds;
        static_cast<UIViewElement*>(views[i])->getBounds(bounds);
        // The first child replaces the empty frame instead of joining it, so the position of that
        // frame does not enter the result.
        if (i == 0)
            out = bounds;
        else
            out.join(bounds);
    }
    return out;
}

void UIFrameElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    uivalues::readInt(attributes, "width", width);
    uivalues::readInt(attributes, "height", height);
    UScheme* scheme = UScheme::getDefault();
    int32 schemeMargin = scheme ? scheme->getMetric(0) : 0;
    // Margin and spacing each fall back to the same metric of the default scheme, or to 0 when
    // there is no scheme.
    if (!uivalues::readInt(attributes, "margin", margin))
        margin = schemeMargin;
    if (!uivalues::readInt(attributes, "spacing", spacing))
        spacing = schemeMargin;
    if (const char* text = attributes.getValue("attach"))
        attach = uivalues::parseAttach(text);
    // The two low bits of this word table are masked off here and again on writing, so a frame
    // does not carry them. UIRowColElement shares the table and does use bit 2.
    style = uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kFrameStyleWords) & ~3;
    title = uiViewTranslated(attributes.getValue("title"));
}

void UIFrameElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    uivalues::setInt(attributes, "width", width);
    uivalues::setInt(attributes, "height", height);
    uivalues::setInt(attributes, "margin", margin);
    uivalues::setInt(attributes, "spacing", spacing);
    attributes.setValue("attach", uivalues::formatAttach(attach).text());
    attributes.setValue("style", uivalues::formatStyleFlags(style & ~3, uivalues::kFrameStyleWords).text());
    attributes.setValue("title", title.text());
}

bool UIFrameElement::readBinary(FStream& stream)
{
    // Style is stored before attach here, although the attributes are handled the other way round;
    // writeBinary keeps to the same order.
    return UIElement::readBinary(stream) && stream.readInt32(&width) && stream.readInt32(&height) &&
           stream.readInt32(&margin) && stream.readInt32(&spacing) && stream.readInt32(&style) &&
           stream.readInt32(&attach) && title.readFrom(stream);
}

bool UIFrameElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && stream.writeInt32(width) && stream.writeInt32(height) &&
           stream.writeInt32(margin) && stream.writeInt32(spacing) && stream.writeInt32(style) &&
           stream.writeInt32(attach) && title.writeTo(stream);
}

void UIListBoxElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    const char* text = attributes.getValue("style");
    // The words come from two tables that share one attribute. The bits are added to those already
    // in style, so earlier values survive and a second read does not clear them.
    style |= uivalues::parseStyleFlags(text, uivalues::kListStyleWords) |
             uivalues::parseStyleFlags(text, uivalues::kListSelectWords);
}

void UIListBoxElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kListStyleWords).text());
    // The selection words are appended to the same attribute after a bar, since a second setValue
    // on "style" would take the place of the first.
    uivalues::appendValue(attributes, "style", uivalues::formatStyleFlags(style, uivalues::kListSelectWords).text(),
                          '|');
}

bool UIListBoxElement::readBinary(FStream& stream) { return UIViewElement::readBinary(stream) && stream.readInt32(&style); }

bool UIListBoxElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(style);
}

void UISeparatedElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    // Assigned without a check for the attribute, so a missing "style" resets it to what parsing
    // null gives.
    style = uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kSeparatedStyleWords);
    bitmap = attributes.getValue("bitmap");
    uivalues::readInt(attributes, "min-topleft", minimumBefore);
    uivalues::readInt(attributes, "min-bottomright", minimumAfter);
}

void UISeparatedElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    if (style)
        attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kSeparatedStyleWords).text());
    if (!bitmap.isEmpty())
        attributes.setValue("bitmap", bitmap.text());
    uivalues::setInt(attributes, "min-topleft", minimumBefore);
    uivalues::setInt(attributes, "min-bottomright", minimumAfter);
}

bool UISeparatedElement::readBinary(FStream& stream)
{
    return UIViewElement::readBinary(stream) && stream.readInt32(&style) && bitmap.readFrom(stream) &&
           stream.readInt32(&minimumBefore) && stream.readInt32(&minimumAfter);
}

bool UISeparatedElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(style) && bitmap.writeTo(stream) &&
           stream.writeInt32(minimumBefore) && stream.writeInt32(minimumAfter);
}

// Shared base of views whose only extra is a set of style bits; the derived class hands its word
// table and default style to the constructor. A missing attribute keeps that default, while one
// that is present replaces it completely.
void UIStyledViewElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    if (const char* text = attributes.getValue("style"))
        style = uivalues::parseStyleFlags(text, words);
}

void UIStyledViewElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    // A style of 0 is left out. Reading then keeps the default, so a class with a default other
    // than 0 has to deal with this case itself.
    if (style)
        attributes.setValue("style", uivalues::formatStyleFlags(style, words).text());
}

bool UIStyledViewElement::readBinary(FStream& stream) { return UIViewElement::readBinary(stream) && stream.readInt32(&style); }

bool UIStyledViewElement::writeBinary(FStream& stream) const
{
    // Only the bits are stored, not the words, because the table comes from the constructor of the
    // class that is read back.
    return UIViewElement::writeBinary(stream) && stream.writeInt32(style);
}

UIAlignElement::UIAlignElement() : UIStyledViewElement(uivalues::kAlignViewWords, 3) {}

void UIAlignElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIStyledViewElement::readAttributes(attributes);
    // A style attribute without a known word parses to 0, which is turned back into the
    // constructor's default 3. After reading attributes, style is therefore not 0.
    if (style == 0)
        style = 3;
}

UIAlternativeElement::UIAlternativeElement() : UIStyledViewElement(uivalues::kAlternativeWords) {}

void UIGraphicsElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    script = attributes.getValue("script");
}

void UIGraphicsElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    attributes.setValue("script", script.text());
}

bool UIGraphicsElement::readBinary(FStream& stream) { return UIViewElement::readBinary(stream) && script.readFrom(stream); }

bool UIGraphicsElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && script.writeTo(stream);
}

// Without a script there is nothing for this view to draw from, so the element does not count as
// valid.
bool UIGraphicsElement::isValid() const { return !script.isEmpty(); }

UIImageElement::UIImageElement() : UIStyledViewElement(uivalues::kImageStyleWords) {}

void UIImageElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIStyledViewElement::readAttributes(attributes);
    bitmap = attributes.getValue("bitmap");
}

void UIImageElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIStyledViewElement::writeAttributes(attributes);
    if (!bitmap.isEmpty())
        attributes.setValue("bitmap", bitmap.text());
}

bool UIImageElement::readBinary(FStream& stream) { return UIStyledViewElement::readBinary(stream) && bitmap.readFrom(stream); }

bool UIImageElement::writeBinary(FStream& stream) const
{
    return UIStyledViewElement::writeBinary(stream) && bitmap.writeTo(stream);
}

UILabelElement::UILabelElement() : UIStyledViewElement(uivalues::kLabelStyleWords), justification(1) {}

void UILabelElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIStyledViewElement::readAttributes(attributes);
    // 1 is the value used when "just" is absent, the same as in the constructor and in the test on
    // writing, so a label that leaves it out comes back equal.
    justification = uivalues::parseAlignment(attributes.getValue("just"), 1);
}

void UILabelElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIStyledViewElement::writeAttributes(attributes);
    if (justification != 1)
        attributes.setValue("just", uivalues::formatJustification(justification, 1).text());
}

bool UILabelElement::readBinary(FStream& stream)
{
    return UIStyledViewElement::readBinary(stream) && stream.readInt32(&justification);
}

bool UILabelElement::writeBinary(FStream& stream) const
{
    return UIStyledViewElement::writeBinary(stream) && stream.writeInt32(justification);
}

void UITextViewElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    justification = uivalues::parseAlignment(attributes.getValue("just"), 1);
}

void UITextViewElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    // Has to name the same default as readAttributes; with a different one, a left-out attribute
    // would come back as another alignment.
    if (justification != 1)
        attributes.setValue("just", uivalues::formatJustification(justification, 1).text());
}

bool UITextViewElement::readBinary(FStream& stream) { return UIViewElement::readBinary(stream) && stream.readInt32(&justification); }

bool UITextViewElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(justification);
}

void UIRowColElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    // Style has to be parsed before the cell size, because its bit 2 decides which attribute holds
    // that size.
    style = uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kFrameStyleWords);
    uivalues::parseQuad(attributes.getValue("spacing"), spacing);
    // One member serves both directions: with bit 2 set it is the row height, otherwise the column
    // width. The attribute for the other direction is ignored.
    uivalues::readInt(attributes, (style & 2) ? "rowheight" : "colwidth", cellSize);
}

void UIRowColElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    if (style)
        attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kFrameStyleWords).text());
    uivalues::setQuad(attributes, "spacing", spacing[0], spacing[1], spacing[2], spacing[3]);
    // -1 means that no cell size was given. The name is chosen by the same bit as on reading, so
    // the value returns to the same member.
    if (cellSize != -1)
        uivalues::setInt(attributes, (style & 2) ? "rowheight" : "colwidth", cellSize);
}

bool UIRowColElement::readBinary(FStream& stream)
{
    return UIViewElement::readBinary(stream) && stream.readInt32(&style) && stream.readInt32(&spacing[0]) &&
           stream.readInt32(&spacing[1]) && stream.readInt32(&spacing[2]) && stream.readInt32(&spacing[3]) &&
           stream.readInt32(&cellSize);
}

bool UIRowColElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(style) && stream.writeInt32(spacing[0]) &&
           stream.writeInt32(spacing[1]) && stream.writeInt32(spacing[2]) && stream.writeInt32(spacing[3]) &&
           stream.writeInt32(cellSize);
}

void UICustomViewElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    // The four spacing values are kept as one group and travel as a single attribute, but as four
    // separate integers in the stream.
    uivalues::parseQuad(attributes.getValue("spacing"), spacing);
}

void UICustomViewElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    uivalues::setQuad(attributes, "spacing", spacing[0], spacing[1], spacing[2], spacing[3]);
}

bool UICustomViewElement::readBinary(FStream& stream)
{
    return UIViewElement::readBinary(stream) && stream.readInt32(&spacing[0]) && stream.readInt32(&spacing[1]) &&
           stream.readInt32(&spacing[2]) && stream.readInt32(&spacing[3]);
}

bool UICustomViewElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(spacing[0]) && stream.writeInt32(spacing[1]) &&
           stream.writeInt32(spacing[2]) && stream.writeInt32(spacing[3]);
}

void UIDecorElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    // Kind and mode are single choices, not bit sets, so both are parsed as enumerations; 0 is the
    // value that writeAttributes leaves out.
    kind = uivalues::parseStyleEnum(attributes.getValue("style"), uivalues::kDecorKindWords);
    mode = uivalues::parseStyleEnum(attributes.getValue("mode"), uivalues::kDecorModeWords);
    backgroundColor = attributes.getValue("bgcolor");
}

void UIDecorElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    if (kind)
        attributes.setValue("style", uivalues::formatStyleEnum(kind, uivalues::kDecorKindWords).text());
    if (!backgroundColor.isEmpty())
        attributes.setValue("bgcolor", backgroundColor.text());
    if (mode)
        attributes.setValue("mode", uivalues::formatStyleEnum(mode, uivalues::kDecorModeWords).text());
}

bool UIDecorElement::readBinary(FStream& stream)
{
    return UIViewElement::readBinary(stream) && stream.readInt32(&kind) && stream.readInt32(&mode) &&
           backgroundColor.readFrom(stream);
}

bool UIDecorElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(kind) && stream.writeInt32(mode) &&
           backgroundColor.writeTo(stream);
}

// Style 2 applies to an element made in code. A tab width of -1 stands for one that was not given.
UIMultiPaneElement::UIMultiPaneElement() : UIStyledViewElement(uivalues::kMultiPaneWords, 2), tabWidth(-1) {}

void UIMultiPaneElement::readAttributes(const FXmlAttributeList& attributes)
{
    // Cleared before the base reads, because the base keeps the present style when the attribute
    // is missing. A pane without "style" thus ends with 0 and not with the constructor's 2, which
    // also lets a written style of 0, left out by the base, return as 0.
    style = 0;
    UIStyledViewElement::readAttributes(attributes);
    uivalues::readInt(attributes, "tabwidth", tabWidth);
}

void UIMultiPaneElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIStyledViewElement::writeAttributes(attributes);
    if (tabWidth != -1)
        uivalues::setInt(attributes, "tabwidth", tabWidth);
}

bool UIMultiPaneElement::readBinary(FStream& stream)
{
    return UIStyledViewElement::readBinary(stream) && stream.readInt32(&tabWidth);
}

bool UIMultiPaneElement::writeBinary(FStream& stream) const
{
    return UIStyledViewElement::writeBinary(stream) && stream.writeInt32(tabWidth);
}

UIHoverPadElement::UIHoverPadElement() : UIStyledViewElement(uivalues::kHoverPadWords) {}

// The element holds one reference to its copy of the attributes, which exists only after a read.
UIControlElement::~UIControlElement()
{
    if (attributes)
        attributes->release();
}

// Keeps a copy of the whole attribute list beside the members of the base, since the attributes a
// control understands depend on its class. The getters below interpret that copy when asked.
void UIControlElement::readAttributes(const FXmlAttributeList& source)
{
    UIViewElement::readAttributes(source);
    if (attributes)
        attributes->release();
    attributes = new FXmlAttributeList(source);
}

void UIControlElement::writeAttributes(FXmlAttributeList& out) const
{
    UIViewElement::writeAttributes(out);
    for (int32 i = 0; attributes && i < attributes->getCount(); ++i) {
        const char* name = attributes->getNameAt(i);
        // Attributes already written by the base win, so a changed frame or title is not
        // overwritten by the text first read. The others pass through unchanged, including those
        // this code does not know.
        if (name && !out.getValue(name))
            out.setValue(name, attributes->getValueAt(i));
    }
}

bool UIControlElement::readBinary(FStream& stream)
{
    int32 count = 0;
    // The count comes from the stream, so it is checked before the loop relies on it. Up to here
    // the old attribute list is still in place.
    if (!UIViewElement::readBinary(stream) || !stream.readInt32(&count) || count < 0 || count > kMaxKeptAttributes)
        return false;
    if (attributes)
        attributes->release();
    attributes = new FXmlAttributeList();
    for (int32 i = 0; i < count; ++i) {
        CmCString name, value;
        // On a short stream the pairs read so far stay in the new list; the caller learns of the
        // failure from the result.
        if (!name.readFrom(stream) || !value.readFrom(stream))
            return false;
        attributes->setValue(name.text(), value.text());
    }
    return true;
}

bool UIControlElement::writeBinary(FStream& stream) const
{
    const int32 count = attributes ? attributes->getCount() : 0;
    // Tested before the base writes, so a refused element leaves nothing in the stream.
    if (count > kMaxKeptAttributes)
        return false; // the reader refuses more
    if (!UIViewElement::writeBinary(stream) || !stream.writeInt32(count))
        return false;
    for (int32 i = 0; i < count; ++i)
        if (!CmCString(attributes->getNameAt(i)).writeTo(stream) || !CmCString(attributes->getValueAt(i)).writeTo(stream))
            return false;
    return true;
}

// It is enough that "class" is present; an empty value passes too.
bool UIControlElement::isValid() const { return attributes && attributes->getValue("class") != nullptr; }

// Missing attributes and a missing list both give an empty string, never null. The typed getters
// below depend on this when they test the first character, and they treat an empty attribute as
// absent.
const char* UIControlElement::getAttribute(const char* name) const
{
    const char* text = attributes ? attributes->getValue(name) : nullptr;
    return text ? text : "";
}

bool UIControlElement::getAttributeText(const char* name, CmCString& out) const
{
    out = getAttribute(name);
    return !out.isEmpty();
}

bool UIControlElement::getIntAttribute(const char* name, int32& out) const
{
    const char* text = getAttribute(name);
    if (!*text)
        return false;
    // Set before parsing, so text that holds no number yields true with 0. When the attribute is
    // absent, false is returned and out keeps the caller's value.
    out = 0;
    uivalues::parseNumber(text, out);
    return true;
}

bool UIControlElement::getJustification(int32& out) const
{
    const char* text = getAttribute("just");
    if (!*text)
        return false;
    // The fallback for an unknown word is 0 here, while labels and text views use 1.
    out = uivalues::parseAlignment(text, 0);
    return true;
}

bool UIControlElement::getStyle(int32& out) const
{
    // Cleared before the test, so out is 0 even when false is returned. getSwitchStyle, in
    // contrast, leaves it alone.
    out = 0;
    const char* text = getAttribute("style");
    if (!*text)
        return false;
    out = uivalues::parseStyleFlags(text, uivalues::kTextStyleWords);
    return true;
}

// Starts with the general text style bits and adds those of the edit words from the same
// attribute, so an edit control understands both sets.
bool UIControlElement::getEditStyle(int32& out) const
{
    if (!getStyle(out))
        return false;
    out |= uivalues::parseStyleFlags(getAttribute("style"), uivalues::kEditStyleWords);
    return true;
}

bool UIControlElement::getSwitchStyle(int32& out) const
{
    const char* text = getAttribute("style");
    if (!*text)
        return false;
    // One kind is chosen from the first table, and independent flags from the second are merged
    // into it.
    out = uivalues::parseStyleEnum(text, uivalues::kSwitchKindWords) |
          uivalues::parseStyleFlags(text, uivalues::kSwitchFlagWords);
    return true;
}

void UIExtensibleElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    const char* text = attributes.getValue("style");
    // The side is a single choice and the rest are flags, both in one attribute. The bits 0x78
    // hold the side, and writeAttributes cuts it out with that mask.
    style = uint32(uivalues::parseStyleEnum(text, uivalues::kExtensibleSideWords) |
                   uivalues::parseStyleFlags(text, uivalues::kExtensibleStyleWords));
    base = attributes.getValue("base");
    extension = attributes.getValue("extension");
}

void UIExtensibleElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    // Without the mask the flag bits would stand in the value and it would match no single side
    // word.
    CmCString words = uivalues::formatStyleEnum(int32(style) & 0x78, uivalues::kExtensibleSideWords);
    const CmCString flags = uivalues::formatStyleFlags(int32(style), uivalues::kExtensibleStyleWords);
    if (!flags.isEmpty()) {
        if (!words.isEmpty())
            words.append("|");
        words.append(flags);
    }
    attributes.setValue("style", words.text());
    attributes.setValue("base", base.text());
    attributes.setValue("extension", extension.text());
}

bool UIExtensibleElement::readBinary(FStream& stream)
{
    // The stream works with int32 while style is unsigned, so the value passes through a local and
    // is cast; the bits stay the same. Style is assigned only after all reads have succeeded.
    int32 value = 0;
    if (!UIViewElement::readBinary(stream) || !stream.readInt32(&value) || !base.readFrom(stream) ||
        !extension.readFrom(stream))
        return false;
    style = uint32(value);
    return true;
}

bool UIExtensibleElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(int32(style)) && base.writeTo(stream) &&
           extension.writeTo(stream);
}

// Needs both templates' names and at least one style bit, so an element without a recognised style
// word is not valid.
bool UIExtensibleElement::isValid() const { return !base.isEmpty() && !extension.isEmpty() && style != 0; }

// --- link

void UILinkElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    // The target goes through the same translation as titles, so with the option set a language
    // can supply its own link.
    href = uiViewTranslated(attributes.getValue("href"));
}

void UILinkElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    attributes.setValue("href", href.text());
}

bool UILinkElement::readBinary(FStream& stream) { return UIViewElement::readBinary(stream) && href.readFrom(stream); }

bool UILinkElement::writeBinary(FStream& stream) const { return UIViewElement::writeBinary(stream) && href.writeTo(stream); }

// --- columns of lists and matrices

void UIColumnsElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    // These option words are also used by the "disable" attribute of a single column.
    style = uivalues::parseStyleFlags(attributes.getValue("style"), uivalues::kColumnOptionWords);
    autosave = attributes.getValue("autosave");
}

void UIColumnsElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    attributes.setValue("style", uivalues::formatStyleFlags(style, uivalues::kColumnOptionWords).text());
    if (!autosave.isEmpty())
        attributes.setValue("autosave", autosave.text());
}

bool UIColumnsElement::readBinary(FStream& stream)
{
    return UIElement::readBinary(stream) && stream.readInt32(&style) && autosave.readFrom(stream);
}

bool UIColumnsElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && stream.writeInt32(style) && autosave.writeTo(stream);
}

void UIColumnElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    title = uiViewTranslated(attributes.getValue("title"));
    // Alignment falls back to 1, widths to 0.
    just = uivalues::parseAlignment(attributes.getValue("just"), 1);
    width = uivalues::getInt(attributes, "width", 0);
    minWidth = uivalues::getInt(attributes, "minwidth", 0);
    tip = uiViewTranslated(attributes.getValue("tip"));
    // The style stays as it was when the attribute is missing. One column kind and a set of flags
    // are merged, with the kind in the low 16 bits.
    if (const char* text = attributes.getValue("style"))
        style = uivalues::parseStyleEnum(text, uivalues::kColumnKindWords) |
                uivalues::parseStyleFlags(text, uivalues::kColumnStyleWords);
    if (const char* text = attributes.getValue("disable"))
        disable = uivalues::parseStyleFlags(text, uivalues::kColumnOptionWords);
    // Depends on the style just parsed: the bitmap name is taken up only for a column of the
    // bitmap kind, and writeAttributes applies the same test.
    if (style & kBitmapKind)
        data = attributes.getValue("bitmap");
}

void UIColumnElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    attributes.setValue("title", title.text());
    attributes.setValue("just", uivalues::formatStyleFlags(just, uivalues::kJustWords).text());
    uivalues::setInt(attributes, "width", width);
    uivalues::setInt(attributes, "minwidth", minWidth);
    attributes.setValue("tip", tip.text());
    // The mask separates the kind from the flags above it, so that the enumeration lookup sees the
    // kind alone.
    CmCString words = uivalues::formatStyleEnum(style & 0xFFFF, uivalues::kColumnKindWords);
    const CmCString flags = uivalues::formatStyleFlags(style, uivalues::kColumnStyleWords);
    if (!flags.isEmpty()) {
        if (!words.isEmpty())
            words.append("|");
        words.append(flags);
    }
    attributes.setValue("style", words.text());
    if (style & kBitmapKind)
        attributes.setValue("bitmap", data.text());
    attributes.setValue("disable", uivalues::formatStyleFlags(disable, uivalues::kColumnOptionWords).text());
}

bool UIColumnElement::readBinary(FStream& stream)
{
    return UIElement::readBinary(stream) && title.readFrom(stream) && stream.readInt32(&width) &&
           stream.readInt32(&minWidth) && tip.readFrom(stream) && stream.readInt32(&style) && stream.readInt32(&just) &&
           stream.readInt32(&disable);
}

bool UIColumnElement::writeBinary(FStream& stream) const
{
    return UIElement::writeBinary(stream) && title.writeTo(stream) && stream.writeInt32(width) &&
           stream.writeInt32(minWidth) && tip.writeTo(stream) && stream.writeInt32(style) && stream.writeInt32(just) &&
           stream.writeInt32(disable);
}

// --- bitmap scale and bitmap display

void UIBitmapScaleElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    maximum = attributes.getValue("maximum");
    style = uivalues::parseStyleFlags(attributes.getValue("style"), kBitmapScaleWords);
    bitmap = attributes.getValue("bitmap");
    uivalues::readInt(attributes, "segmentsize", segmentSize);
    background = attributes.getValue("background");
    int32 pair[2];
    // The offset keeps its former value unless the attribute gives a pair, h first and then v.
    if (uivalues::getPoint(attributes, "offset", pair))
        offset = UPoint(pair[0], pair[1]);
}

void UIBitmapScaleElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    attributes.setValue("maximum", maximum.text());
    attributes.setValue("style", uivalues::formatStyleFlags(style, kBitmapScaleWords).text());
    attributes.setValue("bitmap", bitmap.text());
    uivalues::setInt(attributes, "segmentsize", segmentSize);
    attributes.setValue("background", background.text());
    uivalues::setPoint(attributes, "offset", offset.h, offset.v);
}

bool UIBitmapScaleElement::readBinary(FStream& stream)
{
    // The integers come first, then the strings, then the offset. This differs from the order of
    // the attributes, so a new field has to be placed alike here and in writeBinary.
    return UIViewElement::readBinary(stream) && stream.readInt32(&style) && stream.readInt32(&segmentSize) &&
           maximum.readFrom(stream) && bitmap.readFrom(stream) && background.readFrom(stream) &&
           uiReadOffset(stream, offset);
}

bool UIBitmapScaleElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(style) && stream.writeInt32(segmentSize) &&
           maximum.writeTo(stream) && bitmap.writeTo(stream) && background.writeTo(stream) &&
           uiWriteOffset(stream, offset);
}

// Both the scale bitmap and its background are required; maximum and the segment size may be
// missing.
bool UIBitmapScaleElement::isValid() const { return !bitmap.isEmpty() && !background.isEmpty(); }

void UIBitmapDisplayElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    bitmap = attributes.getValue("bitmap");
    style = uivalues::parseStyleFlags(attributes.getValue("style"), kBitmapDisplayWords);
}

void UIBitmapDisplayElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    attributes.setValue("bitmap", bitmap.text());
    attributes.setValue("style", uivalues::formatStyleFlags(style, kBitmapDisplayWords).text());
}

bool UIBitmapDisplayElement::readBinary(FStream& stream)
{
    return UIViewElement::readBinary(stream) && bitmap.readFrom(stream) && stream.readInt32(&style);
}

bool UIBitmapDisplayElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && bitmap.writeTo(stream) && stream.writeInt32(style);
}

bool UIBitmapDisplayElement::isValid() const { return !bitmap.isEmpty(); }

// --- progress bar, scrolling display, text editor and path selector

UIProgressBarElement::UIProgressBarElement() : UIStyledViewElement(kProgressBarWords) {}

void UIScrollDisplayElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    bitmapFont = attributes.getValue("bitmapfont");
    // getInt assigns its default when the attribute is absent, so reading resets step to 1 and
    // distance and rate to 0, whatever they held.
    step = uivalues::getInt(attributes, "step", 1);
    distance = uivalues::getInt(attributes, "distance", 0);
    modeValue = attributes.getValue("modeval");
    rate = uivalues::getInt(attributes, "rate", 0);
}

void UIScrollDisplayElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIViewElement::writeAttributes(attributes);
    attributes.setValue("bitmapfont", bitmapFont.text());
    uivalues::setInt(attributes, "step", step);
    uivalues::setInt(attributes, "distance", distance);
    attributes.setValue("modeval", modeValue.text());
    uivalues::setInt(attributes, "rate", rate);
}

bool UIScrollDisplayElement::readBinary(FStream& stream)
{
    // The two strings come last in the stream, mode value before font, unlike in the attributes.
    return UIViewElement::readBinary(stream) && stream.readInt32(&step) && stream.readInt32(&distance) &&
           stream.readInt32(&rate) && modeValue.readFrom(stream) && bitmapFont.readFrom(stream);
}

bool UIScrollDisplayElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(step) && stream.writeInt32(distance) &&
           stream.writeInt32(rate) && modeValue.writeTo(stream) && bitmapFont.writeTo(stream);
}

void UIStyledColorElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIStyledViewElement::readAttributes(attributes);
    // Parsed into a local, so that a missing or unreadable colour leaves the present one and its
    // flag as they are.
    UColor read;
    if (uivalues::getColor(attributes, "bgcolor", read)) {
        color = read;
        hasColor = true;
    }
}

void UIStyledColorElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIStyledViewElement::writeAttributes(attributes);
    // hasColor tells a given colour from a default one, so a view without its own colour is
    // written without the attribute.
    if (hasColor)
        uivalues::setColor(attributes, "bgcolor", color);
}

bool UIStyledColorElement::readBinary(FStream& stream)
{
    int32 flag = 0;
    if (!UIViewElement::readBinary(stream) || !stream.readInt32(&style) || !stream.readInt32(&flag))
        return false;
    // Only 1 announces a colour; with another value none is read, and the stream goes on directly
    // with what follows.
    hasColor = flag == 1;
    return !hasColor || uivalues::readColor(stream, color);
}

bool UIStyledColorElement::writeBinary(FStream& stream) const
{
    // The colour is written only after a flag of 1. The reader relies on this, since it takes no
    // colour bytes in the other case.
    return UIViewElement::writeBinary(stream) && stream.writeInt32(style) && stream.writeInt32(hasColor ? 1 : 0) &&
           (!hasColor || uivalues::writeColor(stream, color));
}

// Returns whether the view has a colour of its own; if not, out is left alone, so a caller can
// fill it with a default beforehand.
bool UIStyledColorElement::getBackgroundColor(UColor& out) const
{
    if (hasColor)
        out = color;
    return hasColor;
}

UITextEditorElement::UITextEditorElement() : UIStyledColorElement(kTextEditorWords) {}

UIPathSelectorElement::UIPathSelectorElement() : UIStyledColorElement(kPathSelectorWords) {}

// --- expandable

UIExpandableElement::UIExpandableElement() : UIStyledViewElement(kExpandableWords) {}

void UIExpandableElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIStyledViewElement::readAttributes(attributes);
    expandTemplate = attributes.getValue("expandtemplate");
    identifier = attributes.getValue("id");
}

void UIExpandableElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIStyledViewElement::writeAttributes(attributes);
    attributes.setValue("expandtemplate", expandTemplate.text());
    attributes.setValue("id", identifier.text());
}

bool UIExpandableElement::readBinary(FStream& stream)
{
    // Reads style right after the view part, the same layout as the styled base, followed by the
    // two strings.
    return UIViewElement::readBinary(stream) && stream.readInt32(&style) && expandTemplate.readFrom(stream) &&
           identifier.readFrom(stream);
}

bool UIExpandableElement::writeBinary(FStream& stream) const
{
    return UIViewElement::writeBinary(stream) && stream.writeInt32(style) && expandTemplate.writeTo(stream) &&
           identifier.writeTo(stream);
}
