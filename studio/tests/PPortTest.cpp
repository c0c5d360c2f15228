// Ports: connection rules of simple, multi and exclusive ports; the registry's serial numbers and lookups;
// the port filter's rules.
#include "core/FMessage.h"
#include "core/containers/CmNodeSteps.h"
#include "core/containers/CmSlotArray.h"
#include "core/tests/CmWorkGrowth.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortFilter.h"
#include "studio/ports/PPortRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A port of a type and role of the test's choice.
class PortTestPort : public PMultiOutput
{
    CM_CLASS_UNREGISTERED (PortTestPort, PMultiOutput)
public:
    // The port is made without an owner, so the test that creates it must release it.
    PortTestPort(const char* name, const char* t, const char* r, bool input)
        : PMultiOutput(nullptr, name), type(t), role(r)
    {
        // The class stays an output class; only this flag makes it an input. The filter test
        // relies on that: its "inputs" row finds the port built with `input` true.
        if (input)
            flags |= kPortIsInput;
    }
    const char* getType() const override { return type; }
    const char* getRole() const override { return role; }
    // Both pointers are kept as given, not copied, so callers pass string literals or null, and a
    // null comes back from the getters as null.
    const char* type;
    const char* role;
};

// Lists the partners by index from 0, so comparing the result checks their order as well as their
// names.
std::vector<std::string> portTestNamesOf(const PPort* port)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < port->getConnectionCount(); ++i)
        out.push_back(port->getConnection(i)->getName().text());
    return out;
}

TEST(PPort, SimplePortsKeepOneConnectionMultiPortsSeveral)
{
    PInput* simple = new PInput(nullptr, "simple");
    PMultiInput* multi = new PMultiInput(nullptr, "multi");
    POutput* a = new POutput(nullptr, "a");
    PMultiOutput* b = new PMultiOutput(nullptr, "b");

    EXPECT_TRUE(simple->connect(a));
    // A simple port swaps partners instead of refusing: the list of `simple` goes from {a} to {b},
    // and the link is undone at the end of `a` as well.
    EXPECT_TRUE(simple->connect(b));
    EXPECT_EQ(std::vector<std::string>{"b"}, portTestNamesOf(simple));
    EXPECT_EQ(0, a->getConnectionCount());  // the former partner lost it too

    EXPECT_TRUE(multi->connect(b));
    EXPECT_FALSE(multi->connect(b));  // already connected: nothing changes
    EXPECT_FALSE(multi->connect(nullptr));
    // Partners stand in the order they were connected, and the refused second connect has left no
    // second "multi" behind.
    EXPECT_EQ((std::vector<std::string>{"simple", "multi"}), portTestNamesOf(b));

    // The simple source `a` replaces its partner when connected elsewhere.
    EXPECT_TRUE(multi->connect(a));
    // `a` came free when `simple` moved on to `b`, so here it has no partner to give up and is
    // simply added after `b`.
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), portTestNamesOf(multi));

    // An exclusive partner makes the multi port drop the others first.
    PMultiOutput* exclusive = new PMultiOutput(nullptr, "exclusive");
    // The old flags are read and combined with the new one, so the flags the constructor set are
    // kept.
    exclusive->setFlags(exclusive->getFlags() | PPort::kPortIsExclusive);
    EXPECT_TRUE(multi->connect(exclusive));
    EXPECT_EQ(std::vector<std::string>{"exclusive"}, portTestNamesOf(multi));
    // Dropping works at both ends: the list of `b` shrinks from {simple, multi} to {simple}, while
    // its link to `simple`, which had no part in this, stays.
    EXPECT_EQ(std::vector<std::string>{"simple"}, portTestNamesOf(b));
    EXPECT_TRUE(multi->isFirstConnectionExclusive());

    EXPECT_TRUE(multi->disconnect(exclusive));
    EXPECT_FALSE(multi->disconnect(exclusive));
    EXPECT_EQ(0, exclusive->getConnectionCount());
    // With no partners left, index 0 is already out of range and answers null.
    EXPECT_EQ(nullptr, multi->getConnection(0));
    EXPECT_TRUE(simple->disconnectAll());
    EXPECT_EQ(0, b->getConnectionCount());

    for (PPort* p : std::vector<PPort*>{simple, multi, a, b, exclusive})
        p->release();
}

TEST(PPortRegistry, SerialNumbersLookupsAndRegistrationOrder)
{
    PPortRegistry* registry = PPortRegistry::instance();
    // The registry is one shared instance and may already hold ports, so positions and counts are
    // taken relative to this number: `first` lands at index `before`, `second` at `before + 1`.
    const int32 before = registry->getPortCount();
    PortTestPort* first = new PortTestPort("first", "midi", "system", false);
    PortTestPort* second = new PortTestPort("second", "midi", "system", false);
    // All bits set marks a port that has not been registered yet and so has no serial number.
    EXPECT_EQ(0xFFFFFFFFu, first->getSerial());
    EXPECT_TRUE(registry->addPort(first));
    EXPECT_TRUE(registry->addPort(second));
    EXPECT_TRUE(first->getFlags() & PPort::kPortIsRegistered);
    // Numbers are handed out one after the other; this holds because nothing else is registered
    // between the two calls.
    EXPECT_EQ(first->getSerial() + 1, second->getSerial());
    EXPECT_EQ(first, registry->findPortBySerial(first->getSerial()));
    EXPECT_EQ(nullptr, registry->findPortBySerial(0));
    EXPECT_EQ(second, registry->getPort(before + 1));
    EXPECT_EQ(nullptr, registry->getPort(-1));

    const uint32 serial = first->getSerial();
    EXPECT_TRUE(registry->removePort(first));
    EXPECT_FALSE(registry->removePort(first));
    EXPECT_FALSE(first->getFlags() & PPort::kPortIsRegistered);
    EXPECT_EQ(nullptr, registry->findPortBySerial(serial));
    // Registering again gives the old number but a new place at the end. `first` now has the
    // smaller serial yet stands behind `second`, so the list must not be taken as sorted by
    // serial.
    registry->addPort(first);
    EXPECT_EQ(serial, first->getSerial());  // a port keeps its number
    EXPECT_EQ(first, registry->getPort(before + 1));  // now after `second`

    registry->removePort(first);
    registry->removePort(second);
    EXPECT_EQ(before, registry->getPortCount());
    first->release();
    second->release();
}

TEST(PPortFilter, MatchingRules)
{
    // The two partners only serve as the far ends of connections; they are not in `all`, so the
    // rows never offer them to the filter.
    PortTestPort* partner = new PortTestPort("partner", "midi", "system", true);
    PortTestPort* exclusivePartner = new PortTestPort("exclusive", "midi", "system", true);
    exclusivePartner->setFlags(exclusivePartner->getFlags() | PPort::kPortIsExclusive);

    PortTestPort* plain = new PortTestPort("plain", "midi", "system", false);
    PortTestPort* hidden = new PortTestPort("hidden", "midi", "system", false);
    hidden->setFlags(hidden->getFlags() | PPort::kPortIsHidden);
    PortTestPort* connected = new PortTestPort("connected", "midi", "merged", false);
    connected->connect(partner);
    PortTestPort* toExclusive = new PortTestPort("toExclusive", "midi", "system", false);
    // The exclusive flag sits on the partner, not on this port: connection selector 2 judges a
    // port by the partner at its first connection.
    toExclusive->connect(exclusivePartner);
    PortTestPort* audio = new PortTestPort("audio", "audio", "system", false);
    PortTestPort* input = new PortTestPort("input", "midi", "system", true);
    PortTestPort* alias = new PortTestPort("alias", "midi", "alias", false);
    // With neither type nor role, this port matches only when the filter's type is empty, and it
    // checks that the filter copes with null for both.
    PortTestPort* untyped = new PortTestPort("untyped", nullptr, nullptr, false);

    // Matches are collected in this order, so each row's expected names must follow it too.
    const std::vector<PortTestPort*> all{plain, hidden, connected, toExclusive, audio, input, alias, untyped};

    struct Row {
        const char* what;
        // As the rows show, direction 0 is outputs, 1 inputs, 2 either; visibility 0 is visible, 2
        // any, other values hidden; connection 0 is connected, 1 unconnected, 2 not connected
        // first to an exclusive partner (unconnected ports pass), 3 any.
        int16 direction, visibility, connection;
        const char* type;
        // Roles are separated by "|". An empty list of included roles lets every role through, and
        // an empty list of excluded ones turns none away.
        const char* included;
        const char* excluded;
        std::vector<std::string> expected;
    };
    // In the last row "merged|| | alias " splits into "merged", an empty piece, a blank and "
    // alias ". After trimming only merged and alias count, which removes `connected` and `alias`
    // and leaves `plain` and `toExclusive`.
    const std::vector<Row> rows = {
        {"glue's lookup", 0, 0, 3, "midi", "", "", {"plain", "connected", "toExclusive", "alias"}},
        {"inputs", 1, 0, 3, "midi", "", "", {"input"}},
        {"either direction, any type", 2, 0, 3, "", "", "", {"plain", "connected", "toExclusive", "audio", "input", "alias", "untyped"}},
        {"hidden only", 0, 1, 3, "midi", "", "", {"hidden"}},
        {"visibility other value acts as hidden", 0, 7, 3, "midi", "", "", {"hidden"}},
        {"any visibility", 0, 2, 3, "midi", "", "", {"plain", "hidden", "connected", "toExclusive", "alias"}},
        {"connected only", 0, 0, 0, "midi", "", "", {"connected", "toExclusive"}},
        {"unconnected only", 0, 0, 1, "midi", "", "", {"plain", "alias"}},
        {"first connection not exclusive", 0, 0, 2, "midi", "", "", {"plain", "connected", "alias"}},
        {"included roles", 0, 0, 3, "midi", "system|merged", "", {"plain", "connected", "toExclusive"}},
        {"excluded roles trimmed, empty pieces ignored", 0, 0, 3, "midi", "", "merged|| | alias ", {"plain", "toExclusive"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PPortFilter filter(row.direction, row.type);
        filter.visibilitySelector = row.visibility;
        filter.connectionSelector = row.connection;
        filter.includedRoles = row.included;
        filter.excludedRoles = row.excluded;
        std::vector<std::string> got;
        for (PortTestPort* p : all)
            if (filter.matches(p))
                got.push_back(p->getName().text());
        EXPECT_EQ(row.expected, got);
    }

    PPortFilter filter(0, "midi");
    filter.addExcludedRole("alias");
    filter.addExcludedRole("merged");
    EXPECT_STREQ("alias|merged", filter.excludedRoles.text());
    // `plain` passes every other rule of this filter, so only the list of excluded ports can turn
    // it away, and the copy must have taken that list over.
    filter.excludedPorts.add(plain);
    PPortFilter copy(filter);
    EXPECT_FALSE(copy.matches(plain));
    EXPECT_TRUE(copy.matches(toExclusive));
    EXPECT_FALSE(copy.matches(nullptr));
    // The address of a local int serves as an owner that no port here has. This works only while
    // the filter compares the pointer and never follows it.
    int owner = 0;
    copy.owner = reinterpret_cast<CmObject*>(&owner);
    EXPECT_FALSE(copy.matches(toExclusive));

    // Disconnecting first also empties the lists of the two partners, which are released last.
    for (PortTestPort* p : all) {
        p->disconnectAll();
        p->release();
    }
    partner->release();
    exclusivePartner->release();
}

TEST(PPortRegistry, FindPortsAppendsMatchesInRegistrationOrder)
{
    PPortRegistry* registry = PPortRegistry::instance();
    PortTestPort* a = new PortTestPort("a", "midi", "system", false);
    PortTestPort* b = new PortTestPort("b", "audio", "system", false);
    PortTestPort* c = new PortTestPort("c", "midi", "system", false);
    registry->addPort(a);
    registry->addPort(b);
    registry->addPort(c);

    CmArray out(0, 10);
    EXPECT_TRUE(registry->findPorts(PPortFilter(0, "midi"), out));
    // The exact count needs a registry without other visible midi outputs at this moment; a port
    // left registered by another test would add to it.
    ASSERT_EQ(2, out.getCount());
    EXPECT_EQ(a, out.at(0));
    EXPECT_EQ(c, out.at(1));
    CmArray none(0, 10);
    EXPECT_FALSE(registry->findPorts(PPortFilter(0, "video"), none));
    // An array that already holds elements answers true even without a match.
    EXPECT_TRUE(registry->findPorts(PPortFilter(0, "video"), out));
    // The array is emptied before the ports it points to are released.
    out.removeAll();

    for (PortTestPort* p : {a, b, c}) {
        registry->removePort(p);
        p->release();
    }
}

} // namespace

namespace {

// A partner that notes the order in which messages reach it.
class MessageCountingPort : public PMultiOutput
{
    CM_CLASS_UNREGISTERED (MessageCountingPort, PMultiOutput)
public:
    // The list is held by reference and shared by all partners of one run, so it must outlive
    // them.
    MessageCountingPort(const char* name, std::vector<const PPort*>& heard) : PMultiOutput(nullptr, name), heard(heard) {}
    int32 handleMessage(FMessage&) override
    {
        heard.push_back(this);
        return 1;
    }
    std::vector<const PPort*>& heard;
};

} // namespace

// A multi port with many partners finds, adds and takes out each one without a walk over the others or a
// move of them all: connecting one at a time (each checked against those connected), disconnecting every
// other one from the last, disconnecting all, and telling each a message; for n partners and ten times as
// many, with the order of the partners kept.
TEST(PPort, EachPartnerIsFoundWithoutAWalkOverTheOthers)
{
    // `run` is a plain function pointer, so its lambdas can capture nothing and get all they need
    // as parameters.
    struct Case
    {
        const char* road;
        // Runs on the port whose partners were connected in the order given; answers the partners left.
        std::vector<PPort*> (*run)(PPort& port, const std::vector<PPort*>& partners);
    };
    const Case cases[] = {
        {"connected again, refused", [](PPort& port, const std::vector<PPort*>& partners) {
             for (PPort* partner : partners)
                 EXPECT_FALSE(port.connect(partner));
             return partners;
         }},
        {"every other disconnected, from the last", [](PPort& port, const std::vector<PPort*>& partners) {
             std::vector<PPort*> left;
             // The index is unsigned, so it is tested before it is decremented and the loop ends
             // after 0. Inserting at the front restores ascending order: of five partners 3 and 1
             // go, and `left` becomes {0, 2, 4}.
             for (size_t i = partners.size(); i-- > 0;) {
                 if (i % 2)
                     EXPECT_TRUE(port.disconnect(partners[i]));
                 else
                     left.insert(left.begin(), partners[i]);
             }
             for (size_t i = 1; i < partners.size(); i += 2)
                 EXPECT_EQ(0, partners[i]->getConnectionCount());
             return left;
         }},
        {"all disconnected", [](PPort& port, const std::vector<PPort*>& partners) {
             EXPECT_TRUE(port.disconnectAll());
             // Asked from the partner's side, to show that the link is gone at both ends.
             for (PPort* partner : partners)
                 EXPECT_FALSE(partner->isConnectedTo(&port));
             return std::vector<PPort*>{};
         }},
        {"a message to each", [](PPort& port, const std::vector<PPort*>& partners) {
             FMessage message("Test");
             port.sendMessage(&message);
             return partners;
         }},
    };
    for (const Case& c : cases) {
        const auto work = [&c](int32 count) {
            PMultiInput* port = new PMultiInput(nullptr, "port");
            std::vector<const PPort*> heard;
            std::vector<PPort*> partners;
            // The counters are running totals, so the work is a difference. It is taken from
            // before the connecting, whose cost belongs to the measure.
            const int64 before = cmElementVisits() + cmSlotMoves();
            for (int32 i = 0; i < count; ++i) {
                partners.push_back(new MessageCountingPort(std::to_string(i).c_str(), heard));
                EXPECT_TRUE(port->connect(partners.back()));
            }
            const std::vector<PPort*> left = c.run(*port, partners);
            // Read before the port's partners are listed below, so that listing is not counted,
            // while the checks inside `run` are. Adding `count` keeps the figure above zero even
            // if hardly any steps were counted.
            const int64 done = cmElementVisits() + cmSlotMoves() - before + count;
            std::vector<PPort*> kept;
            for (int32 i = 0; i < port->getConnectionCount(); ++i)
                kept.push_back(port->getConnection(i));
            EXPECT_EQ(left, kept) << c.road;
            if (!heard.empty()) {
                EXPECT_EQ(std::vector<const PPort*>(partners.begin(), partners.end()), heard) << c.road;
            }
            port->disconnectAll();
            port->release();
            for (PPort* partner : partners)
                partner->release();
            return int64_t(done);
        };
        std::string shown;
        // Compares 400 partners with 4000. Walking over the earlier partners at each connect would
        // take 79,800 steps against 7,998,000, about 100 times as many, where n log n allows
        // roughly 14 times.
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 400, 10, shown)) << c.road << ": " << shown;
    }
}
