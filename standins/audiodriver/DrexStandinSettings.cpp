/*
 * Turns "key=value" text and registry values into typed settings. Both sources end in the same set
 * method, which normalises the key, checks the value and stores it only when it is valid. The text
 * form stops at the first bad item, while the registry form ignores values it cannot use. Sources
 * applied later overwrite earlier ones key by key, so the order of the calls decides which one
 * wins.
 */
#include "standins/audiodriver/DrexStandinSettings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace drexstandin_settings {

std::string trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace((unsigned char)text[begin]))
        ++begin;
    while (end > begin && std::isspace((unsigned char)text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string lowered(std::string text) {
    for (char& c : text)
        c = (char)std::tolower((unsigned char)c);
    return text;
}

// Keeps empty items, so the result has at least one entry: "" gives one empty item and "18,,19"
// gives three. The callers decide whether an empty item is an error.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        items.push_back(trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

// On failure the output is left untouched, which set relies on to keep the old setting.
bool parseInt(const std::string& text, int32_t minimum, int32_t maximum, int32_t& out) {
    // Without this test strtol would accept empty text as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 also takes prefixed numbers: "0x10" is 16 and "010" is octal, thus 8.
    long value = std::strtol(text.c_str(), &end, 0);
    // errno catches numbers too large for long, and the end pointer catches trailing characters
    // such as "12a".
    if (errno != 0 || *end != '\0' || value < minimum || value > maximum)
        return false;
    out = (int32_t)value;
    return true;
}

bool parseDouble(const std::string& text, double& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The comparison of the value with itself is true only for NaN, which is refused.
    if (*end != '\0' || value != value)
        return false;
    out = value;
    return true;
}

bool parseBool(const std::string& text, bool& out) {
    int32_t value = 0;
    if (!parseInt(text, 0, 1, value))
        return false;
    out = value != 0;
    return true;
}

struct FailureName {
    const char* name;
    uint32_t bit;
};

// The names are in lower case because set lowers the list before comparing. A new entry must be
// written that way or it will never match.
const FailureName kFailureNames[] = {
    {"initialize", DrexStandinSettings::kFailInitialize},
    {"querychannelcounts", DrexStandinSettings::kFailQueryChannelCounts},
    {"querybuffersizes", DrexStandinSettings::kFailQueryBufferSizes},
    {"querysamplerate", DrexStandinSettings::kFailQuerySampleRate},
    {"changesamplerate", DrexStandinSettings::kFailChangeSampleRate},
    {"querysampleposition", DrexStandinSettings::kFailQuerySamplePosition},
    {"querychannelinfo", DrexStandinSettings::kFailQueryChannelInfo},
    {"createchannelbuffers", DrexStandinSettings::kFailCreateChannelBuffers},
    {"startstreaming", DrexStandinSettings::kFailStartStreaming},
    {"signaloutputready", DrexStandinSettings::kFailSignalOutputReady},
    {"opencontrolpanel", DrexStandinSettings::kFailOpenControlPanel},
};

} // namespace drexstandin_settings

// The last listed type repeats: with the list 18,16 channel 0 gets 18, and channels 1, 2 and up
// get 16. An empty list falls back to the built-in default.
int32_t DrexStandinSettings::sampleTypeOf(int32_t channel) const {
    if (sampleTypes.empty())
        return 18;
    if (channel < 0)
        channel = 0;
    return (size_t)channel < sampleTypes.size() ? sampleTypes[channel] : sampleTypes.back();
}

bool DrexStandinSettings::set(const std::string& rawKey, const std::string& rawValue) {
    namespace ds = drexstandin_settings;
    const std::string key = ds::lowered(ds::trimmed(rawKey));
    const std::string value = ds::trimmed(rawValue);
    if (key == "inputs")
        return ds::parseInt(value, 0, 4096, inputs);
    if (key == "outputs")
        return ds::parseInt(value, 0, 4096, outputs);
    if (key == "bufferframes")
        return ds::parseInt(value, 1, 65536, bufferFrames);
    if (key == "samplerate")
        return ds::parseDouble(value, sampleRate);
    if (key == "rateafterchange")
        return ds::parseDouble(value, rateAfterChange);
    if (key == "sampletype") {
        // Collected in a local list first, so a bad item in the middle leaves the previous types
        // in place. An empty item fails to parse, so "18," is refused and the stored list is never
        // emptied here.
        std::vector<int32_t> types;
        for (const std::string& item : ds::splitList(value)) {
            int32_t type = 0;
            if (!ds::parseInt(item, INT32_MIN, INT32_MAX, type))
                return false;
            types.push_back(type);
        }
        sampleTypes = types;
        return true;
    }
    if (key == "clock") {
        const std::string mode = ds::lowered(value);
        if (mode != "manual" && mode != "realtime")
            return false;
        manualClock = mode == "manual";
        return true;
    }
    if (key == "timeinfo")
        return ds::parseBool(value, timeInfo);
    if (key == "processnow")
        return ds::parseInt(value, INT32_MIN, INT32_MAX, processNow);
    if (key == "fail") {
        // The new list replaces the old failures rather than adding to them. Empty items and
        // "none" add no bits, so "fail=" clears the list too, while "none,initialize" still sets
        // the initialize bit.
        uint32_t bits = 0;
        for (const std::string& item : ds::splitList(ds::lowered(value))) {
            if (item.empty() || item == "none")
                continue;
            bool known = false;
            for (const ds::FailureName& entry : ds::kFailureNames) {
                if (item == entry.name) {
                    bits |= entry.bit;
                    known = true;
                }
            }
            if (!known)
                return false;
        }
        failures = bits;
        return true;
    }
    if (key == "initerror") {
        initError = value;
        return true;
    }
    if (key == "output") {
        const std::string kind = ds::lowered(value);
        if (kind == "none")
            output = kOutputNone;
        else if (kind == "wave")
            output = kOutputWave;
        else if (kind == "wav")
            output = kOutputWavFile;
        else
            return false;
        return true;
    }
    if (key == "wavpath") {
        // An empty path is refused, unlike an empty initError, which is accepted.
        if (value.empty())
            return false;
        wavPath = value;
        return true;
    }
    if (key == "monitor")
        return ds::parseInt(value, 0, 64, monitor);
    if (key == "capture")
        return ds::parseInt(value, 0, INT32_MAX, captureBlocks);
    if (key == "panel")
        return ds::parseBool(value, panel);
    return false;
}

bool DrexStandinSettings::apply(const char* text) {
    // Null counts as success and changes nothing.
    if (!text)
        return true;
    std::string item;
    for (const char* p = text;; ++p) {
        // The terminating zero is treated as a separator as well, so the last item is applied
        // without a trailing ';'. Because ';' always ends an item, a value such as a path cannot
        // contain one.
        if (*p == ';' || *p == '\n' || *p == '\r' || *p == '\0') {
            const std::string entry = drexstandin_settings::trimmed(item);
            item.clear();
            if (!entry.empty()) {
                // Splits at the first '=', so the value itself may contain more of them. An item
                // without '=' is an error.
                size_t equals = entry.find('=');
                if (equals == std::string::npos || !set(entry.substr(0, equals), entry.substr(equals + 1)))
                    return false;
            }
            if (*p == '\0')
                break;
        } else {
            item += *p;
        }
    }
    return true;
}

void DrexStandinSettings::applyRegistry(HKEY key) {
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD nameSize = sizeof(name);
        BYTE data[1024];
        // One byte is held back for the terminator added below, because registry strings need not
        // be stored with one.
        DWORD dataSize = sizeof(data) - 1;
        DWORD type = 0;
        LONG result = RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize);
        // A name or value too long for the buffers is skipped. The loop goes on with the next
        // index, so the values after it are still read.
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS)
            break;
        std::string value;
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            data[dataSize] = 0;
            value = (const char*)data;
        } else if (type == REG_DWORD && dataSize == 4) {
            DWORD number = 0;
            memcpy(&number, data, 4);
            // Read as signed, so the DWORD FFFFFFFF becomes "-1" and negative settings such as
            // rateAfterChange can be stored as DWORD values.
            value = std::to_string((long)(int32_t)number);
        } else {
            continue;
        }
        set(name, value);  // "clsid", "description" and foreign values are not settings
    }
}
