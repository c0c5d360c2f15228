// The in-memory form of a skin description: a reference-counted object that owns the root element of a
// tree of elements, with the file system its files are read from. The tag table maps each skin.xml tag
// to its element class; an element's type is its row index.
#pragma once

#include "core/CmObject.h"
#include "platform/files/FPath.h"
#include "platform/files/FWholeFile.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CmContainer;
class FFileSystem;
class UIElement;
class UIWizard;
class UIScript;
class UISkinElement;
class UAnimatedBitmap;
class UAnimation;
class UBitmap;
class UBitmapCollection;
class UBitmapFont;
class UColor;
class UCompositeRegion;
class UCursor;
class FStream;
class UCustomViewLayouts;
class FXmlWriter;
class UCustomViewSettings;
class UScheme;

struct UITagRow
{
    const char* tag;
    UIElement* (*factory)(); // null for a tag that creates no element
};

class UIDescription : public CmObject
{
    CM_CLASS_UNREGISTERED(UIDescription, CmObject)
public:
    enum : int32 { kTagCount = 93 };

    UIDescription();
    ~UIDescription();

    UISkinElement* getRoot() const { return root; }
    FFileSystem* getFileSystem() const { return fileSystem; }
    const FPath& getPath() const { return path; }
    // Retains the file system (null allowed); the path becomes a copy, or empty for null.
    void setFileSystem(FFileSystem* fs, const FPath* path);

    // `resolve` of every template of the templates section, within one skin budget (UISkinBudget): false,
    // with sizes left pending, when the budget ran out.
    [[nodiscard]] bool resolveTemplates();
    // Takes over the other description's header, templates, resources, scheme and definitions children
    // (after its own) and destroys the other with what it still holds.
    void merge(UIDescription* other);
    // With sorted sections (kUISortedSections), puts the templates and resources in name order, those of
    // an equal name in the order they were added: what the readers do once after adding many.
    void sortSections();
    // New FPaths of the header's include elements whose condition holds (for the given skin manager, else
    // the process-wide one), and of its "translations" elements; each answers the container's count.
    int32 collectIncludes(CmContainer* out, UIWizard* wizard = nullptr);
    int32 collectTranslations(CmContainer* out);
    // True when the scheme section exists and has children (the section is not created).
    bool hasSchemeEntries() const;
    // The one step by which a description reaches the program, taken only for a description read whole
    // (includes included) that is put in use: its scheme entries go to the default scheme, which a load
    // that replaces the skin resets first where the options ask it (kUIResetDefaultScheme), and the
    // translation files its header names go to the translator. Reading, checking and listing a skin
    // change neither.
    void applyToProgram(bool replacing);
    // Translation files an application reads at most (each named file once), and their bytes together.
    enum : int32 { kMaxTranslationFiles = 100, kMaxTranslationBytes = int32(FWholeFile::kDataFileLimit) };

    // The first child of the templates section by that name when it is a template: by a binary search in
    // sorted sections, else through an index by name beside the section. One step of the skin budget in
    // force, with the name's bytes.
    UIElement* findTemplate(const char* name) const;
    UIElement* findInfo(const char* name) const;
    UIElement* findScript(const char* name) const;
    UIElement* findBitmapElement(const char* name) const;
    UIElement* findShapeElement(const char* name) const;
    // The value of the header's info element, or the file of a header bitmap of that name.
    bool getInfo(const char* name, CmCString& out) const;
    // Sets an info value; a missing one is created (with its header) only when asked.
    bool setInfo(const char* name, const char* value, bool create);
    bool getColor(const char* name, UColor& out) const;
    // Sets the scheme's colour of that name, creating the colour element when there is none.
    void setColor(const char* name, const UColor& color);
    bool getDefine(const char* name, int32& out) const;
    // Resource objects, made from their elements on first use and cached there; the description hands
    // out the element's object without a new reference. Files are opened through the file system and
    // only at paths inside the skin.
    // The resources' cursor of that name, else the built-in cursor of that name; null for neither.
    UCursor* getCursor(const char* name);
    // The element's cached cursor, else one read from its file (cached).
    UCursor* loadCursorFile(UIElement* cursorElement);
    // Reads the cursor files of the scheme section's cursor elements into them.
    void loadSchemeCursors();

    // The bitmap of the named bitmap element (any kind); null for a null or empty name or no element.
    UBitmap* getBitmap(const char* name, bool useMask);
    // By the element's kind: a section's rectangle, a film strip, a nine-slice bitmap, a theme bitmap,
    // else the plain bitmap file. useMask matters only for sections.
    UBitmap* getElementBitmap(UIElement* element, bool useMask);
    // The bitmap of the header's "Preview-Bitmap" element; null without header or element.
    UBitmap* getPreviewBitmap();
    // The first bitmap element of the resources that caches exactly this bitmap forgets it; the caller
    // takes over the element's reference. False when none held it.
    bool forgetBitmap(UBitmap* bitmap);
    // The element's cached bitmap, else its file read (its alpha, and its mask colour with useMask) and
    // cached.
    UBitmap* loadBitmapFile(UIElement* element, bool useMask);
    // A copy of the section's rectangle of its file, else of the bitmap resource its path names; a section
    // that reaches itself through the resources it names, or only through a chain of names deeper than a
    // skin's elements may nest, gives none (and is asked anew next time).
    UBitmap* getSectionBitmap(UIElement* element, bool useMask);

    // The film strip or nine-slice bitmap of such an element over the element's file, else over the
    // bitmap its path names (cached); an element that reaches itself through the names, or through too
    // deep a chain of them, gives none.
    UBitmap* getDerivedBitmap(UIElement* element);
    // The theme bitmap of a "themebitmap" element, tinted by the current colour theme's item of the
    // element's group (cached): over the element's file read as a 32-bit bitmap, else over the bitmap its
    // path names when that is a device-independent bitmap; none otherwise.
    UBitmap* getThemeBitmap(UIElement* element);
    // The collection of the named "collection" element, made on first use from the bitmaps of its bitmap
    // children (cached); null without element or when no child gives a bitmap.
    UBitmapCollection* getCollection(const char* name);
    // The collection of the number-th "collection" element of the resources (counted from 0).
    UBitmapCollection* getCollectionAt(int32 number);
    // The bitmap font of the resources' "bitmapfont" element of that name, made on first use from the
    // bitmap resource it names (with its character widths and fallback font) and cached; null without
    // element or bitmap.
    UBitmapFont* getBitmapFont(const char* name);
    // The window shape of the resources' "shape" element of that name, made on first use (cached): a
    // composite of one region per "area" whose bitmap resource has a mask colour (the bitmap less the
    // pixels of that colour), placed by the area's attach flags and offset. Null without element or
    // without children.
    UCompositeRegion* getShape(const char* name);
    // A new animation for the target: the resources' "animation" element of that name over the film
    // strip its "bitmap" names (repeat and direction from its mode), else the built-in animation of that
    // name for the animated bitmap; null for neither. The caller owns it.
    UAnimation* createAnimation(const char* name, CmObject* target, UAnimatedBitmap* bitmap);
    // The compiled script of the scripts section's "script" element of that name (cached there), compiled
    // on first use as "<description file>@<name>" while the UI script context exists; null without element,
    // without context or when it does not compile.
    UIScript* getScript(const char* name);
    // Runs the script "onLoad", when there is one and the UI script context exists.
    void runOnLoad();
    // Where the presets of skins go: the preset list of that identifier adopts the object's reference under
    // the name, modifiable or not. The preset pool sets it; without one no preset file is read.
    typedef void (*PresetSink)(const char* listId, CmObject* preset, const char* name, bool modifiable);
    static void setPresetSink(PresetSink sink);
    static PresetSink getPresetSink();
    // Reads the object "Preset" of every "preset" file of the resources (an object document whose root is
    // the element's data followed by "Preset") into the list its data names; a "temporary" preset cannot
    // be modified.
    void loadPresets();
    // Builds every bitmap, collection, cursor and bitmap font of the resources, then lets the "temporary"
    // bitmaps go (they live on only inside what was built from them), then the preview bitmap.
    void preloadResources();

    // New custom view settings from the resources' "customsettings" element of that name (not nested);
    // null when there is none. The caller owns them.
    UCustomViewSettings* getCustomSettings(const char* name);
    // New layouts (the caller's) listing every "customsettings" element of the resources whose name
    // begins with the prefix, in order (with its title, translated when titles are, and "default" marking
    // the default layout); null when there is none.
    UCustomViewLayouts* getCustomLayouts(const char* prefix);
    // New settings from a "customsettings" element: extended ones for the style "extended" (with the
    // category and groups), with the element's name, title (translated when titles are) and style; its
    // items and variants from the "customitem" children; finished loading. Null for another element.
    static UCustomViewSettings* createCustomSettings(UIElement* element);

    // Writes the scheme's colours, metrics and fonts into the scheme section, replacing those there; the
    // default scheme when null.
    void exportScheme(UScheme* scheme);

    //--- skin.xml text
    // Told when writing starts (true) and ends (false).
    struct WriteProgress
    {
        void (*notify)(void* context, bool starting);
        void* context;
    };
    // The description as skin.xml text: the root's sections in order as top-level elements, the templates
    // section's templates each at the top level, each top-level element followed by an empty line. False
    // when the stream refused a write, or when a value or a depth would not read back.
    [[nodiscard]] bool writeXml(FStream* stream, WriteProgress* progress = nullptr);
    // One element with its attributes, text and children.
    [[nodiscard]] static bool writeElementXml(FXmlWriter& writer, UIElement* element, int32 depth = 0);
    // Writes the text beside the file and replaces the file with it once it was written whole, reads back
    // and is no larger than the skin manager reads (UIWizard::kMaxSkinFileSize); false leaves the file as it
    // was.
    [[nodiscard]] bool saveAs(const FPath& path, WriteProgress* progress = nullptr);

    // The tag table: 93 rows, exact and case-sensitive tags.
    static const UITagRow* getTagTable();
    // Index of the first row with the tag; -1 for an unknown tag.
    static int32 findTag(const char* tag);
    // A new default element of a type; null for a type without factory or outside the table.
    static UIElement* createElement(int32 type);
    static UIElement* createElement(const char* tag);

private:
    UIDescription(const UIDescription&) = delete;
    // Reads the translation files the header names (through the file system) and hands each to the
    // translator, which takes a text only when it reads whole.
    void loadTranslations();
    // A resource file inside the skin, opened for shared reading; null without a file system, for a path
    // that leaves the skin (absolute, or with a ".." step) or a file that cannot be opened.
    FStream* openResource(const CmCString& path) const;
    void closeResource(FStream* stream) const;
    // A new bitmap from the element's file (not cached); null when there is none.
    UBitmap* readBitmapFile(UIElement* element, bool useMask) const;

    UBitmapCollection* getElementCollection(UIElement* element);
    UBitmapFont* getElementBitmapFont(UIElement* element);
    // The source of a derived bitmap: the element's file, else the bitmap its path names; one reference
    // for the caller, null when there is none.
    UBitmap* takeSourceBitmap(UIElement* element);

    // A section's children by folded name, each name's in section order; made anew once the section or
    // its children serial changed.
    struct ChildIndex
    {
        const UIElement* section = nullptr;
        uint64 serial = 0;
        std::unordered_map<std::string, std::vector<UIElement*>> byName;
        // The first child of the name and type (any type for 0), as a walk over the children finds it.
        UIElement* find(const UIElement* container, const char* name, int32 type);
        // Whether the index stands for the container as it is now.
        bool isCurrent(const UIElement* container) const;
        // Takes in a child just appended to a container the index stood for before the append.
        void appended(const UIElement* container, UIElement* child);
    };
    mutable ChildIndex templateIndex;
    mutable ChildIndex resourceIndex;
    mutable ChildIndex schemeIndex;
    mutable ChildIndex definitionIndex;
    mutable ChildIndex headerIndex;
    mutable ChildIndex scriptIndex;
    // The collection elements among the resources, in section order; made anew as the index is.
    struct CollectionList
    {
        const UIElement* section = nullptr;
        uint64 serial = 0;
        std::vector<UIElement*> members;
    };
    mutable CollectionList collectionList;
    // The first resource of the name and type, through the index unless sections are sorted.
    UIElement* findResource(const char* name, int32 type) const;

    // The bitmap elements whose bitmaps are being made, to find circles of names; a chain of names deeper
    // than a skin's elements may nest fails as a circle does.
    // One more element of a chain of named bitmaps for its life; `entered` is false for an element
    // already in the chain or past the deepest chain.
    class BitmapChainLink;
    std::unordered_set<const UIElement*> bitmapsInProgress;

    UISkinElement* root;
    FFileSystem* fileSystem;
    FPath path;
};
