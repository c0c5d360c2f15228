/*
 * Puts one large sample skin, and damaged forms of it, through the skin reader and then uses
 * whatever was read. For the truncated, edited and deeply nested texts, uiReadSurvives parses the
 * text, takes the description even after a refusal, and passes its tree to uiExercise and its
 * resources to uiBuildResources. The untouched sample and the long script are parsed directly,
 * because they must succeed and their content is checked. The resource files live in one in-memory
 * file system shared by the tests, so its count of open files has to return to zero after each
 * build.
 */
#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/platform/tests/UCursorFileBuilder.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/display/UViewAnimation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The sample holds hard cases on purpose: k and k2 take their position from each other, the
// label's width refers to a caption that comes later, and 1/def.zero divides by a define of 0. The
// tests look up several of its names and values, such as "l$i", "caption" and "small", so edits
// here have to be matched there.
const char* const kUIRobustSkin =
    "<skin>\n"
    "<!-- a skin -->\n"
    "<header><info name=\"Application\" value=\"Orb\"/><include file=\"more.xml\" condition=\"X\"/>"
    "<translations file=\"t.xml\"/><bitmap name=\"Preview\" path=\"p.png\"/>"
    "<bitmap name=\"Preview-Bitmap\" path=\"p.png\"/></header>\n"
    "<resources>\n"
    "  <bitmap name=\"knob\" path=\"knob.png\" mask=\"#FF00FF\" alpha=\"#80\"/>\n"
    "  <filmstrip name=\"led\" path=\"led.png\" framecount=\"2\" defaultframe=\"1\" framealign=\"horizontal\" interval=\"40\"/>\n"
    "  <dbitmap name=\"frame\" path=\"frame.png\" style=\"hrepeat|vrepeat\" center=\"4,4,*,8\"/>\n"
    "  <themebitmap name=\"accent\" path=\"a.png\" group=\"accent\"/>\n"
    "  <collection name=\"c\"><bitmap name=\"c1\" path=\"c1.png\"/><section name=\"s\" path=\"s.png\" rect=\"0,0,4,4\"/>"
    "<section name=\"s2\" path=\"s.png\" size=\"1,1,2,2\"/></collection>\n"
    "  <cursor name=\"hand\" path=\"hand.cur\"/><animation name=\"spin\" bitmap=\"led\" mode=\"repeat|forward\" class=\"x\"/>\n"
    "  <bitmapfont name=\"digits\" bitmap=\"knob\" chars=\"0123456789\" charwidth=\"7\" columns=\"10\" givenwidth=\"#8\"/>\n"
    "  <shape name=\"sh\"><area name=\"a\" bitmap=\"knob\" offset=\"2,3\" attach=\"all\"/></shape>\n"
    "  <bitmap name=\"once\" path=\"c1.png\" mask=\"#FF00FF\" data=\"temporary\"/><section name=\"r\" path=\"once\" "
    "rect=\"1,1,3,3\" data=\"reference\"/><shape name=\"sh2\"><area bitmap=\"once\"/><area bitmap=\"r\"/></shape>\n"
    "  <preset name=\"factory\" path=\"presets/f.xml\" flags=\"temporary\"/><fontresource name=\"none\"/>\n"
    "  <customsettings name=\"cs\" title=\"Bar\" style=\"grouping|reorder\" category=\"c\"><customitem name=\"i\" "
    "title=\"Item\" style=\"fixed|floating\" group=\"g\" command=\"Edit|Undo\" shortcut=\"Ctrl+Z\"/>"
    "<customgroup name=\"g\" parent=\"p\" style=\"vertical\" attach=\"left|top\"/></customsettings>\n"
    "  <variant condition=\"big\"><bitmap name=\"v\" path=\"v.png\"/></variant>\n"
    "</resources>\n"
    "<scheme><color name=\"frame\" value=\"#101010\"/><size name=\"margin\" value=\"3\"/><size name=\"tabwidth\"/>"
    "<font name=\"label\" face=\"Arial\" size=\"9\" style=\"bold|italic\" mode=\"opaque\" color=\"#FF0000\"/>"
    "<cursor name=\"arrow\" path=\"arrow.cur\"/></scheme>\n"
    "<scripts><script name=\"onLoad\">var a = 1 &lt; 2;\n  run();</script></scripts>\n"
    "<definitions><define name=\"d\" value=\"#FF\"/><define name=\"zero\" value=\"0\"/>"
    "<variant condition=\"NOT big\"><define name=\"small\" value=\"1\"/></variant></definitions>\n"
    "<templates>\n"
    "  <template name=\"main\" size=\"0,0,100,50\" title=\"Main\" tip=\"Tip\" attach=\"all\">\n"
    "    <row margin=\"2\" spacing=\"#3\" style=\"clip|equalsize\" attach=\"left\"><button name=\"ok\" title=\"OK\" "
    "size=\"0,0,caption.width/2,20\"/><variant condition=\"NOT big\"><knob name=\"k\" size=\"k2.right,0,10,10\"/>"
    "<knob name=\"k2\" size=\"k.right,0,10,10\"/></variant>"
    "<control class=\"x\" size=\"def.d-scheme.margin,def.zero,1/def.zero,*\"/></row>\n"
    "    <col><text name=\"t\" rect=\"1,2,30,40\" focus=\"nofocus\">text</text><for variable=\"$i\" range=\"1,3\" "
    "offset=\"0,1\" step=\"#2\" style=\"failskip\"><label name=\"l$i\" size=\"0,$i*10,caption.width,10\"/></for>"
    "<set condition=\"big\"><view name=\"caption\" size=\"0,0,120,20\"/></set><mutable variable=\"$m\" setting=\"s\"/>"
    "<listbox name=\"list\" style=\"hscroll|vscroll|select|hlines\"/><matrix name=\"m\" style=\"title|exclusive\" "
    "cursor=\"hand\"><property name=\"rows\" value=\"yes\"/></matrix></col>\n"
    "  </template>\n"
    "</templates>\n"
    "</skin>\n";

// Everything the model does with what it read: writing, compiling and reading back every element, bounds
// and lookups of views.
void uiExercise(UIElement* element)
{
    // The attributes go from the element into a fresh instance of the same class. Nothing is
    // compared; the point is that both directions run on whatever a damaged document left behind.
    FXmlAttributeList written;
    element->writeAttributes(written);
    UIElement* again = element->newInstance();
    again->readAttributes(written);
    FMemoryStream* stream = new FMemoryStream();
    // An element may decline to write itself, and then there is nothing to read back. Otherwise
    // the binary form is read over the attributes the copy already has.
    if (element->writeBinary(*stream)) {
        // Writing leaves the position at the end, so without this the copy would read from behind
        // the data.
        stream->seek(0, 0);
        again->readBinary(*stream);
    }
    stream->decRef();
    delete again;
    // The type test guards the cast below, since the tree also holds resources, scripts and
    // section elements.
    if (element->isType(UIViewElement::kType)) {
        URect bounds;
        static_cast<UIViewElement*>(element)->getBounds(bounds);
        element->findView("caption");
        element->getBoolProperty("rows", false);
    }
    // The recursion goes as deep as the tree is nested, which the test with 400 rows puts under
    // load.
    for (int32 i = 0; i < element->countChildren(); ++i)
        uiExercise(element->getChild(i));
}

// The files the sample skin names, as tiny pictures (with pixels of the mask colour) and cursors.
UIMemoryFileSystem* uiRobustFiles()
{
    // Built on the first call and kept for the whole run. Later calls return the same object, so a
    // file left open by one test would also show in the next.
    static UIMemoryFileSystem* files = [] {
        auto made = new UIMemoryFileSystem();
        // The diagonal pixels have the colour #FF00FF, which the sample names as mask for "knob"
        // and "once", so the masking code meets matching and other pixels.
        for (const char* name : {"knob.png", "led.png", "frame.png", "a.png", "c1.png", "s.png", "v.png", "p.png"})
            made->files[name] = bmpFile(4, 4, [](int32 x, int32 y) { return x == y ? 0xFF00FFu : 0x336699u; });
        for (const char* name : {"hand.cur", "arrow.cur"})
            made->files[name] = ucursorfile::cursorFile({32});
        return made;
    }();
    return files;
}

// Builds every resource object of what was read, over the sample's files; every file is closed again.
void uiBuildResources(UIDescription* description)
{
    UIMemoryFileSystem* files = uiRobustFiles();
    // The readers in these tests get plain text and no file system, so the description needs one
    // before it can load a picture or cursor.
    description->setFileSystem(files, nullptr);
    description->preloadResources();
    description->loadSchemeCursors();
    // A damaged document may have lost these names, so the results of the lookups are ignored.
    for (const char* name : {"sh", "sh2"})
        description->getShape(name);
    // The caller owns the animation it gets and must release it; null is a normal answer when the
    // text has lost "spin" or its bitmap.
    if (UAnimation* animation = description->createAnimation("spin", nullptr, nullptr))
        animation->decRef();
    description->getBitmap("accent", true);
    description->getCursor("hand");
    EXPECT_EQ(files->open, 0);
    // Detached again, so what callers ask of the description afterwards can't rely on these files.
    description->setFileSystem(nullptr, nullptr);
}

// A small deterministic generator for the mutations.
struct UIRobustRandom
{
    uint32 state;
    explicit UIRobustRandom(uint32 seed) : state(seed) {}
    uint32 next()
    {
        // Unsigned arithmetic wraps at 32 bits, which is well defined and gives the same sequence
        // on every platform.
        state = state * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after very few steps (bit 0 simply
        // alternates), so eight of them are dropped. That leaves values from 0 to 16777215.
        return state >> 8;
    }
    // Gives 0 to n - 1, so below(6) is 0 to 5. For n = 0 it answers 0 instead of dividing by zero.
    uint32 below(uint32 n) { return n ? next() % n : 0; }
};

// Reads a document with every option the reader has; it must answer, never crash.
void uiReadSurvives(const std::string& text, uint32 mask, UIWizard* wizard)
{
    // The length is passed explicitly because edited texts may contain zero bytes, at which a
    // search for the terminator would stop.
    UIDescriptionReader reader(text.data(), int32(text.size()));
    reader.setSectionMask(mask);
    bool ok = reader.parse(wizard);
    if (!ok) {
        // A refusal without an error number would leave a caller unable to tell why the read
        // failed.
        EXPECT_NE(reader.getError(), 0);
    }
    // Also after a failed parse there must be a description, holding what was read up to the
    // error; the steps below run on that partial tree.
    UIDescription* description = reader.take(true);
    ASSERT_NE(description, nullptr);
    description->hasSchemeEntries();
    description->findTemplate("main");
    uiExercise(description->getRoot());
    uiBuildResources(description);
    description->decRef();
}

} // namespace

TEST(UIDescriptionReaderRobustness, TheSampleSkinReads)
{
    UIWizard wizard;
    UIDescriptionReader reader(kUIRobustSkin, int32(std::string(kUIRobustSkin).size()));
    EXPECT_TRUE(reader.parse(&wizard)) << reader.getErrorText();
    UIDescription* description = reader.take(true);
    UIElement* main = description->findTemplate("main");
    ASSERT_NE(main, nullptr);
    // The label stands inside a "for" element and is found by its name as written, with the
    // variable not replaced.
    UIViewElement* label = static_cast<UIViewElement*>(main->findView("l$i"));
    ASSERT_NE(label, nullptr);
    // The label's size is "0,$i*10,caption.width,10" and the caption's is "0,0,120,20", so the
    // width resolves to 120.
    EXPECT_EQ(label->getCoordinate("width"), 120) << "a reference into a later part of the template";
    EXPECT_FALSE(static_cast<UIViewElement*>(main->findViewElement("k", false))->getPendingSize().isEmpty())
        << "the two knobs refer to each other";
    CmCString value;
    // The header has no info element of this name; the value is the path of the bitmap called
    // "Preview".
    EXPECT_TRUE(description->getInfo("Preview", value));
    EXPECT_STREQ(value.text(), "p.png");
    EXPECT_NE(description->findBitmapElement("led"), nullptr);
    EXPECT_NE(description->findShapeElement("sh"), nullptr);
    EXPECT_NE(description->findScript("onLoad"), nullptr);
    int32 define = 0;
    EXPECT_TRUE(description->getDefine("small", define)) << "no skin manager defines big";
    uiExercise(description->getRoot());
    uiBuildResources(description);
    // uiBuildResources has detached the files by now, yet the shape and the preview must still be
    // there.
    EXPECT_NE(description->getShape("sh"), nullptr);
    EXPECT_NE(description->getPreviewBitmap(), nullptr);
    description->decRef();
}

TEST(UIDescriptionReaderRobustness, EveryTruncationIsReadOrRefused)
{
    UIOptionsScope options(0x1F); // comments delivered and sorted sections, too
    UIWizard wizard;
    const std::string skin = kUIRobustSkin;
    // Runs from the empty text up to and including the whole one. Odd lengths are read with a
    // wizard and even ones without, so both ways of judging conditions meet cut documents.
    for (size_t n = 0; n <= skin.size(); ++n)
        uiReadSurvives(skin.substr(0, n), 255, (n & 1) ? &wizard : nullptr);
}

TEST(UIDescriptionReaderRobustness, RandomEditsAreReadOrRefused)
{
    UIOptionsScope options(0x1F);
    UIWizard wizard;
    // With "big" defined, rounds that get the wizard take the other side of the sample's variants
    // than the truncation test does.
    wizard.define("big");
    const std::string skin = kUIRobustSkin;
    const char alphabet[] = "<>/=\"'!-?&;# \n\tabcXYZ\x80\xff";
    // Section masks: everything, single bits, nothing, and a mixture (0x2D is 1 + 4 + 8 + 32). The
    // index below is taken modulo 9, the length of this array.
    const uint32 masks[] = {255, 1, 2, 4, 8, 16, 32, 0, 0x2D};
    // The fixed seed makes a failing round repeat exactly on the next run.
    UIRobustRandom random(20240611u);
    for (int32 round = 0; round < 1500; ++round) {
        std::string text = skin;
        int32 edits = 1 + int32(random.below(6));
        // Erasing can use up the text, and the edits below need at least one byte to index, so the
        // loop ends early then.
        for (int32 e = 0; e < edits && !text.empty(); ++e) {
            size_t at = random.below(uint32(text.size()));
            switch (random.below(5)) {
            case 0: text[at] = alphabet[random.below(sizeof alphabet - 1)]; break;         // replace a byte
            case 1: text.erase(at, 1 + random.below(12)); break;                            // drop a run
            case 2: text.insert(at, 1, alphabet[random.below(sizeof alphabet - 1)]); break; // insert a byte
            case 3: text.insert(at, text.substr(random.below(uint32(text.size())), 1 + random.below(40))); break;
            default: text[at] = char(random.below(256)); break;                             // any byte, also 0
            }
        }
        SCOPED_TRACE(round);
        // The round number picks both mask and wizard. As 9 is a multiple of 3, the masks 255, 4
        // and 32 are the ones read without a wizard; another number of masks would change that
        // pairing.
        uiReadSurvives(text, masks[round % 9], (round % 3) ? &wizard : nullptr);
    }
}

TEST(UIDescriptionReaderRobustness, DeepNestingAndLongTextsAreRefusedOrRead)
{
    std::string deep = "<skin><template name=\"t\">";
    for (int32 i = 0; i < 400; ++i)
        deep += "<row>";
    // First with 400 rows left open, then below with the same rows closed. Either may be refused,
    // for example for its depth, but both must return.
    uiReadSurvives(deep, 255, nullptr);
    for (int32 i = 0; i < 400; ++i)
        deep += "</row>";
    deep += "</template></skin>";
    uiReadSurvives(deep, 255, nullptr);

    // One script text with a long plain run, a reference, a long run of blanks and 5000 bare
    // ampersands that start no reference. Unlike the nested texts it has to be read successfully.
    std::string longScript = "<skin><scripts><script name=\"s\">" + std::string(20000, 'x') + "&lt;" +
                             std::string(9000, ' ') + "\n" + std::string(5000, '&') + "</script></scripts></skin>";
    UIDescriptionReader reader(longScript.data(), int32(longScript.size()));
    ASSERT_TRUE(reader.parse(nullptr)) << reader.getErrorText();
    UIDescription* description = reader.take(false);
    const char* text = description->getRoot()->getScripts()->getChild(0)->getText();
    EXPECT_EQ(std::string(text).substr(0, 20000), std::string(20000, 'x'));
    description->decRef();

    // A single attribute value of 3000 bytes, to go past whatever a name usually needs.
    std::string longName = "<skin><header><info name=\"" + std::string(3000, 'n') + "\"/></header></skin>";
    uiReadSurvives(longName, 255, nullptr);
}
