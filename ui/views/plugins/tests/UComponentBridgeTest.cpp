// Values, controllers, file systems and whole views over the stand-in view components, through real
// interface pointers across the module boundary.
#include "app/commands/GAction.h"
#include "core/FMessage.h"
#include "core/FPlugDependencies.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FNPath.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/views/plugins/UComponentView.h"
#include "ui/views/plugins/UPlugCall.h"
#include "ui/views/plugins/UPlugFileSys.h"
#include "ui/views/plugins/UPlugView.h"
#include "ui/views/plugins/UPluginController.h"
#include "ui/views/plugins/UPluginValue.h"
#include "ui/views/tests/StandinViewSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ucomponentbridgetest {

using standinviews_test::make;

// Records the change codes a subject tells.
class ChangeLog : public CmObject
{
    CM_CLASS_UNREGISTERED(ChangeLog, CmObject)
public:
    // The subject is dropped and only the code is kept, in order of arrival. A test that follows
    // two values therefore needs one log for each.
    void update(CmObject*, int32 code) override { codes.push_back(code); }
    std::vector<int32> codes;
};

// A handler that answers every request of its own, to show what reaches the parent.
class ParentHandler : public UHandler
{
public:
    // The request is noted before it is answered, so a name answered with null still shows up in
    // the list. "Shared" gives the address of a member, which lets a test compare identity and not
    // just non-null.
    CmObject* getObjectByName(const char* name) override
    {
        asked.push_back(std::string("object:") + name);
        return std::string(name) == "Shared" ? &shared : nullptr;
    }
    // The answer 7 differs from the 1 and -1 that come from the component and from the 0 given
    // without a parent. The number alone tells who answered a message.
    int32 handleMessage(FMessage& message) override
    {
        asked.push_back(std::string("message:") + message.getName());
        return 7;
    }
    // Null is the answer for every element, so the entry in the list is the one sign that the
    // request came this far.
    UView* createView(UIElement* element, UIDescription*) override
    {
        asked.push_back(std::string("view:") + element->getName().text());
        return nullptr;
    }
    // The counter replaces a real lifetime: nothing is deleted at zero, because the handler lives
    // on a test's stack. A count back at 0 shows that whoever took the parent has given it back.
    void retain() override { ++refs; }
    void releaseRef() override { --refs; }

    UValue shared;
    std::vector<std::string> asked;
    int32 refs = 0;
};

class ComponentBridge : public standinviews_test::StandinViewTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the component is made and taken down after it is
        // released; keep the two orders mirrored.
        standinviews_test::StandinViewTest::SetUp();
        controller = make(kStandinViewControllerWords);
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override
    {
        // A failed assertion in SetUp skips the test body but still runs TearDown, so the pointer
        // can be null here.
        if (controller)
            controller->release();
        standinviews_test::StandinViewTest::TearDown();
    }
    // A fresh host controller over the component's controller.
    CmRef<UPluginController> hostController(FInterface* component = nullptr)
    {
        // The new object's first reference is adopted, not added to, so the host goes when the
        // returned pointer does. Without an argument the fixture's own controller is used.
        return CmRef<UPluginController>::adopt(new UPluginController(component ? component : controller, nullptr));
    }

    FInterface* controller = nullptr;
};

// The log is compared as a whole string after each group of calls, so an extra, missing or
// reordered call into the component fails the test. Each group starts from an empty log, and the
// parameter's state carries over from one group to the next.
TEST_F(ComponentBridge, FullParameterCarriesRangeTextAndEditState)
{
    auto host = hostController();
    auto level = static_cast<UPluginValue*>(host->getObjectByName("Level"));
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->isClass("UPluginValue"));
    EXPECT_TRUE(level->hasFullInterface());
    EXPECT_EQ(host->getObjectByName("Level"), level); // the same value the second time
    EXPECT_TRUE(logged("Level.addListener(finds)")); // its listener answers for its own name only
    EXPECT_EQ(level->getValue(), 5);
    EXPECT_EQ(level->getMin(), 0);
    EXPECT_EQ(level->getMax(), 10);

    clearLog();
    level->setValue(5); // the current value: nothing reaches the component
    level->setValue(42); // clamped to the maximum
    // One entry for two calls: setting 5 again is dropped, and 42 arrives as 10. The trailing 0
    // sets this apart from a user edit, which arrives with 1 in the next group.
    EXPECT_EQ(log(), "Level.setIntValueEx(10,0);");
    EXPECT_EQ(level->getValue(), 10);

    clearLog();
    level->setIntValue(3); // a user edit tells the component's target
    level->setMax(20);
    level->setMin(1);
    // Half of the range is set last, after both limits have moved. It replaces the 3 set above and
    // is the 10 of 20 that the text further down reports.
    level->setNormalized(0.5f);
    level->enableSignals(false);
    EXPECT_EQ(log(), "Level.setIntValueEx(3,1);Level.setIntMax(20);Level.setIntMin(1);Level.setNormalizedEx(0.50,0);"
                     "Level.setSignalsEnabled(0);");

    clearLog();
    level->beginEdit();
    EXPECT_TRUE(level->isEditing());
    level->endEdit();
    EXPECT_FALSE(level->isEditing());
    // Begin, end and the direct switch all go through the same edit call of the parameter, which
    // is why the log below shows 1, 0 and 1 with no difference between them.
    level->setEditing(true);
    EXPECT_TRUE(level->isEditing());
    EXPECT_EQ(log(), "Level.edit(1);Level.edit(0);Level.edit(1);");

    // The whole text, longer than any fixed buffer, fetched with its size.
    CmCString text;
    level->toString(text);
    // A reverse search limited to position 0 finds the text only at the very start, so this checks
    // the prefix without scanning the rest.
    EXPECT_EQ(std::string(text.text()).rfind("Level is at 10 of 20", 0), 0u) << text.text();
    // 14 is the length of the expected ending, "fetched whole)". The two must change together, and
    // the text must be at least that long for the offset to be valid. Finding the ending proves
    // that nothing was cut off.
    EXPECT_EQ(std::string(text.text()).substr(text.length() - 14), "fetched whole)");
    EXPECT_TRUE(logged("Level.getString(size)"));
}

// Limits, edit state and the user-edit mark have no counterpart in a basic parameter. The test
// shows which calls still reach the component and which stay on the host's side.
TEST_F(ComponentBridge, BasicParameterReadsAndSetsOnly)
{
    auto host = hostController();
    auto basic = static_cast<UPluginValue*>(host->getObjectByName("Basic"));
    ASSERT_NE(basic, nullptr);
    EXPECT_FALSE(basic->hasFullInterface());
    EXPECT_EQ(basic->getValue(), 2);
    EXPECT_EQ(basic->getMin(), 1);
    EXPECT_EQ(basic->getMax(), 4);

    clearLog();
    basic->setMin(0);
    basic->setMax(9);
    basic->setValue(3);
    basic->setString("4");
    // Four calls leave two entries: the new limits are not passed on, and the maximum read
    // afterwards is still 4. The number goes through the plain set call, which has no second
    // argument.
    EXPECT_EQ(log(), "Basic.setIntValue(3);Basic.setString(4);");
    EXPECT_EQ(basic->getMax(), 4);

    basic->setEditing(true); // the value's own flag
    EXPECT_TRUE(basic->isEditing());
    basic->setEditing(false);
    EXPECT_FALSE(basic->isEditing());

    CmCString text;
    basic->toString(text);
    // The text comes from the component and shows the "4" given as a string above, not the 3 that
    // was set before it.
    EXPECT_STREQ(text.text(), "Basic=4");
}

// Follows a change along both notice paths, then takes the host away and checks that the
// registration is undone with it.
TEST_F(ComponentBridge, ChangesReachDependantsAtOnce)
{
    auto host = hostController();
    auto level = static_cast<UPluginValue*>(host->getObjectByName("Level"));
    auto flagged = static_cast<UPluginValue*>(host->getObjectByName("Flagged"));
    ASSERT_TRUE(level && flagged);
    // One log for each value, because a log does not record which subject spoke.
    ChangeLog levelLog, flaggedLog;
    level->addDependent(&levelLog);
    flagged->addDependent(&flaggedLog);

    // Through the parameter's own listener list.
    EXPECT_TRUE(probe->changeParameter("Level", 7));
    // The listener call carries no code of its own, so the value supplies the 1 that its
    // dependants hear.
    EXPECT_EQ(levelLog.codes, std::vector<int32>{1});
    EXPECT_EQ(level->getValue(), 7);
    // A parameter without listeners is followed through the dependency registry, with the code it carries.
    FPlugDependencies::getInstance()->signal(flagged->getParameter(), 1);
    FPlugDependencies::getInstance()->signal(flagged->getParameter(), 11);
    // Both codes pass through unchanged and in order, unlike the listener path, where the value
    // picks the code.
    EXPECT_EQ(flaggedLog.codes, (std::vector<int32>{1, 11}));

    // Switching signals also tells a parameter with flags.
    clearLog();
    flagged->enableSignals(true);
    // One call gives two entries, because this parameter also answers a flag interface. The signal
    // switch comes first and the flag second.
    EXPECT_EQ(log(), "Flagged.setSignalsEnabled(1);Flagged.flags.setFlag(1,1);");

    // The logs are locals of this test, so they are taken off the values before the values go
    // away.
    level->removeDependent(&levelLog);
    flagged->removeDependent(&flaggedLog);
    // Dropping the host releases the values it kept. The log entry expected next shows that the
    // value took its listener back from the parameter while it was being destroyed.
    host = nullptr;
    EXPECT_TRUE(logged("Level.removeListener"));
    flaggedLog.codes.clear();
    FPlugDependencies::getInstance()->signal(controller, 1); // nothing left registered
    EXPECT_TRUE(flaggedLog.codes.empty());
}

// The value is made of several parts, each with its own address, and an identifier must lead to
// exactly one of them. The raw addresses are therefore compared, not just the result codes.
TEST_F(ComponentBridge, ValueAnswersItsPartsAndTheValueInterfaces)
{
    auto host = hostController();
    auto level = static_cast<UPluginValue*>(host->getObjectByName("Level"));
    ASSERT_NE(level, nullptr);
    struct Case
    {
        FUID iid;
        void* part;
    } cases[] = {
        {FInterface::iid, level->getDependentPart()},
        {FDependentInterface::iid, level->getDependentPart()},
        {plugIid<UPlugValueListener>(), level->getListenerPart()},
        {UValueInterface::iid, static_cast<UValueInterface*>(level)},
    };
    // Each query takes a reference and each release gives it back, so the count must end where it
    // began. For the listener part both calls count nothing, which leaves the same balance.
    const int32 before = level->getRefCount();
    for (const Case& c : cases) {
        void* found = nullptr;
        // The question is put to the listener part, which hands it to its owner. All four cases
        // therefore run through the value's own lookup.
        ASSERT_EQ(level->getListenerPart()->queryInterface(c.iid.bytes(), &found), kResultOk);
        EXPECT_EQ(found, c.part);
        static_cast<FInterface*>(found)->release();
    }
    EXPECT_EQ(level->getRefCount(), before);
    // A non-null filler, so that the null found afterwards must have been written by
    // findParameter. The pointer must not be used before that call.
    FInterface* parameter = reinterpret_cast<FInterface*>(1);
    EXPECT_EQ(level->getListenerPart()->findParameter("Other", &parameter), kResultFalse);
    EXPECT_EQ(parameter, nullptr);
}

// Covers the lookups that may fail: an unknown name and a fault inside the component must look the
// same to the caller.
TEST_F(ComponentBridge, ControllerAnswersObjectsConditionsAndSubControllers)
{
    auto host = hostController();
    EXPECT_EQ(host->getObjectByName("Unknown"), nullptr);
    EXPECT_EQ(host->getObjectByName("CrashOnName"), nullptr); // the component faulted: a quiet "no"
    // Two failed lookups leave the count at 0, so a name without an object is not kept as an
    // entry.
    EXPECT_EQ(host->countValues(), 0);

    struct Condition
    {
        const char* name;
        bool holds;
    } conditions[] = {{"Yes", true}, {"No", false}, {"", false}, {"CrashTest", false}};
    // An empty name and a fault both count as a condition that does not hold.
    for (const Condition& c : conditions)
        EXPECT_EQ(host->testCondition(c.name), c.holds) << c.name;

    UHandler* sub = host->getSubHandler("Sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(host->getSubHandler("Sub"), sub);
    // The first and the last position agree when the entry is not repeated: the component was
    // asked once, although the handler was asked for twice.
    EXPECT_EQ(log().find("controller.getSubController(Sub);"), log().rfind("controller.getSubController(Sub);"));
    EXPECT_EQ(host->getSubHandler("Other"), nullptr);
    ASSERT_NE(sub->getObjectByName("Level"), nullptr);
    // The entry begins with "sub." and not "controller.", so the value came from the component's
    // sub-controller and not from the outer one.
    EXPECT_TRUE(logged("sub.getParameter(Level)"));

    // No state interface: "Preset" is null every time, and no preset controller is asked for.
    static int32 factoryCalls = 0;
    // The lambda must stay without captures to convert to a plain function pointer. It can still
    // raise the counter because that is static.
    auto old = UPluginController::setPresetControllerFactory([](const FUID&, UPlugStateInterface*) -> UHandler* {
        ++factoryCalls;
        return nullptr;
    });
    EXPECT_EQ(host->getSubHandler("Preset"), nullptr);
    EXPECT_EQ(host->getSubHandler("Preset"), nullptr);
    EXPECT_EQ(factoryCalls, 0);
    EXPECT_EQ(host->getStateInterface()->getState(), nullptr);
    // The factory is set through a static call and outlives this host, so the former one goes back
    // before the test ends.
    UPluginController::setPresetControllerFactory(old);
}

// Three answers have to be told apart: 1 or -1 from the component, 7 from the parent, and 0 when
// nobody is left to ask.
TEST_F(ComponentBridge, ParentHearsWhatTheComponentLeaves)
{
    // Declared outside the block so that it outlives the host, which calls it once more to give
    // its hold back. The count can then be read after the host is gone.
    ParentHandler parent;
    {
        auto host = hostController();
        host->setParent(&parent);
        EXPECT_EQ(parent.refs, 1);
        EXPECT_EQ(host->getObjectByName("Shared"), &parent.shared); // the parent wins
        // The parent answers null for this name, so the search goes on to the component.
        EXPECT_NE(host->getObjectByName("Level"), nullptr);

        struct Message
        {
            const char* name;
            int32 answer;
            const char* logged; // what the component heard, or null
        } messages[] = {
            {"Apply", 1, "controller.apply"},
            {"modal apply", 1, "controller.apply"},
            {"Selection Changed", 1, "controller.receive(message)"},
            {"Something", 7, nullptr},
            {"Interpret", 7, nullptr},
        };
        for (const Message& m : messages) {
            // Both records are emptied for each message, since the lookups above and the previous
            // message have left entries in them.
            clearLog();
            parent.asked.clear();
            FMessage message(m.name);
            EXPECT_EQ(host->handleMessage(message), m.answer) << m.name;
            EXPECT_EQ(log(), m.logged ? std::string(m.logged) + ";" : std::string()) << m.name;
            // Exactly one side hears each message: a row with a log text must leave the parent
            // unasked, and a row without one must reach it.
            EXPECT_EQ(parent.asked.empty(), m.logged != nullptr) << m.name;
        }
    }
    EXPECT_EQ(parent.refs, 0);

    // A component whose apply fails makes the handler answer -1; unknown views go to the parent.
    FInterface* failing = make(kStandinViewFailingWords);
    ASSERT_NE(failing, nullptr);
    {
        auto host = hostController(failing);
        FMessage apply("Apply");
        EXPECT_EQ(host->handleMessage(apply), -1);
        FMessage other("Other");
        EXPECT_EQ(host->handleMessage(other), 0); // no parent
    }
    failing->release();
}

// A command travels as an action object inside the message. "Interpret" carries it out and
// "CanInterpret" only checks it, and the two map results to answers in the same way.
TEST_F(ComponentBridge, CommandsReachTheComponentsCommandInterface)
{
    ParentHandler parent;
    {
        auto host = hostController();
        host->setParent(&parent);
        // Success gives 1 and a plain failure -1, and both end the search. A command that is not
        // implemented, has a bad argument or is unknown is heard by the component and still goes
        // on to the parent, hence 7. "CrashNow" leaves no entry, yet it is passed on just like an
        // unknown command.
        struct Case
        {
            const char* message;
            const char* command; // null: the message carries no action
            int32 answer;
            const char* heard; // by the component, or null
        } cases[] = {
            {"Interpret", "Done", 1, "controller.do(Tools/Done)"},
            {"CanInterpret", "Done", 1, "controller.check(Tools/Done)"},
            {"Interpret", "Fail", -1, "controller.do(Tools/Fail)"},
            {"CanInterpret", "Fail", -1, "controller.check(Tools/Fail)"},
            {"Interpret", "NotImplemented", 7, "controller.do(Tools/NotImplemented)"},
            {"CanInterpret", "BadArgument", 7, "controller.check(Tools/BadArgument)"},
            {"Interpret", "Other", 7, "controller.do(Tools/Other)"},
            {"Interpret", "CrashNow", 7, nullptr},
            {"CanInterpret", nullptr, 7, nullptr},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.message) + " " + (c.command ? c.command : "-"));
            clearLog();
            parent.asked.clear();
            FMessage message(c.message);
            // Without an action there is nothing to ask the component, so that row expects an
            // empty log and the parent's answer.
            if (c.command)
                message.setObject("Action", new GAction("Tools", c.command), true);
            EXPECT_EQ(c.answer, host->handleMessage(message));
            EXPECT_EQ(c.heard ? std::string(c.heard) + ";" : std::string(), log());
            EXPECT_EQ(c.answer == 7, !parent.asked.empty()) << "only what the component leaves goes on";
        }
    }
    // Without a parent what the component leaves is answered 0.
    auto host = hostController();
    FMessage message("Interpret");
    message.setObject("Action", new GAction("Tools", "Other"), true);
    // The same command was answered 7 above, when a parent was set.
    EXPECT_EQ(0, host->handleMessage(message));
}

// A skin whose first template holds the elements the views are made for.
CmRef<UIDescription> readElements(const char* views)
{
    std::string text = std::string("<skin><templates><template name=\"t\">") + views + "</template></templates></skin>";
    UIDescriptionReader reader(text.c_str(), int32(text.size()));
    // A fatal assertion needs a function that returns nothing, so this one only reports the error
    // and goes on. The caller checks the returned pointer itself.
    EXPECT_TRUE(reader.parse(nullptr)) << reader.getErrorText();
    return CmRef<UIDescription>::adopt(reader.take(true));
}

TEST_F(ComponentBridge, ViewsMadeForSkinElements)
{
    CmRef<UIDescription> description = readElements(
        "<control class=\"plug\" name=\"Native\" size=\"5,6,100,40\" title=\"Knobs\" tip=\"Turn\" style=\"round\" "
        "count=\"#1F\"><property name=\"color\" value=\"red\"/></control>"
        "<control class=\"plug\" name=\"Unknown\" size=\"0,0,10,10\"/>");
    ASSERT_TRUE(description);
    // The children stand in the order of the text above: 0 is "Native", which the component knows,
    // and 1 is "Unknown", which it does not.
    UIElement* native = description->findTemplate("t")->getChild(0);
    UIElement* unknown = description->findTemplate("t")->getChild(1);
    ParentHandler parent;

    auto host = hostController();
    host->setParent(&parent);
    auto view = CmRef<UView>::adopt(host->createView(native, description.get()));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isClass("UPlugView"));
    // The skin gives left, top, width and height, while a rectangle holds its right and bottom
    // edges: 5 + 100 = 105 and 6 + 40 = 46.
    EXPECT_EQ(view->getFrame(), URect(5, 6, 105, 46));
    EXPECT_STREQ(view->getTitle().text(), "Knobs");
    EXPECT_TRUE(logged("controller.createView(Native,5,6,105,46)"));
    // This is what the component read back from the element while making the view. The attribute
    // "#1F" arrives as the hexadecimal number 31, an absent number gives the default of 77, and
    // the nested color property is the one counted.
    EXPECT_TRUE(logged("element(Native|Knobs|Turn|style=round|missing=null|count=31|default=77|props=1|color=red|"
                       "find=red|none=null)"))
        << log();
    EXPECT_TRUE(parent.asked.empty());

    // Nothing made: the parent is asked.
    EXPECT_EQ(host->createView(unknown, description.get()), nullptr);
    // The whole list is compared, so this is also the parent's single request: making the first
    // view did not involve it.
    EXPECT_EQ(parent.asked, std::vector<std::string>{"view:Unknown"});
    view = nullptr;

    // A component with the plain factory only.
    FInterface* failing = make(kStandinViewFailingWords);
    {
        auto plain = hostController(failing);
        auto made = CmRef<UView>::adopt(plain->createView(native, description.get()));
        ASSERT_TRUE(made);
        EXPECT_TRUE(made->isClass("UPlugView"));
        EXPECT_FALSE(logged("element(Native")); // the plain factory sees no element
    }
    failing->release();
}

// A stream is made only when the mode is plain reading and the component can supply at least some
// bytes. Everything else must give null.
TEST_F(ComponentBridge, FileSystemReadsWholeFilesOnly)
{
    FInterface* described = make(kStandinViewDescriptionWords);
    ASSERT_NE(described, nullptr);
    auto files = plugQuery<UPlugFileSystemInterface>(described);
    ASSERT_NE(files, nullptr);
    auto fs = CmRef<UPlugFileSys>::adopt(new UPlugFileSys(files));
    // The file system object keeps a hold of its own, so the one from the query can go at once.
    // From here on the interface is used through it.
    files->release();

    FNPath file("C:\\skin\\" STANDIN_VIEW_FILE, FPath::kFile);
    FNPath empty("C:\\skin\\empty.txt", FPath::kFile);
    FNPath missing("C:\\skin\\missing.txt", FPath::kFile);
    // The size of the literal includes its closing zero, which is not part of the file, hence the
    // minus 1.
    EXPECT_EQ(fs->getFileSize(&file), int64(sizeof(STANDIN_VIEW_FILE_TEXT) - 1));
    EXPECT_EQ(fs->getFileSize(&missing), 0);

    struct Case
    {
        FPath* path;
        int32 mode;
        bool opens;
    } cases[] = {
        {&file, kStreamRead, true},
        {&file, kStreamRead | kStreamShareRead, true},
        {&file, kStreamWrite, false},
        {&file, kStreamRead | kStreamShareWrite, false},
        {&empty, kStreamRead, false},
        {&missing, kStreamRead, false},
    };
    for (const Case& c : cases) {
        clearLog();
        FStream* stream = fs->openStream(c.path, c.mode, nullptr);
        EXPECT_EQ(stream != nullptr, c.opens) << c.path->getFullPathText().text() << " " << c.mode;
        // Clears the two permitted bits. A mode with anything left over must be refused: reading
        // with shared writing, for instance, leaves the sharing bit.
        if (c.mode & ~(kStreamRead | kStreamShareRead)) {
            EXPECT_EQ(log(), ""); // a write mode never reaches the component
        }
        if (!stream)
            continue;
        EXPECT_EQ(fs->getStreamSize(stream), int64(sizeof(STANDIN_VIEW_FILE_TEXT) - 1));
        char text[64] = {};
        stream->read(text, sizeof text - 1);
        EXPECT_STREQ(text, STANDIN_VIEW_FILE_TEXT);
        EXPECT_TRUE(fs->closeStream(stream));
    }
    // A file that shrank between the size and the read: the stream holds only the bytes filled.
    FNPath shrunk("C:\\skin\\shrunk.txt", FPath::kFile);
    EXPECT_EQ(fs->getFileSize(&shrunk), 64);
    FStream* shorter = fs->openStream(&shrunk, kStreamRead, nullptr);
    ASSERT_NE(shorter, nullptr);
    // The component announces 64 bytes and fills 5. The stream's length follows the second number,
    // so a reader does not get 59 bytes that were not filled.
    EXPECT_EQ(fs->getStreamSize(shorter), 5);
    char text[80] = {};
    EXPECT_EQ(shorter->read(text, sizeof text), 5);
    EXPECT_STREQ(text, "short");
    EXPECT_TRUE(fs->closeStream(shorter));

    auto other = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    EXPECT_EQ(fs->getStreamSize(nullptr), 0);
    EXPECT_FALSE(fs->closeStream(nullptr));
    // The file system lets go of the component's interface while the test still holds the
    // component itself.
    fs = nullptr;
    described->release();
}

// The provider's rectangle is used twice: as it stands for the outer view, and moved to the origin
// for the component's view inside it.
TEST_F(ComponentBridge, NativeViewProviderGivesAFramedView)
{
    FInterface* natives = make(kStandinViewNativeWords);
    ASSERT_NE(natives, nullptr);
    auto view = CmRef<UView>::adopt(createComponentView(natives, "Editor", nullptr));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isClass("UBaseView"));
    EXPECT_EQ(view->getFrame(), URect(10, 20, 210, 120));
    ASSERT_EQ(view->countChildren(), 1);
    UView* plug = view->getFirstChild();
    EXPECT_TRUE(plug->isClass("UPlugView"));
    // The same size as the outer frame, in the outer view's coordinates: 210 - 10 = 200 wide and
    // 120 - 20 = 100 high.
    EXPECT_EQ(plug->getFrame(), URect(0, 0, 200, 100));
    EXPECT_STREQ(plug->getTitle().text(), "");
    EXPECT_TRUE(logged("native.createView(Editor,10,20,210,120)"));

    // An unknown name, a provider without a view and a fault all come out as null, not as an empty
    // frame.
    for (const char* name : {"Other", "NoView", "CrashView"})
        EXPECT_EQ(createComponentView(natives, name, nullptr), nullptr) << name;
    EXPECT_EQ(createComponentView(controller, "Editor", nullptr), nullptr); // neither provider
    view = nullptr;
    natives->release();
}

// Everything the builder saw, copied as plain values, because the controller it was given is gone
// by the time a test can look.
struct BuildRecord
{
    std::string templateName;
    bool hasTemplate = false;
    std::string fileText;
    bool controllerHasParent = false;
    int32 builds = 0;
};
// Global because the builder is a plain function with no argument for a test's own data. It is
// reset before each build under test.
BuildRecord gBuild;

// Stands in for the real template builder and uses its arguments as one would: it looks up the
// template, asks the controller for a parameter and reads a file. All of that has to happen before
// it returns.
UView* recordBuild(UIDescription* description, const char* templateName, UHandler* handler)
{
    ++gBuild.builds;
    gBuild.templateName = templateName;
    gBuild.hasTemplate = description->findTemplate(templateName) != nullptr;
    auto controller = static_cast<UPluginController*>(handler);
    gBuild.controllerHasParent = controller->getParent() != nullptr;
    controller->getObjectByName("Level"); // the described controller answers
    if (FFileSystem* fs = description->getFileSystem()) {
        FNPath file(STANDIN_VIEW_FILE, FPath::kFile);
        if (FStream* stream = fs->openStream(&file, kStreamRead, nullptr)) {
            char text[64] = {};
            stream->read(text, sizeof text - 1);
            gBuild.fileText = text;
            fs->closeStream(stream);
        }
    }
    // The new view's reference passes to the caller, and the test adopts it from
    // createComponentView.
    return new UView(URect(0, 0, 100, 40), "built");
}

TEST_F(ComponentBridge, DescriptionProviderBuildsItsTemplateWithItsFiles)
{
    FInterface* described = make(kStandinViewDescriptionWords);
    ASSERT_NE(described, nullptr);
    ParentHandler parent;
    // The builder is a global setting, so the former one is kept here and put back at the end.
    UComponentViewBuilder old = setComponentViewBuilder(&recordBuild);

    gBuild = BuildRecord();
    auto view = CmRef<UView>::adopt(createComponentView(described, "Panel", &parent));
    ASSERT_TRUE(view);
    EXPECT_STREQ(view->getTitle().text(), "built");
    EXPECT_EQ(gBuild.templateName, STANDIN_VIEW_TEMPLATE);
    EXPECT_TRUE(gBuild.hasTemplate);
    EXPECT_TRUE(gBuild.controllerHasParent);
    EXPECT_EQ(gBuild.fileText, STANDIN_VIEW_FILE_TEXT);
    // The builder saw a controller with a parent, so the parent was held during the build. A count
    // of 0 now shows that the hold ended with it.
    EXPECT_EQ(parent.refs, 0); // the controller went with the build
    EXPECT_TRUE(logged("description.templateName(Panel,128)")); // the name's room goes with the call
    EXPECT_TRUE(logged("described.getParameter(Level)"));
    view = nullptr;

    // A component that fills the whole room still gives a name that ends within it.
    gBuild = BuildRecord();
    view = CmRef<UView>::adopt(createComponentView(described, "LongName", &parent));
    ASSERT_TRUE(view);
    // The room is 128 characters including the closing zero, which leaves 127 for the name.
    EXPECT_EQ(gBuild.templateName, std::string(127, 'N'));
    // No such template exists, and yet a view came back: whether the template is there is left to
    // the builder.
    EXPECT_FALSE(gBuild.hasTemplate);
    view = nullptr;

    // Unknown names, a fault, and no builder: nothing.
    for (const char* name : {"Other", "CrashPanel"})
        EXPECT_EQ(createComponentView(described, name, &parent), nullptr) << name;
    // A text longer than a description may be is not asked for.
    gBuild = BuildRecord();
    // The name is asked for first and the length of the text is judged next. The call for the text
    // itself does not follow, and the builder is not reached.
    EXPECT_EQ(createComponentView(described, "HugePanel", &parent), nullptr);
    EXPECT_TRUE(logged("description.templateName(HugePanel,128)"));
    EXPECT_FALSE(logged("description.text(HugePanel,2147483647)"));
    EXPECT_EQ(gBuild.builds, 0);
    setComponentViewBuilder(nullptr);
    gBuild = BuildRecord();
    EXPECT_EQ(createComponentView(described, "Panel", &parent), nullptr);
    EXPECT_EQ(gBuild.builds, 0);
    setComponentViewBuilder(old);
    described->release();
}

} // namespace ucomponentbridgetest
