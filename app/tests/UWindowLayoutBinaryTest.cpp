// The binary forms of window layouts and of the window manager: what is written comes back through the
// object archive (windows, stacking order, flags, screen size, options), every older layout version
// reads, each limit is taken through the real reader and one past it is refused, and a stored form that
// does not read whole is refused with its reason and changes nothing.
#include "app/tests/WindowLayoutTestSupport.h"
#include "app/windows/UWindowLayout.h"
#include "app/windows/UWindowManager.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using layouttest::KindWindow;
using layouttest::WindowLayoutFile;
using layouttest::WindowLayouts;
using layouttest::positionOf;

namespace layoutbinary {

// A layout in a stored binary form, written field by field as any version has it.
struct StoredLayout
{
    // One saved window. What byteCount means depends on the version written: below 4 it is the
    // length of the pattern that follows, from 4 on it becomes the x of the window's stored
    // position.
    struct State
    {
        std::string factory;
        int32 byteCount; // the older forms: the bytes that follow (a pattern)
    };
    int32 version = 5;
    // Written for version 3 alone; setting it for any other version leaves the bytes unchanged.
    uint16 byteOrder = 0;
    std::string name = "Stored";
    // Two states of different sizes, so a reader that miscounts the first one's bytes lands in the
    // wrong place for the second.
    std::vector<State> states = {{"Score", 3}, {"Mixer", 0}};
    // The marker is -2 rather than -1 because -1 is itself written as a bad count by the tests.
    int32 stateCount = -2; // the count written; -2 writes the number of states
    // Positions into states, each below states.size() and used once in a form that reads. A test
    // that shortens states to one entry has to shorten this too, or position 1 points past the
    // end.
    std::vector<int32> zOrder = {1, 0};
    int32 zOrderCount = -2;
    uint16 flags = UWindowLayout::kCaptured | UWindowLayout::kLocked;
    int32 screenWidth = 1600;
    int32 screenHeight = 1200;
    int32 brokenSet = -1; // from version 4: the state whose attribute set names more members than follow

    // Fields go out in the reader's order: version, byte order, name, states, stacking order,
    // flags, screen size. A field is left out when the version does not have it, so an older form
    // is shorter rather than padded. Bad values are written as given, without any check here.
    void write(FStream& stream) const
    {
        // The archive and the direct writes below share one stream, so each attribute set lands
        // between the plain fields exactly where the state belongs.
        FBinaryArchive archive(&stream, true);
        stream.writeInt32(version);
        if (version == 3)
            stream.writeUInt16(byteOrder);
        stream.writeStr(name.c_str());
        stream.writeInt32(stateCount == -2 ? int32(states.size()) : stateCount);
        for (const State& state : states) {
            // The pointer difference is the state's index. The default of -1 equals no index, so
            // no set is broken unless a test asks for it.
            if (version >= 4 && &state - states.data() == brokenSet) {
                // Only this count is written for the state. The reader then takes the fields that
                // follow for members of the set and cannot find as many as were promised.
                stream.writeInt32(0x7FFFFFFF);
                continue;
            }
            if (version >= 4) {
                auto attributes = cmNew<FAttributes>();
                attributes->setCString("Factory ID", state.factory.c_str(), true);
                auto window = new FAttributes();
                // The x carries byteCount so that a test can recognise the state after reading:
                // with the default states the first window's frame starts at 3.
                window->setObject("Position", new UPoint(state.byteCount, 0), true);
                attributes->setObject("State", window, true);
                EXPECT_TRUE(attributes->save(archive));
                continue;
            }
            stream.writeStr(state.factory.c_str());
            // The count is written even when it is negative; the loop then writes no bytes, which
            // gives a form whose count alone is wrong.
            stream.writeInt32(state.byteCount);
            // The pattern runs 0 to 250 and starts again, so byte 250 is 250 and byte 251 is 0. As
            // 251 does not divide 256, bytes shifted by a power of two do not match by chance.
            for (int32 i = 0; i < state.byteCount; ++i)
                stream.writeUInt8(uint8(i % 251));
        }
        if (version >= 1) {
            stream.writeInt32(zOrderCount == -2 ? int32(zOrder.size()) : zOrderCount);
            for (int32 position : zOrder)
                stream.writeInt32(position);
        }
        if (version >= 2)
            stream.writeUInt16(flags);
        if (version >= 5) {
            stream.writeInt32(screenWidth);
            stream.writeInt32(screenHeight);
        }
    }
    // The stream is left standing at its end; loadFrom() rewinds it before reading.
    CmRef<FMemoryStream> bytes() const
    {
        auto stream = cmNew<FMemoryStream>();
        write(*stream);
        return stream;
    }
};

// The object reads the stream from its start; the archive's status is handed out.
bool loadFrom(CmObject& object, FMemoryStream& stream, int32* status = nullptr)
{
    // Streams arrive here straight after being written, with their position at the end, so without
    // this the read would find nothing.
    stream.rewind();
    FBinaryArchive archive(&stream, false);
    const bool loaded = object.load(archive);
    // Taken after the load, so it shows what the object left in the archive and can be compared
    // with the returned result.
    if (status)
        *status = archive.getStatus();
    return loaded;
}

// Both signs of success are needed: the object's own result and an archive that met no error. The
// stream is not rewound, and a refused save can be checked by its size.
bool saveTo(CmObject& object, FMemoryStream& stream)
{
    FBinaryArchive archive(&stream, true);
    return object.save(archive) && archive.getStatus() == kArchiveOk;
}

// The first bytes of a stream in a stream of their own.
CmRef<FMemoryStream> prefix(FMemoryStream& whole, int64 length)
{
    auto part = cmNew<FMemoryStream>();
    // The bytes are copied, so changing the part leaves the whole untouched. Passing the full size
    // gives a complete copy, which the byte-changing test relies on.
    part->write(whole.getData(), length);
    return part;
}

// Everything a layout holds, as text.
std::string contentOf(UWindowLayout& layout)
{
    // The parts are name, factory IDs, stacking order, flags, screen size and ID, as in
    // "Stored|Score,Mixer,|1,0,|10|1600x1200|7". Only the factory ID of a state is included, so
    // its attributes and older bytes have to be checked separately.
    std::string text = std::string(layout.getName().text()) + "|";
    for (int32 i = 0; i < layout.countStates(); ++i)
        text += std::string(layout.getState(i)->getFactoryId().text()) + ",";
    text += "|";
    for (int32 position : layout.getZOrder())
        text += std::to_string(position) + ",";
    return text + "|" + std::to_string(layout.getFlags()) + "|" + std::to_string(layout.getScreenWidth()) + "x" +
           std::to_string(layout.getScreenHeight()) + "|" + std::to_string(layout.getId());
}

std::string layoutNames(const CmArray& layouts)
{
    // Each name is followed by a comma, so an empty list gives an empty text and a list with one
    // layout "A" gives "A,". The cast requires that the list holds layouts only.
    std::string text;
    for (int32 i = 0; i < layouts.getCount(); ++i)
        text += std::string(static_cast<UWindowLayout*>(layouts.at(i))->getName().text()) + ",";
    return text;
}

// A layout that already holds something, to show what a refused read leaves.
CmRef<UWindowLayout> heldLayout()
{
    // The values differ from the defaults of StoredLayout (800x600 against 1600x1200, one state
    // against two), so anything taken over from a refused form shows in contentOf(). The ID 7
    // shows that a successful read leaves the ID alone, as the binary form has none.
    auto layout = cmNew<UWindowLayout>("Held");
    auto stored = cmNew<FAttributes>();
    stored->addToObjectList("Window States", new UWindowState("Held"), true);
    stored->addToIntList("Z-Order", 0);
    stored->setInt("ScreenWidth", 800);
    stored->setInt("ScreenHeight", 600);
    stored->setInt("ID", 7);
    layout->restoreAttributes(*stored);
    return layout;
}

// The stored form read into a layout that holds something; a refused form leaves it as it was and names
// the reason (holding the words given).
CmRef<UWindowLayout> readStored(const StoredLayout& stored, bool reads, const char* reason)
{
    auto bytes = stored.bytes();
    auto layout = heldLayout();
    // Taken before the read, since the same layout object is read into and compared afterwards.
    const std::string before = contentOf(*layout);
    int32 status = 0;
    EXPECT_EQ(reads, loadFrom(*layout, *bytes, &status));
    // The archive's status has to agree with the returned result, so a caller that looks at only
    // one of them is told the same thing.
    EXPECT_EQ(reads, status == kArchiveOk);
    if (!reads) {
        EXPECT_EQ(before, contentOf(*layout)) << "a refused layout changes nothing";
        // The reason is looked for as a part of the message, so the wording around it may change.
        // It is not looked at for a form that reads.
        EXPECT_NE(std::string::npos, std::string(layout->getBinaryError()).find(reason)) << layout->getBinaryError();
    }
    return layout;
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own, while the
// factories and open() come from WindowLayouts.
class WindowLayoutBinary : public WindowLayouts
{
};

} // namespace layoutbinary

using layoutbinary::StoredLayout;
using layoutbinary::WindowLayoutBinary;
using layoutbinary::contentOf;
using layoutbinary::heldLayout;
using layoutbinary::loadFrom;
using layoutbinary::layoutNames;
using layoutbinary::prefix;
using layoutbinary::readStored;
using layoutbinary::saveTo;

// Captures two open windows, sends the layout through writeObject() and readObject(), compares the
// contents and then restores from the copy. The restore shows that the states' attributes survived
// too, which contentOf() does not cover.
TEST_F(WindowLayoutBinary, ALayoutWrittenThroughTheObjectArchiveComesBackAndRestoresItsWindows)
{
    open("Score", 10, 20);
    open("Mixer", 200, 40);
    // Has to be on while capture() runs, or the layout would have no recorded size for the width
    // check below. It is turned off again right after because the manager is shared.
    UWindowManager::getInstance()->setRecordScreenSize(true);
    auto layout = cmNew<UWindowLayout>("Mixing");
    ASSERT_TRUE(layout->capture(0));
    UWindowManager::getInstance()->setRecordScreenSize(false);
    // Adds a second flag to those set by the capture, so the comparison covers a flag that was set
    // by hand.
    layout->setFlag(UWindowLayout::kLocked, true);
    layout->setId(4);

    auto stream = cmNew<FMemoryStream>();
    {
        // The writing archive ends with this block, before the stream is rewound and given to a
        // reading archive.
        FBinaryArchive archive(stream, true);
        ASSERT_TRUE(archive.writeObject(layout));
        ASSERT_EQ(kArchiveOk, archive.getStatus());
    }
    stream->rewind();
    FBinaryArchive archive(stream, false);
    // readObject() hands a reference to the caller; adopt() takes it over without adding another,
    // so the object goes away with the variable.
    auto read = CmRef<CmObject>::adopt(archive.readObject("UWindowLayout"));
    ASSERT_TRUE(read && read->isTypeOf("UWindowLayout")) << archive.getStatus();
    auto& back = *static_cast<UWindowLayout*>(read.get());
    // Set to the value a freshly read layout has, so that the two texts can be equal although
    // contentOf() ends with the ID.
    layout->setId(-1); // the ID is not part of the binary form
    EXPECT_EQ(contentOf(*layout), contentOf(back));
    EXPECT_GT(back.getScreenWidth(), 0);
    EXPECT_STREQ("", back.getBinaryError());

    ASSERT_TRUE(back.restore(0));
    // One window per factory: a state restored twice, or given to the wrong factory, would change
    // these counts.
    ASSERT_EQ(1u, score->created.size());
    ASSERT_EQ(1u, mixer->created.size());
    EXPECT_EQ(UPoint(10, 20), positionOf(score->created[0]));
    EXPECT_EQ(UPoint(200, 40), positionOf(mixer->created[0]));
    EXPECT_EQ(1, mixer->created[0]->shownActive) << "the window in front when captured is in front again";
}

// Reads the same default layout in each version from 0 to 5 into a layout that already holds
// something. Fields the version lacks show where their value comes from: the screen size stays
// 800x600 up to version 4 and becomes 1600x1200 in version 5, while version 0 ends with an empty
// stacking order.
TEST_F(WindowLayoutBinary, EveryStoredVersionReads)
{
    struct Case
    {
        int32 version;
        const char* content; // starting from heldLayout(): flags, z-order and screen size as the version has them
    } cases[] = {
        {0, "Stored|Score,Mixer,||0|800x600|7"},
        {1, "Stored|Score,Mixer,|1,0,|2|800x600|7"},
        {2, "Stored|Score,Mixer,|1,0,|10|800x600|7"},
        {3, "Stored|Score,Mixer,|1,0,|10|800x600|7"},
        {4, "Stored|Score,Mixer,|1,0,|10|800x600|7"},
        {5, "Stored|Score,Mixer,|1,0,|10|1600x1200|7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        StoredLayout stored;
        stored.version = c.version;
        // Set for every case but written only in version 3, which is why only that version is
        // expected to give the byte order 1 back.
        stored.byteOrder = 1;
        auto layout = heldLayout();
        // Cleared first so that flags found afterwards come from the read. Versions 0 and 1 both
        // store no flags, yet version 1, which has a stacking order, ends with 2 and version 0
        // with 0.
        layout->setFlag(UWindowLayout::kCaptured, false);
        auto bytes = stored.bytes();
        ASSERT_TRUE(loadFrom(*layout, *bytes)) << layout->getBinaryError();
        EXPECT_EQ(c.content, contentOf(*layout));
        // Catches a reader that accepts the form but skips a trailing field, for example the
        // screen size of version 5.
        EXPECT_EQ(bytes->getSize(), bytes->tell()) << "read to its end";
        // The older forms keep their bytes, in the stored byte order from version 3; they have no attributes.
        UWindowState* first = layout->getState(0);
        // The first default state has three pattern bytes in the older forms; from version 4 the 3
        // is its x position and no older bytes exist.
        EXPECT_EQ(c.version < 4 ? 3 : 0, first->getLegacyBytes().getSize());
        EXPECT_EQ(c.version == 3 ? 1 : 0, first->getLegacyBytes().byteOrder);
        EXPECT_EQ(c.version < 4, first->getAttributes() == nullptr);
        URect frame;
        CmCString factory;
        // A frame can only be had from attributes, so the older forms give false and the frame
        // stays at 0. From version 4 the left edge is the 3 written as the position.
        EXPECT_EQ(c.version >= 4, layout->getStateFrame(0, frame, factory));
        EXPECT_EQ(c.version >= 4 ? 3 : 0, frame.left);
    }
}

// Takes the limits from both sides: first a full layout written by the real writer, then
// hand-written forms at a limit and one past it, where the writer itself could not be used for the
// refused ones.
TEST_F(WindowLayoutBinary, EachLimitReadsBackAndOnePastItIsRefused)
{
    // The most states, written by the layout itself and read by its reader.
    auto full = cmNew<UWindowLayout>("Full");
    auto stored = cmNew<FAttributes>();
    for (int32 i = 0; i < UWindowLayout::kMaxStates; ++i)
        stored->addToObjectList("Window States", new UWindowState(i % 2 ? "Score" : "Mixer"), true);
    // Added from the last position to the first, so a reader that ignored the stored order and
    // numbered the states itself would not match.
    for (int32 i = UWindowLayout::kMaxStates - 1; i >= 0; --i)
        stored->addToIntList("Z-Order", i);
    full->restoreAttributes(*stored);
    ASSERT_EQ(UWindowLayout::kMaxStates, full->countStates());
    auto written = cmNew<FMemoryStream>();
    ASSERT_TRUE(saveTo(*full, *written)) << full->getBinaryError();
    auto back = cmNew<UWindowLayout>();
    ASSERT_TRUE(loadFrom(*back, *written)) << back->getBinaryError();
    EXPECT_EQ(contentOf(*full), contentOf(*back));

    struct Case
    {
        const char* what;
        // Applied to a default StoredLayout, so each case states only how it differs from a form
        // that reads.
        std::function<void(StoredLayout&)> change;
        bool reads;
        const char* reason; // a word of the reason when refused
    } cases[] = {
        {"1000 states", [](StoredLayout& s) { s.states.assign(1000, {"Score", 0}); }, true, ""},
        {"1001 states", [](StoredLayout& s) { s.states.assign(1001, {"Score", 0}); }, false, "1000"},
        {"1000 older states",
         [](StoredLayout& s) {
             // Version 2 stores plain bytes instead of attribute sets, so the limit on states is
             // also met on the older reading path. The stacking order stays {1, 0}: it may name
             // fewer positions than there are states.
             s.version = 2;
             s.states.assign(1000, {"Score", 1});
         },
         true, ""},
        {"1001 older states",
         [](StoredLayout& s) {
             s.version = 2;
             s.states.assign(1001, {"Score", 1});
         },
         false, "1000"},
        {"1048575 bytes of an older state",
         [](StoredLayout& s) {
             s.version = 3;
             s.states = {{"Score", UWindowState::kMaxLegacyBytes}};
             // With a single state the only valid position is 0; the default {1, 0} would be
             // refused for its stacking order before the byte count could show anything.
             s.zOrder = {0};
         },
         true, ""},
        {"1048576 bytes of an older state",
         [](StoredLayout& s) {
             s.version = 3;
             // One byte over the limit, with all the bytes really present, so the refusal comes
             // from the limit and not from a stream that ends too soon.
             s.states = {{"Score", UWindowState::kMaxLegacyBytes + 1}};
             s.zOrder = {0};
         },
         false, "1048575"},
        {"as many stacking entries as states", [](StoredLayout&) {}, true, ""},
        {"more stacking entries than states", [](StoredLayout& s) { s.zOrder = {1, 0, 0}; }, false, "stacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredLayout layoutForm;
        c.change(layoutForm);
        auto layout = readStored(layoutForm, c.reads, c.reason);
        if (c.reads) {
            EXPECT_EQ(int32(layoutForm.states.size()), layout->countStates());
            // Among the cases that read, only the one with the largest older state has version 3,
            // so its byte count can be expected here.
            if (layoutForm.version == 3) {
                FMemoryStream& kept = layout->getState(0)->getLegacyBytes();
                ASSERT_EQ(UWindowState::kMaxLegacyBytes, kept.getSize());
                // Bytes 250 and 251 are where the pattern starts again, 250 and then 0. The last
                // byte has index 1048574, and 1048574 % 251 is 147, so a shifted or shortened copy
                // would be noticed.
                EXPECT_EQ(250, kept.getData()[250]);
                EXPECT_EQ(0, kept.getData()[251]);
                EXPECT_EQ(uint8((UWindowState::kMaxLegacyBytes - 1) % 251), kept.getData()[kept.getSize() - 1]);
            }
        }
    }
}

// First one wrong field at a time, each with its own reason, then damage at every position. The
// named cases show which check refuses; the loops show that no partial read gets into the layout,
// wherever it stops.
TEST_F(WindowLayoutBinary, AStoredLayoutThatDoesNotReadIsRefusedWithItsReasonAndChangesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(StoredLayout&)> change;
        // Tells the checks apart: "stacks" belongs to a wrong number of stacking entries,
        // "stacking entry" to a single entry that is out of range or repeated. With two states the
        // valid entries are 0 and 1, so {0, 2}, {-1} and {1, 1} each fail on an entry.
        const char* reason;
    } cases[] = {
        {"a negative version", [](StoredLayout& s) { s.version = -1; }, "version"},
        {"a negative number of states", [](StoredLayout& s) { s.stateCount = -1; }, "number of windows"},
        {"more states named than stored", [](StoredLayout& s) { s.stateCount = 1000; }, "ends early"},
        {"a negative number of stacking entries", [](StoredLayout& s) { s.zOrderCount = -1; }, "stacks"},
        {"a stacking entry past the states", [](StoredLayout& s) { s.zOrder = {0, 2}; }, "stacking entry"},
        {"a negative stacking entry", [](StoredLayout& s) { s.zOrder = {-1}; }, "stacking entry"},
        {"a repeated stacking entry", [](StoredLayout& s) { s.zOrder = {1, 1}; }, "stacking entry"},
        {"a negative screen width", [](StoredLayout& s) { s.screenWidth = -1600; }, "screen size"},
        {"a negative screen height", [](StoredLayout& s) { s.screenHeight = -1; }, "screen size"},
        {"an older state of a negative byte count",
         [](StoredLayout& s) {
             s.version = 2;
             // The second state is the bad one, so the first has already been read when the
             // refusal comes and must still not appear in the layout.
             s.states[1].byteCount = -1;
         },
         "1048575"},
        {"a state whose attribute set does not read",
         [](StoredLayout& s) {
             s.version = 4;
             // Again the second state, so a good attribute set comes before the one that fails.
             s.brokenSet = 1;
         },
         "does not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredLayout stored;
        c.change(stored);
        readStored(stored, false, c.reason);
    }

    // Cut short anywhere, or any one byte changed, in the current form and in an older one: the layout
    // reads whole or stays as it was.
    for (int32 version : {5, 3}) {
        StoredLayout stored;
        stored.version = version;
        auto whole = stored.bytes();
        // Starts with an empty stream and stops one byte short of the whole, so each length is a
        // real cut and has to be refused.
        for (int64 length = 0; length < whole->getSize(); ++length) {
            SCOPED_TRACE("version " + std::to_string(version) + " cut at " + std::to_string(length));
            auto cut = prefix(*whole, length);
            auto layout = heldLayout();
            const std::string before = contentOf(*layout);
            ASSERT_FALSE(loadFrom(*layout, *cut));
            ASSERT_EQ(before, contentOf(*layout));
            ASSERT_STRNE("", layout->getBinaryError());
        }
        // The four values are the ends of the signed and unsigned byte ranges. Put into the high
        // or low byte of a count they make it zero, very large or negative.
        for (int64 at = 0; at < whole->getSize(); ++at)
            for (uint8 value : {0x00, 0x7F, 0x80, 0xFF}) {
                SCOPED_TRACE("version " + std::to_string(version) + " byte " + std::to_string(at) + " set to " +
                             std::to_string(value));
                // A fresh copy for each value, so only one byte differs from the good form at a
                // time.
                auto changed = prefix(*whole, whole->getSize());
                changed->getData()[at] = value;
                auto layout = heldLayout();
                const std::string before = contentOf(*layout);
                // A changed byte may still give a valid layout, such as another character in the
                // name or another screen width, so a read that succeeds is accepted. Only a
                // refused one must leave the content as it was and give a reason.
                if (!loadFrom(*layout, *changed)) {
                    ASSERT_EQ(before, contentOf(*layout));
                    ASSERT_STRNE("", layout->getBinaryError());
                }
            }
    }
}

// A state has an older form of its own: factory ID, byte count, bytes. It is read here without a
// layout around it, first a good one and then bad ones into the same state.
TEST_F(WindowLayoutBinary, AnOlderStateReadAloneKeepsItsBytesOrStaysAsItWas)
{
    auto good = cmNew<FMemoryStream>();
    good->writeStr("Score");
    good->writeInt32(4);
    good->writeInt32(0x01020304);
    auto state = cmNew<UWindowState>("Before");
    // Gives the state attributes to begin with, so finding none after the read shows that the
    // older form replaced them.
    state->store(score, open("Score", 5, 5), 0);
    ASSERT_TRUE(loadFrom(*state, *good));
    EXPECT_STREQ("Score", state->getFactoryId().text());
    EXPECT_EQ(nullptr, state->getAttributes()) << "the older form has no attributes";
    int32 kept = 0;
    // The kept bytes are a stream; it is rewound so that the number is read from the first byte,
    // whatever position the load left.
    state->getLegacyBytes().rewind();
    ASSERT_TRUE(state->getLegacyBytes().readInt32(&kept));
    EXPECT_EQ(0x01020304, kept);

    // A negative count, one past the limit, and 5 where only four bytes follow. The last is a
    // permitted count that fails because the stream ends.
    for (int32 count : {-1, UWindowState::kMaxLegacyBytes + 1, 5}) {
        SCOPED_TRACE(count);
        auto bad = cmNew<FMemoryStream>();
        // Another factory ID than the one held, so a state that took the name before checking the
        // count would show "Mixer".
        bad->writeStr("Mixer");
        bad->writeInt32(count);
        bad->writeInt32(0);
        int32 status = 0;
        EXPECT_FALSE(loadFrom(*state, *bad, &status));
        EXPECT_LT(status, 0);
        EXPECT_STREQ("Score", state->getFactoryId().text());
        EXPECT_EQ(4, state->getLegacyBytes().getSize());
    }
}

// Checks the limits on the writing side. A refusal has to come before the first byte, which the
// empty streams show, so a caller never keeps half a form.
TEST_F(WindowLayoutBinary, AWriterWritesNoLayoutItsReaderRefuses)
{
    UWindowManager* manager = UWindowManager::getInstance();
    // The most layouts go through; one more is refused before anything is written.
    for (int32 i = 0; i < UWindowManager::kMaxLayouts; ++i)
        manager->getGlobalLayouts().add(new UWindowLayout(std::to_string(i).c_str()));
    auto written = cmNew<FMemoryStream>();
    ASSERT_TRUE(saveTo(*manager, *written)) << manager->getBinaryError();
    // A manager of its own beside the shared instance, so what it holds can only come from the
    // stream.
    auto other = cmNew<UWindowManager>();
    ASSERT_TRUE(loadFrom(*other, *written)) << other->getBinaryError();
    EXPECT_EQ(UWindowManager::kMaxLayouts, other->getGlobalLayouts().getCount());
    EXPECT_EQ(layoutNames(manager->getGlobalLayouts()), layoutNames(other->getGlobalLayouts()));

    manager->getGlobalLayouts().add(new UWindowLayout("one more"));
    auto refused = cmNew<FMemoryStream>();
    EXPECT_FALSE(saveTo(*manager, *refused));
    EXPECT_EQ(0, refused->getSize());
    EXPECT_NE(std::string::npos, std::string(manager->getBinaryError()).find("1000")) << manager->getBinaryError();
    // Nor does a list hold anything but layouts.
    CmArray mixed;
    // The array owns what is added with new and releases it when it goes out of scope.
    mixed.setOwnership(CmContainer::kOwnsElements);
    mixed.add(new UWindowLayout("A"));
    // Placed after a valid layout: writing each element as it is checked would already have put
    // the first one into the stream.
    mixed.add(new UWindowState("not a layout"));
    auto list = cmNew<FMemoryStream>();
    {
        FBinaryArchive archive(list, true);
        EXPECT_FALSE(manager->saveLayoutList(archive, mixed));
    }
    EXPECT_EQ(0, list->getSize());
}

// Writes the manager and reads it into another one, then reads hand-written forms. The form is a
// version, an options word, the layout list and a closing reserved word; options and layouts are
// taken over together or not at all.
TEST_F(WindowLayoutBinary, TheManagersFormKeepsItsOptionsAndGlobalLayoutsAndRefusesWhatDoesNotRead)
{
    UWindowManager* manager = UWindowManager::getInstance();
    open("Score", 30, 40);
    // Captures the open window as the global layout "Layout 1", which later shows by having one
    // state where "Empty" has none.
    manager->newLayout();
    manager->getGlobalLayouts().add(new UWindowLayout("Empty"));
    // Both options are set against what a new manager has, so finding them in the other manager
    // proves that they were read.
    manager->setUseLayoutIds(true);
    manager->setAutoInstantiate(false);
    manager->setRecordScreenSize(true); // not an option the form keeps
    auto written = cmNew<FMemoryStream>();
    ASSERT_TRUE(saveTo(*manager, *written));
    manager->setRecordScreenSize(false);
    // Guards the two index reads below, which would otherwise reach before the start of a short
    // stream.
    ASSERT_GE(written->getSize(), 2);
    EXPECT_EQ(0xFF, written->getData()[written->getSize() - 1]) << "the reserved word ends the form";
    EXPECT_EQ(0xFF, written->getData()[written->getSize() - 2]);

    auto other = cmNew<UWindowManager>();
    // Has to be gone after the load: a read list replaces the global layouts and is not added to
    // them.
    other->getGlobalLayouts().add(new UWindowLayout("Old"));
    ASSERT_TRUE(loadFrom(*other, *written));
    EXPECT_EQ("Layout 1,Empty,", layoutNames(other->getGlobalLayouts()));
    EXPECT_TRUE(other->hasFlag(UWindowManager::kUseLayoutIds));
    EXPECT_FALSE(other->hasFlag(UWindowManager::kAutoInstantiate));
    EXPECT_FALSE(other->hasFlag(UWindowManager::kRecordScreenSize));
    EXPECT_EQ(1, other->getLayout(0)->countStates());

    // What does not read changes nothing, and says why. Each form has the option UseLayoutIDs alone.
    struct Case
    {
        const char* what;
        // Only version 1 is taken over. Any other number here stands for a form that is passed
        // over with success.
        int32 version;
        std::function<void(FStream&)> list; // what follows the version and the options
        bool reads;
        const char* names; // the global layouts afterwards
        const char* reason;
    } cases[] = {
        {"another version: nothing is read", 2, [](FStream&) {}, true, "Kept,", ""},
        {"an empty list",
         1,
         [](FStream& s) {
             // In place of a list, -1 says there is none. That still counts as a list that was
             // read, so "Kept" is removed and no layout remains.
             s.writeInt32(-1);
             s.writeUInt16(0xFFFF);
         },
         true, "", ""},
        {"a list of an unknown form", 1, [](FStream& s) { s.writeInt32(1); }, false, "Kept,", "unknown form"},
        {"more layouts than the most",
         1,
         [](FStream& s) {
             s.writeInt32(0);
             // The 0 before it opens the list, the count follows. No layouts are written, since
             // the count alone has to be enough for the refusal.
             s.writeInt32(UWindowManager::kMaxLayouts + 1);
         },
         false, "Kept,", "1000"},
        {"a negative number of layouts",
         1,
         [](FStream& s) {
             s.writeInt32(0);
             s.writeInt32(-2);
         },
         false, "Kept,", "1000"},
        {"a second layout that does not read",
         1,
         [](FStream& s) {
             s.writeInt32(0);
             s.writeInt32(2);
             StoredLayout().write(s);
             StoredLayout broken;
             // Names position 0 twice. The layout before it is good, so the case shows that the
             // first layout is not taken over when the second fails.
             broken.zOrder = {0, 0};
             broken.write(s);
             s.writeUInt16(0xFFFF);
         },
         false, "Kept,", "stacking entry"},
        {"no reserved word",
         1,
         [](FStream& s) {
             s.writeInt32(0);
             s.writeInt32(1);
             // The list itself is complete; only the closing word is absent, and that alone
             // refuses the form.
             StoredLayout().write(s);
         },
         false, "Kept,", "end early"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto target = cmNew<UWindowManager>();
        target->getGlobalLayouts().add(new UWindowLayout("Kept"));
        auto bytes = cmNew<FMemoryStream>();
        bytes->writeInt32(c.version);
        // Sets one option and leaves the bit for auto-instantiate clear, so applying the form
        // turns one option on and the other off.
        bytes->writeUInt16(UWindowManager::kUseLayoutIds);
        c.list(*bytes);
        int32 status = 0;
        EXPECT_EQ(c.reads, loadFrom(*target, *bytes, &status));
        EXPECT_EQ(c.names, layoutNames(target->getGlobalLayouts()));
        // Reading and applying differ for version 2: the load succeeds, yet options and layouts
        // stay as they were.
        const bool applied = c.reads && c.version == 1;
        EXPECT_EQ(applied, target->hasFlag(UWindowManager::kUseLayoutIds));
        // A new manager has this option on, so it stays on unless the form was applied.
        EXPECT_EQ(!applied, target->hasFlag(UWindowManager::kAutoInstantiate));
        // An empty reason is found in any message, so this line tests only the refused cases.
        EXPECT_NE(std::string::npos, std::string(target->getBinaryError()).find(c.reason))
            << target->getBinaryError();
        EXPECT_EQ(c.reads, status == kArchiveOk);
    }
}

// The stored form here is a layout list followed by an index, and the manager gives back the one
// layout at that index. With three layouts the indexes 0 to 2 are valid; 3 and -1 give none and a
// message naming the index.
TEST_F(WindowLayoutBinary, ALayoutIsTakenFromAStoredListByItsIndex)
{
    UWindowManager* manager = UWindowManager::getInstance();
    CmArray list;
    list.setOwnership(CmContainer::kOwnsElements);
    for (const char* name : {"First", "Second", "Third"})
        list.add(new UWindowLayout(name));
    struct Case
    {
        int32 index;
        const char* name; // null: no layout
    } cases[] = {{0, "First"}, {2, "Third"}, {3, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        auto stream = cmNew<FMemoryStream>();
        {
            FBinaryArchive archive(stream, true);
            ASSERT_TRUE(manager->saveLayoutList(archive, list));
            // Written straight to the stream the archive uses, so it follows the list directly.
            stream->writeInt32(c.index);
        }
        stream->rewind();
        FBinaryArchive archive(stream, false);
        auto layout = CmRef<UWindowLayout>::adopt(manager->loadLayoutFromArchive(archive));
        if (c.name) {
            ASSERT_TRUE(layout);
            EXPECT_STREQ(c.name, layout->getName().text());
            // The other layouts of the list and the list's own hold on this one have to be gone by
            // now; a count of 2 would mean a reference nobody releases.
            EXPECT_EQ(1, layout->getRefCount()) << "the caller holds the only reference";
        } else {
            EXPECT_FALSE(layout);
            EXPECT_NE(std::string::npos, std::string(manager->getBinaryError()).find("index"));
        }
    }
    // A list that does not read gives no layout.
    auto broken = cmNew<FMemoryStream>();
    broken->writeInt32(0);
    broken->writeInt32(1);
    StoredLayout cut;
    // The first and only layout of the list has a broken attribute set. The index written after it
    // is a valid 0, so the refusal comes from the list and not from the index.
    cut.brokenSet = 0;
    cut.write(*broken);
    broken->writeInt32(0);
    broken->rewind();
    FBinaryArchive archive(broken, false);
    EXPECT_EQ(nullptr, manager->loadLayoutFromArchive(archive));
    EXPECT_LT(archive.getStatus(), 0);
}

// Goes through a real file and a new manager: save, remove the windows, destroy the instance,
// load, activate. The window has to come back from the file alone, as nothing of the first manager
// is left.
TEST_F(WindowLayoutFile, LayoutsSavedInTheBinaryFormComeBackAfterARestart)
{
    UWindowManager* manager = UWindowManager::getInstance();
    open("Mixer", 120, 90);
    manager->newLayout();
    manager->setUseLayoutIds(true);
    ASSERT_TRUE(FBinaryArchive::saveObjectToFile("Binary Layouts", manager));

    // Takes the first window each time, because removing it moves the others down. Each removed
    // window is then released here.
    while (documents()->countChildren() > 0) {
        UView* window = documents()->getWindowAt(0);
        documents()->removeView(window);
        window->release();
    }
    UWindowManager::destroyInstance();
    UWindowManager* next = UWindowManager::getInstance();
    // The saved states name their factories by ID, and the new instance has to know these
    // factories before activateLayout() can create windows.
    next->addFactory(score);
    next->addFactory(mixer);
    ASSERT_TRUE(FBinaryArchive::loadObjectFromFile("Binary Layouts", next)) << next->getBinaryError();
    ASSERT_EQ(1, next->getLayoutCount());
    EXPECT_STREQ("Layout 1", next->getLayoutName(0));
    EXPECT_TRUE(next->hasFlag(UWindowManager::kUseLayoutIds));
    ASSERT_TRUE(next->activateLayout(0));
    // The window opened at the start is not counted; this one was created by activating the loaded
    // layout.
    ASSERT_EQ(1u, mixer->created.size());
    EXPECT_EQ(UPoint(120, 90), positionOf(mixer->created.back()));
}

// Walks over a layout's states reach each state directly: for n states and ten times as many, copying,
// both stored forms and reading the states by index step through no list node.
TEST_F(WindowLayoutBinary, WalksOverTheStatesStepThroughNoListNode)
{
    struct Case
    {
        const char* walk;
        // Does the walk and checks its result as well, so a walk that skips states cannot pass as
        // cheap.
        std::function<void(UWindowLayout& layout)> run;
    };
    const Case cases[] = {
        {"states by index", [](UWindowLayout& layout) { EXPECT_FALSE(contentOf(layout).empty()); }},
        {"copy", [](UWindowLayout& layout) {
             auto copy = CmRef<UWindowLayout>::adopt(new UWindowLayout(layout));
             ASSERT_EQ(copy->countStates(), layout.countStates());
             // The last state is compared because reaching it through a linked list would take the
             // most steps.
             EXPECT_STREQ(copy->getState(layout.countStates() - 1)->getFactoryId().text(),
                          layout.getState(layout.countStates() - 1)->getFactoryId().text());
         }},
        {"attribute form", [](UWindowLayout& layout) {
             auto stored = cmNew<FAttributes>();
             ASSERT_TRUE(layout.storeAttributes(*stored));
             auto back = cmNew<UWindowLayout>();
             ASSERT_TRUE(back->restoreAttributes(*stored));
             EXPECT_EQ(contentOf(*back), contentOf(layout));
         }},
        {"binary form", [](UWindowLayout& layout) {
             auto written = cmNew<FMemoryStream>();
             ASSERT_TRUE(saveTo(layout, *written)) << layout.getBinaryError();
             auto back = cmNew<UWindowLayout>();
             ASSERT_TRUE(loadFrom(*back, *written)) << back->getBinaryError();
             EXPECT_EQ(contentOf(*back), contentOf(layout));
         }},
    };
    // A tenth of the limit, 100 states, so that the second round with ten times as many is exactly
    // the largest layout allowed.
    const int32 n = UWindowLayout::kMaxStates / 10;
    for (const Case& c : cases) {
        int64 work[2] = {};
        for (int32 round = 0; round < 2; ++round) {
            const int32 count = round == 0 ? n : 10 * n;
            auto layout = cmNew<UWindowLayout>("Many");
            auto stored = cmNew<FAttributes>();
            // Each state has a factory ID of its own, so a state in the wrong place changes the
            // text compared by the walks.
            for (int32 i = 0; i < count; ++i)
                stored->addToObjectList("Window States", new UWindowState(("Kind " + std::to_string(i)).c_str()), true);
            for (int32 i = count - 1; i >= 0; --i)
                stored->addToIntList("Z-Order", i);
            ASSERT_TRUE(layout->restoreAttributes(*stored));
            ASSERT_EQ(count, layout->countStates());
            // Taken after the layout is built, so steps spent on building it are not counted.
            const int64 before = cmNodeSteps();
            c.run(*layout);
            // The count is added so that a walk without node steps still gives a number to
            // compare: 100 and 1000. Going through a list from its head for each index would add
            // about n * n / 2 steps, roughly 5000 and 500000, which is a hundredfold growth
            // instead of tenfold.
            work[round] = cmNodeSteps() - before + count;
        }
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(work[0], work[1], n, 10)) << c.walk << ": " << work[0] << " -> " << work[1];
    }
}
