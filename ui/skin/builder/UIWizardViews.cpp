// The view builder: the common steps of every view element and the kinds that make views.
#include "ui/skin/builder/UIWizard.h"

#include "app/UApplication.h"
#include "app/links/GHTMLBrowser.h"
#include "app/links/ULinkView.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/controls/buttons/UCheckBoxBase.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/buttons/UHoverPad.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/builder/UIControlBuilder.h"
#include "ui/skin/model/UIControlElements.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UISkinBudget.h"
#include "ui/skin/builder/UINamedValueRegistry.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/model/USkinClasses.h"
#include "ui/skin/custom/UCustomView.h"
#include "ui/skin/custom/UCustomViewLayouts.h"
#include "ui/skin/custom/UCustomViewSettings.h"
#include "ui/views/layout/UAlignView.h"
#include "ui/views/layout/UAlternateView.h"
#include "ui/views/layout/UCursorView.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/display/UImage.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/tables/UListBox.h"
#include "ui/views/layout/UMultiPane.h"
#include "ui/views/layout/URackView.h"
#include "ui/views/layout/URowColumn.h"
#include "ui/views/layout/UTabView.h"
#include "ui/views/text/UTextView.h"
#include "ui/views/layout/UView.h"

#include <cstring>

namespace {

// The bound value when it is a value object.
UValue* uiWizardValue(CmObject* object)
{
    // The class is checked by name before the cast, so null and any other kind of object both come
    // out as no bound value.
    return object && object->isTypeOf("UValue") ? static_cast<UValue*>(object) : nullptr;
}

// The element kinds whose name means something other than a bound value.
bool uiWizardNameBindsValue(int32 type)
{
    // For these four kinds the name selects a template, class, settings or something else of their
    // own, so buildView looks up no value for them.
    return type != UIViewElement::kType && type != UIControlElement::kType && type != UIAlignElement::kType &&
           type != UICustomViewElement::kType;
}

// The element's name, variable-substituted, for the length of a kind step.
class UIWizardNameScope
{
public:
    // The element belongs to the description and serves later builds too, so its name is changed
    // only for a while. The code called meanwhile, such as controllers and creators, reads the
    // substituted name straight from the element.
    UIWizardNameScope(UIWizard& wizard, UIElement* element) : element(element), saved(element->getName())
    {
        const CmCString substituted(wizard.substituteVariables(saved.getText()));
        element->setName(substituted.getText());
    }
    // Puts the unsubstituted name back on every return path, so the next build substitutes afresh
    // with the variables of its time.
    ~UIWizardNameScope() { element->setName(saved.getText()); }

private:
    UIElement* element;
    CmCString saved;
};

} // namespace

// Makes the view of one element, applies the settings common to all kinds, lets the controller
// replace it and adds it to parent. Children are not built here; buildChildren does that with the
// view returned.
UView* UIWizard::buildView(UView* parent, UIElement* element, UHandler* controller)
{
    if (!element || !element->isType(UIViewElement::kType) || !UISkinBudget::chargeView())
        return nullptr;
    UIViewElement* viewElement = static_cast<UIViewElement*>(element);
    const int32 type = element->getType();
    URect frame;
    viewElement->getRect(frame);

    // A value that the name describes comes first (its reference goes when the build returns; the view
    // keeps one of its own), else the controller's value of that name.
    CmObject* value = nullptr;
    CmRef<UValue> namedValue;
    if (uiWizardNameBindsValue(type) && !element->getName().isEmpty() && UISkinBudget::charge(1)) {
        // The name's bytes go to the budget with its substitution, the lookup is a step.
        const CmCString name(substituteVariables(element->getName().getText()));
        // Adopting takes over the reference that the lookup returned without adding another, so
        // namedValue releases exactly that one.
        namedValue.assignAdopt(findNamedUiValue(name.getText(), controller));
        if (namedValue)
            value = namedValue.get();
        else if (controller)
            value = controller->getObjectByName(name.getText());
    }

    // Both makers can get frame by reference: makeNamedView writes the size of a template into it,
    // which the fitting below relies on.
    UView* view = UIControlBuilder::isControlKind(element) ? makeControl(element, controller, value, frame)
                                              : makeViewOfKind(element, controller, value, frame);
    if (!view)
        return nullptr;
    // The title the view holds, made from variables or taken from a template, is bytes of the build too.
    if (!UISkinBudget::charge(0, view->getTitle().length())) {
        // The view is not in any parent yet, so dropping this one reference is all the cleaning up
        // needed.
        view->decRef();
        return nullptr;
    }

    UFont font;
    const bool hasFont = element->getFont(font);
    if (view->isTypeOf("UTextDisplay")) {
        UTextDisplay* display = static_cast<UTextDisplay*>(view);
        if (hasFont)
            display->setFont(font);
        // An element that names a control class can produce a text display as well, and its colour
        // comes from the raw attributes. Elements of the text family carry a ready brush instead.
        if (type == UIControlElement::kType) {
            const FXmlAttributeList* attributes = static_cast<UIControlElement*>(element)->getAttributes();
            UColor color;
            if (attributes && uivalues::getColor(*attributes, "bgcolor", color))
                display->setBackgroundBrush(UBrush(color));
        } else if (element->isType(UITextElement::kType)) {
            // The text family's brush of its "bgcolor".
            if (UBrush* brush = static_cast<UITextElement*>(element)->getBrush())
                display->setBackgroundBrush(*brush);
        }
    } else if (view->isTypeOf("ULabel")) {
        if (hasFont)
            static_cast<ULabel*>(view)->setFont(font);
    } else if (view->isTypeOf("UCheckBoxBase")) {
        if (hasFont)
            static_cast<UCheckBoxBase*>(view)->setFont(font);
    }
    if (!viewElement->getTip().isEmpty())
        view->setToolTip(substituteVariables(viewElement->getTip().getText()));
    if (viewElement->getAttach())
        view->setAttach(viewElement->getAttach());
    // This fit is made without children; buildChildren repeats it after they are added. A
    // template's view has filled frame by now and keeps its size.
    if (frame.isEmpty())
        fitView(view);
    if (viewElement->hasNoFocus())
        view->setFocusable(false);

    if (controller) {
        // The controller sees the view with its font, tip, attachment and size set, but before it
        // has a parent. If it answers with another view, that one goes in as it is: none of the
        // settings above are applied to it.
        UView* answer = controller->viewCreated(view, element);
        if (answer != view) {
            // The controller took another view (or none): the one made here goes.
            view->decRef();
            view = answer;
        }
        if (!view)
            return nullptr;
    }

    if (parent) {
        if (!viewElement->getCursor().isEmpty() && description) {
            // The cursor view takes the frame of the view that is really used, so it has to be
            // made after the controller has answered. It is added first and so comes before the
            // view among the children.
            if (UCursor* cursor = description->getCursor(viewElement->getCursor().getText()))
                parent->addView(new UCursorView(view->getFrame(), cursor));
        }
        parent->addView(view);
    }
    return view;
}

// Chooses the maker by the element's exact kind. A value that is not a UValue is treated as no
// value, so a name bound to another kind of object still gives a working view without one.
UView* UIWizard::makeViewOfKind(UIElement* element, UHandler* controller, CmObject* value, URect& frame)
{
    UIViewElement* viewElement = static_cast<UIViewElement*>(element);
    const char* title = viewElement->getTitle().getText();
    switch (element->getType()) {
    case UIViewElement::kType:
        return makeNamedView(element, controller, frame);
    case UIControlElement::kType:
        return makeControlOfClass(element, controller);
    case UIAlignElement::kType:
        return new UAlignView(frame, static_cast<UIAlignElement*>(element)->getStyle());
    case UIAlternativeElement::kType:
        return new UAlternateView(frame, uiWizardValue(value), static_cast<UIAlternativeElement*>(element)->getStyle());
    case UIImageElement::kType: {
        UIImageElement* image = static_cast<UIImageElement*>(element);
        UBitmap* bitmap = nullptr;
        // Variables are substituted in the bitmap's name, so one image element inside a "for" can
        // show a different bitmap on each pass. Without a name or a description, the image view is
        // made with no bitmap.
        if (description && !image->getBitmap().isEmpty())
            bitmap = description->getBitmap(substituteVariables(image->getBitmap().getText()), true);
        UImage* view = UImage::createImageView(frame, bitmap, image->getStyle());
        if (view)
            view->setTitle(title);
        return view;
    }
    case UILabelElement::kType:
        return makeLabel(element, value, frame);
    case UITextViewElement::kType: {
        UTextView* text =
            new UTextView(frame, title, static_cast<UITextViewElement*>(element)->getJustification(), uiWizardValue(value));
        UFont font;
        if (element->getFont(font))
            text->setFont(font);
        return text;
    }
    case UIRowColElement::kType:
    case UIRackElement::kType: {
        UIRowColElement* rowCol = static_cast<UIRowColElement*>(element);
        const int32* spacing = rowCol->getSpacing();
        // The four spacings are margin across, margin down, spacing across and spacing down, the
        // order makeCustomView also writes them in. A rack shares these but takes neither a style
        // nor a cell size from the element.
        URowColumn* view = element->getType() == UIRackElement::kType
                               ? new URackView(frame, uiWizardValue(value))
                               : new URowColumn(frame, rowCol->getStyle());
        view->setTitle(title);
        view->setMargins(spacing[0], spacing[1], spacing[2], spacing[3]);
        if (element->getType() == UIRowColElement::kType)
            view->getLayout().cellSize = rowCol->getCellSize();
        return view;
    }
    case UIDecorElement::kType:
        return makeDecorView(element, frame);
    case UIMultiPaneElement::kType: {
        UIMultiPaneElement* panes = static_cast<UIMultiPaneElement*>(element);
        const int32 style = panes->getStyle();
        // Bit 8 of the style decides between a tab view and a plain multi-pane. In both, an empty
        // title or a tab width of 0 or less is not passed on, so the view keeps its own default.
        if (style & 8) {
            UTabView* view = new UTabView(frame, style);
            if (*title)
                view->setTitle(title);
            view->setValueObject(uiWizardValue(value));
            if (panes->getTabWidth() > 0)
                view->setTabWidth(panes->getTabWidth());
            return view;
        }
        UMultiPane* view = new UMultiPane(frame, style);
        if (*title)
            view->setTitle(title);
        view->setValueObject(uiWizardValue(value));
        if (panes->getTabWidth() > 0)
            view->setTabWidth(panes->getTabWidth());
        return view;
    }
    case UIListBoxElement::kType: {
        // The controller is asked first and may supply its own list; the plain list box is made
        // only when it returns none.
        if (controller)
            if (UView* made = controller->createView(element, description.get()))
                return made;
        return new UListBox(frame, static_cast<UIListBoxElement*>(element)->getStyle(), title, uiWizardValue(value));
    }
    case UICustomViewElement::kType:
        return makeCustomView(static_cast<UICustomViewElement*>(element), controller, frame);
    case UIHoverPadElement::kType:
        return new UHoverPad(frame, uiWizardValue(value), static_cast<UIHoverPadElement*>(element)->getStyle());
    case UIGraphicsElement::kType:
        return makeGraphicsView(element, frame);
    case UILinkElement::kType: {
        // The address: a bound value's text, else "href"; "%url" as title shows the address.
        CmCString address(static_cast<UILinkElement*>(element)->getHref());
        if (UValue* bound = uiWizardValue(value))
            bound->toString(address);
        const char* shown = strcmp(title, "%url") == 0 ? address.text() : title;
        // An empty title makes no text link. That case, and a text link that could not be made,
        // end in a ULinkView on the address alone.
        UView* link = *shown ? GHTMLBrowser::createTextLink(frame, shown, address.text()) : nullptr;
        return link ? link : new ULinkView(frame, address.text());
    }
    default:
        // template, columns and column make nothing among views; the kinds not built here make nothing.
        return makeDisplayView(element, controller, value, frame);
    }
}

// Tries four sources in turn: the controller, a template of that name, a registered view class,
// and finally a plain view. The first one that knows the name settles it, even when it then yields
// nothing.
UView* UIWizard::makeNamedView(UIElement* element, UHandler* controller, URect& frame)
{
    UIViewElement* viewElement = static_cast<UIViewElement*>(element);
    // Held for the whole method, because the controller, the template lookup and the class lookup
    // all have to see the substituted name.
    UIWizardNameScope name(*this, element);
    if (controller)
        if (UView* made = controller->createView(element, description.get()))
            return made;
    UIElement* found = description ? description->findTemplate(element->getName().getText()) : nullptr;
    if (found && found->isType(UITemplateElement::kType)) {
        UHandler* templateController = controller;
        // The data of the referring element picks the controller handed to the template. The
        // template's own data may then pick a further one below that in buildTemplateView.
        if (controller && !element->getData().isEmpty())
            if (UHandler* sub = controller->getSubHandler(element->getData().getText()))
                templateController = sub;
        UBaseView* view = buildTemplate(static_cast<UITemplateElement*>(found), templateController, nullptr);
        // A template that failed or was refused makes nothing; the name is not tried as a view
        // class afterwards.
        if (!view)
            return nullptr;
        const URect& made = view->getFrame();
        // Each direction is decided by itself. A frame at 10, 10 with no width and a height of 50,
        // over a template of 200 by 100, is placed at 10, 10, 210, 60.
        const int32 width = frame.getWidth() > 0 ? frame.getWidth() : made.getWidth();
        const int32 height = frame.getHeight() > 0 ? frame.getHeight() : made.getHeight();
        const URect placed(frame.left, frame.top, frame.left + width, frame.top + height);
        if (!(placed == made))
            view->setFrame(placed, true);
        frame = placed; // the template gave the size: nothing to fit
        return view;
    }
    if (UViewClass* entry = UViewClass::find(element->getName().getText())) {
        // A registered class without a creator gives null rather than the plain view below.
        UView* view = entry->getCreator() ? entry->getCreator()(element, controller) : nullptr;
        if (view && viewElement->getAttach())
            view->setAttach(viewElement->getAttach());
        return view;
    }
    return new UView(frame, viewElement->getTitle().getText());
}

// Asks the controller first, then the class named in the "class" attribute, then the application.
// As in makeNamedView, a class that is found has the last word, and its null is not passed on to
// the application.
UView* UIWizard::makeControlOfClass(UIElement* element, UHandler* controller)
{
    UIViewElement* viewElement = static_cast<UIViewElement*>(element);
    UIWizardNameScope name(*this, element);
    if (controller)
        if (UView* made = controller->createView(element, description.get()))
            return made;
    const FXmlAttributeList* attributes = static_cast<UIControlElement*>(element)->getAttributes();
    const char* className = attributes ? attributes->getValue("class") : nullptr;
    if (className && *className) {
        if (UControlClass* entry = UControlClass::find(className)) {
            UView* view = entry->getCreator() ? entry->getCreator()(element, controller) : nullptr;
            if (view && viewElement->getAttach())
                view->setAttach(viewElement->getAttach());
            return view;
        }
    }
    UApplication* application = UApplication::getInstance();
    return application ? application->createCustomView(element, controller) : nullptr;
}

// A missing width or height is filled from the current scheme, each by itself, so a label with
// only a width keeps it. Only the local copy is changed; buildView still judges by the original
// frame whether to fit the label.
UView* UIWizard::makeLabel(UIElement* element, CmObject* value, const URect& frame)
{
    const char* title = static_cast<UIViewElement*>(element)->getTitle().getText();
    UILabelElement* label = static_cast<UILabelElement*>(element);
    URect sized(frame);
    UScheme* scheme = UScheme::getCurrent();
    if (sized.getWidth() == 0 && scheme)
        sized.right = sized.left + scheme->getMetric(UScheme::kMetricDataFieldWidth);
    if (sized.getHeight() == 0 && scheme)
        sized.bottom = sized.top + scheme->getMetric(UScheme::kMetricDataFieldHeight);
    CmCString text(substituteVariables(title));
    // A bound value replaces the title altogether, so the title shows only when no value is bound.
    if (UValue* bound = uiWizardValue(value))
        bound->toString(text);
    return new ULabel(sized, text.getText(), label->getJustification(), label->getStyle());
}

UView* UIWizard::makeDecorView(UIElement* element, const URect& frame)
{
    const char* title = static_cast<UIViewElement*>(element)->getTitle().getText();
    UIDecorElement* decor = static_cast<UIDecorElement*>(element);
    UFrame* view = new UFrame(frame, decor->getKind(), nullptr);
    UColor color;
    const CmCString colorText(substituteVariables(decor->getBackgroundColor().getText()));
    bool hasColor = false;
    if (!colorText.isEmpty()) {
        // In this mode the text is first looked up as a colour name in the default scheme and only
        // then parsed as a colour. In the other modes it is parsed directly. If nothing matches,
        // the frame is left without a brush from here.
        if (decor->getMode() == UIDecorElement::kRefreshColor) {
            UScheme* scheme = UScheme::getDefault();
            hasColor = scheme && scheme->findColor(colorText.getText(), color);
        }
        if (!hasColor)
            hasColor = UColor::parseColor(colorText.getText(), color);
    }
    if (hasColor)
        view->setBrush(UBrush(color));
    if (*title)
        view->setTitle(title);
    if (decor->getAttach())
        view->setAttach(decor->getAttach());
    return view;
}

// Looks for settings at the controller first, so that a sub-controller can override the
// description, and then in the description. Only if both have none are layouts of that name tried,
// and without those the result is null.
UView* UIWizard::makeCustomView(UICustomViewElement* element, UHandler* controller, const URect& frame)
{
    const char* name = element->getName().getText();
    UCustomViewSettings* settings = nullptr;
    if (UHandler* sub = controller ? controller->getSubHandler(name) : nullptr) {
        CmObject* object = sub->asObject();
        if (object && object->isTypeOf("UCustomViewSettings")) {
            settings = static_cast<UCustomViewSettings*>(object);
            // The sub-controller keeps its own object, so a reference is added for this use. The
            // settings are not released again here after the view is made.
            settings->incRef();
        }
    }
    if (!settings && description)
        settings = description->getCustomSettings(name);
    UCustomView* view = nullptr;
    if (settings) {
        view = new UCustomView(settings, controller, frame);
    } else if (UCustomViewLayouts* layouts = description ? description->getCustomLayouts(name) : nullptr) {
        // No settings of the name, but layouts whose names begin with it: the view switches between them.
        view = new UExtCustomView(layouts, controller, frame);
        // The reference got from getCustomLayouts is needed only until the view has been
        // constructed.
        layouts->decRef();
        // A switching view that found no settings to start with has nothing to show, so it is
        // given up and the element makes nothing.
        if (!view->getSettings()) {
            view->decRef();
            return nullptr;
        }
    }
    if (!view)
        return nullptr;
    const int32* spacing = element->getSpacing();
    // Written for both sorts of custom view, so the element's margins and spacing replace whatever
    // the layout held after construction.
    URowColumnLayout& layout = view->getLayout();
    layout.marginH = spacing[0];
    layout.marginV = spacing[1];
    layout.spacingH = spacing[2];
    layout.spacingV = spacing[3];
    return view;
}
