// The XML reader that fills a ReWire device description while its file is parsed.
#pragma once

#include "engine/rewire/iokit/IoXmlReader.h"

struct ReWireDeviceDescription;

class ReWireDescriptionReader : public IoXmlReader
{
public:
    enum State { kBeforeRoot = 0, kInRoot = 1, kInDeviceInfos = 2, kInOutputInfos = 3, kInChannels = 4 };

    ReWireDescriptionReader(ReWireDeviceDescription& record, const char* text, int32 length);

    bool characters(const char* text) override;
    bool startElement(const char* name, bool empty, int32 attributeCount, const char* const* attributeNames,
                      const char* const* attributeValues) override;

private:
    ReWireDeviceDescription& record;
    int32 state;
    int32 channelIndex;
};
