/*
 * Stores a ReWire device description and loads it from XML text or a file. readDescriptionFile
 * reads the whole file and hands its bytes to parseDescription, whose reader calls back into
 * setField, setChannelCount and setChannel. Text fields are fixed-size buffers, while the channel
 * array is on the heap and owned by the record. Loading doesn't call reset, so fields the text
 * leaves out keep their earlier values.
 */
#include "engine/rewire/ReWireDeviceDescription.h"

#include "engine/rewire/ReWireDescriptionReader.h"
#include "core/CmByteBuffer.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/files/FWholeFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace rwdesc_detail {

// The destination must hold kTextSize bytes; longer text is cut so that the terminating zero still
// fits.
void copyText(char* destination, const char* source)
{
    size_t length = strlen(source);
    if (length > ReWireDeviceDescription::kTextSize - 1)
        length = ReWireDeviceDescription::kTextSize - 1;
    memcpy(destination, source, length);
    destination[length] = 0;
}

}  // namespace rwdesc_detail

// The pointer must be null before reset runs, since reset frees it.
ReWireDeviceDescription::ReWireDeviceDescription() : channels(nullptr) { reset(); }

ReWireDeviceDescription::~ReWireDeviceDescription() { free(channels); }

ReWireDeviceDescription& ReWireDeviceDescription::getInstance()
{
    static ReWireDeviceDescription instance;
    return instance;
}

void ReWireDeviceDescription::reset()
{
    free(channels);
    channels = nullptr;
    deviceName[0] = deviceDLLName[0] = deviceIPCName[0] = deviceSignature[0] = midiChannelPrefix[0] = 0;
    numMidiChannels = numStereoOutputs = numMonoOutputs = num51Outputs = channelCount = 0;
    valid = false;
}

// Reads leading digits after optional white space and one sign, and stops at the first other
// character: "12ab" gives 12, and null or no digits gives 0.
int32 parseReWireInteger(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        text++;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64 value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + (*text - '0');
        // Capping at 2147483648 on each digit keeps the int64 from overflowing however long the
        // number is. That is one above INT_MAX, so "-3000000000" ends as INT_MIN, while
        // "3000000000" is lowered to INT_MAX below.
        if (value > (int64)INT_MAX + 1)
            value = (int64)INT_MAX + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return (int32)value;
}

void ReWireDeviceDescription::setField(const char* name, const char* value)
{
    if (strcmp(name, "deviceName") == 0)
        rwdesc_detail::copyText(deviceName, value);
    else if (strcmp(name, "deviceDLLName") == 0)
        rwdesc_detail::copyText(deviceDLLName, value);
    else if (strcmp(name, "deviceIPCName") == 0)
        rwdesc_detail::copyText(deviceIPCName, value);
    else if (strcmp(name, "deviceSignature") == 0)
        rwdesc_detail::copyText(deviceSignature, value);
    else if (strcmp(name, "numMidiChannels") == 0)
        numMidiChannels = parseReWireInteger(value);
    else if (strcmp(name, "midiChannelPrefix") == 0)
        rwdesc_detail::copyText(midiChannelPrefix, value);
    else if (strcmp(name, "numStereoOutputs") == 0)
        numStereoOutputs = parseReWireInteger(value);
    else if (strcmp(name, "numMonoOutputs") == 0)
        numMonoOutputs = parseReWireInteger(value);
    else if (strcmp(name, "num51Outputs") == 0)
        num51Outputs = parseReWireInteger(value);
}

// Discards the earlier channels, even when the new count is zero or negative.
void ReWireDeviceDescription::setChannelCount(int32 n)
{
    free(channels);
    channels = nullptr;
    channelCount = 0;
    if (n <= 0)
        return;
    // The shared audio buffer carries at most 256 channels; a larger count only costs memory.
    if (n > kMaxChannels)
        n = kMaxChannels;
    // Zeroed memory gives channels that are never set an empty name and a stereo flag of 0. If
    // allocation fails, the count stays 0 and setChannel refuses every index.
    channels = (ReWireChannelInfo*)calloc((size_t)n, sizeof(ReWireChannelInfo));
    if (channels)
        channelCount = n;
}

bool ReWireDeviceDescription::setChannel(int32 index, const char* name, bool stereo)
{
    if (index < 0 || index >= channelCount || !channels)
        return false;
    rwdesc_detail::copyText(channels[index].name, name ? name : "");
    channels[index].stereo = stereo ? 1 : 0;
    return true;
}

bool parseDescription(ReWireDeviceDescription& record, const char* text, int32 length)
{
    // Null text or a length of zero or less is treated as an empty document.
    if (!text || length <= 0)
        text = "", length = 0;
    ReWireDescriptionReader reader(record, length > 0 ? text : "", length);
    return reader.parse(nullptr);
}

bool readDescriptionFile(ReWireDeviceDescription& record, const char* pathText)
{
    if (!pathText)
        return false;
    FNPath path(pathText, FPath::kFile);
    CmByteBuffer text;
    // A failed read returns before the record is touched.
    if (FWholeFile::readFile(*FNFileSystem::instance(), path, FWholeFile::kDataFileLimit, text) != FWholeFile::kRead)
        return false;
    return parseDescription(record, reinterpret_cast<const char*>(text.data), int32(text.fill));
}
