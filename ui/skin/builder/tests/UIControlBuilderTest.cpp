// The view builder's control kinds: every control element of a skin text becomes its control, with the
// element's attributes, the bound value and the description's resources applied, and falls back to a
// plainer form when a resource is missing.
#include "app/commands/GAction.h"
#include "app/help/UHelpButton.h"
#include "core/CmRef.h"
#include "ui/controls/sliders/UAnimatedKnob.h"
#include "ui/controls/sliders/UBitmapKnob.h"
#include "ui/controls/text/UBitmapRotateTextDisplay.h"
#include "ui/controls/sliders/UBitmapScrollBar.h"
#include "ui/controls/sliders/UBitmapSlider.h"
#include "ui/controls/text/UBitmapTextDisplay.h"
#include "ui/controls/buttons/UBlinkSwitch.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/menus/UColorCell.h"
#include "ui/controls/values/UColorValue.h"
#include "ui/controls/menus/UComboBox.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/buttons/UOptionToggle.h"
#include "ui/controls/buttons/URadioButton.h"
#include "ui/controls/buttons/URadioGroup.h"
#include "ui/controls/text/URationalValueBox.h"
#include "ui/controls/sliders/URibbonSlider.h"
#include "ui/controls/sliders/UScrollBar.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/buttons/USwitch.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/buttons/UTextSwitch.h"
#include "ui/controls/buttons/UTransparentButton.h"
#include "ui/controls/sliders/UUpDownBox.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/platform/bitmaps/UDelegatedBitmap.h"
#include "ui/platform/bitmaps/UFilmStrip.h"
#include "ui/skin/builder/UIControlBuilder.h"
#include "ui/skin/model/UIControlElements.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/events/UIEventCollection.h"
#include "ui/skin/events/UIEventHandler.h"
#include "ui/views/display/UViewAnimation.h"
#include "ui/views/display/UViewAnimationBitmaps.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

// The controller of the tests: named objects only.
class UIBuilderTestController : public UHandler
{
public:
    // A null name is looked up as the empty string, which no test registers, so it ends in null
    // like an unknown name. build() relies on this for elements without a data attribute.
    CmObject* getObjectByName(const char* name) override
    {
        // find is used instead of operator[] so that asking for an unknown name doesn't leave an
        // empty entry in the map. An entry that holds null also comes back as null, which the
        // colour cell test uses for its unbound case.
        auto found = objects.find(name ? name : "");
        return found == objects.end() ? nullptr : found->second.get();
    }
    // Each entry keeps its own reference, so the objects live as long as the controller; callers
    // of getObjectByName get a borrowed pointer.
    std::map<std::string, CmRef<CmObject>> objects;
};

// The most specific control class of the view.
std::string uiBuiltKind(UView* view)
{
    // A missing view becomes a string too, so a test can compare the kind without checking for
    // null first and the failure message then reads "none".
    if (!view)
        return "none";
// The macro turns the class name into both the cast and the returned string, so the names in the
// tests' expected columns must be spelled exactly like the classes.
#define UI_KIND(Class)                                                                                             \
    if (dynamic_cast<Class*>(view))                                                                                \
    return #Class
    // The first match wins, and dynamic_cast also accepts derived classes, so a class has to stand
    // before any of its bases in this list. UTextDisplay, for example, comes after UTextEdit,
    // UValueBox and UOptionMenu; placed ahead of them it would swallow all three. Insert a new
    // control class above its base.
    UI_KIND(UBlinkSwitch);
    UI_KIND(UIconSwitch);
    UI_KIND(UTextSwitch);
    UI_KIND(USwitch);
    UI_KIND(UTransparentButton);
    UI_KIND(UHelpButton);
    UI_KIND(UTextButton);
    UI_KIND(UBitmapCheckBox);
    UI_KIND(UCrossCheckBox);
    UI_KIND(UCheckBox);
    UI_KIND(URadioButton);
    UI_KIND(URadioGroupControl);
    UI_KIND(URadioGroup);
    UI_KIND(UBitmapScrollBar);
    UI_KIND(UScrollBar);
    UI_KIND(URibbonSlider);
    UI_KIND(UBitmapSlider);
    UI_KIND(USlider);
    UI_KIND(UAnimatedKnob);
    UI_KIND(UBitmapKnob);
    UI_KIND(UKnob);
    UI_KIND(UBitmapRotateTextDisplay);
    UI_KIND(UBitmapTextDisplay);
    UI_KIND(UTextEdit);
    UI_KIND(UValueBox);
    UI_KIND(UOptionMenu);
    UI_KIND(UOptionToggle);
    UI_KIND(URationalValueBox);
    UI_KIND(UTextDisplay);
    UI_KIND(UUpDownBox);
#undef UI_KIND
    // No test expects this string, so a control class that is not listed above shows up as a
    // failed comparison.
    return "other";
}

// Prints edges, not width and height. A size attribute holds left, top, width and height, so
// "3,4,50,20" is expected here as 3,4,53,24.
std::string uiBuiltRect(const URect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// One line with everything the text controls share, so that several table rows can use this
// function directly as their show function. An empty unit text or title leaves its place blank,
// which explains the double spaces in the expected strings.
std::string uiBuiltText(UView* view)
{
    // The cast is unchecked: the view has to be a UTextDisplay or derived from it. The table test
    // makes sure of that by comparing the kind before it calls show.
    UTextDisplay* d = static_cast<UTextDisplay*>(view);
    return std::string("style ") + std::to_string(d->getStyle()) + " just " + std::to_string(d->getAlignment()) +
           " width " + std::to_string(d->getFieldWidth()) + " units " + d->getUnitText().text() + " title " +
           d->getTitle().text();
}

// googletest creates a fresh fixture for each test, so a test may add or replace controller
// objects and descriptions without affecting the others.
class UIControlBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The images exist only in memory. The pic is 20 by 10, and the strip is 20 by 40 with
        // four frames, so one frame is 20 by 10 as well. Controls that take their size from the
        // strip are therefore expected at 0,0,20,10, not at the height of the whole image.
        files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
        files->files["img\\pic.bmp"] = bmpFile(20, 10);
        files->files["img\\strip.bmp"] = bmpFile(20, 40);
        auto level = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
        // 30 lies inside the range 0 to 100 and differs from both ends, so the plain slider row
        // that expects 30 can tell the bound value from a default.
        level->setValue(30);
        controller.objects["level"] = level.get();
        // adopt takes over the reference that new created and the map entry adds its own, so the
        // object survives the temporary, which is gone at the end of the statement.
        controller.objects["blinker"] = CmRef<UIntValue>::adopt(new UIntValue(0, 1)).get();
        // Caption and Other share their names with switch titles in the tests. A title that names
        // a string value shows that value's text, while Other is an integer value and serves to
        // show that a title naming an object rules out the standard button.
        controller.objects["Caption"] = CmRef<UStringValue>::adopt(new UStringValue("From the value")).get();
        controller.objects["Other"] = CmRef<UIntValue>::adopt(new UIntValue(0, 1)).get();
        auto choices = CmRef<UStringListValue>::adopt(new UStringListValue());
        controller.objects["choices"] = choices.get();
    }

    // The description of the resources and one template with the elements; the element named "e".
    UIElement* read(const std::string& elements)
    {
        // Each call replaces the description, and the returned element is borrowed from it. Finish
        // with one element before reading the next. The resource names pic, icon, strip, bars,
        // digits and spin are the ones the cases refer to; any other name stands for a missing
        // resource.
        description = readSkinDescription(
            "<skin><resources>"
            "<bitmap name=\"pic\" path=\"img/pic.bmp\"/>"
            "<bitmap name=\"icon\" path=\"img/pic.bmp\"/>"
            "<filmstrip name=\"strip\" path=\"img/strip.bmp\" framecount=\"4\"/>"
            "<collection name=\"bars\"><bitmap name=\"bar0\" path=\"img/pic.bmp\"/>"
            "<bitmap name=\"bar1\" path=\"img/pic.bmp\"/></collection>"
            "<bitmapfont name=\"digits\" bitmap=\"pic\" chars=\"0123456789\" columns=\"10\"/>"
            "<animation name=\"spin\" bitmap=\"strip\"/>"
            "</resources><templates><template name=\"t\">" +
                elements + "</template></templates></skin>",
            files.get());
        // The element sits below templates and template, so the search has to descend from the
        // root. Test elements must be named "e" or nothing is found.
        return UIElement::findChild(description->getRoot(), "e", 0, true);
    }

    // The control of the element named "e", bound to the controller's value of its name.
    CmRef<UView> build(const std::string& elements, UIControlBuilder::ChildBuilder children = nullptr)
    {
        UIElement* element = read(elements);
        // An EXPECT with an explicit return is used because googletest's ASSERT macros only work
        // in functions returning void. The caller then sees an empty reference.
        EXPECT_NE(element, nullptr) << elements;
        if (!element)
            return CmRef<UView>();
        // An element without data asks for a null name and gets no object, so its control is built
        // with no value passed in. An unknown name has the same result.
        CmObject* bound = controller.getObjectByName(element->getData().isEmpty() ? nullptr : element->getData().text());
        UIControlBuilder builder(description.get(), &controller, children);
        // The builder hands over a new reference, which adopt takes without adding another. The
        // reference count check in the animation test depends on this. The cast to UValue is
        // unchecked, so data may only name values.
        return CmRef<UView>::adopt(
            builder.build(static_cast<UIViewElement*>(element), bound ? static_cast<UValue*>(bound) : nullptr));
    }

    // Members are destroyed in reverse order of declaration, so the controller goes first, then
    // the description, and last the file system its bitmaps were read from.
    CmRef<UIMemoryFileSystem> files;
    CmRef<UIDescription> description;
    UIBuilderTestController controller;
};

// The text a text switch shows: its text value's.
std::string uiBuiltSwitchText(UTextSwitch* s)
{
    // Stays empty if the switch has no text value, so such a switch fails the comparison instead
    // of crashing.
    CmCString text;
    if (s->getTextValue())
        s->getTextValue()->toString(text);
    return text.text();
}

// Falls back to the standard scheme when none is current. The tests compare sizes with the
// scheme's metrics and not with fixed numbers, so they hold for whichever scheme is active.
UScheme* uiBuiltScheme() { return UScheme::getCurrent() ? UScheme::getCurrent() : &UScheme::getStandard(); }

// One row of the table: the kind is checked first, and only if it matches is show run on the view
// and its result compared with expected. This lets each show function cast to its class without a
// check.
struct UIControlCase
{
    const char* text; // the element "e"; its data names the bound value
    // The class name as uiBuiltKind returns it.
    const char* kind;
    std::function<std::string(UView*)> show; // the attributes the control took over
    const char* expected;
};

// The row order groups related elements but has no effect, since each row reads its own
// description. Styles are compared as the decimal value of their flags, so renumbering a style
// constant in a control breaks the rows that name it.
const UIControlCase kControlCases[] = {
    {"<button name=\"e\" data=\"level\" title=\"Go\" size=\"3,4,50,20\"/>", "UTextButton",
     [](UView* v) { return std::string(v->getTitle().text()) + " " + uiBuiltRect(v->getFrame()); }, "Go 3,4,53,24"},
    {"<helpbutton name=\"e\" title=\"Explain\" locator=\"edit/find\"/>", "UHelpButton",
     [](UView* v) {
         // The element has no size, so the last part checks that the height comes from the scheme;
         // it prints 1 when the two agree.
         return std::string(v->getTitle().text()) + " " + static_cast<UHelpButton*>(v)->getTopic().text() + " " +
                std::to_string(v->getFrame().getHeight() == uiBuiltScheme()->getMetric(1));
     },
     "Explain edit/find 1"},
    // Switches without a title: by bitmap, icon and blink value.
    {"<switch name=\"e\" size=\"0,0,20,10\"/>", "UTransparentButton",
     [](UView* v) { return std::to_string(static_cast<USwitchBase*>(v)->getBitmap() != nullptr); }, "0"},
    {"<switch name=\"e\" icon=\"icon\" style=\"toggle\" size=\"0,0,20,10\"/>", "UTransparentButton",
     [](UView* v) { return std::to_string(static_cast<USwitchBase*>(v)->getStyle()); }, "131072"},
    {"<switch name=\"e\" bitmap=\"pic\" icon=\"icon\" offset=\"2,3\" size=\"0,0,20,10\"/>", "UIconSwitch",
     [](UView* v) {
         // With both a bitmap and an icon the switch becomes an icon switch, and the offset
         // attribute moves the icon. On a switch with a title the same attribute moves the text
         // instead.
         UIconSwitch* s = static_cast<UIconSwitch*>(v);
         return std::to_string(s->getIconOffset().h) + "," + std::to_string(s->getIconOffset().v) + " " +
                std::to_string(s->getIcon() != nullptr);
     },
     "2,3 1"},
    {"<switch name=\"e\" bitmap=\"pic\" blink=\"blinker\" size=\"0,0,20,10\"/>", "UBlinkSwitch",
     [](UView* v) { return std::to_string(static_cast<UBlinkSwitch*>(v)->getBlinkValue() != nullptr); }, "1"},
    {"<switch name=\"e\" bitmap=\"pic\" blink=\"unknown\" style=\"on\" size=\"0,0,20,10\"/>", "USwitch",
     [](UView* v) { return std::to_string(static_cast<USwitchBase*>(v)->getStyle()); }, "2"},
    // Switches with a title.
    {"<switch name=\"e\" title=\"Caption\" offset=\"4,5\" just=\"left\" style=\"onoff\" size=\"0,0,60,20\"/>",
     "UTextSwitch",
     [](UView* v) {
         // Caption is the name of a string value in the controller, so the switch shows "From the
         // value" and not the title as written. The offset 4,5 ends up as the text offset, and
         // just="left" as alignment 1.
         UTextSwitch* s = static_cast<UTextSwitch*>(v);
         return uiBuiltSwitchText(s) + " " + std::to_string(s->getTextOffset().h) + "," +
                std::to_string(s->getTextOffset().v) + " just " + std::to_string(s->getTextAlign());
     },
     "From the value 4,5 just 1"},
    {"<switch name=\"e\" title=\"Plain\" style=\"repeat\" size=\"0,0,60,20\"/>", "UTextSwitch",
     [](UView* v) {
         // No controller object is called Plain, so the title itself is the text. This is the
         // counterpart of the Caption row.
         UTextSwitch* s = static_cast<UTextSwitch*>(v);
         return uiBuiltSwitchText(s) + " " + std::to_string(s->getStyle());
     },
     "Plain 7"},
    {"<switch name=\"e\" title=\"Shown\" icon=\"icon\" size=\"0,0,60,20\"/>", "UTransparentButton",
     [](UView* v) { return std::string(v->getTitle().text()); }, "Shown"},
    {"<switch name=\"e\" title=\"Other\" style=\"push\" size=\"0,0,60,0\"/>", "UTextSwitch",
     [](UView* v) { return std::to_string(v->getFrame().getHeight() == uiBuiltScheme()->getMetric(1)); }, "1"},
    // Check boxes and radio buttons.
    {"<checkbox name=\"e\" title=\"Box\" bitmap=\"pic\" style=\"cross\"/>", "UBitmapCheckBox",
     [](UView* v) { return std::string(v->getTitle().text()); }, "Box"},
    {"<checkbox name=\"e\" title=\"Box\" style=\"cross|radio|push\"/>", "UCrossCheckBox",
     [](UView* v) { return std::to_string(static_cast<UCheckBoxBase*>(v)->getCheckBoxFlags() & 0x5); }, "5"},
    {"<checkbox name=\"e\" title=\"Box\"/>", "UCheckBox",
     [](UView* v) { return std::to_string(static_cast<UCheckBoxBase*>(v)->getCheckBoxFlags() & 0x5); }, "0"},
    {"<radiobutton name=\"e\" title=\"One\"/>", "URadioButton", [](UView* v) { return std::string(v->getTitle().text()); },
     "One"},
    {"<bitmapradiobutton name=\"e\" title=\"Two\"/>", "URadioButton",
     [](UView* v) { return std::string(v->getTitle().text()); }, "Two"},
    // Radio groups.
    {"<radiogroup name=\"e\" data=\"choices\" align=\"horiz\" bitmaps=\"bars\" size=\"0,0,80,20\"/>",
     "URadioGroupControl",
     [](UView* v) {
         // The bound string list is what leads to a URadioGroupControl; with the integer value
         // level the same element gives a URadioGroup. Here align="horiz" arrives as style 512 and
         // the collection bars is found.
         URadioGroupControl* g = static_cast<URadioGroupControl*>(v);
         return std::to_string(g->getStyle()) + " " + std::to_string(g->getBitmaps() != nullptr);
     },
     "512 1"},
    {"<radiogroup name=\"e\" data=\"choices\" align=\"vert\" bitmaps=\"none\" size=\"0,0,80,20\"/>",
     "URadioGroupControl",
     [](UView* v) {
         // The description has no collection called none, so the control is still made but has no
         // bitmaps. align="vert" gives 256.
         URadioGroupControl* g = static_cast<URadioGroupControl*>(v);
         return std::to_string(g->getStyle()) + " " + std::to_string(g->getBitmaps() != nullptr);
     },
     "256 0"},
    {"<radiogroup name=\"e\" data=\"level\" style=\"respectValue\" size=\"0,0,80,20\"/>", "URadioGroup",
     [](UView* v) { return std::to_string(v->countChildren()); }, "0"},
    // Scroll bars.
    {"<scrollbar name=\"e\" style=\"vertical\" bitmaps=\"bars\" title=\"Bar\" size=\"0,0,16,100\"/>",
     "UBitmapScrollBar",
     [](UView* v) {
         return std::to_string(static_cast<UBitmapScrollBar*>(v)->getStyle()) + " " + v->getTitle().text();
     },
     "1 Bar"},
    {"<scrollbar name=\"e\" style=\"vertical\" title=\"Bar\" size=\"0,0,0,100\"/>", "UScrollBar",
     [](UView* v) {
         // Without bitmaps the plain scroll bar is built. The element's width is 0, and only the
         // height of 100 is checked.
         return std::to_string(static_cast<UScrollBar*>(v)->isVertical()) + " " + v->getTitle().text() + " " +
                std::to_string(v->getFrame().getHeight());
     },
     "1 Bar 100"},
    // Sliders.
    {"<slider name=\"e\" bitmap=\"strip\" handle=\"pic\" style=\"vertical\" title=\"S\"/>", "URibbonSlider",
     [](UView* v) {
         // The film strip as bitmap selects the ribbon slider. No size is given, so the frame is
         // that of one strip frame, 20 by 10.
         URibbonSlider* s = static_cast<URibbonSlider*>(v);
         return uiBuiltRect(v->getFrame()) + " loops " + std::to_string(s->getLoops()) + " handle " +
                std::to_string(s->getHandleBitmap() != nullptr) + " " + v->getTitle().text();
     },
     "0,0,20,10 loops 16 handle 1 S"},
    {"<slider name=\"e\" bitmap=\"pic\" handle=\"pic\" background=\"pic\" offset=\"1,2\" stripcolor=\"#102030\" "
     "style=\"vertical\" size=\"0,0,20,100\"/>",
     "UBitmapSlider",
     [](UView* v) {
         // A bitmap that is not a film strip gives a bitmap slider. The strip colour #102030 is
         // compared as a number: 0x102030 is 1048576 + 8192 + 48 = 1056816. Of the offset 1,2 only
         // the vertical part is shown.
         UBitmapSlider* s = static_cast<UBitmapSlider*>(v);
         return std::to_string(s->getStyle()) + " " + std::to_string(s->getOffset().v) + " " +
                std::to_string(s->getStripColor().getRGB());
     },
     "1 2 1056816"},
    {"<slider name=\"e\" handle=\"pic\" style=\"vertical\" size=\"0,0,20,100\"/>", "UBitmapSlider",
     [](UView* v) {
         // A handle alone is enough for a bitmap slider, and the absent background stays null.
         UBitmapSlider* s = static_cast<UBitmapSlider*>(v);
         return std::to_string(s->getStyle()) + " " + std::to_string(s->getHandleBitmap() != nullptr) + " " +
                std::to_string(s->getBackground() != nullptr);
     },
     "1 1 0"},
    {"<slider name=\"e\" data=\"level\" style=\"vertical\" size=\"0,0,20,100\"/>", "USlider",
     [](UView* v) { return std::to_string(static_cast<USlider*>(v)->getValue()); }, "30"},
    // Knobs.
    {"<knob name=\"e\" handle=\"pic\" background=\"pic\" offset=\"3,4\" style=\"showvalue\" size=\"0,0,30,30\"/>",
     "UBitmapKnob",
     [](UView* v) {
         // It takes both a handle and a background to get this class; the row further down with
         // only a handle gives a plain UKnob.
         UBitmapKnob* k = static_cast<UBitmapKnob*>(v);
         return std::to_string(k->getStyle()) + " " + std::to_string(k->getOffset().h) + "," +
                std::to_string(k->getOffset().v);
     },
     "8192 3,4"},
    {"<knob name=\"e\" bitmap=\"strip\" background=\"pic\" style=\"alphaDial\" title=\"A\"/>", "UAnimatedKnob",
     [](UView* v) {
         // Without a size the knob is as large as one strip frame, 20 by 10. The next row has a
         // size, and there the element's own frame wins.
         UAnimatedKnob* k = static_cast<UAnimatedKnob*>(v);
         return uiBuiltRect(v->getFrame()) + " " + std::to_string(k->getStyle()) + " " +
                std::to_string(k->getFilmStrip() != nullptr) + " " + v->getTitle().text();
     },
     "0,0,20,10 1024 1 A"},
    {"<knob name=\"e\" bitmap=\"strip\" size=\"5,6,30,30\"/>", "UAnimatedKnob",
     [](UView* v) { return uiBuiltRect(v->getFrame()); }, "5,6,35,36"},
    {"<knob name=\"e\" bitmap=\"pic\" size=\"0,0,30,30\"/>", "UKnob", // not a film strip: taken as absent
     [](UView* v) { return uiBuiltRect(v->getFrame()); }, "0,0,30,30"},
    {"<knob name=\"e\" handle=\"pic\" title=\"K\" size=\"0,0,30,30\"/>", "UKnob",
     [](UView* v) { return std::string(v->getTitle().text()); }, "K"},
    // The text family.
    {"<text name=\"e\" data=\"level\" style=\"border\" just=\"right\" units=\"Hz\"/>", "UTextDisplay",
     [](UView* v) {
         // No size is given, so width and height must both come from the scheme, from metrics 4
         // and 3. The empty title leaves two blanks before the final 1.
         return uiBuiltText(v) + " " + std::to_string(v->getFrame().getWidth() == uiBuiltScheme()->getMetric(4) &&
                                                 v->getFrame().getHeight() == uiBuiltScheme()->getMetric(3));
     },
     "style 1 just 2 width -1 units Hz title  1"},
    {"<edit name=\"e\" style=\"immediate\" size=\"0,0,80,20\"/>", "UTextEdit", uiBuiltText,
     "style 32768 just 0 width 0 units  title "},
    {"<valuebox name=\"e\" displaywidth=\"30\" style=\"no-updown\" size=\"0,0,80,20\"/>", "UValueBox", uiBuiltText,
     "style 32768 just 0 width 30 units  title "},
    {"<optmenu name=\"e\" popup-size=\"1,2,30,40\" size=\"0,0,80,20\"/>", "UOptionMenu",
     [](UView* v) { return uiBuiltText(v) + " popup " + uiBuiltRect(static_cast<UOptionMenu*>(v)->getPopupRect()); },
     "style 65536 just 1 width 0 units  title  popup 1,2,31,42"},
    {"<opttoggle name=\"e\" size=\"0,0,80,20\"/>", "UOptionToggle", uiBuiltText, "style 0 just 0 width 0 units  title "},
    {"<bitmaptext name=\"e\" bitmapfont=\"digits\" size=\"0,0,80,20\"/>", "UBitmapTextDisplay",
     [](UView* v) { return std::to_string(static_cast<UBitmapTextDisplay*>(v)->getBitmapFont() != nullptr); }, "1"},
    {"<bitmaptext name=\"e\" bitmapfont=\"digits\" style=\"rotate-90\" size=\"0,0,80,20\"/>",
     "UBitmapRotateTextDisplay", [](UView* v) { return std::to_string(static_cast<UTextDisplay*>(v)->getStyle()); },
     "32768"},
    {"<bitmaptext name=\"e\" bitmapfont=\"missing\" title=\"Same\" size=\"0,0,80,20\"/>", "UTextDisplay", uiBuiltText,
     "style 0 just 0 width 0 units  title Same"},
    {"<rationalbox name=\"e\" just=\"left\" title=\"R\"/>", "URationalValueBox",
     [](UView* v) {
         return std::to_string(static_cast<UTextDisplay*>(v)->getAlignment()) + " " +
                std::to_string(v->getFrame().getHeight() == uiBuiltScheme()->getMetric(1));
     },
     "1 1"},
    {"<updownbox name=\"e\" style=\"leftright\" title=\"U\"/>", "UUpDownBox",
     [](UView* v) {
         // Without a size the width is taken from the same metric that gives buttons their height.
         return std::to_string(static_cast<UUpDownBox*>(v)->getStyle()) + " " +
                std::to_string(v->getFrame().getWidth() == uiBuiltScheme()->getMetric(1));
     },
     "2 1"},
};

} // namespace

TEST_F(UIControlBuilderTest, EveryControlElementBuildsItsControlWithItsAttributes)
{
    // The trace names the element text in each failure, as every row shares the same assertions. A
    // null view ends the whole test, so the rows after it are not run, while a wrong kind or
    // attribute lets the loop go on.
    for (const UIControlCase& c : kControlCases) {
        SCOPED_TRACE(c.text);
        CmRef<UView> view = build(c.text);
        ASSERT_NE(view.get(), nullptr);
        EXPECT_EQ(uiBuiltKind(view.get()), c.kind);
        // show casts without checking, so running it on a control of another class would be
        // undefined behaviour. The mismatch has already been reported by the line before.
        if (uiBuiltKind(view.get()) == c.kind) {
            EXPECT_EQ(c.show(view.get()), c.expected);
        }
    }
}

TEST_F(UIControlBuilderTest, BoundValueReachesTheControl)
{
    // One element for each family of controls that takes a value, all bound to the same object.
    const char* const texts[] = {
        "<button name=\"e\" data=\"level\" title=\"B\"/>",
        "<switch name=\"e\" data=\"level\" bitmap=\"pic\" size=\"0,0,20,10\"/>",
        "<checkbox name=\"e\" data=\"level\" title=\"C\"/>",
        "<slider name=\"e\" data=\"level\" handle=\"pic\" size=\"0,0,20,100\"/>",
        "<knob name=\"e\" data=\"level\" size=\"0,0,30,30\"/>",
        "<valuebox name=\"e\" data=\"level\" size=\"0,0,80,20\"/>",
        "<updownbox name=\"e\" data=\"level\"/>",
    };
    // The pointers are compared, not the numbers, so a control that made its own value holding 30
    // would fail.
    UValue* level = static_cast<UValue*>(controller.getObjectByName("level"));
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CmRef<UView> view = build(text);
        ASSERT_NE(view.get(), nullptr);
        // Must be an ASSERT, because the cast to UControl that follows is valid only if this
        // holds.
        ASSERT_TRUE(view->isTypeOf("UControl"));
        EXPECT_EQ(static_cast<UControl*>(view.get())->getValueObject(), level);
    }
}

TEST_F(UIControlBuilderTest, StandardButtonOnlyForAPlainPushSwitchOfButtonHeight)
{
    // The cases are built around the scheme's button height, so they stay on the right side of the
    // comparison in any scheme.
    const int32 height = uiBuiltScheme()->getMetric(1);
    const struct
    {
        // A std::string, since the text contains the height and is put together at run time.
        std::string text;
        const char* kind;
    } cases[] = {
        {"<switch name=\"e\" title=\"Go\" style=\"push\" size=\"0,0,60," + std::to_string(height) + "\"/>",
         "UTextButton"},
        {"<switch name=\"e\" title=\"Go\" style=\"button\" size=\"0,0,60," + std::to_string(height) + "\"/>",
         "UTextButton"},
        {"<switch name=\"e\" title=\"Go\" style=\"push\" size=\"0,0,60," + std::to_string(height + 3) + "\"/>",
         "UTextSwitch"},
        {"<switch name=\"e\" title=\"Go\" style=\"push|immediate\" size=\"0,0,60," + std::to_string(height) + "\"/>",
         "UTextSwitch"},
        {"<switch name=\"e\" title=\"Other\" style=\"push\" size=\"0,0,60," + std::to_string(height) + "\"/>",
         "UTextSwitch"},
        {"<switch name=\"e\" title=\"Go\" size=\"0,0,60," + std::to_string(height) + "\"/>", "UTextSwitch"},
    };
    // The first two cases give a standard button. Each of the others breaks one condition: three
    // units too high, a further style flag, a title that names a controller object, or no style at
    // all. They then stay text switches.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CmRef<UView> view = build(c.text);
        EXPECT_EQ(uiBuiltKind(view.get()), c.kind);
    }
}

TEST_F(UIControlBuilderTest, SwitchActionComesFromTheActionPropertyWithTheActionStyle)
{
    // The property is split at the first bar only: "Edit|Find|Next" becomes category Edit and name
    // "Find|Next". An empty name after the bar is accepted, as "A|" shows, but an empty category
    // or a missing bar gives no action. The last case has a valid property but lacks the action
    // style.
    const struct
    {
        const char* style;
        const char* property; // null: no property
        const char* expected; // "category/name", or "none"
    } cases[] = {
        {"toggle|action", "Transport|Start", "Transport/Start"},
        {"toggle|action", "Edit|Find|Next", "Edit/Find|Next"},
        {"toggle|action", "A|", "A/"},
        {"toggle|action", "NoSeparator", "none"},
        {"toggle|action", "|Leading", "none"},
        {"toggle|action", nullptr, "none"},
        {"toggle", "Transport|Start", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + (c.property ? c.property : "(none)"));
        std::string text = std::string("<switch name=\"e\" bitmap=\"pic\" style=\"") + c.style +
                           "\" size=\"0,0,20,10\">";
        if (c.property)
            text += std::string("<property name=\"action\" value=\"") + c.property + "\"/>";
        CmRef<UView> view = build(text + "</switch>");
        // The cast in the next line needs a switch, so a wrong kind has to stop the test here.
        ASSERT_EQ(uiBuiltKind(view.get()), "USwitch");
        GAction* action = static_cast<USwitchBase*>(view.get())->getAction();
        EXPECT_EQ(action ? std::string(action->getCategory().text()) + "/" + action->getName().text() : "none",
                  c.expected);
    }
}

TEST_F(UIControlBuilderTest, SwitchAnimationActionsPlayOnTheAnimatedIconOrBitmap)
{
    // The first case shows how the positions match the events: onMouseover is kind 0, onMousedown
    // 2 and onSwitchon 4. onSwitchoff, kind 5, names an animation that does not exist, so it stays
    // "-". The second case places onMouseout at 1.
    const struct
    {
        const char* text;
        const char* kind;
        const char* wrapped;  // "icon", "bitmap" or "none": what the animated bitmap took the place of
        const char* handlers; // per event kind 0-5: "-" none, "b" blend, "r" rotate, "f" film strip
    } cases[] = {
        {"<switch name=\"e\" bitmap=\"pic\" icon=\"icon\" onMouseover=\"blend\" onMousedown=\"rotate\" "
         "onSwitchon=\"spin\" onSwitchoff=\"nosuch\" size=\"0,0,20,10\"/>",
         "UIconSwitch", "icon", "b-r-f-"},
        {"<switch name=\"e\" bitmap=\"pic\" onMouseout=\"blend\" size=\"0,0,20,10\"/>", "USwitch", "bitmap", "-b----"},
        {"<switch name=\"e\" icon=\"icon\" onMouseover=\"blend\" size=\"0,0,20,10\"/>", "UTransparentButton", "icon",
         "b-----"},
        // Without picture, or with a title, there is nothing an animation could play on.
        {"<switch name=\"e\" onMouseover=\"blend\" size=\"0,0,20,10\"/>", "UTransparentButton", "none", "------"},
        {"<switch name=\"e\" bitmap=\"pic\" title=\"Go\" style=\"toggle\" onMouseover=\"blend\"/>", "UTextSwitch",
         "none", "------"},
        // Without event actions the pictures stay as they are.
        {"<switch name=\"e\" bitmap=\"pic\" icon=\"icon\" size=\"0,0,20,10\"/>", "UIconSwitch", "none", "------"},
    };
    // The collection is shared and finds handlers by view and event kind, so the view must be
    // alive while it is asked.
    UIEventCollection* events = UIEventCollection::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CmRef<UView> view = build(c.text);
        ASSERT_EQ(uiBuiltKind(view.get()), c.kind);
        USwitchBase* control = static_cast<USwitchBase*>(view.get());
        // A transparent button keeps its icon as its bitmap, so for that class the bitmap counts
        // as the icon. For the same reason picture is null there; otherwise one animated bitmap
        // would be counted twice.
        UBitmap* icon = view->isTypeOf("UIconSwitch") ? static_cast<UIconSwitch*>(control)->getIcon()
                                                     : (view->isTypeOf("UTransparentButton") ? control->getBitmap()
                                                                                              : nullptr);
        UBitmap* picture = view->isTypeOf("UTransparentButton") ? nullptr : control->getBitmap();
        UAnimatedBitmap* animated = nullptr;
        std::string wrapped = "none";
        if (icon && icon->isTypeOf("UAnimatedBitmap")) {
            animated = static_cast<UAnimatedBitmap*>(icon);
            wrapped = "icon";
            // The animated bitmap has to wrap the description's own icon, so the same object is
            // expected as its target.
            EXPECT_EQ(animated->getTarget(), description->getBitmap("icon", true));
        }
        if (picture && picture->isTypeOf("UAnimatedBitmap")) {
            animated = static_cast<UAnimatedBitmap*>(picture);
            // No case expects "both", so wrapping the icon and the bitmap at once fails the
            // comparison below.
            wrapped = wrapped == "none" ? "bitmap" : "both";
            EXPECT_EQ(animated->getTarget(), description->getBitmap("pic", true));
        }
        EXPECT_EQ(wrapped, c.wrapped);
        if (animated) {
            // The first case has handlers "b-r-f-", so three executors and the control make a
            // count of 4; the second has one executor and a count of 2. The string must be at
            // least six characters long, because exactly six are read.
            const int32 executors = int32(std::count_if(c.handlers, c.handlers + 6, [](char h) { return h != '-'; }));
            EXPECT_EQ(animated->getRefCount(), 1 + executors)
                << "the control and each executor hold it; the builder gave its reference back";
        }
        std::string found;
        // Builds a string in the same form as the handlers column, one character for each kind, so
        // a failure shows at once which event differs.
        for (int32 kind = 0; kind < 6; ++kind) {
            UIEventHandler* handler = events->getHandler(view.get(), kind);
            if (!handler) {
                found += '-';
                continue;
            }
            ASSERT_TRUE(handler->isClass("UAnimationExecutor"));
            UAnimationExecutor* executor = static_cast<UAnimationExecutor*>(handler);
            // All executors of a switch must share the one animated bitmap the control displays,
            // or an animation would play on a picture nobody sees.
            EXPECT_EQ(executor->getBitmap(), animated);
            EXPECT_EQ(executor->getAnimation()->getTarget(), view.get());
            UAnimation* animation = executor->getAnimation();
            // An unknown animation class adds '?', which no case expects.
            found += animation->isTypeOf("UFilmStripAnimation") ? 'f'
                     : animation->isTypeOf("UBlendAnimation")   ? 'b'
                     : animation->isTypeOf("URotateAnimation")  ? 'r'
                                                                : '?';
        }
        EXPECT_EQ(found, c.handlers);
    }
}

TEST_F(UIControlBuilderTest, RadioGroupBuildsAndStacksItsButtons)
{
    // With spacing 4 and children of 50 by 10 and 50 by 20, the vertical group puts the second
    // child at 10 + 4 = 14, ending at 34. The horizontal one puts it at 50 + 4 = 54, ending at
    // 104. Stacking ignores the children's own positions; without an alignment they keep them.
    const struct
    {
        const char* align;
        const char* expected; // the frames of the built children
    } cases[] = {
        {"vert", "0,0,50,10 0,14,50,34 "},
        {"horiz", "0,0,50,10 54,0,104,20 "},
        {"", "5,6,55,16 7,8,57,28 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        std::string built;
        // Stands in for the code that builds child views. It makes a view with the element's own
        // frame, so any other position found later was set by the group. The variant with an empty
        // condition and the property element must not lead to a child.
        UIControlBuilder::ChildBuilder children = [&](UView* parent, UIElement* element, UHandler*) -> UView* {
            URect frame;
            static_cast<UIViewElement*>(element)->getRect(frame);
            UView* view = new UView(frame, element->getName().text());
            parent->addView(view); // the parent takes the reference
            return view;
        };
        CmRef<UView> view = build(std::string("<radiogroup name=\"e\" data=\"level\" spacing=\"4\" align=\"") + c.align +
                                      "\"><view name=\"a\" size=\"5,6,50,10\"/>"
                                      "<variant condition=\"\"><view name=\"hidden\" size=\"0,0,9,9\"/></variant>"
                                      "<property name=\"p\" value=\"1\"/>"
                                      "<view name=\"b\" size=\"7,8,50,20\"/></radiogroup>",
                                  children);
        ASSERT_EQ(uiBuiltKind(view.get()), "URadioGroup");
        // Children are read in the order they were added, so the string checks the document order
        // as well as the frames.
        for (int32 i = 0; i < view->countChildren(); ++i)
            built += uiBuiltRect(view->getChild(i)->getFrame()) + " ";
        EXPECT_EQ(built, c.expected);
    }
}

TEST_F(UIControlBuilderTest, VariantElementsAreListedInDocumentOrder)
{
    // The expected list is depth first and includes nested elements such as a1. A variant whose
    // condition holds is listed itself, under its condition as name, followed by its content.
    // Variants with an empty or a false condition are left out together with their content.
    UIElement* group = read("<radiogroup name=\"e\"><view name=\"a\"><view name=\"a1\"/></view>"
                            "<variant condition=\"\"><view name=\"skipped\"/></variant>"
                            "<variant condition=\"NOT undefinedName\"><view name=\"b\"/></variant>"
                            "<variant condition=\"undefinedName\"><view name=\"c\"/></variant>"
                            "<view name=\"d\"/></radiogroup>");
    ASSERT_NE(group, nullptr);
    UIElementArray list;
    // There is no controller to ask, so undefinedName counts as false and its negation as true.
    // The result tells whether anything was collected.
    EXPECT_TRUE(UIControlBuilder::collectVariantElements(group, nullptr, list));
    std::string names;
    for (int32 i = 0; i < list.getCount(); ++i)
        names += std::string(list[i]->getName().text()) + ";";
    EXPECT_EQ(names, "a;a1;NOT undefinedName;b;d;");

    UIElementArray none;
    // A group without children collects nothing and returns false. This read replaces the
    // description, which is fine because the names were already copied into a string.
    EXPECT_FALSE(UIControlBuilder::collectVariantElements(read("<radiogroup name=\"e\"/>"), nullptr, none));
}

TEST_F(UIControlBuilderTest, OtherElementsAndMissingResourcesNeverFail)
{
    // Elements that are not control kinds build nothing here.
    const char* const others[] = {"<view name=\"e\"/>", "<label name=\"e\"/>", "<control name=\"e\" class=\"x\"/>",
                                  "<decor name=\"e\"/>"};
    // These elements are valid in a skin, but the control builder answers null for them.
    for (const char* text : others) {
        SCOPED_TRACE(text);
        EXPECT_EQ(build(text).get(), nullptr);
    }
    EXPECT_FALSE(UIControlBuilder::isControlKind(nullptr));

    // Every control kind with resources that do not exist, or without a description at all, falls back.
    const char* const missing[] = {
        "<switch name=\"e\" bitmap=\"nope\" icon=\"nope\" blink=\"blinker\"/>",
        "<checkbox name=\"e\" bitmap=\"nope\"/>",
        "<radiogroup name=\"e\" data=\"choices\" bitmaps=\"nope\"/>",
        "<scrollbar name=\"e\" bitmaps=\"nope\"/>",
        "<slider name=\"e\" bitmap=\"nope\" handle=\"nope\"/>",
        "<slider name=\"e\" bitmap=\"pic\"/>",
        "<knob name=\"e\" bitmap=\"nope\" />",
        "<knob name=\"e\" background=\"nope\"/>",
        "<bitmaptext name=\"e\" bitmapfont=\"\"/>",
    };
    // Each text is built twice: with the description, where the named resource is not found, and
    // with a builder that has neither description nor controller. Both must still give a view.
    for (const char* text : missing) {
        SCOPED_TRACE(text);
        EXPECT_NE(build(text).get(), nullptr);
        // Read again, because this builder is called directly and needs the element itself, which
        // build() does not return.
        UIElement* element = read(text);
        UIControlBuilder bare(nullptr, nullptr);
        CmRef<UView> view = CmRef<UView>::adopt(bare.build(static_cast<UIViewElement*>(element), nullptr));
        EXPECT_NE(view.get(), nullptr);
    }
}

TEST_F(UIControlBuilderTest, ComboBoxCreatorTakesTheElementsValuesStyleAndFrame)
{
    auto text = CmRef<UStringValue>::adopt(new UStringValue("x"));
    // The combo box finds its value by the element's name, "e", and not by a data attribute. The
    // menu attribute names the list of choices.
    controller.objects["e"] = text.get();
    const struct
    {
        const char* text;
        bool updatesTarget;
    } cases[] = {
        {"<control name=\"e\" class=\"combobox\" menu=\"choices\" just=\"right\" style=\"border\"/>", true},
        {"<control name=\"e\" class=\"combobox\" menu=\"choices\" style=\"border|noTargetUpdateOnSelect\"/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UIElement* element = read(c.text);
        ASSERT_NE(element, nullptr);
        // The creator returns a new reference, so it is adopted just like the builder's result.
        CmRef<UView> view = CmRef<UView>::adopt(UComboBox::createFromElement(element, &controller));
        ASSERT_NE(view.get(), nullptr);
        UComboBox* combo = static_cast<UComboBox*>(view.get());
        EXPECT_EQ(combo->getValueObject(), text.get());
        EXPECT_EQ(combo->getChoiceValue(), controller.getObjectByName("choices"));
        EXPECT_EQ(combo->updatesTargetOnSelect(), c.updatesTarget);
        // Neither case has a size, so the frame falls back to the same two metrics as a text
        // display.
        EXPECT_EQ(view->getFrame().getWidth(), uiBuiltScheme()->getMetric(4));
        EXPECT_EQ(view->getFrame().getHeight(), uiBuiltScheme()->getMetric(3));
    }
    // Without controller the combo box has values of its own.
    UIElement* element = read("<control name=\"e\" class=\"combobox\" size=\"1,2,90,20\"/>");
    CmRef<UView> view = CmRef<UView>::adopt(UComboBox::createFromElement(element, nullptr));
    ASSERT_NE(view.get(), nullptr);
    // The size is left, top, width and height: 1 + 90 = 91 and 2 + 20 = 22.
    EXPECT_EQ(uiBuiltRect(view->getFrame()), "1,2,91,22");
    EXPECT_EQ(UComboBox::createFromElement(nullptr, &controller), nullptr);
}

TEST_F(UIControlBuilderTest, ColorCellCreatorNeedsAColourValue)
{
    // This local reference, and the controller's entry for level, keep the objects alive that the
    // cases hold as plain pointers, even while the entry "e" is replaced from case to case.
    auto colour = CmRef<UColorValue>::adopt(new UColorValue());
    const struct
    {
        const char* text;
        CmObject* bound; // the controller's object of the name "e"
        // False for a value that is not a colour, for no value, and for the style schemelookup
        // even with a colour value.
        bool made;
        int32 style;
        // A radius that is not a number, such as "round", is expected as 0, the same as no radius.
        int32 radius;
    } cases[] = {
        {"<control name=\"e\" class=\"colorcell\" style=\"border|outline\" radius=\"6\" size=\"0,0,20,20\"/>",
         colour.get(), true, 6, 6},
        {"<control name=\"e\" class=\"colorcell\" size=\"0,0,20,20\"/>", colour.get(), true, 0, 0},
        {"<control name=\"e\" class=\"colorcell\" radius=\"round\" size=\"0,0,20,20\"/>", colour.get(), true, 0, 0},
        {"<control name=\"e\" class=\"colorcell\" size=\"0,0,20,20\"/>", controller.getObjectByName("level"), false,
         0, 0},
        {"<control name=\"e\" class=\"colorcell\" size=\"0,0,20,20\"/>", nullptr, false, 0, 0},
        {"<control name=\"e\" class=\"colorcell\" style=\"schemelookup\" size=\"0,0,20,20\"/>", colour.get(),
         false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Rebinds the name "e" for this case. A null pointer leaves an empty entry, which the
        // controller reports as no object.
        controller.objects["e"] = c.bound;
        UIElement* element = read(c.text);
        ASSERT_NE(element, nullptr);
        CmRef<UView> view = CmRef<UView>::adopt(UColorCell::createFromElement(element, &controller));
        // Compares being made with the expectation in both directions, and stops the test on a
        // mismatch so that the cast below never sees null.
        ASSERT_EQ(view.get() != nullptr, c.made);
        if (!c.made)
            continue;
        UColorCell* cell = static_cast<UColorCell*>(view.get());
        EXPECT_EQ(cell->getValueObject(), colour.get());
        EXPECT_EQ(cell->getStyle(), c.style);
        EXPECT_EQ(cell->getRadius(), c.radius);
    }
}
