// Reads a skin description document (skin.xml, an included file, a built-in skin text) into a
// UIDescription. Each start tag creates an element through the description's tag table; the element
// reads its attributes, and the reader places it by the section it stands in: the header, resources,
// scheme, scripts, definitions or templates, or the element that is open. Conditional parts ("variant"
// outside templates) are evaluated with the skin manager given to `parse` as its user data.
#pragma once

#include "persistence/xml/FXmlParser.h"

#include <string>

class FFileSystem;
class FXmlAttributeList;
class UIDescription;
class UIElement;

class UIDescriptionReader : public FXmlParser
{
public:
    // Section bits of the mask and of `section`.
    enum : uint32 {
        kHeaderSection = 1,
        kResourcesSection = 2,
        kSchemeSection = 4,
        kTemplatesSection = 8,
        kScriptsSection = 16,
        kDefinitionsSection = 32,
        kAllSections = 255
    };
    // Error code of an element whose file lies outside the skin (a path with "..", a drive or a leading
    // separator); the reader's own codes follow the parser's.
    enum : int32 { kErrorPathOutsideSkin = 8 };
    // Options of `normalizeXmlText`.
    enum : uint32 { kLineEndsAsBlanks = 1, kResolveReferences = 2 };

    // Reads the stream; the description's files come from `source` when one is given.
    UIDescriptionReader(FStream* stream, FFileSystem* source);
    // Reads the caller's text, which must outlive the reader.
    UIDescriptionReader(const char* text, int32 length);
    // Destroys a description that was not taken.
    ~UIDescriptionReader();

    // The parser's texts, and "Path outside the skin!" for kErrorPathOutsideSkin.
    const char* getErrorText() const;

    // Reads the whole document (user data: the skin manager, a UIWizard, or null) into the description;
    // false with the parser's error. A document is one "skin" element, or a sequence of sections and
    // templates as the writer leaves them; anything after a "skin" element other than blanks, comments
    // and processing instructions, and text between top-level elements, fail as malformed. The reader
    // never changes the default scheme: the loader applies a description loaded whole
    // (`UIDescription::applySchemeToDefault`).
    bool parse(void* userData);
    // Hands the description over with its reference, after `resolveTemplates` when asked; null when
    // it was taken already.
    UIDescription* take(bool resolveTemplates);

    // Sections to load (the section bits); all by default.
    void setSectionMask(uint32 mask) { sectionMask = mask; }
    uint32 getSectionMask() const { return sectionMask; }

    // The tag's element with its attributes read; null for an unknown tag or one without factory.
    UIElement* createElement(const char* tag, FXmlAttributeList* attributes);

    // Text as a script keeps it: blanks at line starts dropped, line ends as LF (a blank with
    // kLineEndsAsBlanks), references resolved with kResolveReferences. `out` takes at most `length`
    // characters; answers how many were written.
    static int32 normalizeXmlText(uint32 options, const char* text, int32 length, char* out);

    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override;
    bool endElement(const char* name, void* userData) override;
    void characters(const char* text, int32 length, void* userData) override;
    void comment(const char* text, void* userData, bool isFinal) override;

private:
    enum Placement { kPlaced, kSection, kNotPlaced, kVariant, kUnexpected };

    void initialize();
    Placement place(UIElement* element, void* userData);
    bool readVariant(UIElement* element, bool isEmpty, void* userData);
    bool consumeSkipping(void* userData);
    UIElement* commentReceiver();
    // The content of the open element, through the parser.
    bool parseContent(void* userData) { return FXmlParser::parse(userData); }
    // A top-level start tag: false (with the error set) when the document's form forbids it.
    bool acceptTopLevel(const char* name);
    // Reads what follows the "skin" element to the end of the data: blanks, comments and processing
    // instructions only, else the error is set.
    void readTrailer();

    UIDescription* description;
    uint32 sectionMask;
    uint32 section;
    UIElement* currentElement;
    bool skipping;
    UIElement* pendingComment;
    uint32 textOptions;
    bool insideElement;  // a start tag's handling is under way (its content included)
    bool skinClosed;     // a top-level "skin" element was read
    int32 topLevelCount; // top-level elements read so far
    std::string scriptText; // a script's text run so far: the parser hands a long run on in pieces
};
