// Events and event queues: time arithmetic, copies, ordering by start time and the guarded clear.
#include "core/CmBuffer.h"
#include "studio/events/PEvent.h"
#include "studio/events/PEventQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The caller owns the reference that new gives. Inserting into a queue adds the queue's own, so
// each test still has to release what it made here.
PEvent* makeEvent(double time)
{
    PEvent* event = new PEvent();
    event->setTime(time);
    return event;
}

// Takes from the front until takeFirst answers null, so the vector holds the events in queue order
// and the queue ends up empty. The caller must release each entry once.
std::vector<PEvent*> drain(PEventQueue& queue)
{
    std::vector<PEvent*> out;
    while (PEvent* e = queue.takeFirst())
        out.push_back(e);
    return out;
}

TEST(PEvent, TimeLengthAndTheEndNeverNegative)
{
    PEvent event;
    EXPECT_EQ(-1.0, event.getTime());
    EXPECT_EQ(0.0, event.getLength());
    event.setTime(1.0);
    event.setLength(2.0);
    event.setSecondaryTime(4.0);
    // Moving the start leaves the end where it was: time 1.0 + 0.5 = 1.5 and length 2.0 - 0.5 =
    // 1.5, so the end stays 3.0. The secondary time moves along, from 4.0 to 4.5.
    event.moveStart(0.5);
    EXPECT_DOUBLE_EQ(1.5, event.getTime());
    EXPECT_DOUBLE_EQ(1.5, event.getLength());
    EXPECT_DOUBLE_EQ(3.0, event.getEndTime());
    EXPECT_DOUBLE_EQ(4.5, event.getSecondaryTime());

    // The start is 1.5, so this end would give a length of -0.5, which is held at zero. The next
    // end, 2.5, gives 2.5 - 1.5 = 1.0.
    event.setEndTime(1.0);  // before the start
    EXPECT_EQ(0.0, event.getLength());
    event.setEndTime(2.5);
    EXPECT_DOUBLE_EQ(1.0, event.getLength());
    event.shortenBy(0.25);
    EXPECT_DOUBLE_EQ(0.75, event.getLength());
    // Only 0.75 is left, so taking off 5.0 stops at zero.
    event.shortenBy(5.0);
    EXPECT_EQ(0.0, event.getLength());
}

TEST(PEvent, ACopyIsUnlinkedStartsWithoutWordThreeAndCountsThePayload)
{
    PEventQueue queue;
    PEvent* first = makeEvent(1.0);
    PEvent* second = makeEvent(2.0);
    queue.insertByTime(first);
    queue.insertByTime(second);
    CmBuffer* payload = new CmBuffer(4);
    first->setPayload(payload);
    // The event took its own reference in setPayload, so the buffer lives on through the event
    // alone.
    payload->release();
    first->userWord1 = 11;
    first->userWord3 = 33;
    first->userWord4 = 44;
    first->setFlags(0x84);
    first->setLength(0.5);

    // The original is linked to second at this point, so a null next link in the copy shows that
    // links are not copied.
    PEvent* copy = static_cast<PEvent*>(first->clone());
    EXPECT_EQ(nullptr, copy->getNext());
    EXPECT_EQ(nullptr, copy->getPrevious());
    EXPECT_EQ(11, copy->userWord1);
    // Of the three words set above, this one alone is reset in the copy.
    EXPECT_EQ(0, copy->userWord3);
    EXPECT_EQ(44, copy->userWord4);
    EXPECT_EQ(0x84, copy->getFlags());
    EXPECT_EQ(1.0, copy->getTime());
    EXPECT_EQ(0.5, copy->getLength());
    EXPECT_EQ(payload, copy->getPayload());
    queue.removeAll();  // releases the originals: the copy's payload stays alive
    EXPECT_EQ(4u, static_cast<CmBuffer*>(copy->getPayload())->getSize());
    copy->release();
    first->release();
    second->release();
}

TEST(PEventQueue, EventsStayInStartOrderFirstInFirstOutAmongEqualTimes)
{
    struct Row {
        const char* what;
        std::vector<double> times;
        std::vector<int> order;  // insertion indices in the resulting order
    };
    // In the first row indices 1 and 3 share the time 1.0 and keep their insertion order, then
    // come index 0 at 2.0 and index 2 at 3.0, which gives 1, 3, 0, 2. A time of -1 sorts before
    // the others.
    const std::vector<Row> rows = {
        {"mixed with a repeat", {2.0, 1.0, 3.0, 1.0}, {1, 3, 0, 2}},
        {"as soon as possible goes first", {1.0, 2.0, -1.0}, {2, 0, 1}},
        {"already in order", {1.0, 2.0, 3.0}, {0, 1, 2}},
        {"reversed", {3.0, 2.0, 1.0}, {2, 1, 0}},
        {"all equal", {5.0, 5.0, 5.0}, {0, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PEventQueue queue;
        std::vector<PEvent*> made;
        for (double t : row.times) {
            made.push_back(makeEvent(t));
            EXPECT_TRUE(queue.insertByTime(made.back()));
        }
        EXPECT_EQ((int32)row.times.size(), queue.getCount());
        const std::vector<PEvent*> out = drain(queue);
        // This must stop the test on a mismatch, because the loop below indexes row.order by
        // positions in out.
        ASSERT_EQ(row.order.size(), out.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(made[row.order[i]], out[i]) << i;
        EXPECT_EQ(0, queue.getCount());
        // Taking out handed the queue's reference over.
        for (PEvent* e : out)
            e->release();
        // The second release per event gives back the reference from makeEvent.
        for (PEvent* e : made)
            e->release();
    }
}

TEST(PEventQueue, TheQueueHoldsOneReferencePerEvent)
{
    PEventQueue queue;
    PEvent* event = makeEvent(1.0);
    queue.insertByTime(event);
    event->release();  // the queue's reference keeps it
    EXPECT_EQ(1.0, queue.getFirst()->getTime());
    queue.removeAll();
    EXPECT_EQ(0, queue.getCount());
    EXPECT_FALSE(queue.insertByTime(nullptr));
}

TEST(PEventQueueLocked, AClearWithNoOtherClearRunningEmptiesTheQueue)
{
    PEventQueueLocked queue;
    queue.insertByTime(makeEvent(1.0));
    queue.getFirst()->release();
    // The time 0.5 sorts before 1.0, so getFirst answers the new event and the release below drops
    // its creation reference. A later time would make that release hit the first event a second
    // time.
    queue.insertByTime(makeEvent(0.5));
    queue.getFirst()->release();
    queue.removeAll();
    EXPECT_EQ(0, queue.getCount());
    EXPECT_FALSE(queue.isClearPending());
}

TEST(PEventInterface, TimesAndTheNextQueuedEventThroughTheInterface)
{
    PEventQueue queue;
    PEvent* first = makeEvent(1.0);
    PEvent* second = makeEvent(2.0);
    first->setLength(0.5);
    first->setSecondaryTime(7.0);
    queue.insertByTime(first);
    queue.insertByTime(second);
    void* part = nullptr;
    ASSERT_EQ(kResultOk, first->queryInterface(PEventInterface::iid.bytes(), &part));
    PEventInterface* face = static_cast<PEventInterface*>(part);
    EXPECT_EQ(1.0, face->getTimeValue());
    EXPECT_EQ(0.5, face->getLengthValue());
    EXPECT_EQ(1.5, face->getEndTimeValue());
    EXPECT_EQ(7.0, face->getSecondaryTimeValue());
    // The successor is looked up for the event passed in, not for the one the call is made on:
    // asked about second, the last in the queue, the same face answers null.
    EXPECT_EQ(second->getInterface(), face->getNextEvent(face));
    EXPECT_EQ(nullptr, face->getNextEvent(second->getInterface()));
    EXPECT_EQ(nullptr, face->getNextEvent(nullptr));
    EXPECT_EQ(nullptr, face->getSourceInterface());
    // A source that offers no events' interface.
    CmBuffer* source = new CmBuffer(1);
    first->setSource(source);
    EXPECT_EQ(nullptr, face->getSourceInterface());
    first->setSource(nullptr);
    source->release();
    EXPECT_FALSE(face->reservedQuery(nullptr));
    // Gives back the reference that queryInterface handed out, before the events themselves are
    // released.
    face->release();
    queue.removeAll();
    first->release();
    second->release();
}

} // namespace
