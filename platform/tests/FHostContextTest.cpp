#include "core/CmApplicationTexts.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostContext.h"
#include "platform/components/UHostList.h"
#include "platform/files/FNPath.h"
#include "platform/tests/StandinModuleSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// The host classes of this part, as the start-up registrations make them (the queue itself runs once,
// in the host class registry's own test).
void offerHostClasses()
{
    // The static initializer registers both classes on the first call only; later calls just test
    // the stored result. The list is registered with a function that makes new objects, the
    // comparer with one that hands out its shared instance.
    static bool done = registerHostClass(UHostList::iid.bytes(), &UHostList::createHostInstance) &&
                       registerHostClass(FHostObjectComparer::iid.bytes(),
                                         [] { return static_cast<FInterface*>(FHostObjectComparer::instance()); });
    ASSERT_TRUE(done);
}

// Receives what the host posts to the application.
class ApplicationProbe : public CmObject
{
public:
    // Keeps text copies of the last "ServiceAction" and counts it; a message of another name
    // returns 0 and leaves the fields and the count alone.
    int32 handleMessage(FMessage& message) override
    {
        if (!message.isNamed("ServiceAction"))
            return 0;
        // A missing text must become "", because assigning a null pointer to a std::string is
        // undefined.
        command = message.getString("Command") ? message.getString("Command") : "";
        // The casts rely on the sender putting FPath objects under both names. An absent path
        // clears the field, so nothing of an earlier message remains in it.
        CmObject* p = message.getObject("Path");
        path = p ? static_cast<FPath*>(p)->getFullPathText().getText() : "";
        CmObject* d = message.getObject("ProjectDir");
        project = d ? static_cast<FPath*>(d)->getFullPathText().getText() : "";
        ++received;
        return 1;
    }
    std::string command, path, project;
    int32 received = 0;
};

// Keeps an application installed for one scope, also when an ASSERT leaves the test early. The
// context is given the address, so declare this after the FHostApplication: locals are destroyed
// in reverse order, and the pointer is then withdrawn before the application goes.
struct Installed
{
    explicit Installed(const FHostApplication& application) { FHostContext::install(&application); }
    ~Installed() { FHostContext::install(nullptr); }
};

// Lives outside the test so that the openDocument callback can set it without capturing anything.
bool gOpened = false;

// Whichever part a caller holds, asking for an id must give the same pointer. Six ids asked from
// four parts make 24 queries.
TEST(FHostContext, PartsShareOneQueryInterface)
{
    FHostInterface* host = FHostContext::instance();
    struct Case
    {
        const FUID* iid;
        void* part;
    };
    void* hostPart = host;
    void* document = nullptr;
    ASSERT_EQ(host->queryInterface(FHostContext::documentIid.bytes(), &document), kResultOk);
    void* notice = nullptr;
    ASSERT_EQ(host->queryInterface(FHostContext::noticeIid.bytes(), &notice), kResultOk);
    void* classes = nullptr;
    ASSERT_EQ(host->queryInterface(FHostContext::classIid.bytes(), &classes), kResultOk);
    // The plain FInterface id and both context ids lead to the host part itself; the other three
    // ids lead to parts with addresses of their own.
    Case cases[] = {{&FInterface::iid, hostPart},           {&FHostContext::iid, hostPart},
                    {&FHostContext::iid2, hostPart},        {&FHostContext::documentIid, document},
                    {&FHostContext::noticeIid, notice},     {&FHostContext::classIid, classes}};
    EXPECT_TRUE(document != hostPart && notice != hostPart && classes != hostPart && document != notice);
    for (const Case& c : cases)
        for (void* from : {hostPart, document, notice, classes}) {
            void* got = nullptr;
            EXPECT_EQ(static_cast<FInterface*>(from)->queryInterface(c.iid->bytes(), &got), kResultOk);
            EXPECT_EQ(got, c.part);
        }
    // Starts as a non-null pointer, so the null check below proves that a refused query clears the
    // result.
    void* none = &none;
    EXPECT_EQ(host->queryInterface(FUID(1, 2, 3, 4).bytes(), &none), kNoInterface);
    EXPECT_EQ(none, nullptr);
    // Both calls answer 1, so the context is not counted, and the pointers obtained by the queries
    // above need no release.
    EXPECT_EQ(host->addRef(), 1u);
    EXPECT_EQ(host->release(), 1u);
}

TEST(FHostContext, ApplicationTextsFolderLanguageAndTranslation)
{
    FHostInterface* host = FHostContext::instance();
    // name() gives access to the shared text itself, so the old value is copied first and assigned
    // back afterwards.
    CmCString oldName = CmApplicationTexts::name();
    CmApplicationTexts::name() = "Host Test";
    EXPECT_STREQ(host->getApplicationName(), "Host Test");
    CmApplicationTexts::name() = oldName;

    char folder[260] = "unchanged";
    // The call takes the address of a pointer to the caller's buffer. The text goes into that
    // buffer, which is why folder is compared below; a null argument is also answered with
    // kResultOk.
    char* buffer = folder;
    EXPECT_EQ(host->getProgramFolder(&buffer), kResultOk);
    CmCString program;
    FFolderLocations::getFolder(FFolderLocations::kProgramFolder, program);
    EXPECT_STREQ(folder, program.getText());
    EXPECT_EQ(host->getProgramFolder(nullptr), kResultOk);

    FHostApplication app;
    app.language = [](CmCString& out) {
        out = "Deutsch";
        return true;
    };
    // Without execute only the name "Possible" is accepted, so the two queries below, which differ
    // only in the name, show that the name and the answer pass through the host.
    app.command = [](const char*, const char* name, bool execute) -> tresult {
        return execute || std::string(name) == "Possible" ? kResultOk : kResultFalse;
    };
    Installed installed(app);
    CmTranslationFunctions translator = {[](const char*) { return "Schluessel"; }, // 10 characters
                                         [](const char*) -> const char* { return nullptr; },
                                         [](const char*, int32, bool) { return false; }};
    // Returns the functions installed before. They have to go back before translator, a local,
    // ends.
    const CmTranslationFunctions* before = CmTranslation::install(&translator);
    char language[32] = {};
    EXPECT_EQ(host->getLanguage(language), kResultOk);
    EXPECT_STREQ(language, "Deutsch");
    struct Case
    {
        // The size includes the terminator: the ten characters need 11 bytes. With 10 the result
        // is an empty text, not a shortened one, and the call still reports kResultOk.
        int32 size;
        const char* expected;
    } cases[] = {{10, ""}, {11, "Schluessel"}, {64, "Schluessel"}};
    for (const Case& c : cases) {
        char text[64] = "x";
        EXPECT_EQ(host->translate("key", text, c.size), kResultOk);
        EXPECT_STREQ(text, c.expected) << c.size;
    }
    char text[8];
    EXPECT_EQ(host->translate(nullptr, text, 8), kInvalidArgument);
    EXPECT_EQ(host->translate("key", nullptr, 8), kInvalidArgument);
    EXPECT_EQ(host->translate("key", text, 0), kInvalidArgument);
    CmTranslation::install(before);
    EXPECT_EQ(host->command("Edit", "Possible", false), kResultOk);
    EXPECT_EQ(host->command("Edit", "Impossible", false), kResultFalse);
    EXPECT_EQ(host->callHostExtension(nullptr), kResultFalse);
    // Starts as its own address, so the null found afterwards must have been written by the call.
    void* window = &window;
    EXPECT_EQ(host->getFrameWindow(&window), kResultOk);
    EXPECT_EQ(window, nullptr);
}

TEST(FHostContext, FilesAndDocumentsReachTheApplication)
{
    ApplicationProbe application;
    FHostApplication app;
    app.receiver = &application;
    // Sets the flag on every call, to false as well. The check of gOpened therefore has to come
    // before the request for other.txt.
    app.openDocument = [](FPath* path, FPath*) { return gOpened = path->getNameText() == "doc.txt"; };
    Installed installed(app);
    FHostInterface* host = FHostContext::instance();

    EXPECT_EQ(host->openFile("C:\\Some Folder\\file.txt", "C:\\Project"), kResultOk);
    // The probe's fields are filled during this call, so they are checked only after it.
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(application.received, 1);
    EXPECT_EQ(application.command, "OpenFile");
    EXPECT_EQ(application.path, "C:\\Some Folder\\file.txt");
    EXPECT_EQ(application.project, "C:\\Project");

    FHostDocumentInterface* document = nullptr;
    ASSERT_EQ(host->queryInterface(FHostContext::documentIid.bytes(), reinterpret_cast<void**>(&document)), kResultOk);
    CmRef<FNPath> doc = cmNew<FNPath>("C:\\x\\doc.txt", FPath::kFile);
    CmRef<FNPath> other = cmNew<FNPath>("C:\\x\\other.txt", FPath::kFile);
    // On the main thread the application opens it at once.
    EXPECT_EQ(document->openDocument(doc->getPathInterface(), nullptr), kResultOk);
    EXPECT_TRUE(gOpened);
    EXPECT_EQ(document->openDocument(other->getPathInterface(), nullptr), kResultFalse);
    // Something that is no path is refused without a message.
    CmRef<CmObject> notPath = cmNew<CmObject>();
    // The cast passes the object's plain interface off as a path interface, so the host has to
    // find out for itself that no path is behind it.
    EXPECT_EQ(document->openDocument(reinterpret_cast<FPathInterface*>(static_cast<FInterface*>(notPath.get())), nullptr),
              kResultFalse);
    EXPECT_FALSE(FMessenger::instance()->hasPosted(&application));
    // Elsewhere the request is posted with copies of the paths.
    tresult fromThread = kResultFailed;
    std::thread worker([&] { fromThread = document->openDocument(other->getPathInterface(), doc->getPathInterface()); });
    // Joining first makes fromThread readable here and ensures that the request is queued before
    // the messages are dispatched.
    worker.join();
    EXPECT_EQ(fromThread, kResultOk);
    FMessenger::instance()->dispatchPosted();
    // One message came from openFile and one from the worker; the main thread's requests added
    // none. The second path of openDocument arrives as "ProjectDir".
    EXPECT_EQ(application.received, 2);
    EXPECT_EQ(application.path, "C:\\x\\other.txt");
    EXPECT_EQ(application.project, "C:\\x\\doc.txt");
}

TEST(FHostObjectComparer, SameObjectAndComparison)
{
    FHostObjectComparerInterface* comparer = FHostObjectComparer::instance();
    CmRef<FNPath> a = cmNew<FNPath>("C:\\a.txt", FPath::kFile);
    CmRef<FNPath> b = cmNew<FNPath>("C:\\b.txt", FPath::kFile);
    // Two interfaces of one framework object.
    EXPECT_EQ(comparer->isSameObject(a->getPathInterface(), static_cast<FInterface*>(a.get())), kResultOk);
    EXPECT_EQ(comparer->isSameObject(a->getPathInterface(), b->getPathInterface()), kResultFalse);
    // Starts at a value that is no expected result, so the -1 for a.txt before b.txt must come
    // from the call.
    int32 order = 7;
    EXPECT_EQ(comparer->compareObjects(a->getPathInterface(), b->getPathInterface(), &order), kResultOk);
    EXPECT_EQ(order, -1);
    EXPECT_EQ(comparer->compareObjects(a->getPathInterface(), b->getPathInterface(), nullptr), kInvalidArgument);
    // The host context is no framework object that a path could be ordered against, so the
    // comparison is refused, not answered with an order.
    EXPECT_EQ(comparer->compareObjects(a->getPathInterface(), FHostContext::instance(), &order), kInvalidArgument);
    // Foreign interfaces compare by their COM identity.
    EXPECT_EQ(comparer->isSameObject(FHostContext::instance(), FHostContext::instance()), kResultOk);
    EXPECT_EQ(comparer->isSameObject(FHostContext::instance(), nullptr), kResultFalse);
    void* self = nullptr;
    EXPECT_EQ(comparer->queryInterface(FHostObjectComparer::iid.bytes(), &self), kResultOk);
    EXPECT_EQ(self, comparer);
}

// Follows the reference count of a: 1 when made, 3 after two adds, 2 after one remove and 1 once
// the list is gone. The list takes a reference for each entry, also for a repeated object.
TEST(UHostList, CountsItsElements)
{
    offerHostClasses();
    UHostListInterface* list = nullptr;
    ASSERT_EQ(hostCreateInstance(UHostList::iid.bytes(), reinterpret_cast<void**>(&list)), 0);
    UHostListInterface* another = static_cast<UHostListInterface*>(getHostClassInstance(UHostList::iid.bytes()));
    EXPECT_NE(another, list); // a new list each time
    // The caller owns the list it was given and has to release it.
    another->release();
    CmRef<FNPath> a = cmNew<FNPath>("C:\\a.txt", FPath::kFile);
    EXPECT_EQ(list->add(a->getPathInterface()), kResultOk);
    EXPECT_EQ(list->add(a->getPathInterface()), kResultOk);
    EXPECT_EQ(list->add(nullptr), kInvalidArgument);
    EXPECT_EQ(a->getRefCount(), 3);
    EXPECT_EQ(list->count(), 2);
    // Valid positions run from 0 to count - 1. With two entries both -1 and 2 give null.
    EXPECT_EQ(list->at(-1), nullptr);
    EXPECT_EQ(list->at(2), nullptr);
    EXPECT_EQ(list->at(1), a->getPathInterface());
    // Takes out one entry, not every entry of the same object.
    list->remove(a->getPathInterface());
    EXPECT_EQ(list->count(), 1);
    CmRef<FNPath> b = cmNew<FNPath>("C:\\b.txt", FPath::kFile);
    list->remove(b->getPathInterface()); // not in the list: nothing released
    EXPECT_EQ(b->getRefCount(), 1);
    EXPECT_EQ(a->getRefCount(), 2);
    list->release(); // the last reference: the elements go with it
    EXPECT_EQ(a->getRefCount(), 1);
}

// A stand-in module uses the host's interfaces from its own side of the module boundary.
TEST(FHostContext, UsedFromAComponentModule)
{
    offerHostClasses();
    CmCString oldName = CmApplicationTexts::name();
    CmApplicationTexts::name() = "Module Host";
    FComponentRegistry registry;
    // The first count of a category scans the component folders; without it the registry would not
    // know "Tool A" by name yet.
    registry.countComponents(STANDIN_TOOL_CATEGORY);
    // adopt takes over the reference that the creation returned, so none is left over when made
    // goes out of scope.
    auto made = CmRef<CmObject>::adopt(registry.createComponentByName(nullptr, STANDIN_TOOL_CATEGORY, "Tool A"));
    ASSERT_TRUE(made);
    StandinProbeInterface* probe = nullptr;
    ASSERT_EQ(made->queryInterface(standintest::id(kStandinProbeWords).bytes(), reinterpret_cast<void**>(&probe)),
              kResultOk);
    char report[512] = {};
    EXPECT_EQ(probe->useHost(FHostContext::instance(), report, sizeof report), kResultOk);
    // No application is installed in this test, and the language in the expected report is
    // accordingly empty. The name is the one set above, so the module reads the host's own text.
    EXPECT_STREQ(report, "name=Module Host;folder=ok;language=;translate=Key|;list=2/1/1;same=0/1;frame=0;class=1");
    probe->release();
    CmApplicationTexts::name() = oldName;
}

} // namespace
