#include "engine/tests/drex/DrexTestSupport.h"

#include "engine/drex/DrexHost.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

namespace drex_test {

const char* const kMainDriver = "Drex Multimedia Driver";
const char* const kSecondDriver = "Drex Standin Second Driver";
const char* const kLongDriver = "Drex Standin Driver With A Forty Char Nm";

DrexStandinHooks& standin()
{
    static DrexStandinHooks hooks;
    // The static runs load() on the first call only; a failed load is not tried again, and each
    // call reports it anew.
    static bool loaded = hooks.load();
    EXPECT_TRUE(loaded) << "DrexStandin.dll not found beside the tests";
    return hooks;
}

bool configure(const std::string& settings)
{
    const std::string text = "output=none;" + settings;
    return standin().configure && standin().configure(text.c_str()) == 0;
}

DrexStandinState standinState() { return standin().state(); }

std::vector<uint8_t> captured(int32_t channel)
{
    // Without a buffer the hook gives the size in bytes, which sizes the vector for the copying
    // call.
    const int32_t size = standin().capture(channel, nullptr, 0);
    if (size <= 0)
        return {};
    std::vector<uint8_t> bytes((size_t)size);
    standin().capture(channel, bytes.data(), size);
    return bytes;
}

std::string besideProgram(const char* fileName)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text = path;
    const size_t slash = text.find_last_of("\\/");
    // Without a separator, npos + 1 wraps to 0 and the bare file name is returned.
    return text.substr(0, slash + 1) + fileName;
}

PrivateRegistry::PrivateRegistry()
{
    // The process id keeps test programs that run at once apart; the delete clears what an ended
    // process of the same id left.
    root = "Software\\OrbeluneEngineTests\\Registry" + std::to_string(GetCurrentProcessId());
    RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
    RegCreateKeyExA(HKEY_CURRENT_USER, (root + "\\machine").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &machine, nullptr);
    RegCreateKeyExA(HKEY_CURRENT_USER, (root + "\\classes").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &classes, nullptr);
    if (ok()) {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine);
        RegOverridePredefKey(HKEY_CLASSES_ROOT, classes);
    }
}

PrivateRegistry::~PrivateRegistry()
{
    // Null restores the system's own mapping, before the handles behind the overrides are closed.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    if (machine)
        RegCloseKey(machine);
    if (classes)
        RegCloseKey(classes);
    RegDeleteTreeA(HKEY_CURRENT_USER, root.c_str());
}

namespace {
void setText(HKEY key, const char* name, const char* text)
{
    // The size of a REG_SZ value includes the terminating null.
    RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
}
} // namespace

void PrivateRegistry::setDriverValue(const char* keyName, const char* valueName, const char* text)
{
    HKEY key = nullptr;
    const std::string path = std::string("software\\drex\\") + keyName;
    if (RegCreateKeyExA(machine, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        setText(key, valueName, text);
        RegCloseKey(key);
    }
}

void PrivateRegistry::addEmptyDriverKey()
{
    HKEY key = nullptr;
    RegCreateKeyExA(machine, "software\\drex", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegCloseKey(key);
}

void PrivateRegistry::addDriver(const char* keyName, const char* classText, const char* description,
                                const char* serverPath)
{
    HKEY key = nullptr;
    const std::string path = std::string("software\\drex\\") + keyName;
    RegCreateKeyExA(machine, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (classText[0])
        setText(key, "clsid", classText);
    if (description[0])
        setText(key, "description", description);
    RegCloseKey(key);
    // The driver key stays even when no class follows, which gives a listed driver whose class is
    // not registered.
    if (strcmp(serverPath, "-") == 0 || !classText[0])
        return;
    // Registered in upper case: the lookup must not depend on case.
    std::string upper = classText;
    for (char& c : upper)
        c = (char)toupper((unsigned char)c);
    HKEY entry = nullptr;
    RegCreateKeyExA(classes, ("clsid\\" + upper).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &entry, nullptr);
    if (serverPath[0]) {
        HKEY server = nullptr;
        RegCreateKeyExA(entry, "InprocServer32", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &server, nullptr);
        // A null name writes the key's default value, where COM looks for the server's path.
        setText(server, nullptr, serverPath);
        RegCloseKey(server);
    }
    RegCloseKey(entry);
}

void RecordingClient::bufferFormatChanged(int32 frames, double rate)
{
    calls.push_back("format");
    formatFrames.push_back(frames);
    formatRates.push_back(rate);
}

void RecordingClient::driverReopened(bool failed) { calls.push_back(failed ? "reopened failed" : "reopened"); }

void RecordingClient::processingStarted() { calls.push_back("started"); }

void RecordingClient::processingStopped()
{
    calls.push_back("stopped");
    // Only a test that blocks processBlock sets release; the copy shows whether that block had
    // finished when the stop arrived.
    if (release)
        stoppedAfterReturn = blockReturned;
}

float RecordingClient::value(int32 block, int32 channel, int32 frame)
{
    // Block 8, channel 1, frame 7 gives 2/16 - 1/8 + 2/64 = 0.03125. Each term is a multiple of
    // 1/64, so floats hold the values exactly; the pattern repeats after 7 blocks and 5 frames.
    return (float)((block % 7) + 1) / 16.0f - (float)channel / 8.0f + (float)(frame % 5) / 64.0f;
}

bool RecordingClient::processBlock()
{
    const int32 block = (int32)InterlockedIncrement(&blocks) - 1;
    // The register belongs to the thread, so this records the mode of the thread that calls
    // processBlock.
    floatMode = _mm_getcsr();
    if (entered) {
        SetEvent(entered);
        // A test that sets entered must set release too, as this wait has no time limit.
        WaitForSingleObject(release, INFINITE);
    }
    DrexHost* host = DrexHost::getInstance();
    for (int32 c = 0; c < channelsToFill; ++c)
        if (float* out = host->getOutputBuffer(c))
            for (int32 f = 0; f < host->getBlockFrames(); ++f)
                out[f] = value(block, c, f);
    InterlockedExchange(&blockReturned, 1);
    return false;
}

} // namespace drex_test
