// The display kinds of the view builder: views that show a value from the skin's bitmaps, fonts and
// colours (bitmap scale and display, progress bar, scrolling display), the text editor and path
// selector views, the expandable view and the extensible view over its base template, the matrix view
// with the skin's columns and the resize handle.
#include "ui/skin/builder/UIWizard.h"

#include "core/CmCString.h"
#include "core/CmTranslation.h"
#include "persistence/settings/FDefaultPool.h"
#include "ui/controls/text/UBitmapDisplay.h"
#include "ui/controls/sliders/UBitmapScale.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/menus/UPathSelectorView.h"
#include "ui/controls/text/UScrollDisplay.h"
#include "ui/controls/text/UScrollDisplayDef.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/bitmaps/UBitmapFont.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UISkinBudget.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/layout/UExpandView.h"
#include "ui/views/layout/UExtensibleView.h"
#include "ui/views/tables/UMatrixValue.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/plugins/UPlugMatrixDef.h"
#include "ui/views/display/UProgressBar.h"
#include "ui/views/text/UTextEditorView.h"
#include "ui/views/layout/UWindowMover.h"

namespace {

// The scheme brush behind a bitmap font without key colour ("listback").
enum : int32 { kListBackBrush = 28 };
// The scroll style of a bitmap font with key colour.
enum : int32 { kTransparentScroll = 0x880 };

// Null for an object that is no UValue; a display kind that cannot work without a value tests the
// result itself.
UValue* uiDisplayValue(CmObject* object) { return cmCast<UValue>(object); }

// An empty name and a missing description both answer null, so callers need only one test for "no
// bitmap".
UBitmap* uiDisplayBitmap(UIDescription* description, const CmCString& name)
{
    return description && !name.isEmpty() ? description->getBitmap(name.text(), true) : nullptr;
}

// Where the skin's column layouts are kept, by their "autosave" name.
const char* const kColumnLayoutGroup = "Column Layouts";

// Keeps a column list's layout in the settings store under its name while the list lives: every change
// of the list is stored; the keeper goes with the list.
class UIColumnLayoutKeeper : public CmObject
{
    // Nothing outside holds a keeper: it lives on the reference it was made with and gives that up
    // in update() when the list signals its end. It must therefore be made with new and not
    // released by its maker.
    CM_CLASS_UNREGISTERED(UIColumnLayoutKeeper, CmObject)
public:
    UIColumnLayoutKeeper(UColumnList* list, const char* name) : list(list), name(name) { list->addDependent(this); }

    // The stored layout of the name, when there is one, goes to the list.
    static void restore(UColumnList* list, const char* name)
    {
        // The stored layout is taken only when it has as many columns as the list the skin has
        // just filled. If a layout of 5 columns was stored and the skin now gives 6, the stored
        // one is ignored and the skin's widths and order stand.
        CmObject* stored = FDefaultPool::instance()->getObject(kColumnLayoutGroup, name, "UColumnList", 0);
        if (stored && stored->isTypeOf("UColumnList") &&
            static_cast<UColumnList*>(stored)->getColumnCount() == list->getColumnCount())
            *list = *static_cast<UColumnList*>(stored);
    }

    // Called by the list it observes. Code 2 is the list's end; every other code counts as a
    // change and stores the layout again.
    void update(CmObject* subject, int32 code) override
    {
        if (subject != list)
            return;
        if (code == 2) {
            // The keeper detaches before it releases itself, and returns at once, since its
            // members may be gone after release().
            list->removeDependent(this);
            list = nullptr;
            release();
            return;
        }
        // A copy is stored, so the stored layout does not change or die with the live list. The
        // copy's reference is given up here only when the store refuses it.
        CmObject* copy = list->clone();
        if (!FDefaultPool::instance()->setObject(kColumnLayoutGroup, name.text(), copy, 0))
            copy->release();
    }

private:
    UIColumnLayoutKeeper(const UIColumnLayoutKeeper&) = delete;
    // Not counted: the list outlives its use here because its end arrives through update().
    UColumnList* list;
    CmCString name;
};

// The matrix view over the bound matrix value, with the columns the skin gives; null without the value.
UView* uiMatrixView(UIMatrixElement* element, CmObject* value, UIDescription* skin, const URect& frame)
{
    // The type test comes before the cast below; a value of another type gives no view, just as a
    // missing one does.
    if (!value || !value->isTypeOf("UMatrixValue"))
        return nullptr;
    UPlugMatrixDef* definition = static_cast<UMatrixValue*>(value)->getDef();
    if (!definition)
        return nullptr;
    // The first columns child wins and ends the search; later ones are not looked at.
    UIColumnsElement* columns = nullptr;
    for (int32 i = 0; i < element->countChildren() && !columns; ++i)
        if (element->getChild(i)->getType() == UIColumnsElement::kType)
            columns = static_cast<UIColumnsElement*>(element->getChild(i));
    // Stays null when the skin gives no columns. The definition then keeps the columns it already
    // has, and the view is made without a list.
    UColumnList* list = nullptr;
    if (columns) {
        // The list takes only the low 16 bits of the style: 0x12345 would arrive as 0x2345.
        list = new UColumnList(uint16(columns->getStyle()));
        // The definition may carry columns from before, so they go first; otherwise the skin's
        // would be added behind them and no longer match the list by position.
        definition->removeAllColumns();
        // Each child costs one unit of the skin's budget, even one that is then skipped as no
        // column. When the budget refuses, the loop ends and the view is made with the columns
        // added so far.
        for (int32 i = 0; i < columns->countChildren() && UISkinBudget::charge(1); ++i) {
            if (columns->getChild(i)->getType() != UIColumnElement::kType)
                continue;
            UIColumnElement* column = static_cast<UIColumnElement*>(columns->getChild(i));
            // The texts the column copies.
            if (!UISkinBudget::charge(0, int64(column->getTitle().length()) + column->getTip().length() +
                                             column->getName().length()))
                break;
            // Each column goes to both sides in the same pass: the list gets its width, title and
            // tip, the definition its name, style, justification and bitmap. Keep the two calls
            // paired, so that a position means the same column in both.
            list->addColumn(column->getWidth(), column->getTitle().text(), column->getMinWidth(),
                            column->getDisable(), column->getTip().text());
            // The column's data names a bitmap only when its style has the bitmap bit; without the
            // bit no lookup is made.
            UBitmap* bitmap = (column->getStyle() & UIColumnElement::kBitmapKind)
                                  ? uiDisplayBitmap(skin, column->getData())
                                  : nullptr;
            definition->addColumn(column->getName().text(), uint32(column->getStyle()), column->getJustification(),
                                  bitmap);
        }
        if (!columns->getAutosave().isEmpty()) {
            // The layout is restored before the keeper starts to observe, so a change signalled by
            // the restoring is not written straight back to the store.
            UIColumnLayoutKeeper::restore(list, columns->getAutosave().text());
            new UIColumnLayoutKeeper(list, columns->getAutosave().text()); // goes with the list
        }
    }
    definition->incRef(); // the view's reference
    // Going through uint32 keeps the upper half of the 64-bit style zero: a negative 32-bit style
    // of -1 becomes 0xFFFFFFFF and not 64 set bits.
    return new UMatrixView(frame, uint64(uint32(element->getStyle())), definition, list, 0, 0);
}

} // namespace

// Picks the view by the element's exact kind, which is what makes the cast in each case valid.
// Null means that the kind is not handled here or that something the view cannot do without is
// missing.
UView* UIWizard::makeDisplayView(UIElement* element, UHandler* controller, CmObject* value, const URect& frame)
{
    UIDescription* skin = description.get();
    switch (element->getType()) {
    case UIBitmapScaleElement::kType: {
        UIBitmapScaleElement* scale = static_cast<UIBitmapScaleElement*>(element);
        UBitmap* bitmap = uiDisplayBitmap(skin, scale->getBitmap());
        UBitmap* background = uiDisplayBitmap(skin, scale->getBackground());
        // Both bitmaps are required, and they are tested before anything is allocated, so there is
        // nothing to release on the way out.
        if (!bitmap || !background)
            return nullptr;
        // The maximum is optional: it needs a controller and a name, and the controller may still
        // not know the name. In each of these cases the constructor without a maximum is used.
        CmObject* maximum = controller && !scale->getMaximum().isEmpty()
                                ? controller->getObjectByName(scale->getMaximum().text())
                                : nullptr;
        UBitmapScale* view =
            maximum ? new UBitmapScale(frame, uiDisplayValue(value), maximum, scale->getStyle(), bitmap, background,
                                       scale->getOffset())
                    : new UBitmapScale(frame, uiDisplayValue(value), scale->getStyle(), bitmap, background,
                                       scale->getOffset());
        view->setSegmentSize(scale->getSegmentSize());
        view->setTitle(scale->getTitle().text());
        return view;
    }
    case UIBitmapDisplayElement::kType: {
        UIBitmapDisplayElement* display = static_cast<UIBitmapDisplayElement*>(element);
        UBitmap* bitmap = uiDisplayBitmap(skin, display->getBitmap());
        if (!bitmap)
            return nullptr;
        UBitmapDisplay* view = new UBitmapDisplay(frame, uiDisplayValue(value), bitmap, display->getStyle());
        view->setTitle(display->getTitle().text());
        return view;
    }
    case UIProgressBarElement::kType: {
        UIProgressBarElement* bar = static_cast<UIProgressBarElement*>(element);
        UProgressBar* view = new UProgressBar(frame, uiDisplayValue(value), uint32(bar->getStyle()));
        // An element without a title leaves the bar's text untouched instead of setting an empty
        // one.
        if (!bar->getTitle().isEmpty())
            view->setText(bar->getTitle().text());
        return view;
    }
    case UIScrollDisplayElement::kType: {
        UIScrollDisplayElement* scroll = static_cast<UIScrollDisplayElement*>(element);
        // An object that the controller finds under the name but that is no UValue counts as no
        // mode value.
        UValue* mode = controller && !scroll->getModeValue().isEmpty()
                           ? uiDisplayValue(controller->getObjectByName(scroll->getModeValue().text()))
                           : nullptr;
        UBitmapFont* font =
            skin && !scroll->getBitmapFont().isEmpty() ? skin->getBitmapFont(scroll->getBitmapFont().text()) : nullptr;
        UScrollDisplay* view;
        if (font) {
            UBitmap* sheet = font->getSheet();
            // A font without a sheet counts as not keyed, so it gets scroll style 0 and the brush
            // behind it.
            const bool keyed = sheet && sheet->hasTransparentColor();
            view = new UScrollDisplay(frame, uiDisplayValue(value), keyed ? kTransparentScroll : 0,
                                      new UBitmapScrollDisplayDef(font), mode, scroll->getTitle().text());
            // Falls back to the standard scheme when none is current, so there is a scheme to ask
            // for the brush.
            UScheme* scheme = UScheme::getCurrent() ? UScheme::getCurrent() : &UScheme::getStandard();
            if (!keyed)
                view->setBackgroundBrush(scheme->getBrush(kListBackBrush));
        } else {
            // Without a bitmap font, because none is named or the skin does not have it, the
            // display gets no definition and draws with the font the element answers, if it
            // answers one.
            view = new UScrollDisplay(frame, uiDisplayValue(value), 0, nullptr, mode, scroll->getTitle().text());
            UFont enclosing;
            if (element->getFont(enclosing))
                view->setFont(enclosing);
        }
        // These three apply to both ways of making the display, with or without a bitmap font.
        view->setStep(scroll->getStep());
        view->setSpacing(scroll->getDistance());
        view->setInterval(scroll->getRate());
        return view;
    }
    case UITextEditorElement::kType: {
        UITextEditorElement* editor = static_cast<UITextEditorElement*>(element);
        UTextEditorView* view = new UTextEditorView(frame, uiDisplayValue(value), editor->getStyle());
        UColor background;
        // The colour is set only when the element answers one; otherwise the editor keeps its own
        // background.
        if (editor->getBackgroundColor(background))
            view->setBackgroundColor(background);
        UFont enclosing;
        if (element->getFont(enclosing))
            view->setFont(enclosing);
        return view;
    }
    case UIPathSelectorElement::kType: {
        UIPathSelectorElement* selector = static_cast<UIPathSelectorElement*>(element);
        return new UPathSelectorView(frame, selector->getStyle(), nullptr, selector->getTitle().text(),
                                     CmTranslation::translate("Browse..."), uiDisplayValue(value));
    }
    case UIExpandableElement::kType: {
        UIExpandableElement* expandable = static_cast<UIExpandableElement*>(element);
        UExpandView* view =
            new UExpandView(frame, expandable->getStyle(), expandable->getTitle().text(), uiDisplayValue(value));
        view->setIdentifier(expandable->getIdentifier().text());
        // The template is passed by name, not as a built view, so the view also needs this builder
        // and the controller to make it from.
        view->setBuilder(this);
        view->setTemplate(expandable->getExpandTemplate().text(), controller);
        return view;
    }
    case UIExtensibleElement::kType: {
        UIExtensibleElement* extensible = static_cast<UIExtensibleElement*>(element);
        UIElement* base = skin ? skin->findTemplate(extensible->getBase().text()) : nullptr;
        // The value is required here, unlike for the expandable view. The base must be found and
        // be a template, because it is cast to one below.
        if (!uiDisplayValue(value) || !base || !base->isType(UITemplateElement::kType))
            return nullptr;
        // The element's data may name a sub-handler. When the controller has none of that name,
        // the controller itself serves, and the base view and the extensible view share whichever
        // was chosen.
        UHandler* handler = controller;
        if (controller && !element->getData().isEmpty())
            if (UHandler* sub = controller->getSubHandler(element->getData().text()))
                handler = sub;
        UBaseView* baseView = buildTemplate(static_cast<UITemplateElement*>(base), handler, nullptr);
        // The base is built before the extensible view, so a failed base leaves nothing half made.
        if (!baseView)
            return nullptr;
        // The base view joins the extensible view's children with the reference made here.
        UExtensibleView* view = new UExtensibleView(frame, uiDisplayValue(value), int32(extensible->getStyle()),
                                                    baseView, handler, extensible->getExtension().text());
        view->setBuilder(this);
        return view;
    }
    case UIMatrixElement::kType:
        return uiMatrixView(static_cast<UIMatrixElement*>(element), value, skin, frame);
    case UISizeHandleElement::kType:
        // A bottom-right handle that resizes the window.
        return new UResizeHandle(frame, 1, 1);
    default:
        return nullptr;
    }
}
