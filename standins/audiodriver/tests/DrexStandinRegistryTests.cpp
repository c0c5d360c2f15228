// The stand-in as a host finds it: registry entries, COM creation, identity and calling conventions.
#include <gtest/gtest.h>

#include <cstring>
#include <objbase.h>

#include "standins/audiodriver/DrexStandinClassIds.h"
#include "standins/audiodriver/tests/DrexTestHost.h"

namespace {

using drextest::hooks;
using drextest::TestHost;

std::string readDefaultValue(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char text[512] = {};
    DWORD size = sizeof(text) - 1;
    const LONG result = RegQueryValueExA(key, nullptr, nullptr, nullptr, (BYTE*)text, &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::string(text) : "<no value>";
}

// Any failure to read the attributes counts as absent, and a folder would count as present.
bool fileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Calls slot `slot` of an object with raw 32-bit stack arguments, `this` in ECX (for stdcall slots the
// caller puts `this` into the arguments itself). Answers EAX; `leftOnStack` gets the bytes the callee did
// not remove.
int32_t rawCall(void* self, int32_t slot, const uint32_t* args, int32_t count, int32_t* leftOnStack) {
    // The object's first word points to its table of functions, and the slot number is an index
    // into that table.
    void* function = (*(void***)self)[slot];
    // EAX takes the argument array into the assembly and brings the callee's result out.
    int32_t eax = (int32_t)(intptr_t)args;
    int32_t edx = 0;
    // Arguments are pushed from last to first: with count 2 the first push reads args[1], the
    // second args[0]. ECX is the loop counter, so `this` moves there from EBX only just before the
    // call. EDI keeps the old stack pointer across the call; the difference afterwards is what the
    // callee left behind, 0 if it removed everything and 8 if it left two arguments. Restoring ESP
    // from EDI keeps the test's own stack intact even when a callee uses the wrong convention.
    __asm__ volatile(
        "movl %%esp, %%edi\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "1:\n\t"
        "pushl -4(%%eax,%%ecx,4)\n\t"
        "decl %%ecx\n\t"
        "jnz 1b\n\t"
        "2:\n\t"
        "movl %%ebx, %%ecx\n\t"
        "call *%%esi\n\t"
        "movl %%edi, %%edx\n\t"
        "subl %%esp, %%edx\n\t"
        "movl %%edi, %%esp\n\t"
        : "+a"(eax), "=&d"(edx), "+c"(count)
        : "b"(self), "S"(function)
        : "edi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
    *leftOnStack = edx;
    return eax;
}

TEST(DrexStandinRegistry, ListsTheDriversAndTheBrokenEntries) {
    struct Entry {
        const char* description;
        const char* classText;  // null: any
        bool creatable;
    };
    // The last two entries are listed like the others but cannot be created, so a host must cope
    // with an entry that leads nowhere.
    const Entry entries[] = {
        {"Drex Multimedia Driver", DREX_STANDIN_CLSID_MAIN, true},
        {"Drex Standin Second Driver", DREX_STANDIN_CLSID_SECOND, true},
        {"Drex Standin Driver With A Forty Char Nm", DREX_STANDIN_CLSID_LONG, true},
        {"Drex Standin No Server", nullptr, false},
        {"Drex Standin Missing DLL", nullptr, false},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.description);
        std::string classText;
        ASSERT_TRUE(drextest::driverClassText(entry.description, classText));
        if (entry.classText) {
            EXPECT_STREQ(entry.classText, classText.c_str());
        }
        // The default value of InprocServer32 is the path of the DLL that COM loads into the
        // process.
        const std::string server = readDefaultValue(HKEY_CLASSES_ROOT, "CLSID\\" + classText + "\\InprocServer32");
        IDrexDriver* driver = nullptr;
        const HRESULT result = drextest::createDriver(entry.description, &driver);
        if (entry.creatable) {
            EXPECT_TRUE(fileExists(server)) << server;
            ASSERT_EQ(S_OK, result);
            ASSERT_NE(nullptr, driver);
            // A remaining count of 0 shows that creation handed out exactly one reference.
            EXPECT_EQ(0u, driver->release());
        } else {
            // An entry can be broken in two ways: there is no server key at all, or the key names
            // a file that does not exist.
            EXPECT_TRUE(server == "<no key>" || !fileExists(server)) << server;
            EXPECT_TRUE(FAILED(result));
            EXPECT_EQ(nullptr, driver);
        }
    }
    // The entry without a server really has its class key, only no InprocServer32 below it.
    std::string noServer;
    ASSERT_TRUE(drextest::driverClassText("Drex Standin No Server", noServer));
    EXPECT_EQ("Drex Standin No Server", readDefaultValue(HKEY_CLASSES_ROOT, "CLSID\\" + noServer));
}

// COM looks up these functions by their plain names. In a 32-bit DLL, stdcall decoration could add
// an underscore or an "@" suffix, and the lookup would then fail.
TEST(DrexStandinRegistry, ExportsTheServerEntryPointsUndecorated) {
    HMODULE module = hooks().module;
    ASSERT_NE(nullptr, module);
    EXPECT_NE(nullptr, (void*)GetProcAddress(module, "DllGetClassObject"));
    EXPECT_NE(nullptr, (void*)GetProcAddress(module, "DllCanUnloadNow"));
    EXPECT_TRUE(hooks().configure != nullptr && hooks().step != nullptr && hooks().reportRate != nullptr);
}

TEST(DrexStandinRegistry, QueryInterfaceAnswersItsClassAndUnknownOnly) {
    // An empty text drops the overrides that an earlier test may have left behind.
    ASSERT_EQ(0, hooks().configure(""));
    IDrexDriver* driver = nullptr;
    ASSERT_EQ(S_OK, drextest::createDriver(drextest::kMainDriver, &driver));
    const int32_t aliveBefore = hooks().state().instancesAlive;
    EXPECT_GE(aliveBefore, 1);  // the hooks reach the instance COM created: one module

    struct Case {
        const char* idText;
        bool answered;
    };
    // The driver uses its class id as its interface id too, so asking for its own class succeeds
    // while the class of a sibling driver is refused.
    const Case cases[] = {
        {DREX_STANDIN_CLSID_MAIN, true},
        {"{00000000-0000-0000-C000-000000000046}", true},   // IUnknown
        {DREX_STANDIN_CLSID_SECOND, false},                  // another driver's class
        {"{00000001-0000-0000-C000-000000000046}", false},  // class factory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idText);
        wchar_t wide[64] = {};
        MultiByteToWideChar(CP_ACP, 0, c.idText, -1, wide, 64);
        GUID id;
        ASSERT_EQ(S_OK, CLSIDFromString(wide, &id));
        // Starting from a non-null value shows that a refusal sets the pointer to null.
        void* object = (void*)1;
        const int32_t result = driver->queryInterface(&id, &object);
        if (c.answered) {
            EXPECT_EQ(S_OK, result);
            EXPECT_EQ((void*)driver, object);
            // A granted query adds a reference that the caller owns. Releasing it leaves 1, the
            // reference from creation.
            EXPECT_EQ(1u, driver->release());
        } else {
            EXPECT_EQ((int32_t)E_NOINTERFACE, result);
            EXPECT_EQ(nullptr, object);
        }
    }
    EXPECT_EQ(2u, driver->addRef());
    EXPECT_EQ(1u, driver->release());
    EXPECT_EQ(0u, driver->release());
    // Once the last instance is gone getState answers -1 instead of filling the structure, so that
    // case is counted as 0 alive.
    EXPECT_EQ(aliveBefore - 1, [] {
        DrexStandinState s = {};
        s.structSize = sizeof(s);
        return hooks().getState(&s) == -1 ? 0 : s.instancesAlive;
    }());
}

// Slots 0-2 take `this` on the stack and remove their arguments; slots 3-23 take it in ECX and remove the
// stack arguments. Called here without the header's declarations.
TEST(DrexStandinRegistry, SlotsFollowTheirCallingConventions) {
    TestHost host;
    // The two counts differ, so swapped output arguments would show.
    ASSERT_TRUE(host.open("inputs=3; outputs=5; sampleRate=22050"));
    void* self = host.driver;
    int32_t left = -1;

    wchar_t wide[64] = {};
    MultiByteToWideChar(CP_ACP, 0, DREX_STANDIN_CLSID_MAIN, -1, wide, 64);
    GUID id;
    ASSERT_EQ(S_OK, CLSIDFromString(wide, &id));
    void* object = nullptr;
    // Slots 0 to 2 expect `this` as the first stack argument. rawCall loads it into ECX as well,
    // which these slots do not need.
    const uint32_t qiArgs[] = {(uint32_t)(uintptr_t)self, (uint32_t)(uintptr_t)&id, (uint32_t)(uintptr_t)&object};
    EXPECT_EQ(0, rawCall(self, 0, qiArgs, 3, &left));
    EXPECT_EQ(0, left);
    EXPECT_EQ(self, object);
    const uint32_t selfArg[] = {(uint32_t)(uintptr_t)self};
    // The host holds one reference and the query above added a second, so this makes 3. The two
    // releases below bring it back to 1, the one the host still needs.
    EXPECT_EQ(3, rawCall(self, 1, selfArg, 1, &left));  // addRef
    EXPECT_EQ(0, left);
    EXPECT_EQ(2, rawCall(self, 2, selfArg, 1, &left));  // release
    EXPECT_EQ(0, left);
    EXPECT_EQ(1, rawCall(self, 2, selfArg, 1, &left));
    EXPECT_EQ(0, left);

    EXPECT_EQ(1, rawCall(self, 5, nullptr, 0, &left));  // readVersion
    EXPECT_EQ(0, left);
    int32_t inputs = 0, outputs = 0;
    const uint32_t countArgs[] = {(uint32_t)(uintptr_t)&inputs, (uint32_t)(uintptr_t)&outputs};
    EXPECT_EQ(0, rawCall(self, 9, countArgs, 2, &left));
    EXPECT_EQ(0, left);
    EXPECT_EQ(3, inputs);
    EXPECT_EQ(5, outputs);
    double rate = 0.0;
    const uint32_t rateArgs[] = {(uint32_t)(uintptr_t)&rate};
    EXPECT_EQ(0, rawCall(self, 13, rateArgs, 1, &left));
    EXPECT_EQ(0, left);
    EXPECT_EQ(22050.0, rate);
    const double newRate = 96000.0;
    // A double fills two 32-bit stack words. Copying its bytes keeps the bit pattern, and reading
    // the rate back below shows that both words arrived in order.
    uint32_t doubleArgs[2];
    memcpy(doubleArgs, &newRate, sizeof(newRate));
    EXPECT_EQ(0, rawCall(self, 14, doubleArgs, 2, &left));  // changeSampleRate: a double on the stack
    EXPECT_EQ(0, left);
    EXPECT_EQ(0, host.driver->querySampleRate(&rate));
    EXPECT_EQ(96000.0, rate);
    char name[32];
    memset(name, 'x', sizeof(name));
    const uint32_t nameArgs[] = {(uint32_t)(uintptr_t)name};
    // The returned value is not checked here, only the text and the balanced stack.
    rawCall(self, 4, nameArgs, 1, &left);
    EXPECT_EQ(0, left);
    EXPECT_STREQ("Drex Multimedia Driver", name);
    EXPECT_EQ(0, rawCall(self, 23, nullptr, 0, &left));  // signalOutputReady
    EXPECT_EQ(0, left);
}

TEST(DrexStandinRegistry, ReadsNameVersionAndRegistrySettings) {
    struct Case {
        const char* description;
        const char* name;
        int32_t outputs;
        double rate;
    };
    // The name buffer holds 32 bytes, so the forty-character description is cut to 31 characters
    // and a terminator. The second driver differs in outputs and rate because it reads values of
    // its own from the registry.
    const Case cases[] = {
        {"Drex Multimedia Driver", "Drex Multimedia Driver", 2, 44100.0},
        {"Drex Standin Second Driver", "Drex Standin Second Driver", 4, 48000.0},  // values under its key
        {"Drex Standin Driver With A Forty Char Nm", "Drex Standin Driver With A Fort", 2, 44100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        TestHost host;
        ASSERT_TRUE(host.open("output=none", c.description));
        char name[32];
        memset(name, 'x', sizeof(name));
        host.driver->readName(name);
        EXPECT_STREQ(c.name, name);
        EXPECT_EQ(1, host.driver->readVersion());
        int32_t inputs = -1, outputs = -1;
        EXPECT_EQ(0, host.driver->queryChannelCounts(&inputs, &outputs));
        EXPECT_EQ(2, inputs);
        EXPECT_EQ(c.outputs, outputs);
        double rate = 0.0;
        EXPECT_EQ(0, host.driver->querySampleRate(&rate));
        EXPECT_EQ(c.rate, rate);
        int32_t minimum = 0, maximum = 0, preferred = 0, granularity = -1;
        // Minimum, maximum and preferred size are all 256, so this is the only block size offered,
        // and no step between sizes applies.
        EXPECT_EQ(0, host.driver->queryBufferSizes(&minimum, &maximum, &preferred, &granularity));
        EXPECT_EQ(256, preferred);
        EXPECT_EQ(256, minimum);
        EXPECT_EQ(256, maximum);
        EXPECT_EQ(0, granularity);
        EXPECT_STREQ(c.name, hooks().state().name);
    }
}

TEST(DrexStandinRegistry, OverridesReplaceEachOtherAndRejectBadText) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // Keys may differ in case and have spaces or line breaks around them. A text with one bad part
    // is rejected whole: "outputs=7;nosuchkey=1" must not set the 7.
    const Case cases[] = {
        {"outputs=7", true},
        {" Outputs = 7 ;\n inputs=1\r\n", true},
        {"outputs=7;nosuchkey=1", false},
        {"outputs=-1", false},
        {"outputs=4097", false},
        {"outputs", false},
        {"bufferFrames=0", false},
        {"clock=sometimes", false},
        {"fail=initialize,teleport", false},
        {"sampleType=18,x", false},
        {"sampleRate=fast", false},
        {"output=speaker", false},
        {"timeInfo=2", false},
        {"", true},
        {nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // The baseline of 9 differs from both 7 and the default 2, so the result shows which
        // settings are in force.
        ASSERT_EQ(0, hooks().configure("outputs=9"));
        EXPECT_EQ(c.accepted ? 0 : -1, hooks().configure(c.text));
        TestHost host;
        ASSERT_EQ(S_OK, drextest::createDriver(drextest::kMainDriver, &host.driver));
        ASSERT_EQ(1, host.driver->initialize(nullptr));
        int32_t inputs = 0, outputs = 0;
        ASSERT_EQ(0, host.driver->queryChannelCounts(&inputs, &outputs));
        // The digit 7 marks the accepted rows that set outputs. A new accepted row with a 7
        // anywhere else would upset this test.
        const bool setsSeven = c.accepted && c.text && strstr(c.text, "7");
        // A rejected text leaves the earlier 9 in force. An accepted one replaces it completely,
        // so empty and null texts bring back the default 2 and do not keep the 9.
        EXPECT_EQ(!c.accepted ? 9 : (setsSeven ? 7 : 2), outputs);
    }
}

TEST(DrexStandinRegistry, OperationsBeforeInitializeAnswerNotPresent) {
    ASSERT_EQ(0, hooks().configure(""));
    IDrexDriver* driver = nullptr;
    ASSERT_EQ(S_OK, drextest::createDriver(drextest::kMainDriver, &driver));
    int32_t a = 0, b = 0, c = 0, d = 0;
    double rate = 0.0;
    DrexWord64 position = {}, stamp = {};
    DrexChannelQuery query = {};
    // The arguments are well formed, so kDrexNotPresent can only come from the missing initialize.
    DrexBufferSlot slot = {0, 0, {nullptr, nullptr}};
    EXPECT_EQ(kDrexNotPresent, driver->startStreaming());
    EXPECT_EQ(kDrexNotPresent, driver->queryChannelCounts(&a, &b));
    EXPECT_EQ(kDrexNotPresent, driver->queryBufferSizes(&a, &b, &c, &d));
    EXPECT_EQ(kDrexNotPresent, driver->querySampleRate(&rate));
    EXPECT_EQ(kDrexNotPresent, driver->changeSampleRate(44100.0));
    EXPECT_EQ(kDrexNotPresent, driver->querySamplePosition(&position, &stamp));
    EXPECT_EQ(kDrexNotPresent, driver->queryChannelInfo(&query));
    EXPECT_EQ(kDrexNotPresent, driver->createChannelBuffers(&slot, 1, 256, &TestHost::callbacks));
    EXPECT_EQ(kDrexNotPresent, driver->openControlPanel());
    EXPECT_EQ(kDrexNotPresent, driver->signalOutputReady());
    // Stopping is the exception: it succeeds even though nothing was initialised or started.
    EXPECT_EQ(0, driver->stopStreaming());
    EXPECT_EQ(0u, driver->release());
}

} // namespace
