/*
 * Turns configuration text into the fields of a Config and works out what is reported for an
 * output. applyConfigText cuts the text into key=value items and applyItem routes an item to its
 * field through small parsers that return false for a value they can't read. The first false ends
 * the run with an error position, and the items before it stay applied. describeOutput reads the
 * resulting Config: it builds a default layout from the output count and lays the stored switches
 * over it.
 */
#include "standins/instrument/ZolInstrumentConfig.h"

#include "engine/plugin/ZolInterface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zolinst {

// A later hostCanDo item replaces this whole list, while a canDo. item changes or adds one entry
// and leaves the other defaults in place.
Config::Config()
{
    canDo[kZolCanReceiveMidiEvent] = 1;
    canDo[kZolCanReceiveEvents] = 1;
    hostCanDo.push_back(kZolCanSendMidiEvent);
    hostCanDo.push_back(kZolCanRewireSlaveMode);
}

namespace {

// Items are split at newlines, so the carriage return of a CRLF line end is still attached and
// goes here with the blanks and tabs.
std::string trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        b++;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        e--;
    return s.substr(b, e - b);
}

// The whole string must be a number: 12x is refused and out keeps its old value. Base 0 lets the
// prefix decide, so 0x10 is 16 and 010 is 8.
bool parseInt(const std::string& s, int32_t& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 0);
    if (end == s.c_str() || *end != 0)
        return false;
    // Narrowing to 32 bits lets a full bit pattern be written for a signed field: 0xFFFFFFFF is
    // stored as -1.
    out = static_cast<int32_t>(v);
    return true;
}

bool parseBool(const std::string& s, bool& out)
{
    int32_t v = 0;
    if (!parseInt(s, v))
        return false;
    out = v != 0;
    return true;
}

bool parseFault(const std::string& s, int32_t& out)
{
    if (s == "none")
        out = kFaultNone;
    else if (s == "av")
        out = kFaultAccessViolation;
    else if (s == "raise")
        out = kFaultRaise;
    else
        return false;
    return true;
}

// The named moments have negative codes, so a plain number must be 0 or more to mean a dispatcher
// opcode.
bool parseMoment(const std::string& s, int32_t& out)
{
    if (s == "never")
        out = kMomentNever;
    else if (s == "entry")
        out = kMomentEntry;
    else if (s == "process")
        out = kMomentProcess;
    else
        return parseInt(s, out) && out >= 0;
    return true;
}

bool isFaultPoint(const std::string& p)
{
    if (p == "entry" || p == "setParameter" || p == "getParameter" || p == "process" || p == "paint")
        return true;
    int32_t op = 0;
    return p.compare(0, 3, "op.") == 0 && parseInt(p.substr(3), op) && op >= 0;
}

// Four characters, the first in the most significant byte.
bool parseFourCC(const std::string& s, int32_t& out)
{
    if (s.size() != 4)
        return false;
    // Going through uint8_t keeps a character above 127 from being sign-extended over the higher
    // bytes. ABCD gives 0x41424344.
    out = static_cast<int32_t>((uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
                               (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3])));
    return true;
}

bool applyItem(Config& cfg, const std::string& key, const std::string& value)
{
    struct IntKey
    {
        const char* name;
        int32_t Config::*field;
    };
    static const IntKey intKeys[] = {
        {"programs", &Config::programs},       {"parameters", &Config::parameters},
        {"inputs", &Config::inputs},           {"outputs", &Config::outputs},
        {"flags", &Config::flags},             {"pluginId", &Config::pluginId},
        {"version", &Config::version},         {"answer.75", &Config::answer75},
        {"answer.76", &Config::answer76},      {"programName.answer", &Config::programNameAnswer},
        {"effectName.answer", &Config::effectNameAnswer}, {"key.answer", &Config::keyAnswer},
        {"program.refuse", &Config::refusedProgram},
        {"editor.width", &Config::editorWidth}, {"editor.height", &Config::editorHeight},
        {"host6.value", &Config::host6Value},  {"vendor", &Config::vendorDefault},
    };
    for (const IntKey& k : intKeys)
        if (key == k.name)
            return parseInt(value, cfg.*(k.field));

    if (key == "nullEffect")
        return parseBool(value, cfg.nullEffect);
    if (key == "marker")
        return parseBool(value, cfg.marker);
    if (key == "editor")
        return parseBool(value, cfg.editor);
    if (key == "hostCalls.thread")
        return parseBool(value, cfg.hostCallsThread);
    if (key == "effectName")
    {
        cfg.effectName = value;
        return true;
    }
    if (key == "chunk")
    {
        if (value == "normal")
            cfg.chunkMode = kChunkNormal;
        else if (value == "negative")
            cfg.chunkMode = kChunkNegative;
        else if (value == "zero")
            cfg.chunkMode = kChunkZero;
        else if (value == "null")
            cfg.chunkMode = kChunkNullData;
        else if (value == "overlong")
            cfg.chunkMode = kChunkOverlong;
        else
            return false;
        return true;
    }
    if (key == "host14.at")
        return parseMoment(value, cfg.host14At);
    if (key == "host6.at")
        return parseMoment(value, cfg.host6At);
    if (key == "hostCanDo")
    {
        // The new list replaces the old one, and empty parts are dropped: a||b gives a and b, an
        // empty value gives no entries.
        cfg.hostCanDo.clear();
        size_t start = 0;
        while (start <= value.size())
        {
            size_t bar = value.find('|', start);
            if (bar == std::string::npos)
                bar = value.size();
            if (bar > start)
                cfg.hostCanDo.push_back(value.substr(start, bar - start));
            start = bar + 1;
        }
        return true;
    }
    if (key.compare(0, 6, "canDo.") == 0)
    {
        int32_t v = 0;
        if (!parseInt(value, v))
            return false;
        cfg.canDo[key.substr(6)] = v;
        return true;
    }
    if (key.compare(0, 7, "vendor.") == 0)
    {
        int32_t code = 0, v = 0;
        // Both halves are parsed before the map is touched, so a bad item adds no entry. The bare
        // key vendor was already taken by the table above.
        if (!parseFourCC(key.substr(7), code) || !parseInt(value, v))
            return false;
        cfg.vendor[code] = v;
        return true;
    }
    if (key.compare(0, 4, "out.") == 0)
    {
        size_t dot = key.find('.', 4);
        int32_t index = 0;
        if (dot == std::string::npos || !parseInt(key.substr(4, dot - 4), index) || index < 0)
            return false;
        std::string field = key.substr(dot + 1);
        OutputSwitch& sw = cfg.outputSwitches[index];
        if (field == "answer")
            return parseInt(value, sw.answer);
        // The has flag records that a value was given, so 0 can be an override too.
        if (field == "flags")
            return sw.hasFlags = parseInt(value, sw.flags);
        if (field == "arrangement")
            return sw.hasArrangement = parseInt(value, sw.arrangement);
        if (field == "label")
        {
            sw.hasLabel = true;
            sw.label = value;
            return true;
        }
        return false;
    }
    if (key.compare(0, 6, "fault.") == 0)
    {
        std::string point = key.substr(6);
        // For fault.op.14.skip the ending is cut off, so that the kind and the skip of op.14 land
        // in the same switch.
        bool skip = point.size() > 5 && point.compare(point.size() - 5, 5, ".skip") == 0;
        if (skip)
            point.erase(point.size() - 5);
        if (!isFaultPoint(point))
            return false;
        FaultSwitch& sw = cfg.faults[point];
        // Setting either the kind or the skip restarts the count of calls.
        sw.seen = 0;
        return skip ? parseInt(value, sw.skip) : parseFault(value, sw.kind);
    }
    return false;
}

} // namespace

// An error gives the item's start before trimming: in programs=4;bad the second item starts at 11,
// so the answer is -12. The extra -1 keeps an error at position 0 apart from 0 items taken.
int32_t applyConfigText(Config& cfg, const char* text)
{
    if (!text)
        return 0;
    int32_t taken = 0;
    const char* p = text;
    while (*p)
    {
        const char* itemStart = p;
        while (*p && *p != '\n' && *p != ';')
            p++;
        std::string item = trimmed(std::string(itemStart, p));
        // Step over the separator before the continue below, or an empty item would meet it again
        // and the loop would not end.
        if (*p)
            p++;
        // The split comes first, so a semicolon also ends a # remark and what follows it is read
        // as a new item.
        if (item.empty() || item[0] == '#')
            continue;
        size_t eq = item.find('=');
        if (eq == std::string::npos || !applyItem(cfg, trimmed(item.substr(0, eq)), trimmed(item.substr(eq + 1))))
            return -1 - static_cast<int32_t>(itemStart - text);
        taken++;
    }
    return taken;
}

void describeOutput(const Config& cfg, int32_t outputCount, int32_t index, int32_t& answer, int32_t& flags,
                    int32_t& arrangement, std::string& label)
{
    // Default layout: stereo pairs "Main", "Aux 1", "Aux 2" ...; an odd last output is a mono "Sub".
    static const char* const sides[2] = {"L", "R"};
    // True if the second output of the pair exists. With 5 outputs, index 3 tests 3 < 5 and is Aux
    // 1 R; index 4 tests 5 < 5 and is the mono Sub.
    bool pairMember = (index / 2) * 2 + 1 < outputCount;
    char text[64];
    if (pairMember)
    {
        int32_t pair = index / 2;
        if (pair == 0)
            std::snprintf(text, sizeof(text), "Main %s", sides[index % 2]);
        else
            std::snprintf(text, sizeof(text), "Aux %d %s", (int)pair, sides[index % 2]);
        // The left output carries the flags and arrangement for the pair; the right one has 0 for
        // both.
        flags = index % 2 == 0 ? (kZolOutputStereo | kZolOutputArrangementValid) : 0;
        arrangement = index % 2 == 0 ? kZolSpeakersLR : 0;
    }
    else
    {
        std::snprintf(text, sizeof(text), "Sub");
        flags = kZolOutputArrangementValid;
        arrangement = kZolSpeakersMono;
    }
    label = text;
    answer = 1;

    auto it = cfg.outputSwitches.find(index);
    if (it == cfg.outputSwitches.end())
        return;
    const OutputSwitch& sw = it->second;
    // The answer is taken from any entry, even one made for another field, where it is still the
    // default 1.
    answer = sw.answer;
    if (sw.hasFlags)
        flags = sw.flags;
    if (sw.hasArrangement)
        arrangement = sw.arrangement;
    if (sw.hasLabel)
        label = sw.label;
}

} // namespace zolinst
