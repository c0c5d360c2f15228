/*
 * Builds a UIDescription while the XML parser walks through a skin text. For each start tag
 * startElement creates an element, place decides from the current section and the open element
 * where it goes, and parseContent recurses into its content. The members section, currentElement
 * and skipping describe the present position and are saved and restored around the recursion. The
 * reader owns the description until take hands it over; after that the callbacks add nothing more.
 */
#include "ui/skin/files/UIDescriptionReader.h"

#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "persistence/xml/FXmlEntities.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"

#include <cstring>

namespace {

// Tag indexes the placement rules name.
enum : int32 {
    // place and skinRelative compare these numbers directly with an element's type, so they have
    // to agree with the numbers the elements report.
    kUITagSkin = 2,
    kUITagHeader = 3,
    kUITagInfo = 4,
    kUITagInclude = 5,
    kUITagResources = 6,
    kUITagRes = 7,
    kUITagBitmap = 8,
    kUITagFilmstrip = 9,
    kUITagDBitmap = 10,
    kUITagThemeBitmap = 11,
    kUITagCollection = 12,
    kUITagSection = 13,
    kUITagCursor = 14,
    kUITagAnimation = 15,
    kUITagBitmapFont = 17,
    kUITagShape = 18,
    kUITagArea = 19,
    kUITagPreset = 20,
    kUITagScheme = 21,
    kUITagColor = 22,
    kUITagSize = 23,
    kUITagTranslations = 26,
    kUITagScripts = 27,
    kUITagScript = 28,
    kUITagDefinitions = 29,
    kUITagDefine = 30,
    kUITagCustomSettings = 31,
    kUITagCustomItem = 32,
    // The templates section accepts types from this number upwards, so the order matters: 38 and
    // 47 pass there, 34 does not.
    kUITagCustomGroup = 33,
    kUITagTemplates = 34,
    kUITagRow = 36,
    kUITagFont = 38,
    kUITagVariant = 39,
    kUITagTemplate = 47
};

bool uiReaderIsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The file an element names (resource files, includes and translations) stays inside the skin.
bool skinRelative(const UIElement* element)
{
    // Stays null for elements that name no file through these two types, and they pass, as does an
    // empty name. A resource is judged by its path, an include by its name.
    const CmCString* file = nullptr;
    if (element->isType(kUITagRes))
        file = &static_cast<const UIResElement*>(element)->getPath();
    else if (element->isType(kUITagInclude))
        file = &element->getName();
    return !file || file->isEmpty() || uivalues::isSkinRelativePath(file->text());
}

} // namespace

UIDescriptionReader::UIDescriptionReader(FStream* stream, FFileSystem* source) : FXmlParser(stream, true)
{
    initialize();
    if (source)
        description->setFileSystem(source, nullptr);
}

UIDescriptionReader::UIDescriptionReader(const char* text, int32 length) : FXmlParser(nullptr, true)
{
    initialize();
    // Null text or a negative length is read as an empty text.
    if (!text || length < 0)
        length = 0;
    FMemoryStream* memory = new FMemoryStream(const_cast<char*>(text), length);
    setStream(memory);
    memory->decRef(); // the parser holds the only reference
}

void UIDescriptionReader::initialize()
{
    description = new UIDescription();
    sectionMask = kAllSections;
    // 0 means outside any section: place then expects a top-level tag, and the mask tests in
    // startElement let it through.
    section = 0;
    currentElement = nullptr;
    skipping = false;
    pendingComment = nullptr;
    // Without kLineEndsAsBlanks, line ends in script text stay line ends.
    textOptions = kResolveReferences;
    insideElement = false;
    skinClosed = false;
    topLevelCount = 0;
    if (UIDescriptionOptions & kUIDeliverComments)
        setFlags(getFlags() | kReadComments);
}

UIDescriptionReader::~UIDescriptionReader()
{
    // Null once take has handed the description over.
    if (description)
        description->decRef();
}

const char* UIDescriptionReader::getErrorText() const
{
    // This error code is set by the reader itself, so its text is supplied here; other codes go to
    // the parser.
    return getError() == kErrorPathOutsideSkin ? "Path outside the skin!" : FXmlParser::getErrorText();
}

// The caller receives the reader's own reference and has to release it. A second call gives null.
UIDescription* UIDescriptionReader::take(bool resolveTemplates)
{
    UIDescription* result = description;
    description = nullptr;
    // Both pointers lead into the description that is leaving, so they must not outlive the
    // reader's hold on it.
    currentElement = nullptr;
    pendingComment = nullptr;
    if (result && resolveTemplates)
        result->resolveTemplates();
    return result;
}

UIElement* UIDescriptionReader::createElement(const char* tag, FXmlAttributeList* attributes)
{
    UIElement* element = UIDescription::createElement(tag);
    if (element && attributes)
        element->readAttributes(*attributes);
    return element;
}

bool UIDescriptionReader::parse(void* userData)
{
    // For a nested call the result of the content is enough. The outermost call also looks at the
    // error code, because characters and comment have no return value and a problem found there
    // shows only through setError.
    if (insideElement)
        return parseContent(userData);
    return parseContent(userData) && getError() == kErrorNone;
}

// Allows either one skin element or a row of other elements. A header followed by resources
// passes, a skin after a header is refused, and so is anything after a closed skin.
bool UIDescriptionReader::acceptTopLevel(const char* name)
{
    const bool isSkin = name && std::strcmp(name, "skin") == 0;
    if (skinClosed || (isSkin && topLevelCount > 0)) {
        setError(kErrorMalformed);
        return false;
    }
    ++topLevelCount;
    return true;
}

// Reads what follows the closed skin element itself, character by character, and lets through only
// white space, comments and processing instructions. readChar gives 0 at the end of the data.
void UIDescriptionReader::readTrailer()
{
    for (;;) {
        char c = readChar();
        if (!c)
            return;
        if (c == '\n')
            ++line;
        if (uiReaderIsWhiteSpace(c))
            continue;
        if (c != '<') {
            setError(kErrorMalformed);
            return;
        }
        const char kind = readChar();
        // The conditions are evaluated from left to right, so the two dashes are read only after
        // an exclamation mark.
        const char* end = kind == '?' ? "?>" : kind == '!' && readChar() == '-' && readChar() == '-' ? "-->" : nullptr;
        if (!end) {
            setError(kErrorMalformed);
            return;
        }
        // Up to the end mark (the last characters read equal it); the data ending before it is an error.
        const size_t length = std::strlen(end);
        // Holds the last three characters with a fixed 0 behind them, and the end mark is compared
        // with the right-hand part: "?>" from index 1, "-->" from index 0. The opening dashes are
        // not in it, so "<!-->" does not close itself.
        char last[4] = {0, 0, 0, 0};
        while (std::memcmp(last + 3 - length, end, length) != 0) {
            char d = readChar();
            if (!d) {
                setError(kErrorEndOfFile);
                return;
            }
            if (d == '\n')
                ++line;
            last[0] = last[1];
            last[1] = last[2];
            last[2] = d;
        }
    }
}

// The content still has to be parsed to get past its end tag; while skipping is set, startElement
// creates nothing for it. The old value is put back, so a skipped part inside another one does not
// end the outer one.
bool UIDescriptionReader::consumeSkipping(void* userData)
{
    bool wasSkipping = skipping;
    skipping = true;
    bool ok = parseContent(userData);
    skipping = wasSkipping;
    return ok;
}

// Decides where an element goes and may change section, which startElement restores. Only for
// kPlaced does the description own the element afterwards; for the other results it still has to
// be deleted, by startElement or, for a variant, by readVariant.
UIDescriptionReader::Placement UIDescriptionReader::place(UIElement* element, void* userData)
{
    UISkinElement* root = description->getRoot();
    int32 type = element->getType();
    switch (section) {
    case 0:
        switch (type) {
        case kUITagSkin:
        case kUITagTemplates:
            // The section stays 0 for skin and templates, so each template inside comes back to
            // this switch and sets kTemplatesSection itself.
            if (type == kUITagTemplates && (sectionMask & kTemplatesSection))
                root->getTemplates();
            return kSection;
        case kUITagHeader:
        case kUITagResources:
        case kUITagScheme:
        case kUITagScripts:
        case kUITagDefinitions: {
            section = type == kUITagHeader      ? kHeaderSection
                      : type == kUITagResources ? kResourcesSection
                      : type == kUITagScheme    ? kSchemeSection
                      : type == kUITagScripts   ? kScriptsSection
                                                : kDefinitionsSection;
            // A section outside the mask is not touched in the description; startElement passes
            // over its content.
            if (sectionMask & section)
                root->getSection(type);
            return kSection;
        }
        case kUITagTemplate:
            section = kTemplatesSection;
            if (!(sectionMask & kTemplatesSection))
                return kNotPlaced;
            root->getTemplates()->addChildSorted(element);
            return kPlaced;
        case kUITagCustomSettings:
            section = kResourcesSection;
            if (!(sectionMask & kResourcesSection))
                return kNotPlaced;
            root->getResources()->addChildSorted(element);
            return kPlaced;
        case kUITagVariant: return kVariant;
        default: return kUnexpected;
        }
    case kHeaderSection:
        if (type == kUITagInfo || type == kUITagInclude || type == kUITagBitmap || type == kUITagTranslations) {
            // Goes to the header itself whatever element is open, so the header's list stays flat.
            root->getHeader()->addChild(element);
            return kPlaced;
        }
        return kUnexpected;
    case kResourcesSection:
        switch (type) {
        case kUITagBitmap:
        case kUITagFilmstrip:
        case kUITagDBitmap:
        case kUITagThemeBitmap:
        case kUITagSection:
            // Inside an open element the order of the text is kept; directly in the section the
            // element is sorted in.
            if (currentElement)
                currentElement->addChild(element);
            else
                root->getResources()->addChildSorted(element);
            return kPlaced;
        case kUITagCollection:
        case kUITagCursor:
        case kUITagAnimation:
        case kUITagBitmapFont:
        case kUITagShape:
        case kUITagPreset:
        // These kinds go into the section's own list even when they stand inside another element.
        case kUITagCustomSettings: root->getResources()->addChildSorted(element); return kPlaced;
        case kUITagArea:
            // An area belongs to an open element. Without one it is dropped, which is not an
            // error.
            if (!currentElement)
                return kNotPlaced;
            currentElement->addChild(element);
            return kPlaced;
        case kUITagCustomItem:
        case kUITagCustomGroup:
            if (!currentElement || currentElement->getType() != kUITagCustomSettings)
                return kNotPlaced;
            currentElement->addChild(element);
            return kPlaced;
        case kUITagVariant: return kVariant;
        default: return kUnexpected;
        }
    case kSchemeSection:
        if (type == kUITagCursor || type == kUITagColor || type == kUITagSize || type == kUITagFont) {
            root->getScheme()->addChild(element);
            return kPlaced;
        }
        return kUnexpected;
    case kTemplatesSection:
        // Rows and the elements after them need an open element to hang below; templates
        // themselves are placed at section 0.
        if (type >= kUITagRow && currentElement) {
            currentElement->addChild(element);
            return kPlaced;
        }
        return kUnexpected;
    case kScriptsSection:
        if (type == kUITagScript) {
            root->getScripts()->addChild(element);
            return kPlaced;
        }
        return kUnexpected;
    case kDefinitionsSection:
        if (type == kUITagDefine) {
            root->getDefinitions()->addChild(element);
            return kPlaced;
        }
        if (type == kUITagVariant)
            return kVariant;
        return kUnexpected;
    default: return kUnexpected;
    }
    (void)userData;
}

bool UIDescriptionReader::readVariant(UIElement* element, bool isEmpty, void* userData)
{
    UIWizard* wizard = static_cast<UIWizard*>(userData);
    // Without a wizard there is nothing to judge the condition by, and the content is read.
    bool holds = wizard ? wizard->evaluateCondition(element->getName().getText(), nullptr) : true;
    // The variant has served its purpose once its condition is known. Its content is parsed with
    // the section and open element unchanged, as if the variant's tags were not there.
    delete element;
    if (isEmpty)
        return true;
    bool wasSkipping = skipping;
    if (!holds)
        skipping = true;
    bool ok = parseContent(userData);
    skipping = wasSkipping;
    return ok;
}

bool UIDescriptionReader::startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData)
{
    // Any new tag ends a comment or script text that was still being collected.
    pendingComment = nullptr;
    scriptText.clear();
    if (!description)
        return false;
    // The outermost element passes through here once: it is checked, then handled by a second call
    // with insideElement set, which goes on below. Only after a skin has been read without error
    // is the rest of the text checked.
    if (!insideElement) {
        if (!acceptTopLevel(name))
            return false;
        insideElement = true;
        bool result = startElement(name, attributes, isEmpty, userData);
        insideElement = false;
        if (result && getError() == kErrorNone && name && std::strcmp(name, "skin") == 0) {
            skinClosed = true;
            readTrailer();
        }
        return result;
    }
    // The result of skipped content is dropped, so it does not stop the parsing here; an error
    // code it sets still makes the outermost parse fail.
    if (skipping)
        return isEmpty ? true : (parseContent(userData), true);

    // Taken before place is called, since place may move to another section.
    uint32 savedSection = section;
    UIElement* savedCurrent = currentElement;

    UIElement* element = nullptr;
    {
        // The list lives only as long as the element reads its attributes and is gone before the
        // content is parsed.
        FXmlAttributeList list;
        list.setOwnership(0); // refers to the parser's own attribute objects
        if (attributes)
            for (int32 i = 0; i < attributes->getCount(); ++i)
                list.add(attributes->at(i));
        element = createElement(name, &list);
    }
    // Tested before place, so an element naming a file outside the skin never enters the
    // description.
    if (element && !skinRelative(element)) {
        delete element;
        setError(kErrorPathOutsideSkin);
        return false;
    }
    // An unknown tag or an invalid element is passed over with its content, and parsing goes on. A
    // known tag in a wrong place is an error instead, see kUnexpected.
    if (!element || !element->isValid()) {
        delete element;
        if (!isEmpty)
            consumeSkipping(userData);
        return true;
    }

    bool result = true;
    Placement placement = place(element, userData);
    switch (placement) {
    case kUnexpected:
        delete element;
        section = savedSection;
        setError(kErrorUnknownTag);
        return false;
    case kVariant:
        result = readVariant(element, isEmpty, userData);
        break;
    case kSection: {
        // The element only announced the section; children are added to the section the
        // description holds.
        delete element;
        element = nullptr;
        if (!isEmpty) {
            // With no open element, the first children go to the section itself and not below an
            // element from outside it.
            currentElement = nullptr;
            result = (section != 0 && !(sectionMask & section)) ? (consumeSkipping(userData), true) : parseContent(userData);
        }
        break;
    }
    case kPlaced:
    case kNotPlaced:
        if (!isEmpty) {
            if (section != 0 && !(sectionMask & section)) {
                consumeSkipping(userData);
            } else {
                // Becomes the parent of whatever the content places. This also holds for an
                // element that was not placed: its children go below it and disappear with it.
                currentElement = element;
                result = parseContent(userData);
            }
        }
        // Has to wait until the content is parsed, as currentElement pointed to this element until
        // then.
        if (placement == kNotPlaced)
            delete element;
        break;
    }

    pendingComment = nullptr;
    section = savedSection;
    currentElement = savedCurrent;
    // After a template outside any section, the templates list becomes the open element, so a
    // comment that follows is added there and not to the element that was open before. The next
    // template does not depend on this, as place adds it to the list directly.
    if (savedSection == 0 && placement == kPlaced && element && element->getType() == kUITagTemplate)
        currentElement = description->getRoot()->getTemplates();
    return result;
}

bool UIDescriptionReader::endElement(const char* name, void*)
{
    pendingComment = nullptr;
    if (!description)
        return true;
    // Once its section closes, the header loads the translations it names.
    if (section == kHeaderSection && name && std::strcmp(name, "header") == 0) {
        description->loadTranslations();
    }
    return true;
}

void UIDescriptionReader::characters(const char* text, int32 length, void*)
{
    if (!insideElement) {
        for (int32 i = 0; text && i < length; ++i)
            if (!uiReaderIsWhiteSpace(text[i])) {
                setError(kErrorMalformed); // text between or after the top-level elements
                return;
            }
        return;
    }
    // Text is kept for script elements only; elsewhere it is ignored.
    if (!currentElement || currentElement->getType() != kUITagScript || !text)
        return;
    // The run is normalised whole once the parser ends it (a call with no characters): line starts and
    // references then never fall on a piece's edge.
    if (length > 0) {
        scriptText.append(text, size_t(length));
        return;
    }
    if (scriptText.empty())
        return;
    // Normalising writes at most one character for each one it reads, so the length of the input
    // is enough room.
    std::string normalized(scriptText.size(), '\0');
    const int32 written = normalizeXmlText(textOptions, scriptText.data(), int32(scriptText.size()), &normalized[0]);
    static_cast<UIScriptElement*>(currentElement)->appendText(normalized.data(), written);
    scriptText.clear();
}

UIElement* UIDescriptionReader::commentReceiver()
{
    if (currentElement)
        return currentElement;
    UISkinElement* root = description->getRoot();
    // Section 0 ends up here as well, as no mask bit matches it.
    if (!(sectionMask & section))
        return root; // a section that is not loaded gains no section element
    if (section == kSchemeSection)
        return root->getScheme();
    if (section == kResourcesSection)
        return root->getResources();
    return root;
}

void UIDescriptionReader::comment(const char* text, void*, bool isFinal)
{
    if (!description)
        return;
    // A comment may come in pieces: "ab", not final, then "cd", final, become one element "abcd".
    // The pointer only refers to an element already in the tree, so clearing it deletes nothing.
    if (pendingComment) {
        pendingComment->appendToName(text);
        if (isFinal)
            pendingComment = nullptr;
        return;
    }
    UIElement* element = new UICommentElement(text);
    commentReceiver()->addChild(element);
    if (!isFinal)
        pendingComment = element;
}

// Drops blanks and tabs at line starts, unifies line ends and resolves references. Gives the
// number of characters written; out gets no closing zero and needs room for length characters.
int32 UIDescriptionReader::normalizeXmlText(uint32 options, const char* text, int32 length, char* out)
{
    if (!text || !out || length <= 0)
        return 0;
    int32 written = 0;
    // True from the start, so the first line loses its indentation too.
    bool lineStart = true;
    int32 i = 0;
    while (i < length) {
        char c = text[i];
        if (lineStart && (c == ' ' || c == '\t')) {
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            out[written++] = (options & kLineEndsAsBlanks) ? ' ' : '\n';
            ++i;
            // Two line-end characters in a row count as one: "\r\n" gives a single line end, and
            // so does "\n\n".
            if (i < length && (text[i] == '\r' || text[i] == '\n'))
                ++i;
            lineStart = true;
            continue;
        }
        lineStart = false;
        if (c == '&' && (options & kResolveReferences)) {
            // Ten characters and the closing zero. A longer reference stops the loop before its
            // semicolon and is therefore copied as it stands.
            char reference[11];
            int32 n = 0;
            int32 j = i + 1;
            while (j < length && n < 10 && text[j] != ';' && !uiReaderIsWhiteSpace(text[j]))
                reference[n++] = text[j++];
            reference[n] = 0;
            if (j < length && text[j] == ';') {
                char resolved = lookupXmlEntity(reference);
                if (resolved != 0) {
                    out[written++] = resolved;
                    // Continues behind the semicolon: for "&amp;" at 0, j is 4 and i becomes 5.
                    i = j + 1;
                    continue;
                }
            }
        }
        // An unresolved reference also ends here: only its "&" is copied now, and the characters
        // after it follow as ordinary text.
        out[written++] = c;
        ++i;
    }
    return written;
}
