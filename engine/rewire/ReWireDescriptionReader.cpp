/*
 * Turns the elements of a ReWire device description into calls on the target record. The current
 * section is held in a state that decides which element names count, and elements not expected
 * there change nothing. Nested elements are reached by calling the inherited parse from
 * startElement, so the state follows the nesting of the XML.
 */
#include "engine/rewire/ReWireDescriptionReader.h"

#include "engine/rewire/ReWireDeviceDescription.h"

#include <cstring>

namespace rwreader_detail {

const char* findAttribute(const char* name, int32 count, const char* const* names, const char* const* values)
{
    for (int32 i = 0; i < count; i++)
        if (strcmp(names[i], name) == 0)
            return values[i];
    return nullptr;
}

}  // namespace rwreader_detail

ReWireDescriptionReader::ReWireDescriptionReader(ReWireDeviceDescription& target, const char* text, int32 length)
    : IoXmlReader(text, length), record(target), state(kBeforeRoot), channelIndex(0)
{
}

bool ReWireDescriptionReader::characters(const char*) { return true; }

bool ReWireDescriptionReader::startElement(const char* name, bool empty, int32 count, const char* const* names,
                                           const char* const* values)
{
    // Kept so that the section ends with its element: siblings that follow are judged by the
    // parent's state again.
    const int32 entered = state;
    switch (state) {
    case kBeforeRoot:
        if (strcmp(name, "ReWireDeviceDescription") != 0) {
            setError("not a ReWire device description");
            return false;
        }
        state = kInRoot;
        break;
    case kInRoot:
        if (strcmp(name, "ReWireDeviceInfos") == 0) {
            state = kInDeviceInfos;
        } else if (strcmp(name, "ZOLOutputInfos") == 0) {
            state = kInOutputInfos;
        } else if (strcmp(name, "ReWireChannels") == 0) {
            state = kInChannels;
            channelIndex = 0;
            // The count must be set before the channel elements arrive, because setChannel refuses
            // an index at or above it.
            const char* n = rwreader_detail::findAttribute("numChannels", count, names, values);
            if (n && parseReWireInteger(n) > 0)
                record.setChannelCount(parseReWireInteger(n));
        }
        break;
    case kInDeviceInfos:
    case kInOutputInfos:
        if (strcmp(name, "info") == 0) {
            const char* field = rwreader_detail::findAttribute("name", count, names, values);
            const char* value = rwreader_detail::findAttribute("value", count, names, values);
            if (field && value)
                record.setField(field, value);
        }
        break;
    case kInChannels:
        if (strcmp(name, "channel") == 0) {
            const char* channelName = rwreader_detail::findAttribute("name", count, names, values);
            const char* stereo = rwreader_detail::findAttribute("stereo", count, names, values);
            // A refused channel is skipped without stopping the parse, and the index still
            // advances, so later entries keep their position.
            record.setChannel(channelIndex, channelName ? channelName : "", stereo && parseReWireInteger(stereo) != 0);
            channelIndex++;
        }
        break;
    }
    // An empty element has no content to descend into.
    bool result = empty ? true : parse(name);
    state = entered;
    return result;
}
