// The view builder's display kinds from skin text: each element makes its exact class with the frame,
// style, bound value and attributes of the element, and a missing bitmap drops the view without a crash.
#include "app/links/ULinkView.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/controls/text/UBitmapDisplay.h"
#include "ui/controls/sliders/UBitmapScale.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/menus/UPathSelectorView.h"
#include "ui/controls/text/UScrollDisplay.h"
#include "ui/controls/text/UScrollDisplayDef.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/layout/UExpandView.h"
#include "ui/views/tables/UMatrixValue.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/plugins/UPlugMatrixDef.h"
#include "ui/views/display/UProgressBar.h"
#include "ui/views/text/UTextEditorView.h"
#include "ui/views/layout/UWindowMover.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the application's controller: it resolves the names written in skin text to value
// objects, and it is also the handler the views get. Tests add an object to the map before
// building, so an element with that name can bind to it.
class UIDisplayTestController : public UHandler
{
public:
    // A null name is looked up as an empty string. An unregistered name gives nullptr, which the
    // tests use on purpose with names such as "unknown" and "unbound". The pointer is borrowed;
    // the map keeps the object alive.
    CmObject* getObjectByName(const char* name) override
    {
        auto found = objects.find(name ? name : "");
        return found == objects.end() ? nullptr : found->second.get();
    }
    // Notes which expand view a "Reset State" is for.
    int32 handleMessage(FMessage& message) override
    {
        // Only a message whose "Parent" object is an expand view is recorded, so a null or
        // different parent leaves the list untouched. The result is 0 either way.
        if (message.isNamed("Reset State"))
            if (UExpandView* parent = cmCast<UExpandView>(message.getObject("Parent")))
                resets.push_back(parent->getIdentifier().text());
        return 0;
    }
    // The map holds counted references, so objects live as long as the fixture even when a test
    // keeps no reference of its own.
    std::map<std::string, CmRef<CmObject>> objects;
    std::vector<std::string> resets;
};

// Prints the four edges, not position and size. Skin text gives left, top, width and height, so a
// size of "1,2,20,30" shows here as "1,2,21,32".
std::string uiDisplayRect(const URect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class UIWizardDisplayTest : public ::testing::Test
{
protected:
    // Runs before each test, so values registered by one test and resets recorded by another never
    // carry over.
    void SetUp() override
    {
        files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
        // The key is written with backslashes while the skin text in build() says img/pic.bmp.
        // Both must lead to the same entry, otherwise every element using "pic" loses its bitmap.
        files->files["img\\pic.bmp"] = bmpFile(20, 10);
        // Kept in the fixture as well as in the map, so tests can compare a view's value object
        // with this exact pointer.
        level = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
        controller.objects["level"] = level.get();
        // The temporary reference lasts until the end of the statement, so the map entry takes its
        // own reference before the temporary lets go.
        controller.objects["top"] = CmRef<UIntValue>::adopt(new UIntValue(0, 10)).get();
        controller.objects["mode"] = CmRef<UIntValue>::adopt(new UIntValue(0, 1)).get();
        controller.objects["text"] = CmRef<UStringValue>::adopt(new UStringValue("abc")).get();
    }

    // The template's first element built alone, its name binding the controller's value.
    CmRef<UView> build(const std::string& elements)
    {
        // The text is pasted between the opening and closing tags of template "t". A caller may
        // therefore close that template itself, add others, and leave a last one open for the
        // closing tag here. The description is replaced on every call, so element pointers taken
        // from an earlier one must not be used afterwards.
        description = readSkinDescription(
            "<skin><resources><bitmap name=\"pic\" path=\"img/pic.bmp\"/>"
            "<bitmapfont name=\"digits\" bitmap=\"pic\" chars=\"0123456789\" columns=\"10\"/>"
            "</resources><templates><template name=\"t\">" +
                elements + "</template></templates></skin>",
            files.get());
        // An empty result has several causes: unreadable skin text, a template with no child left
        // after reading, or a builder that made no view. A test that needs to know which one must
        // look at the description afterwards.
        if (!description)
            return CmRef<UView>();
        wizard.setDescription(description.get());
        UIElement* found = description->findTemplate("t");
        if (!found || found->countChildren() == 0)
            return CmRef<UView>();
        UIElement* element = found->getChild(0);
        // The element is built without a parent view, and the returned reference takes ownership
        // of the new view. Passing the controller is what lets names resolve and messages arrive.
        return CmRef<UView>::adopt(wizard.buildView(nullptr, element, &controller));
    }

    UIWizard wizard;
    CmRef<UIMemoryFileSystem> files;
    CmRef<UIDescription> description;
    CmRef<UIntValue> level;
    UIDisplayTestController controller;
};

// What the expand view's template builder was asked for.
std::string uiExpandAsked;
// The builder below is a plain function with no captured state, so what it was asked for has to be
// left in file-level variables. A test must reset them before relying on them.
UHandler* uiExpandHandler = nullptr;

// Records the request and returns a fixed 30 by 40 view, so expanding has real content without
// needing a second skin template.
UView* uiExpandBuilder(CmObject*, const char* templateName, UHandler* handler, int32)
{
    uiExpandAsked = templateName ? templateName : "";
    uiExpandHandler = handler;
    return new UView(URect(0, 0, 30, 40), "content");
}

// One row of the table test: skin text, the exact class expected, and a function that condenses
// the view's state into one string to compare.
struct UIDisplayCase
{
    const char* text; // the element, named "level" to bind that value
    const char* className;
    // Called only after the class name has matched, since each function casts the view without
    // checking. It is a std::function so that a row can capture the test's locals.
    std::function<std::string(UView*)> show;
    const char* expected;
};

} // namespace

// Each row builds its element alone and compares a one-line summary. To cover another element, add
// a row whose text binds a name registered in SetUp.
TEST_F(UIWizardDisplayTest, EachDisplayElementMakesItsViewWithItsAttributes)
{
    UIntValue* bound = level.get();
    const UIDisplayCase cases[] = {
        {"<bitmapscale name=\"level\" bitmap=\"pic\" background=\"pic\" maximum=\"top\" style=\"vertical|manipulate\" "
         "segmentsize=\"4\" offset=\"2,3\" title=\"S\" size=\"1,2,20,30\"/>",
         "UBitmapScale",
         [&](UView* v) {
             // The expected 3 is the two style words vertical and manipulate combined. The
             // comparisons print as 1 or 0, so "max 1 bound 1" means both pointers are the very
             // objects the controller holds.
             UBitmapScale* s = static_cast<UBitmapScale*>(v);
             return uiDisplayRect(v->getFrame()) + " style " + std::to_string(s->getStyle()) + " segment " +
                    std::to_string(s->getSegmentSize()) + " offset " + std::to_string(s->getOffset().h) + "," +
                    std::to_string(s->getOffset().v) + " max " +
                    std::to_string(s->getMaximumValue() == controller.objects["top"].get()) + " bound " +
                    std::to_string(s->getValueObject() == bound) + " " + v->getTitle().text();
         },
         "1,2,21,32 style 3 segment 4 offset 2,3 max 1 bound 1 S"},
        {"<bitmapscale name=\"level\" bitmap=\"pic\" background=\"pic\" maximum=\"unknown\" size=\"0,0,20,30\"/>",
         "UBitmapScale",
         [](UView* v) {
             // The controller knows no "unknown", so the maximum stays null, yet the view is still
             // made. With no segmentsize in the text, the segment size is 1.
             UBitmapScale* s = static_cast<UBitmapScale*>(v);
             return std::to_string(s->getMaximumValue() != nullptr) + " segment " + std::to_string(s->getSegmentSize());
         },
         "0 segment 1"},
        {"<bitmapdisplay name=\"level\" bitmap=\"pic\" style=\"inactive-nodraw\" title=\"D\" size=\"0,0,20,10\"/>",
         "UBitmapDisplay",
         [&](UView* v) {
             UBitmapDisplay* d = static_cast<UBitmapDisplay*>(v);
             return std::to_string(d->getStyle()) + " " + std::to_string(d->getBitmap() != nullptr) + " bound " +
                    std::to_string(d->getValueObject() == bound) + " " + v->getTitle().text();
         },
         "2 1 bound 1 D"},
        {"<progressbar name=\"level\" style=\"border|animated\" title=\"Busy\" size=\"0,0,100,12\"/>", "UProgressBar",
         [&](UView* v) {
             // The title of a progress bar is read back through getText(). The style words border
             // and animated together give 5, not 3, so they are not neighbouring bits.
             UProgressBar* b = static_cast<UProgressBar*>(v);
             return std::to_string(b->getStyle()) + " " + b->getText().text() + " bound " +
                    std::to_string(b->getValueObject() == bound);
         },
         "5 Busy bound 1"},
        {"<scrolldisplay name=\"level\" bitmapfont=\"digits\" modeval=\"mode\" step=\"3\" distance=\"9\" rate=\"40\" "
         "size=\"0,0,100,12\"/>",
         "UScrollDisplay",
         [&](UView* v) {
             // The attribute names differ from the getters: distance arrives as the spacing and
             // rate as the interval. The definition is tested for null before its type is asked.
             UScrollDisplay* d = static_cast<UScrollDisplay*>(v);
             return std::to_string(d->getStep()) + " " + std::to_string(d->getSpacing()) + " " +
                    std::to_string(d->getInterval()) + " def " +
                    std::to_string(d->getDefinition() && d->getDefinition()->isTypeOf("UBitmapScrollDisplayDef")) +
                    " mode " + std::to_string(d->getModeValue() == controller.objects["mode"].get());
         },
         "3 9 40 def 1 mode 1"},
        {"<scrolldisplay name=\"level\" bitmapfont=\"missing\" size=\"0,0,100,12\"/>", "UScrollDisplay",
         [](UView* v) {
             // Unlike a missing bitmap, a missing bitmap font does not drop the view. It only
             // leaves the display without a bitmap definition, and the omitted attributes read
             // back as step 1, spacing 0 and interval 0.
             UScrollDisplay* d = static_cast<UScrollDisplay*>(v);
             return std::to_string(d->getStep()) + " " + std::to_string(d->getSpacing()) + " " +
                    std::to_string(d->getInterval()) + " def " +
                    std::to_string(d->getDefinition() && d->getDefinition()->isTypeOf("UBitmapScrollDisplayDef"));
         },
         "1 0 0 def 0"},
        {"<texteditor name=\"text\" style=\"border|wordwrap\" bgcolor=\"#102030\" size=\"0,0,100,50\"/>",
         "UTextEditorView",
         [](UView* v) {
             // The colour #102030 is 0x102030 as a number: 16 * 65536 + 32 * 256 + 48 = 1056816,
             // with red in the highest byte.
             UTextEditorView* t = static_cast<UTextEditorView*>(v);
             return std::to_string(t->getStyle()) + " " + std::to_string(t->getBackgroundColor().getRGB());
         },
         "3 1056816"},
        {"<pathselector name=\"text\" style=\"lable-top|files-only\" title=\"Folder\" size=\"0,0,200,40\"/>",
         "UPathSelectorView",
         [&](UView* v) {
             // The expected 17 needs both style words to be recognised, in exactly the spelling
             // used in the skin text.
             UPathSelectorView* p = static_cast<UPathSelectorView*>(v);
             return std::to_string(p->getStyle()) + " bound " +
                    std::to_string(p->getValue() == controller.objects["text"].get());
         },
         "17 bound 1"},
    };
    for (const UIDisplayCase& c : cases) {
        // Adds the row's skin text to any failure message, since all rows share the same
        // assertions.
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        CmRef<UView> view = build(text);
        ASSERT_NE(view.get(), nullptr);
        EXPECT_STREQ(view->getClassName(), c.className);
        // EXPECT_STREQ does not stop the test, so the class is compared again here. Without this
        // check, a view of the wrong class would reach the unchecked cast inside show().
        if (std::string(view->getClassName()) == c.className) {
            EXPECT_EQ(c.show(view.get()), c.expected);
        }
    }
}

TEST_F(UIWizardDisplayTest, AnExtensibleViewIsBuiltOverItsBaseTemplateWithABoundValue)
{
    // The base is declared 40 by 20, smaller than the view that uses it, so the frame check
    // further down can tell filling apart from keeping the template's own size.
    const std::string base = "<template name=\"base\" size=\"0,0,40,20\"><view name=\"inner\" title=\"in base\" "
                              "size=\"1,1,5,5\"/></template>";
    // The text closes template "t" right after the element, adds the base as a sibling template
    // and opens "unused", which the closing tag in build() then completes. The extension "more"
    // names no template in this skin, and the view is made all the same.
    CmRef<UView> view = build("<extensible name=\"level\" base=\"base\" extension=\"more\" style=\"right|separator\" "
                              "size=\"2,3,100,20\"/></template>" + base + "<template name=\"unused\">");
    ASSERT_NE(view.get(), nullptr);
    EXPECT_STREQ(view->getClassName(), "UExtensibleView");
    EXPECT_EQ(uiDisplayRect(view->getFrame()), "2,3,102,23");
    ASSERT_EQ(view->countChildren(), 1);
    UView* baseView = view->getChild(0);
    // The base view's frame is relative to its parent: it starts at 0,0 instead of 2,3 and takes
    // the parent's 100 by 20 in place of its own 40 by 20.
    EXPECT_EQ(uiDisplayRect(baseView->getFrame()), "0,0,100,20") << "the base fills the view";
    ASSERT_EQ(baseView->countChildren(), 1);
    EXPECT_STREQ(baseView->getChild(0)->getTitle().text(), "in base");

    // Without a bound value, or with a base that names no template, nothing is made.
    EXPECT_EQ(build("<extensible name=\"unbound\" base=\"base\" extension=\"more\" style=\"right\"/></template>" +
                    base + "<template name=\"unused\">")
                  .get(),
              nullptr);
    // Here "level" is bound, which leaves the unknown base name as the difference from the
    // successful build above.
    EXPECT_EQ(build("<extensible name=\"level\" base=\"nothing\" extension=\"more\" style=\"right\"/>").get(),
              nullptr);
}

TEST_F(UIWizardDisplayTest, AnExpandableViewExpandsIntoItsTemplateForTheController)
{
    // The template builder is shared by all expand views, so the previous one is remembered and
    // put back for the tests that follow.
    UExpandView::TemplateBuilder previous = UExpandView::getTemplateBuilder();
    UExpandView::setTemplateBuilder(uiExpandBuilder);
    uiExpandAsked.clear();
    CmRef<UView> view = build("<expandable name=\"level\" style=\"title|start-expand\" title=\"More\" "
                              "expandtemplate=\"details\" id=\"x1\" size=\"0,0,80,16\"/>");
    // Restored straight after the build and before the first assertion, because a failing ASSERT
    // leaves the function at once. This works because start-expand makes the view ask for its
    // content while it is being built.
    UExpandView::setTemplateBuilder(previous);
    ASSERT_NE(view.get(), nullptr);
    ASSERT_STREQ(view->getClassName(), "UExpandView");
    UExpandView* expand = static_cast<UExpandView*>(view.get());
    // The style words title and start-expand combine to 5.
    EXPECT_EQ(expand->getStyle(), 5);
    ASSERT_GE(view->countChildren(), 1);
    EXPECT_STREQ(view->getChild(0)->getTitle().text(), "More") << "the title's label";
    EXPECT_EQ(expand->getValueObject(), level.get());
    EXPECT_TRUE(expand->isExpanded());
    EXPECT_EQ(uiExpandAsked, "details");
    // The handler passed to the builder must be the controller itself, so that the expanded
    // content can resolve names and send messages like its parent.
    EXPECT_EQ(uiExpandHandler, &controller);
    EXPECT_STREQ("x1", expand->getIdentifier().text());
    // Collapsing succeeds, and by then the controller must have been told exactly once; a reset
    // sent already during building would make the list longer.
    EXPECT_TRUE(expand->setExpanded(false));
    EXPECT_EQ(std::vector<std::string>{"x1"}, controller.resets) << "the controller tells its expand views apart";
    // The clone comes with a reference of its own, which is adopted here. It must carry the
    // identifier along, or a copied view could not be told apart in "Reset State".
    CmRef<CmObject> copy = CmRef<CmObject>::adopt(expand->clone());
    EXPECT_STREQ("x1", static_cast<UExpandView*>(copy.get())->getIdentifier().text());
}

// Covers where the address comes from (a bound string value first, then href) and how the title
// decides whether there is a label.
TEST_F(UIWizardDisplayTest, ALinkOpensItsAddressAndShowsItsTitle)
{
    // Registered under the name used by one of the rows, whose href differs from it, so the test
    // shows which of the two wins.
    controller.objects["mail"] = CmRef<UStringValue>::adopt(new UStringValue("mailto:desk@example.org")).get();
    struct Case
    {
        // In the rows below, a title of "%url" is replaced by the address finally in use. For
        // "mail" that is the bound value and not the href, while the unregistered name "unknown"
        // falls back to its href.
        const char* text;
        const char* address;
        const char* label; // null: no label
    } const cases[] = {
        {"<a href=\"http://example.org/help\" title=\"Help\" size=\"2,3,80,16\"/>", "http://example.org/help", "Help"},
        {"<a href=\"http://example.org/help\" title=\"%url\" size=\"2,3,80,16\"/>", "http://example.org/help",
         "http://example.org/help"},
        {"<a href=\"http://example.org/help\" size=\"2,3,80,16\"/>", "http://example.org/help", nullptr},
        {"<a name=\"mail\" href=\"http://example.org/other\" title=\"%url\" size=\"2,3,80,16\"/>",
         "mailto:desk@example.org", "mailto:desk@example.org"},
        {"<a name=\"unknown\" href=\"http://example.org/kept\" title=\"Kept\" size=\"2,3,80,16\"/>",
         "http://example.org/kept", "Kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CmRef<UView> view = build(c.text);
        ASSERT_NE(nullptr, view.get());
        // The checked cast gives null for any other class, and the assertion then prints the class
        // that was really made.
        ULinkView* link = cmCast<ULinkView>(view.get());
        ASSERT_NE(nullptr, link) << view->getClassName();
        EXPECT_STREQ(c.address, link->getURL().text());
        EXPECT_EQ(2, view->getFrame().left);
        EXPECT_EQ(3, view->getFrame().top);
        // An element without a title must produce neither a label nor an empty child view, so
        // there is nothing further to check in this row.
        if (!c.label) {
            EXPECT_EQ(nullptr, link->getLabel());
            EXPECT_EQ(0, view->countChildren());
            continue;
        }
        ASSERT_NE(nullptr, link->getLabel());
        EXPECT_STREQ(c.label, link->getLabel()->getTitle().text());
    }
}

// Builds the same matrix twice around a width change, to show that a layout saved from the first
// view is applied to the second.
TEST_F(UIWizardDisplayTest, AMatrixShowsItsValuesTableWithTheSkinsColumnsAndKeepsTheirLayout)
{
    // The reference is kept for the whole test because both views share this value and its column
    // definition, which outlives each of them.
    auto table = CmRef<UMatrixValue>::adopt(new UMatrixValue());
    controller.objects["table"] = table.get();
    const std::string matrix =
        "<matrix name=\"table\" size=\"0,0,200,100\">"
        "<columns style=\"move|size\" autosave=\"UIWizardDisplayTest.columns\">"
        "<column name=\"a\" title=\"A\" width=\"50\" minwidth=\"20\" style=\"text\" just=\"right\" tip=\"first\"/>"
        "<column name=\"b\" width=\"30\" style=\"checkbox|edit\" disable=\"move|size\"/>"
        "<column name=\"img\" width=\"16\" style=\"bitmap\" bitmap=\"pic\"/>"
        "</columns></matrix>";
    // The pool is shared by the whole process. A layout left there, for example by a run of this
    // test that stopped at a failed ASSERT, would override the width of 50 expected below, so the
    // entry is cleared first.
    FDefaultPool::instance()->setObject("Column Layouts", "UIWizardDisplayTest.columns", nullptr, 0);
    // Deliberately outlives the column list. Once the block has ended it serves only as an address
    // to ask about and must not be dereferenced.
    const UColumnList* gone = nullptr;
    {
        // The extra block releases the view, and with it the column list, before the dependents
        // are counted and the second view is built.
        CmRef<UView> view = build(matrix);
        ASSERT_NE(view.get(), nullptr);
        ASSERT_STREQ(view->getClassName(), "UMatrixView");
        UMatrixView* matrixView = static_cast<UMatrixView*>(view.get());
        // The view uses the value's own definition and not a copy, so the skin's columns are
        // written into an object that stays behind when the view goes.
        EXPECT_EQ(matrixView->getDef(), table->getDef());
        UColumnList* columns = matrixView->getColumnList();
        ASSERT_NE(columns, nullptr);
        gone = columns;
        // The style words move and size combine to 3. They allow moving and sizing for the whole
        // list; a single column can still opt out through its disable attribute.
        EXPECT_EQ(columns->getFlags(), 3);
        ASSERT_EQ(columns->getColumnCount(), 3);
        EXPECT_EQ(columns->getColumn(0)->width, 50);
        EXPECT_EQ(columns->getColumn(0)->minWidth, 20);
        EXPECT_STREQ(columns->getColumn(0)->getTitle().text(), "A");
        EXPECT_STREQ(columns->getColumn(0)->getTip().text(), "first");
        // The second column lists move under disable, which takes the flag from that column alone;
        // the first one keeps it.
        EXPECT_FALSE(columns->getColumn(1)->hasFlag(UColumn::kColumnMovable)) << "disabled moving";
        EXPECT_TRUE(columns->getColumn(0)->hasFlag(UColumn::kColumnMovable));
        UPlugMatrixDef* def = table->getDef();
        ASSERT_NE(def->getColumn(2), nullptr);
        EXPECT_STREQ(def->getColumn(0)->getName().text(), "a");
        // The style words set the column's kind: text gives 1, and checkbox with edit gives
        // 0x10004, the two words combined. The alignment of 2 comes from just="right".
        EXPECT_EQ(def->getColumn(0)->getKind(), 1u);
        EXPECT_EQ(def->getColumn(0)->getAlignment(), 2);
        EXPECT_EQ(def->getColumn(1)->getKind(), 0x10004u);
        EXPECT_EQ(def->getColumn(0)->getBitmap(), nullptr);
        EXPECT_NE(def->getColumn(2)->getBitmap(), nullptr) << "a bitmap column shows the skin's bitmap";
        // A changed layout is kept under the columns' name...
        ASSERT_TRUE(columns->setWidth(columns->getColumn(0)->number, 70));
        // Tells the list's dependents of the change while the view still exists; the second view
        // relies on the layout having been stored by then.
        columns->signal(1);
    }
    // The layout's keeper went with the columns: an object made later at their address is no one's subject,
    // so that its changes are never stored under the columns' name.
    EXPECT_EQ(FDependencies::instance()->countDependents(gone), 0);
    // ... and comes back with the next view of those columns.
    {
        CmRef<UView> view = build(matrix);
        ASSERT_NE(view.get(), nullptr);
        UColumnList* columns = static_cast<UMatrixView*>(view.get())->getColumnList();
        ASSERT_NE(columns, nullptr);
        // The skin text still says 50, so 70 can only come from the saved layout.
        EXPECT_EQ(columns->getColumn(0)->width, 70);
        // The skin has three columns, at positions 0 to 2. If the second build had appended to the
        // shared definition instead of replacing its columns, position 3 would be filled.
        EXPECT_EQ(table->getDef()->getColumn(3), nullptr) << "the definition's columns are the skin's again";
    }
    // Removes the saved layout so that it does not stay in the shared pool after the test.
    FDefaultPool::instance()->setObject("Column Layouts", "UIWizardDisplayTest.columns", nullptr, 0);

    // Without columns the view makes its own single column; without a matrix value there is no view.
    CmRef<UView> plain = build("<matrix name=\"table\" size=\"0,0,200,100\"/>");
    ASSERT_NE(plain.get(), nullptr);
    ASSERT_NE(static_cast<UMatrixView*>(plain.get())->getColumnList(), nullptr);
    EXPECT_EQ(static_cast<UMatrixView*>(plain.get())->getColumnList()->getColumnCount(), 1);
    // "level" does resolve, but to an integer value, so a bound name alone is not enough for a
    // matrix.
    EXPECT_EQ(build("<matrix name=\"level\" size=\"0,0,200,100\"/>").get(), nullptr);
}

TEST_F(UIWizardDisplayTest, ASizeHandleAndTheTextFamilysBackgroundColour)
{
    CmRef<UView> handle = build("<sizehandle size=\"380,280,20,20\" attach=\"right|bottom\"/>");
    ASSERT_NE(handle.get(), nullptr);
    EXPECT_NE(dynamic_cast<UResizeHandle*>(handle.get()), nullptr);
    // The far edges are sums: 380 + 20 = 400 and 280 + 20 = 300.
    EXPECT_EQ(uiDisplayRect(handle->getFrame()), "380,280,400,300");
    EXPECT_EQ(handle->getAttach(), 0xC00);

    const char* const texts[] = {
        "<text name=\"text\" bgcolor=\"#102030\" size=\"0,0,60,16\"/>",
        "<edit name=\"text\" bgcolor=\"#102030\" size=\"0,0,60,16\"/>",
        "<valuebox name=\"level\" bgcolor=\"#102030\" size=\"0,0,60,16\"/>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CmRef<UView> view = build(text);
        ASSERT_NE(view.get(), nullptr);
        // The three elements need not make the same class, so the check accepts anything derived
        // from UTextDisplay. That is all the cast in the next statement needs.
        ASSERT_TRUE(view->isTypeOf("UTextDisplay"));
        EXPECT_EQ(static_cast<UTextDisplay*>(view.get())->getBackgroundBrush().getColor().getRGB(), 1056816u);
    }
}

// Separates two ways to end up without a view: the element is read but its bitmap cannot be found,
// or a required attribute is absent and the element never enters the description.
TEST_F(UIWizardDisplayTest, MissingBitmapsDropTheViewAndInvalidElementsAreNotRead)
{
    const char* const dropped[] = {
        "<bitmapscale name=\"e\" bitmap=\"nope\" background=\"pic\" size=\"0,0,20,30\"/>",
        "<bitmapscale name=\"e\" bitmap=\"pic\" background=\"nope\" size=\"0,0,20,30\"/>",
        "<bitmapdisplay name=\"e\" bitmap=\"nope\" size=\"0,0,20,10\"/>",
    };
    // Each row names one bitmap the skin does not define. The element has to survive in the
    // description, so a skin keeps it even though no view can be made from it.
    for (const char* text : dropped) {
        SCOPED_TRACE(text);
        EXPECT_EQ(build(text).get(), nullptr);
        // build() also returns an empty reference when the skin cannot be read at all, so this has
        // to be ruled out before the search means anything.
        ASSERT_NE(description.get(), nullptr);
        EXPECT_NE(UIElement::findChild(description->getRoot(), "e", 0, true), nullptr) << "the element was read";
    }
    // Without the bitmaps the element is not valid and the reader drops it.
    const char* const invalid[] = {
        "<bitmapscale name=\"e\" bitmap=\"pic\"/>",
        "<bitmapscale name=\"e\" background=\"pic\"/>",
        "<bitmapdisplay name=\"e\"/>",
    };
    // In each row a required bitmap attribute is absent altogether, and the search must fail
    // because the reader has left the element out.
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        EXPECT_EQ(build(text).get(), nullptr);
        ASSERT_NE(description.get(), nullptr);
        EXPECT_EQ(UIElement::findChild(description->getRoot(), "e", 0, true), nullptr);
    }
}

// Checks both output forms of an element: its attributes as text, and its binary record read back
// into a fresh element of the same class.
TEST_F(UIWizardDisplayTest, DisplayElementsWriteAndCompileWhatTheyRead)
{
    const struct
    {
        const char* text;
        // Defaults are written out too, such as segmentsize=1 and offset=0,0, and unset names
        // appear as "bitmapfont=". A background colour that cannot be parsed is not written at
        // all.
        const char* written; // the attributes of the element's own, as written
    } cases[] = {
        {"<bitmapscale name=\"e\" bitmap=\"b\" background=\"g\" maximum=\"m\" style=\"manipulate\"/>",
         "maximum=m style=manipulate bitmap=b segmentsize=1 background=g offset=0,0"},
        {"<bitmapdisplay name=\"e\" bitmap=\"b\" style=\"inactive-dimmed\"/>", "style=inactive-dimmed bitmap=b"},
        {"<scrolldisplay name=\"e\"/>", "bitmapfont= step=1 distance=0 modeval= rate=0"},
        {"<scrolldisplay name=\"e\" bitmapfont=\"f\" step=\"2\" distance=\"5\" modeval=\"v\" rate=\"30\"/>",
         "bitmapfont=f step=2 distance=5 modeval=v rate=30"},
        {"<texteditor name=\"e\" style=\"sync-on-focus\" bgcolor=\"not a colour\"/>", "style=sync-on-focus"},
        {"<pathselector name=\"e\" style=\"dirs-only\" bgcolor=\"#A0B0C0\"/>", "style=dirs-only bgcolor=#A0B0C0"},
        {"<progressbar name=\"e\" style=\"nodigits\"/>", "style=nodigits"},
        {"<expandable name=\"e\" style=\"exchange|static-expand\" expandtemplate=\"x\" id=\"i\"/>",
         "style=exchange|static-expand expandtemplate=x id=i"},
    };
    // Fixes both which attributes are compared and their order in the expected strings. A new
    // attribute has to be added here, or the comparison silently ignores it.
    const char* const own[] = {"maximum", "style", "bitmap", "segmentsize", "background", "offset", "bitmapfont",
                               "step", "distance", "modeval", "rate", "bgcolor", "expandtemplate", "id"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The view, if any, is released at once; the call is made only to fill the description.
        // Names such as "b" and "g" are not defined in the skin, which does not matter for
        // writing.
        build(c.text);
        ASSERT_NE(description.get(), nullptr);
        // Borrowed from the description, so it is valid only until the next turn of the loop
        // builds again.
        UIElement* element = UIElement::findChild(description->getRoot(), "e", 0, true);
        ASSERT_NE(element, nullptr);
        FXmlAttributeList written;
        element->writeAttributes(written);
        std::string shown;
        // An attribute that was not written gives null and is skipped, while one written empty
        // still shows as "name=". The two cases therefore stay distinct.
        for (const char* name : own)
            if (const char* value = written.getValue(name))
                shown += std::string(shown.empty() ? "" : " ") + name + "=" + value;
        EXPECT_EQ(shown, c.written);

        // The compiled record reads back into an element that writes the same.
        auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
        ASSERT_TRUE(element->writeBinary(*stream));
        // Writing leaves the position at the end of the data, so the stream must be rewound before
        // it can be read.
        stream->rewind();
        // The new element starts without the values of the original, so whatever it writes
        // afterwards must have come through the stream.
        std::unique_ptr<UIElement> copy(element->newInstance());
        ASSERT_TRUE(copy->readBinary(*stream));
        FXmlAttributeList again;
        copy->writeAttributes(again);
        std::string shownAgain;
        for (const char* name : own)
            if (const char* value = again.getValue(name))
                shownAgain += std::string(shownAgain.empty() ? "" : " ") + name + "=" + value;
        // A member missing from the record shows up only where a case gives it a value other than
        // its default, as step=2 does. New members need such a case.
        EXPECT_EQ(shownAgain, c.written) << "every member is compiled";

    }
}
