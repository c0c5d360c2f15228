// A skin of our own that uses every element of the description with the attributes its class reads,
// the files it names, and helpers that compare two descriptions element by element.
#pragma once

#include "core/CmCString.h"
#include "persistence/xml/FXmlAttribute.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "persistence/xml/FXmlParser.h"
#include "platform/startup/FInitializer.h"
#include "platform/tests/FInitializerLookup.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/USkinClasses.h"
#include "ui/skin/tests/SkinFolderTestSupport.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fullskin {

// The included file of the full skin.
inline std::string includedText()
{
    // The background names "plainback", a bitmap that the resources in skinText() define, so this
    // text relies on the main skin for it. In turn the main skin uses the template "Included" by
    // name in several places: as a plain view, as the expandtemplate of the expandable, and as
    // both base and extension of the extensible. Renaming the template means changing each of
    // these.
    return "<skin><templates><template name=\"Included\" size=\"0,0,80,40\" title=\"from the include\" "
           "background=\"plainback\" background-style=\"scale\">"
           "<label name=\"inc\" title=\"included\" size=\"4,4,70,16\"/></template></templates></skin>\r\n";
}

// The full skin; its bitmaps are "back.bmp" (64 x 48), "strip.bmp" (16 x 64, four frames), "font.bmp"
// (32 x 8, four cells) and "icon.bmp" (16 x 16 with a magenta key).
inline std::string skinText()
{
    // The raw literal keeps tabs, quotes and line ends as they stand, and entities such as
    // &amp;amp; and &amp;lt; reach the XML parser undecoded. The literal ends at the first closing
    // parenthesis followed by a double quote, so no attribute value in here may end with a
    // parenthesis. Conditions come as WINDOWS and NOT WINDOWS pairs in places, as with the two
    // include lines and the two variants, so that both outcomes of a condition occur in one skin.
    return R"(<skin>
<header>
	<info name="Skin-Name" value="Full Test"/>
	<info name="Author" value="Tests &amp; Co"/>
	<info name="Application" value="any"/>
	<bitmap name="Preview-Bitmap" path="back.bmp"/>
	<include file="included.xml" condition="WINDOWS"/>
	<include file="never.xml" condition="NOT WINDOWS"/>
	<translations file="lang.xml" condition="WINDOWS"/>
</header>
<resources>
	<bitmap name="back" path="back.bmp" alpha="200" data="temporary"/>
	<bitmap name="icon" path="icon.bmp" mask="#FF00FF"/>
	<bitmap name="plainback" path="back.bmp"/>
	<filmstrip name="strip" path="strip.bmp" framecount="4" framealign="vertical" interval="40" defaultframe="1"/>
	<dbitmap name="nine" path="back.bmp" center="8,8,16,16" style="hrepeat"/>
	<themebitmap name="tinted" path="back.bmp" group="face"/>
	<section name="corner" path="plainback" rect="0,0,16,16" data="reference"/>
	<section name="piece" path="back.bmp" size="8,8,16,16" mask="#000000"/>
	<collection name="bars"><bitmap name="bar1" path="icon.bmp"/><bitmap name="bar2" path="back.bmp"/></collection>
	<cursor name="grab" path="grab.cur"/>
	<animation name="spin" bitmap="strip" mode="repeat|backward"/>
	<bitmapfont name="digits" bitmap="fontbits" chars="0123" charwidth="0=5,1=0.5;" columns="4" givenwidth="8" fallback="face:Courier|size:9"/>
	<bitmap name="fontbits" path="font.bmp"/>
	<shape name="outline"><area bitmap="icon" attach="right" offset="2,3"/></shape>
	<preset name="first" path="first.preset" data="Sound" flags="temporary"/>
	<customsettings name="tools" title="Tools" style="grouping|reorder" category="Main">
		<customitem name="item1" title="One" style="fixed" condition="WINDOWS" group="g" command="Edit|Copy" shortcut="C" alternative="item2"/>
		<customgroup name="g" parent="" style="vertical" attach="left"/>
	</customsettings>
</resources>
<scheme>
	<color name="panelback" value="#203040"/>
	<color name="extra" value="#102030"/>
	<size name="buttonheight" value="22"/>
	<font name="labelfont" face="Helvetica" size="12" style="bold" mode="opaque" color="#FF0000"/>
</scheme>
<scripts>
	<script name="onLoad">var a = 1;
var b = "x &lt; y";</script>
</scripts>
<definitions>
	<define name="wide" value="120"/>
</definitions>
<template name="Main" size="0,0,640,600" title="Full" style="dialogstyle|noerase" sizelimit="100,80,800,600" buttons="ok|cancel" help="main" shape="outline" attach="all" tip="the window" cursor="arrow" focus="no">
	<!-- every view kind -->
	<view name="plain" size="1,2,30,20" title="Plain" tip="a tip" attach="left|top" cursor="beam" focus="no"/>
	<view name="Included"/>
	<row width="100" height="50" margin="3" spacing="2" style="noautosize" attach="right" title="Row">
		<row margin="1" spacing="4"><label name="l1" title="Row label" just="right" style="autowidth" size="0,0,60,16"/></row>
		<col width="40"><textview name="tv" title="Some text" just="center" size="0,0,40,30"/></col>
	</row>
	<variant condition="WINDOWS"><label title="windows" size="0,110,50,16"/></variant>
	<variant condition="NOT WINDOWS"><label title="not windows" size="54,110,50,16"/></variant>
	<controller name="sub"><label title="in sub" size="108,110,40,16"/></controller>
	<separated style="vertical" bitmap="icon" min-topleft="20" min-bottomright="30"><view size="152,110,10,10"/><view size="0,0,10,10"/></separated>
	<font face="Helvetica" size="10" style="italic"><label title="fonted" size="166,110,40,16"/></font>
	<for variable="$i" range="0,2" step="1" offset="0,20" condition="WINDOWS" style="failskip"><label title="pass $i" size="210,110,40,16"/></for>
	<set condition="defined"><label title="set" size="254,110,40,16"/></set>
	<mutable variable="$a|$b" setting="1|2"><label title="$a $b" size="298,110,40,16"/></mutable>
	<control name="combo" class="combobox" size="342,110,80,20" bgcolor="#FFFFFF"><property name="action" value="File|Open"/></control>
	<align style="hcenter|bottom" size="426,110,100,40"><label title="aligned" size="0,0,40,16"/></align>
	<alternative name="level" style="resizeToChild|limitLast" size="530,110,60,20"><label title="first" size="0,0,40,16"/></alternative>
	<button name="go" title="Go" size="0,154,60,22"/>
	<helpbutton title="?" locator="main.html" size="64,154,22,22"/>
	<switch name="on" title="On" style="onoff|immediate" bitmap="back" icon="icon" blink="blinker" just="left" offset="1,2" onMouseover="spin" onSwitchon="script:onLoad"/>
	<checkbox name="check" title="Check" style="cross|usefont" bitmap="back" size="90,154,80,16"/>
	<radiobutton name="choice" title="A" size="174,154,40,16"/>
	<bitmapradiobutton name="choice" title="B" size="218,154,40,16"/>
	<radiogroup name="choice" align="vert" spacing="3" style="respectValue" bitmaps="bars" size="262,154,80,40">
		<radiobutton title="x" size="0,0,40,16"/>
		<variant condition="WINDOWS"><radiobutton title="y" size="0,0,40,16"/></variant>
	</radiogroup>
	<scrollbar name="scroll" style="vertical" bitmaps="bars" title="Scroll" size="346,154,16,80"/>
	<slider name="level" style="vertical|jump" bitmap="strip" handle="icon" background="back" offset="1,1" stripcolor="#00FF00" size="366,154,20,80"/>
	<knob name="level" style="popup-slider" bitmap="strip" size="390,154,32,32"/>
	<knob name="level" knobmode="linear" handle="icon" background="back" offset="2,2" size="426,154,32,32"/>
	<text name="name" title="Name" style="border|no-title" just="left" displaywidth="50" units="ms" bgcolor="#EEEEEE" size="462,154,100,18"/>
	<edit name="name" style="immediate" displaywidth="40" bgcolor="red" size="0,238,100,18"/>
	<valuebox name="level" style="no-updown" units="dB" size="104,238,60,18"/>
	<rationalbox name="ratio" title="Ratio" just="right" size="168,238,60,18"/>
	<updownbox name="level" style="updown" size="232,238,16,24"/>
	<optmenu name="list" style="transparent|popdown" popup-size="10,20,200,300" size="252,238,100,18"/>
	<opttoggle name="list" size="356,238,100,18"/>
	<bitmaptext name="name" bitmapfont="digits" style="rotate-90" size="460,238,60,18"/>
	<image name="picture" bitmap="icon" style="scale|keepaspect" title="Image" size="524,238,16,16"><property name="animation-mode" value="repeat"/></image>
	<expandable name="open" title="More" style="title|start-expand" expandtemplate="Included" id="x1" size="0,266,100,16"/>
	<rowcol style="vertical" spacing="1,2,3,4" rowheight="20" title="RC" size="104,266,100,60"/>
	<rack name="list" spacing="2,2,4,4" size="208,266,100,60"/>
	<bitmapscale name="level" bitmap="icon" background="back" maximum="max" style="vertical|manipulate" offset="1,1" segmentsize="4" size="312,266,16,64"/>
	<bitmapdisplay name="level" bitmap="strip" style="inactive-dimmed" size="332,266,16,16"/>
	<decor style="groupframe" mode="refresh-color" bgcolor="panelback" title="Group" size="352,266,120,60"/>
	<multipane name="pane" style="tabsTop|respectValue" tabwidth="60" title="Panes" size="0,334,200,100"/>
	<listbox name="list" style="vscroll|border" size="204,334,100,80"/>
	<matrix name="table" style="vscroll|select" size="308,334,200,100">
		<columns style="move|size|hideable" autosave="tablecolumns">
			<column name="first" title="First" width="60" minwidth="20" tip="one" just="left" style="text|edit" disable="move"/>
			<column name="pic" title="Picture" width="20" style="bitmap" bitmap="icon"/>
		</columns>
	</matrix>
	<progressbar name="level" style="border|animated" title="Busy" size="512,334,100,12"/>
	<graphics script="onLoad" size="0,438,40,40"/>
	<a href="http://127.0.0.1/" title="%url" size="44,438,100,16"/>
	<scrolldisplay name="name" bitmapfont="digits" step="2" distance="3" modeval="mode" rate="50" size="148,438,60,12"/>
	<texteditor name="name" style="border|wordwrap" bgcolor="#FFFFEE" size="212,438,200,100"/>
	<pathselector name="path" style="lable-top|dirs-only" title="Folder" size="416,438,200,40"/>
	<extensible name="level" base="Included" extension="Included" style="right|separator" size="0,542,100,40"/>
	<hoverpad name="level" style="hesitate" size="104,542,40,40"/>
	<customview name="tools" spacing="1,2,3,4" size="148,542,100,40"/>
	<control name="offset" class="uoffsetview" xvalue="level" yvalue="level" size="252,542,60,40"><label title="offset" size="0,0,40,16"/></control>
	<control name="stretch" class="ustretchview" xvalue="level" xminpercent="20" size="316,542,60,40"><label title="stretched" size="0,0,40,16"/></control>
	<control name="open" class="ExpansionBox" size="380,542,12,12"/>
	<control name="level" class="alternative" size="396,542,60,20"><label title="one" size="0,0,40,16"/><label title="two" size="0,0,40,16"/></control>
	<control name="tint" class="colorcell" radius="3" size="460,542,16,16"/>
	<sizehandle size="620,580,20,20" attach="right|bottom"/>
	<view name="sized" size="def.wide,0,plain.width+scheme.buttonheight,20"/>
</template>
</skin>
)";
}

// Ties a class name used in the skin to the start-up hook that registers it. Both names are needed
// because one can't be derived from the other: "alternative", for example, is registered by the
// hook "UIWizard".
struct ControlClassHook
{
    // The name findInitializer() looks the hook up by.
    const char* hook;
    // The text of a control's class attribute in the skin, spelt as there, and the name
    // UControlClass::isRegistered() is asked for.
    const char* className;
};

// The control classes the full skin names, with the start-up hooks that register them.
inline const std::vector<ControlClassHook>& controlClassHooks()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid. The
    // rows match the class attributes of the control elements in skinText(); a control with a
    // further class there needs its own row here, or registerControlClasses() won't register it.
    static const std::vector<ControlClassHook> classes = {
        {"UComboBox", "combobox"},       {"UColorCell", "colorcell"},
        {"UOffsetView", "uoffsetview"},  {"UStretchView", "ustretchview"},
        {"UExpansionBox", "ExpansionBox"}, {"UIWizard", "alternative"}};
    return classes;
}

// The full skin's control classes, registered by their start-up hooks as the program's start runs them
// (a test program runs no hooks of its own).
inline void registerControlClasses()
{
    for (const auto& c : controlClassHooks()) {
        // A class that is already registered is skipped, so several tests in one program can call
        // this without running a hook twice for it.
        if (UControlClass::isRegistered(c.className))
            continue;
        FInitializer* hook = fstartup_test::findInitializer(c.hook);
        // A fatal assertion returns from this function only: the remaining classes stay
        // unregistered while the calling test runs on, unless it checks for fatal failures itself.
        // It also guards the call below from a null hook. ASSERT macros need a void function,
        // which is why nothing is returned.
        ASSERT_NE(hook, nullptr) << c.hook;
        hook->getFunction()();
        // Checks the effect of the hook rather than its mere call. Being non-fatal, it reports a
        // class name that doesn't fit its hook and lets the loop go on to the others.
        EXPECT_TRUE(UControlClass::isRegistered(c.className)) << c.className;
    }
}

// The full skin's files in the folder: "skin.xml", the included file and the bitmaps.
inline void writeFiles(const SkinTestFolder& folder)
{
    // The skin refers to its files by bare names, so all of them go directly into the folder
    // beside "skin.xml".
    folder.write("skin.xml", skinText());
    folder.write("included.xml", includedText());
    // Each pixel gets a colour of its own, so a shifted or wrongly cut section shows. At x = 10, y
    // = 20 the parts are 40 and 100, which gives 0x286440. The largest values are 63 * 4 = 252 and
    // 47 * 5 = 235; a bitmap wider than 64 or higher than 52 would carry over into the
    // neighbouring byte.
    folder.write("back.bmp", bmpFile(64, 48, [](int32 x, int32 y) { return uint32(x * 4) << 16 | uint32(y * 5) << 8 | 0x40; }));
    // One plain colour for each 16 rows, in line with framecount="4" and framealign="vertical" in
    // the skin: 64 / 4 = 16. Row 15 is still 0xFF0000, and row 16 starts the second frame with
    // 0x00FF00.
    folder.write("strip.bmp", bmpFile(16, 64, [](int32, int32 y) { return y < 16 ? 0xFF0000u : y < 32 ? 0x00FF00u : y < 48 ? 0x0000FFu : 0xFFFF00u; }));
    // Diagonal stripes, black where x + y is a multiple of 3. Since 8 is no multiple of 3, the
    // pattern shifts from one 8-pixel cell to the next: in the top row the first cell is black at
    // 0, 3 and 6, the second at its own 1, 4 and 7. The fourth cell looks like the first again.
    folder.write("font.bmp", bmpFile(32, 8, [](int32 x, int32 y) { return (x + y) % 3 ? 0xFFFFFFu : 0x000000u; }));
    // The left four columns and the top four rows have the key colour that mask="#FF00FF" names in
    // the skin; the remaining 12 x 12 pixels are plain 0x3366CC.
    folder.write("icon.bmp", bmpFile(16, 16, [](int32 x, int32 y) { return x < 4 || y < 4 ? 0xFF00FFu : 0x3366CCu; }));
}

// "tag:name" and every attribute an element writes, its text and its children, one line each, indented.
inline void describe(const UIElement* element, std::string& out, int32 depth = 0)
{
    // Filled by the element itself, so the result shows what would be written, not the text that
    // was once read.
    FXmlAttributeList attributes;
    element->writeAttributes(attributes);
    // The element's type serves as the index into the tag table, so it must be a valid one. The
    // indent is one space per level.
    out += std::string(size_t(depth), ' ') + UIDescription::getTagTable()[element->getType()].tag;
    // Attributes appear in the order in which writeAttributes() added them, so two descriptions
    // that differ only in this order compare as different. Values are not escaped: the result is
    // meant for comparing, not for parsing.
    for (int32 i = 0; i < attributes.getCount(); ++i) {
        const FXmlAttribute* attribute = static_cast<const FXmlAttribute*>(attributes.at(i));
        out += " " + std::string(attribute->name.text()) + "=\"" + attribute->value.text() + "\"";
    }
    // A null text adds nothing, whereas an empty one adds text="", so the two remain
    // distinguishable.
    if (const char* text = element->getText()) {
        // A script's text gains a line end when it is written and read again.
        std::string kept(text);
        // Only line feeds at the very end go: "a\nb\n\n" becomes "a\nb". A space or carriage
        // return at the end stops the loop and is kept.
        while (!kept.empty() && kept.back() == '\n')
            kept.pop_back();
        out += " text=\"" + kept + "\"";
    }
    out += "\n";
    // Children follow their parent's line in their own order, one level deeper, so a moved, lost
    // or added child changes the result.
    for (int32 i = 0; i < element->countChildren(); ++i)
        describe(element->getChild(i), out, depth + 1);
}

// The sections the compiled cache keeps: header, resources, scheme and templates.
inline std::string describeSections(UIDescription* description, bool withScriptsAndDefinitions)
{
    std::string out;
    // The root and the sections fetched from it are used without a null check, so the description
    // must have been loaded before.
    UISkinElement* root = description->getRoot();
    describe(root->getHeader(), out);
    describe(root->getResources(), out);
    describe(root->getScheme(), out);
    describe(root->getTemplates(), out);
    // These two come last, so the result without them is the beginning of the result with them.
    if (withScriptsAndDefinitions) {
        describe(root->getScripts(), out);
        describe(root->getDefinitions(), out);
    }
    return out;
}

// The attribute names of every start tag of a document, in document order.
class TagCollector : public FXmlParser
{
public:
    explicit TagCollector(FStream* stream) : FXmlParser(stream, true) {}
    // A set ignores the order of the attributes within a tag, while the vector keeps the order of
    // the tags. Attribute values are not kept. Nothing here empties the vector, so use a new
    // collector for each document.
    std::vector<std::pair<std::string, std::set<std::string>>> tags;
    bool startElement(const char* name, CmArray* attributes, bool, void*) override
    {
        std::set<std::string> names;
        // The list may be null, which counts as no attributes.
        for (int32 i = 0; attributes && i < attributes->getCount(); ++i)
            names.insert(static_cast<FXmlAttribute*>(attributes->at(i))->name.text());
        // A tag without attributes is recorded too, with an empty set, so positions in the vector
        // match the start tags of the document.
        tags.emplace_back(name, names);
        return true;
    }
};

} // namespace fullskin
