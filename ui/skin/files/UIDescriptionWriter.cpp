// The skin description written back as skin.xml text: its sections and templates as top-level elements,
// each element with the attributes its class writes, texts and values escaped, lines indented by depth.
#include "ui/skin/model/UIDescription.h"

#include "core/CmBuffer.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTextBuilder.h"
#include "core/CmTranslation.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/streams/FStream.h"
#include "persistence/xml/FXmlAttribute.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "persistence/xml/FXmlEntities.h"
#include "persistence/xml/FXmlParser.h"
#include "persistence/xml/FXmlWriter.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPath.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/model/UIViewElements.h"

#include <cstring>

namespace {

// A value the reader takes: its escaped form fits the parser's value room.
bool uiWriterValueFits(const char* value)
{
    CmBuffer escaped;
    if (!escapeXmlText(&escaped, value ? value : ""))
        return false;
    return escaped.getFill() <= uint32(FXmlParser::kMaxValueLength);
}

bool uiWriteLineEnd(FStream* stream) { return stream->write("\r\n", 2) == 2; }

// The skin's writer: element text as the reader gives it back exactly (line ends as CR LF, every other
// character escaped; a TAB or blank at a line's start, a line end at the text's start and a CR as
// character references, since the reader drops literal ones), and the end tag right after the text.
class UISkinXmlWriter : public FXmlWriter
{
    CM_CLASS_UNREGISTERED(UISkinXmlWriter, FXmlWriter)
public:
    explicit UISkinXmlWriter(FStream* stream) : FXmlWriter(stream, kEscapeValues), joined(false) {}
    UISkinXmlWriter(const UISkinXmlWriter& other) : FXmlWriter(other), joined(false) {}

    bool writeExactText(const char* text)
    {
        CmBuffer out;
        bool ok = true;
        bool lineStart = true;
        for (const char* c = text; ok && *c; ++c) {
            if (*c == '\n') {
                ok = appendText(out, c == text ? "&#10;" : "\r\n");
                lineStart = true;
                continue;
            }
            if (*c == '\r') {
                ok = appendText(out, "&#13;");
            } else if (lineStart && (*c == ' ' || *c == '\t')) {
                ok = appendText(out, *c == ' ' ? "&#32;" : "&#9;");
                continue;
            } else {
                const char one[2] = {*c, 0};
                ok = escapeXmlText(&out, one);
            }
            lineStart = false;
        }
        FStream* target = getStream();
        ok = ok && target && (out.getFill() == 0 || target->write(out.getData(), out.getFill()) == int64(out.getFill()));
        joined = ok;
        return ok;
    }
    // The line after exact text (the end tag) goes on the text's line, without indentation.
    bool writeLine(const char* text, int32 depth) override
    {
        if (joined) {
            joined = false;
            depth = 0;
        }
        return FXmlWriter::writeLine(text, depth);
    }

private:
    static bool appendText(CmBuffer& out, const char* text) { return out.getBlock().appendText(text); }
    bool joined;
};

void uiTellProgress(UIDescription::WriteProgress* progress, bool starting)
{
    if (progress && progress->notify)
        progress->notify(progress->context, starting);
}

} // namespace

void UIElement::toXmlTag(CmCString& out) const
{
    FXmlAttributeList attributes;
    writeAttributes(attributes);
    CmTextBuilder tag;
    tag.add('<').add(UIDescription::getTagTable()[getType()].tag);
    for (int32 i = 0; i < attributes.getCount(); ++i) {
        const char* value = attributes.getValueAt(i);
        if (!value || !*value)
            continue;
        const FXmlAttribute* attribute = static_cast<const FXmlAttribute*>(attributes.at(i));
        tag.add(' ').add(attribute->name).add("=\"").add(value).add('"');
    }
    tag.add("/>");
    if (!tag.moveTo(out))
        out = "";
}

bool UIDescription::writeElementXml(FXmlWriter& writer, UIElement* element, int32 depth)
{
    if (!element)
        return true;
    // Deeper trees than the reader takes are not written.
    if (depth >= FXmlParser::kMaxNesting)
        return false;
    if (element->getType() == UICommentElement::kType) {
        // A comment that cannot be written as one (it holds "--") is left out.
        const CmCString comment(element->getName());
        return comment.find("--") >= 0 || writer.writeComment(comment.text());
    }
    const int32 type = element->getType();
    if (type <= 0 || type >= kTagCount)
        return false;
    const char* text = element->getText();
    const bool empty = element->countChildren() == 0 && !text;

    FXmlAttributeList attributes;
    element->writeAttributes(attributes);
    if ((UIDescriptionOptions & kUITranslateTitles) && element->isType(UIViewElement::kType)) {
        for (const char* name : {"title", "tip"}) {
            const char* value = attributes.getValue(name);
            const char* key = value ? CmTranslation::findKey(value) : nullptr;
            if (key)
                attributes.setValue(name, key);
        }
    }
    for (int32 i = 0; i < attributes.getCount(); ++i)
        if (!uiWriterValueFits(attributes.getValueAt(i)))
            return false;

    if (!writer.startElement(getTagTable()[type].tag, &attributes, empty))
        return false;
    if (empty)
        return true;
    if (text && *text) {
        const bool exact = writer.isTypeOf("UISkinXmlWriter");
        if (exact ? !static_cast<UISkinXmlWriter&>(writer).writeExactText(text)
                  : writer.writeText(text, int32(std::strlen(text))) != kResultOk)
            return false;
    }
    for (int32 i = 0; i < element->countChildren(); ++i)
        if (!writeElementXml(writer, element->getChild(i), depth + 1))
            return false;
    return writer.endElement(getTagTable()[type].tag) == kResultOk;
}

bool UIDescription::writeXml(FStream* stream, WriteProgress* progress)
{
    if (!stream)
        return false;
    uiTellProgress(progress, true);
    bool ok = true;
    {
        UISkinXmlWriter writer(stream);
        for (int32 i = 0; ok && i < root->countChildren(); ++i) {
            UIElement* child = root->getChild(i);
            if (child->getType() == UITemplatesElement::kType) {
                for (int32 t = 0; ok && t < child->countChildren(); ++t)
                    ok = writeElementXml(writer, child->getChild(t), 0) && uiWriteLineEnd(stream);
            } else {
                ok = writeElementXml(writer, child, 0);
            }
            ok = ok && uiWriteLineEnd(stream);
        }
    }
    ok = ok && stream->flush() && stream->isValid();
    uiTellProgress(progress, false);
    return ok;
}

bool UIDescription::saveAs(const FPath& target, WriteProgress* progress)
{
    // The new text replaces the target only when it was written whole and reads back; a file larger than
    // the skin manager reads is not put in place.
    CmRef<FPath> destination = CmRef<FPath>::adopt(static_cast<FPath*>(target.clone()));
    return FFileReplacement::write(
        destination.get(),
        [&](FStream& stream) {
            return writeXml(&stream, progress) && stream.tell() <= int64(UIWizard::kMaxSkinFileSize);
        },
        [](FPath* written) {
            FNFileSystem* files = FNFileSystem::instance();
            FStream* check = files->openStream(written, kStreamRead | kStreamShareRead, nullptr);
            if (!check)
                return false;
            bool parsed;
            {
                UIDescriptionReader reader(check, nullptr);
                parsed = reader.parse(nullptr);
            }
            files->closeStream(check);
            return parsed;
        });
}
