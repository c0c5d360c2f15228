// Skins are outside input all the way through loading and building: the full test skin, its include, a pack
// made of it and its compiled cache are changed by seeded mutations (bytes replaced, runs cut or copied,
// tags and attributes dropped or doubled) and loaded through the skin manager's own loading; what loads is
// built template by template, what fails leaves an error text. A failing case names its seed; a crash
// or a case that runs away names it on the error output before the program ends.
#include "core/CmRef.h"
#include "core/tests/CmTestWait.h"
#include "persistence/archive/FResourceArchive.h"
#include "platform/UAlert.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/FSkinManager.h"
#include "ui/skin/files/UICompiledSkin.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/FullSkinTestSupport.h"
#include "ui/skin/tests/SkinFolderTestSupport.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The case running now, told on the error output when the case faults or runs away.
char uiMutationCase[96] = "";
std::atomic<DWORD> uiMutationStarted{0};
std::atomic<bool> uiMutationWatching{false};

LONG CALLBACK uiMutationFault(EXCEPTION_POINTERS* pointers)
{
    const DWORD code = pointers->ExceptionRecord->ExceptionCode;
    if (uiMutationCase[0] && (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_STACK_OVERFLOW ||
                              code == EXCEPTION_INT_DIVIDE_BY_ZERO || code == EXCEPTION_ILLEGAL_INSTRUCTION)) {
        std::fprintf(stderr, "fault 0x%08lX in mutation case %s\n", code, uiMutationCase);
        std::fflush(stderr);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

DWORD WINAPI uiMutationWatch(void*)
{
    while (uiMutationWatching) {
        Sleep(500);
        const DWORD started = uiMutationStarted;
        // Signed: the start is marked odd and may lie a millisecond ahead of the clock.
        if (started && uiMutationCase[0] && int32(GetTickCount() - started) > int32(testwait::kHangGuardMs)) {
            std::fprintf(stderr, "mutation case %s runs away\n", uiMutationCase);
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
    return 0;
}

// Names the running case for the fault handler and the watch for as long as it lives.
class UIMutationCase
{
public:
    UIMutationCase(const char* kind, uint32 seed)
    {
        std::snprintf(uiMutationCase, sizeof uiMutationCase, "%s seed %u", kind, unsigned(seed));
        uiMutationStarted = GetTickCount() | 1;
    }
    ~UIMutationCase()
    {
        uiMutationStarted = 0;
        uiMutationCase[0] = 0;
    }
    UIMutationCase(const UIMutationCase&) = delete;
    UIMutationCase& operator=(const UIMutationCase&) = delete;
};

// A small deterministic generator: one seed, one mutation.
struct UIMutationRandom
{
    uint32 state;
    explicit UIMutationRandom(uint32 seed) : state(seed * 2654435761u + 12345u) {}
    uint32 next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    uint32 below(uint32 n) { return n ? next() % n : 0; }
};

// The spans of the start tags of an XML text, and of the attributes inside them.
void uiMarkupSpans(const std::string& text, std::vector<std::pair<size_t, size_t>>& tags,
                   std::vector<std::pair<size_t, size_t>>& attributes)
{
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        const size_t end = text.find('>', at);
        if (end == std::string::npos)
            break;
        if (at + 1 < text.size() && text[at + 1] != '/' && text[at + 1] != '!' && text[at + 1] != '?')
            tags.emplace_back(at, end + 1 - at);
        for (size_t space = text.find(' ', at); space != std::string::npos && space < end;
             space = text.find(' ', space + 1)) {
            const size_t quote = text.find('"', space);
            const size_t close = quote == std::string::npos ? std::string::npos : text.find('"', quote + 1);
            if (close != std::string::npos && close < end)
                attributes.emplace_back(space, close + 1 - space);
        }
    }
}

// The text with a few seeded edits: bytes replaced, runs cut, bytes inserted, runs copied elsewhere, the
// text cut short, and for markup whole start tags or attributes dropped or doubled.
std::string uiMutate(const std::string& original, UIMutationRandom& random, bool markup)
{
    const char alphabet[] = "<>/=\"'!-?&;#,|*. \n\tabcXYZ019\x80\xff";
    std::string text = original;
    const int32 edits = 1 + int32(random.below(4));
    for (int32 e = 0; e < edits && !text.empty(); ++e) {
        const size_t at = random.below(uint32(text.size()));
        std::vector<std::pair<size_t, size_t>> tags, attributes;
        const uint32 kind = random.below(markup ? 10 : 6);
        if (kind >= 6)
            uiMarkupSpans(text, tags, attributes);
        switch (kind) {
        case 0: text[at] = char(random.below(256)); break;
        case 1: text[at] = alphabet[random.below(sizeof alphabet - 1)]; break;
        case 2: text.erase(at, 1 + random.below(16)); break;
        case 3: text.insert(at, 1, alphabet[random.below(sizeof alphabet - 1)]); break;
        case 4: text.insert(at, text.substr(random.below(uint32(text.size())), 1 + random.below(64))); break;
        case 5: text.resize(at); break;
        default: {
            // A start tag (6, 7) or an attribute (8, 9) dropped or doubled.
            const auto& spans = kind < 8 ? tags : attributes;
            if (!spans.empty()) {
                const auto& span = spans[random.below(uint32(spans.size()))];
                if (kind % 2 == 0)
                    text.erase(span.first, span.second);
                else
                    text.insert(span.first, text.substr(span.first, span.second));
            }
            break;
        }
        }
    }
    return text;
}

class UIMutationController : public UHandler
{
public:
    CmObject* getObjectByName(const char*) override { return nullptr; }
};

// The top-level names of the temporary folder: a load writes nothing beside the skin's folder.
std::set<std::string> uiTemporaryNames()
{
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(base) + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

class UISkinLoadingRobustness : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        faultHandler = AddVectoredExceptionHandler(1, &uiMutationFault);
        uiMutationWatching = true;
        watch = CreateThread(nullptr, 0, &uiMutationWatch, nullptr, 0, nullptr);
    }
    static void TearDownTestSuite()
    {
        uiMutationWatching = false;
        WaitForSingleObject(watch, INFINITE);
        CloseHandle(watch);
        RemoveVectoredExceptionHandler(faultHandler);
    }
    void SetUp() override
    {
        previousHook = UAlert::setShowHook([](const char*) {});
        saved = UScheme::getDefault();
        scheme.assignAdopt(new UScheme());
        UScheme::setDefault(scheme.get());
        fullskin::registerControlClasses();
        fullskin::writeFiles(folder);
        temporaryBefore = uiTemporaryNames();
    }
    void TearDown() override
    {
        std::set<std::string> after = uiTemporaryNames();
        for (const std::string& name : after)
            EXPECT_TRUE(temporaryBefore.count(name) || name.find("skinmut") == 0)
                << name << " appeared in the temporary folder";
        UScheme::setDefault(saved.get());
        UAlert::setShowHook(previousHook);
    }

    // Loads the skin through the skin manager's loading; what loads is built template by template, a
    // failure leaves an error text. Answers whether it loaded.
    bool loadAndBuild(const FPath& path, std::string* error = nullptr, std::string* context = nullptr)
    {
        UIWizard wizard;
        if (!wizard.loadSkin(path)) {
            EXPECT_GT(wizard.getErrorText().length(), 0) << "a failed load tells why";
            if (error)
                *error = wizard.getErrorText().text();
            if (context)
                *context = wizard.getContextText().text();
            return false;
        }
        UIDescription* description = wizard.peekDescription();
        EXPECT_NE(description, nullptr);
        if (!description)
            return false;
        UIElement* templates = description->getRoot()->getTemplates();
        std::vector<std::string> names;
        for (int32 i = 0; i < templates->countChildren(); ++i)
            names.push_back(templates->getChild(i)->getName().getText());
        UIMutationController controller;
        for (const std::string& name : names)
            if (UView* view = wizard.createView(name.c_str(), &controller, nullptr))
                view->decRef();
        return true;
    }

    // The skin's folder with skin.xml changed by the seed's mutation, or for every fourth seed its include.
    void writeFolderCase(uint32 seed)
    {
        UIMutationRandom random(seed);
        const bool top = seed % 4 != 0;
        folder.write("skin.xml", top ? uiMutate(fullskin::skinText(), random, true) : fullskin::skinText());
        folder.write("included.xml", top ? fullskin::includedText() : uiMutate(fullskin::includedText(), random, true));
    }

    // The pack of the skin's folder as the resource archive writer makes it.
    std::string packBytes(const SkinTestFolder& source)
    {
        FNPath archivePath = folder.path("made.rrf");
        {
            auto archive = CmRef<FResourceArchive>::adopt(new FResourceArchive(&archivePath));
            FNPath from = source.path("", FPath::kFolder);
            EXPECT_TRUE(archive->writeDirectory(&from, FResourceArchive::kRecurse | FResourceArchive::kPack,
                                                nullptr, nullptr));
            archive->closeArchive();
        }
        std::string bytes = folder.read("made.rrf");
        folder.remove("made.rrf");
        return bytes;
    }

    SkinTestFolder folder{"skinmut"};
    UIOptionsScope options{kUIProcessIncludes | kUISortedSections};
    UAlert::ShowHook previousHook = nullptr;
    CmRef<UScheme> saved;
    CmRef<UScheme> scheme;
    std::set<std::string> temporaryBefore;

    static PVOID faultHandler;
    static HANDLE watch;
};

PVOID UISkinLoadingRobustness::faultHandler = nullptr;
HANDLE UISkinLoadingRobustness::watch = nullptr;

} // namespace

TEST_F(UISkinLoadingRobustness, TheUnchangedSkinLoadsAndBuildsFromItsFolderAndItsPack)
{
    EXPECT_TRUE(loadAndBuild(folder.path("skin.xml")));
    folder.write("full.rrf", packBytes(folder));
    EXPECT_TRUE(loadAndBuild(folder.path("full.rrf")));
}

TEST_F(UISkinLoadingRobustness, AMutatedSkinFolderLoadsAndBuildsOrTellsWhy)
{
    int32 loaded = 0;
    const uint32 kCases = 200;
    for (uint32 seed = 1; seed <= kCases; ++seed) {
        UIMutationCase running("skin folder", seed);
        SCOPED_TRACE("skin folder seed " + std::to_string(seed));
        writeFolderCase(seed);
        loaded += loadAndBuild(folder.path("skin.xml"));
    }
    EXPECT_GT(loaded, 0) << "some mutations leave a skin that loads";
    EXPECT_LT(loaded, int32(kCases)) << "some mutations break the skin";
}

// Mutations the suite found failing: a broken include failed the load with empty error texts.
TEST_F(UISkinLoadingRobustness, MutationsOnceFailingWithoutTextsNowTellWhy)
{
    struct Case
    {
        uint32 seed;
        const char* error;
        const char* context;
    };
    const Case cases[] = {
        {4, "Xml data malformed!", "included.xml, Line 1"},
        {16, "Unexpected Tag!", "included.xml, Line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("skin folder seed " + std::to_string(c.seed));
        writeFolderCase(c.seed);
        std::string error, context;
        EXPECT_FALSE(loadAndBuild(folder.path("skin.xml"), &error, &context));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(context, c.context);
    }
}

TEST_F(UISkinLoadingRobustness, AMutatedPackLoadsAndBuildsOrTellsWhy)
{
    const std::string pack = packBytes(folder);
    ASSERT_GT(pack.size(), 100u);
    SkinTestFolder source("skinmutsrc");
    fullskin::writeFiles(source);
    int32 loaded = 0;
    const uint32 kCases = 150;
    for (uint32 seed = 1; seed <= kCases; ++seed) {
        UIMutationCase running("pack", seed);
        SCOPED_TRACE("pack seed " + std::to_string(seed));
        UIMutationRandom random(seed);
        // Most cases change the archive's bytes; every fifth packs a changed skin.xml.
        std::string bytes;
        if (seed % 5 == 0) {
            source.write("skin.xml", uiMutate(fullskin::skinText(), random, true));
            bytes = packBytes(source);
        } else {
            bytes = uiMutate(pack, random, false);
        }
        folder.write("full.rrf", bytes);
        loaded += loadAndBuild(folder.path("full.rrf"));
        FSkinManager manager;
        manager.checkPack(folder.path("full.rrf"), true);
    }
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, int32(kCases));
}

TEST_F(UISkinLoadingRobustness, AMutatedCompiledCacheLoadsAndBuildsOrIsPassedOver)
{
    folder.shiftTime("skin.xml", -120);
    folder.shiftTime("included.xml", -120);
    const FNPath skin = folder.path("skin.xml");
    CompiledSkinCache compiled(skin);
    const CmRef<FNPath>& cache = compiled.file;
    if (compiled.folderMissing) {
        ASSERT_TRUE(compiled.makeFolder());
    }
    {
        UIWizard wizard;
        ASSERT_TRUE(wizard.loadSkin(skin)) << wizard.getErrorText().text();
        ASSERT_TRUE(saveCompiledSkin(wizard.peekDescription(), skin));
    }
    const std::string cacheName = cache->getName().getText();
    CmCString cacheFolderText;
    cache->getFolder(cacheFolderText);
    const std::string cacheFile = std::string(cacheFolderText.text()) + "\\" + cacheName;
    auto readCache = [&] {
        std::ifstream in(cacheFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    auto writeCache = [&](const std::string& bytes) {
        std::ofstream out(cacheFile, std::ios::binary | std::ios::trunc);
        out << bytes;
    };
    const std::string bytes = readCache();
    ASSERT_GT(bytes.size(), 100u);

    int32 taken = 0;
    const uint32 kCases = 150;
    for (uint32 seed = 1; seed <= kCases; ++seed) {
        UIMutationCase running("compiled cache", seed);
        SCOPED_TRACE("compiled cache seed " + std::to_string(seed));
        UIMutationRandom random(seed);
        writeCache(uiMutate(bytes, random, false));
        // The cache alone: a description or nothing; a taken one is built.
        if (CmRef<UIDescription> compiled = CmRef<UIDescription>::adopt(loadCompiledSkin(skin, false))) {
            ++taken;
            UIWizard wizard;
            wizard.setDescription(compiled.get());
            UIElement* templates = compiled->getRoot()->getTemplates();
            std::vector<std::string> names;
            for (int32 i = 0; i < templates->countChildren(); ++i)
                names.push_back(templates->getChild(i)->getName().getText());
            UIMutationController controller;
            for (const std::string& name : names)
                if (UView* view = wizard.createView(name.c_str(), &controller, nullptr))
                    view->decRef();
        }
        // Through the skin manager: the cache or, passed over, the skin's text.
        EXPECT_TRUE(loadAndBuild(skin));
    }
    EXPECT_GT(taken, 0) << "some mutations leave a cache that is taken";
    EXPECT_LT(taken, int32(kCases));
}
