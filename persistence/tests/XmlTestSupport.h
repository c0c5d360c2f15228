// Helpers of the XML tests: a parser that records its events as one text, and memory streams over texts.
#pragma once

#include "core/CmRef.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlAttribute.h"
#include "persistence/xml/FXmlParser.h"
#include "persistence/tests/StreamTestSupport.h"

#include <string>

namespace xmltest {

using streamtest::streamOf;

inline std::string contentsOf(FMemoryStream* stream)
{
    return std::string(reinterpret_cast<const char*>(stream->getData()), (size_t)stream->getSize());
}

// Events as text: "<name a=v ...>" or "<name/>" for start tags, "</name>" for end tags, "[text]" for one
// run of character data (the pieces up to the closing empty call), "{comment|final}" for comments.
class RecordingParser : public FXmlParser
{
public:
    RecordingParser(FStream* stream, bool buffered = true) : FXmlParser(stream, buffered) {}

    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void*) override
    {
        log += "<";
        log += name;
        for (int32 i = 0; i < attributes->getCount(); ++i) {
            FXmlAttribute* a = static_cast<FXmlAttribute*>(attributes->at(i));
            log += " ";
            log += a->name.text();
            log += "=";
            log += a->value.text();
        }
        log += isEmpty ? "/>" : ">";
        return refuse.empty() || refuse != name;
    }
    bool endElement(const char* name, void*) override
    {
        flushText();
        log += "</";
        log += name;
        log += ">";
        return true;
    }
    void characters(const char* text, int32 length, void*) override
    {
        if (length == 0) {
            flushText();
            return;
        }
        pending.append(text, (size_t)length);
    }
    void comment(const char* text, void*, bool isFinal) override
    {
        log += "{";
        log += text;
        log += isFinal ? "|1}" : "|0}";
    }
    void flushText()
    {
        if (!pending.empty())
            log += "[" + pending + "]";
        pending.clear();
    }

    std::string log;
    std::string pending;
    std::string refuse; // a start tag answered false
};

} // namespace xmltest
