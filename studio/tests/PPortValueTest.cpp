// The port value: its menu of the ports the bound port can connect to, grouped and in device order, its
// value following the bound port's connection and the registry's notices.
#include "app/menus/UMenu.h"
#include "core/FDependencies.h"
#include "core/tests/CmTripwireTestSupport.h"
#include "studio/devices/PDevice.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortFilter.h"
#include "studio/ports/PPortRegistry.h"
#include "studio/ports/PPortValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class ValueTestPort : public PMultiOutput
{
    CM_CLASS_UNREGISTERED (ValueTestPort, PMultiOutput)
public:
    ValueTestPort(CmObject* owner, const char* name, const char* r, bool input = false)
        : PMultiOutput(owner, name), role(r)
    {
        if (input)
            flags |= kPortIsInput;
    }
    const char* getType() const override { return "midi"; }
    const char* getRole() const override { return role; }
    const char* role;
};

// Hears the value's change signals.
class ValueTestWatcher : public CmObject
{
    CM_CLASS_UNREGISTERED (ValueTestWatcher, CmObject)
public:
    void update(CmObject*, int32 code) override { codes.push_back(code); }
    std::vector<int32> codes;
};

// Depends on a value: on the first change it hears, lets go of the victim (its owner's reference), as a
// panel rebuilt on a change lets go of the values it showed.
class ValueTestReleaser : public CmObject
{
    CM_CLASS_UNREGISTERED (ValueTestReleaser, CmObject)
public:
    void update(CmObject*, int32 code) override
    {
        if (code != 1 || !victim)
            return;
        CmObject* going = victim;
        victim = nullptr;
        going->release();
    }
    CmObject* victim = nullptr;
};

// Notes the notices it hears; a hook may act from inside.
class ValueTestListener : public PPortListener
{
public:
    explicit ValueTestListener(const char* name, std::vector<std::string>* log) : name(name), log(log) {}
    void portChanged(PPort*, int32) override
    {
        log->push_back(name);
        if (onHeard)
            onHeard();
    }
    std::string name;
    std::vector<std::string>* log;
    std::function<void()> onHeard;
};

class PPortValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry may hold ports of other tests: only the ports of these devices are looked at.
        root = new PDevice("ValueRoot", nullptr);
        first = new PDevice("ValueFirst", nullptr);
        second = new PDevice("ValueSecond", nullptr);
        root->addChild(first);
        root->addChild(second);
        sink = new ValueTestPort(nullptr, "sink", "system", true);
    }
    void TearDown() override
    {
        sink->disconnectAll();
        root->removeChild(first);
        root->removeChild(second);
        first->release();
        second->release();
        root->release();
        sink->release();
        FDependencies::instance()->deliverDeferred();
    }
    ValueTestPort* add(PDevice* device, const char* name, const char* role)
    {
        ValueTestPort* port = new ValueTestPort(device, name, role);
        device->addOutput(port, true);
        return port;
    }
    // The menu's titles, those of ports of other tests left out.
    std::vector<std::string> titles(PPortValue* value)
    {
        value->buildEntries();
        std::vector<std::string> out;
        const UMenu* menu = value->getMenu();
        for (int32 i = 0; i < menu->getItemCount(); ++i) {
            const int32 tag = menu->getItemAt(i)->getTag();
            PPort* port = tag ? PPortRegistry::instance()->findPortBySerial((uint32)tag) : nullptr;
            if (port && port->getOwner() != first && port->getOwner() != second)
                continue;
            out.push_back(menu->getItemAt(i)->getTitle().text());
        }
        // Separators between groups of other tests' ports are left out too.
        std::vector<std::string> clean;
        for (const std::string& t : out)
            if (t != "~-~" || (clean.empty() ? false : clean.back() != "~-~"))
                clean.push_back(t);
        return clean;
    }

    PDevice* root = nullptr;
    PDevice* first = nullptr;
    PDevice* second = nullptr;
    ValueTestPort* sink = nullptr;
};

TEST_F(PPortValueTest, TheMenuListsVisibleSourcesInGroupsAndDeviceOrder)
{
    PPortValue* value = new PPortValue(sink, PPortFilter(0, "midi"));
    EXPECT_EQ(0, value->getFilter().directionSelector);  // the bound input port is offered sources
    EXPECT_EQ(std::vector<std::string>{"Not Connected"}, titles(value));

    add(second, "b1", "system");
    add(first, "a1", "system");
    add(first, "a2", "system");
    ValueTestPort* merged = add(second, "All", "merged");
    ValueTestPort* hidden = add(first, "a3", "system");
    hidden->setVisible(false);
    add(first, "alias", "alias");
    EXPECT_EQ((std::vector<std::string>{"Not Connected", "~-~", "All", "~-~", "a1", "a2", "b1"}), titles(value));

    // The connected port is listed whatever the filter says, and shown.
    sink->connect(hidden);
    FDependencies::instance()->deliverDeferred();
    EXPECT_EQ((int32)hidden->getSerial(), value->getValue());
    EXPECT_EQ((std::vector<std::string>{"Not Connected", "~-~", "All", "~-~", "a1", "a2", "a3", "b1"}),
              titles(value));
    CmCString text;
    value->toString(text);
    EXPECT_STREQ("a3", text.text());
    EXPECT_EQ(hidden, value->getCurrentPort());

    sink->disconnect(hidden);
    FDependencies::instance()->deliverDeferred();
    EXPECT_EQ(0, value->getValue());
    value->toString(text);
    EXPECT_STREQ("Not Connected", text.text());
    value->getStringForValue(999999, text);
    EXPECT_STREQ("Not Connected", text.text());
    value->getStringForValue((int32)merged->getSerial(), text);
    EXPECT_STREQ("All", text.text());
    value->release();
}

TEST_F(PPortValueTest, RegistryNoticesReselectButARenameOnlyRedraws)
{
    ValueTestPort* keys = add(first, "keys", "system");
    PPortValue* value = new PPortValue(sink, PPortFilter(0, "midi"));
    ValueTestWatcher* watcher = new ValueTestWatcher();
    value->addDependent(watcher);
    value->setImmediateSignal(true);

    // Connected without the value hearing of it: a rename leaves the value, a registration re-selects.
    sink->addConnection(keys);
    keys->addConnection(sink);
    keys->setUserName("Piano");
    EXPECT_EQ(0, value->getValue());
    FDependencies::instance()->deliverDeferred();
    EXPECT_FALSE(watcher->codes.empty());
    value->setValue(0);
    keys->setVisible(false);
    EXPECT_EQ((int32)keys->getSerial(), value->getValue());
    CmCString text;
    value->toString(text);
    EXPECT_STREQ("Piano", text.text());

    PPortValue* copy = static_cast<PPortValue*>(value->clone());
    EXPECT_EQ(sink, copy->getBoundPort());
    copy->release();
    value->removeDependent(watcher);
    value->release();
    watcher->release();
    sink->disconnectAll();
}

// A registry notice whose re-selection makes what depends on a value release a port value: the value released
// is not told afterwards (another value) or is held until it has been told (the value itself).
TEST_F(PPortValueTest, AValueReleasedWhileANoticeRunsIsNotTouchedAfterwards)
{
    struct Case
    {
        const char* name;
        bool releasesItself; // else what depends on the first value releases the second value
    };
    const Case cases[] = {{"another value", false}, {"the value itself", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueTestPort* keys = add(c.releasesItself ? second : first, c.name, "system");
        CmTripwireSet tripwires;
        auto told = new Tripwired<PPortValue>(sink, PPortFilter(0, "midi"));
        auto other = new Tripwired<PPortValue>(sink, PPortFilter(0, "midi"));
        auto target = CmRef<ValueTestReleaser>::adopt(new ValueTestReleaser());
        told->setImmediateSignal(true);
        told->addDependent(target);
        target->victim = c.releasesItself ? static_cast<PPortValue*>(told) : other;
        // Connected without the values hearing of it: the next notice re-selects, and what depends on the
        // first value hears of its change at once.
        sink->addConnection(keys);
        keys->addConnection(sink);
        keys->setVisible(false);
        EXPECT_EQ(nullptr, target->victim) << "the release came";
        EXPECT_EQ(1, tripwires.ended()) << "the released value is gone once the notice is over";
        EXPECT_EQ(0, tripwires.touches()) << "nothing touched it after its end";
        PPortValue* left = c.releasesItself ? static_cast<PPortValue*>(other) : told;
        left->removeDependent(target);
        left->release();
        sink->disconnectAll();
        FDependencies::instance()->deliverDeferred();
    }
}

// The registry's listeners as they were when a notice began: one that an earlier listener removed is not
// told, and one that removes itself does not make the next one missed.
TEST_F(PPortValueTest, ListenersThatANoticeRemovesNeitherHearItNorHideOthers)
{
    struct Case
    {
        const char* name;
        int32 removed; // the listener that the first one removes
        std::vector<std::string> told;
    };
    const Case cases[] = {{"the first removes itself", 0, {"A", "B", "C"}},
                          {"the first removes the second", 1, {"A", "C"}}};
    PPortRegistry* registry = PPortRegistry::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        ValueTestListener a("A", &log), b("B", &log), listenerC("C", &log);
        ValueTestListener* listeners[] = {&a, &b, &listenerC};
        for (ValueTestListener* listener : listeners)
            registry->addListener(listener);
        a.onHeard = [&] {
            registry->removeListener(listeners[c.removed]);
            a.onHeard = nullptr;
        };
        ValueTestPort* keys = add(first, "keys", "system");
        ASSERT_GE(log.size(), c.told.size());
        EXPECT_EQ(c.told, std::vector<std::string>(log.begin(), log.begin() + long(c.told.size())));
        for (ValueTestListener* listener : listeners)
            registry->removeListener(listener);
        first->removeOutput(keys);
    }
}

} // namespace
