#include "standins/audiodriver/tests/DrexTestHost.h"

#include <cstring>
#include <gtest/gtest.h>
#include <objbase.h>

namespace drextest {

const char* const kMainDriver = "Drex Multimedia Driver";
const char* const kSecondDriver = "Drex Standin Second Driver";

TestHost* TestHost::current = nullptr;

DrexStandinHooks& hooks() {
    static DrexStandinHooks instance;
    // The static initialiser makes load() run once, on the first call; later calls get the same
    // instance.
    static bool loaded = instance.load();
    (void)loaded;
    return instance;
}

// Walks the subkeys by index until one matches or the enumeration fails, which is also how the end
// of the list shows.
bool driverClassText(const char* description, std::string& classText) {
    HKEY root = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\drex", 0, KEY_READ, &root) != ERROR_SUCCESS)
        return false;
    bool found = false;
    for (DWORD index = 0; !found; ++index) {
        char name[256];
        DWORD nameSize = sizeof(name);
        if (RegEnumKeyExA(root, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, name, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        char text[256] = {}, clsid[256] = {};
        // One byte less than the zeroed buffer, so the text stays terminated even if the stored
        // value has no terminator.
        DWORD size = sizeof(text) - 1;
        // An entry without a readable description is matched by its key name instead.
        std::string shown = name;
        if (RegQueryValueExA(key, "description", nullptr, nullptr, (BYTE*)text, &size) == ERROR_SUCCESS)
            shown = text;
        // The previous query overwrote size with the length it read, so it is set again.
        size = sizeof(clsid) - 1;
        // A matching entry without a readable clsid does not end the search; a later entry may
        // still match.
        if (shown == description &&
            RegQueryValueExA(key, "clsid", nullptr, nullptr, (BYTE*)clsid, &size) == ERROR_SUCCESS) {
            classText = clsid;
            found = true;
        }
        RegCloseKey(key);
    }
    RegCloseKey(root);
    return found;
}

HRESULT createDriver(const char* description, IDrexDriver** driver) {
    *driver = nullptr;
    std::string text;
    if (!driverClassText(description, text))
        return REGDB_E_CLASSNOTREG;
    wchar_t wide[64] = {};
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, 64);
    CLSID id;
    HRESULT result = CLSIDFromString(wide, &id);
    if (FAILED(result))
        return result;
    return CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, id, (void**)driver);
}

int32_t sampleBytes(int32_t type) {
    switch (type) {
    case 0:
    case 16:
        return 2;
    case 1:
    case 17:
        return 3;
    default:
        return 4;
    }
}

// ---- callbacks ----

namespace {

void DREX_CDECL testBufferReady(int32_t half, int32_t processNow) {
    TestHost* host = TestHost::current;
    DrexWord64 position = {}, stamp = {};
    // All ones mark a failed position query. A value is pushed either way, so index n means the
    // same callback in halves, positions, stamps and withTime.
    uint64_t pos = ~0ull, st = ~0ull;
    if (host->driver->querySamplePosition(&position, &stamp) == 0) {
        pos = (uint64_t)position.high << 32 | position.low;
        st = (uint64_t)stamp.high << 32 | stamp.low;
    }
    EnterCriticalSection(&host->lock);
    host->halves.push_back(half);
    host->processNowFlags.push_back(processNow);
    host->positions.push_back(pos);
    host->stamps.push_back(st);
    host->withTime.push_back(0);
    LeaveCriticalSection(&host->lock);
    // The lock is released before fill() and signalOutputReady(), so it is not held during a call
    // into the driver. With any other processNow the switch is only recorded.
    if (processNow == 1 && host->respondInCallback) {
        host->fill(half);
        const int32_t answer = host->driver->signalOutputReady();
        EnterCriticalSection(&host->lock);
        host->readyAnswers.push_back(answer);
        LeaveCriticalSection(&host->lock);
    }
}

DrexTimeRecord* DREX_CDECL testBufferReadyWithTime(DrexTimeRecord* record, int32_t half, int32_t processNow) {
    TestHost* host = TestHost::current;
    EnterCriticalSection(&host->lock);
    host->halves.push_back(half);
    host->processNowFlags.push_back(processNow);
    // Position and stamp come from the record passed in, with no query to the driver. A high word
    // of 1 and a low word of 5 give 4294967301.
    host->positions.push_back((uint64_t)record->samplePosition.high << 32 | record->samplePosition.low);
    host->stamps.push_back((uint64_t)record->systemTime.high << 32 | record->systemTime.low);
    host->withTime.push_back(1);
    memcpy(&host->timeCopy, record, sizeof(DrexTimeRecord));
    LeaveCriticalSection(&host->lock);
    if (processNow == 1 && host->respondInCallback) {
        host->fill(half);
        const int32_t answer = host->driver->signalOutputReady();
        EnterCriticalSection(&host->lock);
        host->readyAnswers.push_back(answer);
        LeaveCriticalSection(&host->lock);
    }
    // The driver gets the host's own copy, which lives as long as the host and is overwritten by
    // the next timed callback.
    return &host->timeCopy;
}

void DREX_CDECL testSampleRateChanged(double rate) {
    TestHost* host = TestHost::current;
    EnterCriticalSection(&host->lock);
    host->rateChanges.push_back(rate);
    LeaveCriticalSection(&host->lock);
}

int32_t DREX_CDECL testMessage(int32_t selector, int32_t value, void*, double*) {
    TestHost* host = TestHost::current;
    EnterCriticalSection(&host->lock);
    host->messageSelectors.push_back(selector);
    host->messageValues.push_back(value);
    LeaveCriticalSection(&host->lock);
    switch (selector) {
    case 1:
        // The accepted values are the other selectors answered below: value 7 gives 1, value 5
        // gives 0.
        return value == 2 || value == 3 || value == 7 ? 1 : 0;
    case 2:
        return 2;
    case 3:
    case 7:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// COM for the test thread, as a host initialises it on its main thread; the stand-in loaded up front so
// that its settings can be handed over before the first driver is created.
class DrexComEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        CoInitialize(nullptr);
        hooks();
    }
    void TearDown() override { CoUninitialize(); }
};

::testing::Environment* const g_drexComEnvironment = ::testing::AddGlobalTestEnvironment(new DrexComEnvironment);

DrexHostCallbacks TestHost::callbacks = {&testBufferReady, &testSampleRateChanged, &testMessage,
                                         &testBufferReadyWithTime};

// ---- host ----

TestHost::TestHost() {
    InitializeCriticalSection(&lock);
    current = this;
}

TestHost::~TestHost() {
    // The driver goes first because its callbacks use the lock and the vectors.
    close();
    // A host constructed later may have taken over current and must keep it.
    if (current == this)
        current = nullptr;
    DeleteCriticalSection(&lock);
}

bool TestHost::open(const char* settings, const char* description) {
    if (hooks().configure(settings) != 0)
        return false;
    if (FAILED(createDriver(description, &driver)) || !driver)
        return false;
    // initialize() reports success as non-zero, whereas the size and position queries report it as
    // 0. If it fails, the driver is still held until close().
    return driver->initialize(nullptr) != 0;
}

int32_t TestHost::createBuffers(int32_t outputs, int32_t inputs) {
    int32_t preferred = 0, minimum = 0, maximum = 0, granularity = 0;
    // Without an answer from the driver the block size falls back to 256 frames.
    frames = driver->queryBufferSizes(&minimum, &maximum, &preferred, &granularity) == 0 ? preferred : 256;
    slots.clear();
    slotTypes.clear();
    for (int32_t i = 0; i < inputs + outputs; ++i) {
        DrexBufferSlot slot = {};
        slot.isInput = i < inputs ? 1 : 0;
        // Inputs come first and channels restart at 0 for outputs: 1 input and 2 outputs give
        // input 0, output 0, output 1.
        slot.channel = i < inputs ? i : i - inputs;
        slots.push_back(slot);
    }
    const int32_t result = driver->createChannelBuffers(slots.data(), (int32_t)slots.size(), frames, &callbacks);
    for (const DrexBufferSlot& slot : slots) {
        DrexChannelQuery query = {};
        query.channel = slot.channel;
        query.isInput = slot.isInput;
        driver->queryChannelInfo(&query);
        slotTypes.push_back(query.sampleType);
    }
    // One empty history per slot, and block 0 again, so written() covers only fills made since
    // this call.
    m_written.assign(slots.size(), std::vector<uint8_t>());
    m_blocks = 0;
    return result;
}

void TestHost::close() {
    if (driver) {
        driver->release();
        driver = nullptr;
    }
}

// The pattern depends on block, slot and byte, cut to 8 bits: block 2, slot 1, byte 3 gives 74 +
// 11 + 9 + 1 = 95.
void TestHost::fill(int32_t half) {
    for (size_t s = 0; s < slots.size(); ++s) {
        if (slots[s].isInput)
            continue;
        uint8_t* buffer = (uint8_t*)slots[s].buffers[half];
        const size_t bytes = (size_t)frames * sampleBytes(slotTypes[s]);
        for (size_t i = 0; i < bytes; ++i)
            buffer[i] = (uint8_t)(m_blocks * 37 + s * 11 + i * 3 + 1);
        m_written[s].insert(m_written[s].end(), buffer, buffer + bytes);
    }
    // Advanced once per call, not per slot, so all outputs of a block share its number.
    ++m_blocks;
}

std::vector<uint8_t> TestHost::written(int32_t channel, int32_t blocks) const {
    for (size_t s = 0; s < slots.size(); ++s) {
        if (!slots[s].isInput && slots[s].channel == channel) {
            // Two blocks of 256 frames at 3 bytes make 1536 bytes; the result is shorter if less
            // has been filled, and empty for an unknown output channel.
            const size_t bytes = (size_t)blocks * frames * sampleBytes(slotTypes[s]);
            const std::vector<uint8_t>& all = m_written[s];
            return std::vector<uint8_t>(all.begin(), all.begin() + (bytes < all.size() ? bytes : all.size()));
        }
    }
    return {};
}

std::vector<uint8_t> TestHost::captured(int32_t channel) const {
    // The first call, without a buffer, only asks for the size; the second copies that many bytes.
    const int32_t size = hooks().capture(channel, nullptr, 0);
    if (size <= 0)
        return {};
    std::vector<uint8_t> bytes((size_t)size);
    hooks().capture(channel, bytes.data(), size);
    return bytes;
}

} // namespace drextest
