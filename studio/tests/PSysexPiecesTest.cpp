// Pieces of a system-exclusive message: every length, with and without its own F0, in the rooms of both
// output kinds, leaves whole and ends.
#include "studio/events/PSysexEvent.h"
#include "studio/midi/PSysexPieces.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CmRef<PSysexEvent> piecesTestMessage(uint32 length, bool withStart)
{
    // adopt() takes over the reference that new created, so the event goes away with its last
    // CmRef and needs no release() here.
    auto e = CmRef<PSysexEvent>::adopt(new PSysexEvent());
    // The mask keeps the middle bytes below 0x80, so F0 and F7 appear only at the ends. The start
    // is tested first: length 1 gives a lone F0 with a start and a lone F7 without.
    for (uint32 i = 0; i < length; ++i)
        e->append(i == 0 && withStart ? (uint8)0xF0 : i + 1 == length ? (uint8)0xF7 : (uint8)(i & 0x7F));
    return e;
}

} // namespace

TEST(PSysexPieces, EveryLengthLeavesWholeInFullPiecesAndEnds)
{
    for (uint32 room : {128u, 256u})
        for (bool withStart : {true, false})
            for (uint32 length : {1u, 2u, 3u, 127u, 128u, 129u, 255u, 256u, 257u, 300u, 600u}) {
                SCOPED_TRACE(testing::Message() << "room " << room << ", length " << length
                                                << (withStart ? " with F0" : " without F0"));
                CmRef<PSysexEvent> message = piecesTestMessage(length, withStart);
                std::vector<uint8> expected;
                // When the message lacks its F0, the pieces are expected to supply it, so 128
                // stored bytes become 129 sent bytes and need a second piece in a room of 128.
                if (!withStart)
                    expected.push_back(0xF0);
                expected.insert(expected.end(), message->getData(), message->getData() + length);

                PSysexPieces pieces;
                ASSERT_TRUE(pieces.start(message));
                std::vector<uint8> sent;
                std::vector<uint32> sizes;
                std::vector<uint8> piece(room);
                // The guard stops a sender that would not end. The longest case, 601 bytes in
                // rooms of 128, takes 5 pieces, far below 100.
                for (int32 guard = 0; pieces.isSending() && guard < 100; ++guard) {
                    const uint32 size = pieces.takeNext(piece.data(), room);
                    ASSERT_GT(size, 0u);
                    sizes.push_back(size);
                    sent.insert(sent.end(), piece.begin(), piece.begin() + size);
                }
                EXPECT_FALSE(pieces.isSending());
                EXPECT_EQ(expected, sent);
                // Division rounded up: for 601 bytes and room 128, (601 + 127) / 128 = 5. Only the
                // last piece may be shorter than the room.
                ASSERT_EQ((expected.size() + room - 1) / room, sizes.size());
                for (size_t i = 0; i + 1 < sizes.size(); ++i)
                    EXPECT_EQ(room, sizes[i]);
                EXPECT_EQ(0u, pieces.takeNext(piece.data(), room));
            }
}

TEST(PSysexPieces, AnEmptyMessageIsRefusedAndDroppingEndsTheMessage)
{
    PSysexPieces pieces;
    auto empty = CmRef<PSysexEvent>::adopt(new PSysexEvent());
    EXPECT_FALSE(pieces.start(empty));
    EXPECT_FALSE(pieces.start(nullptr));
    EXPECT_FALSE(pieces.isSending());

    CmRef<PSysexEvent> message = piecesTestMessage(300, true);
    ASSERT_TRUE(pieces.start(message));
    uint8 piece[128];
    // A room of 0 yields nothing but does not end the message: the next call still delivers a full
    // piece.
    EXPECT_EQ(0u, pieces.takeNext(piece, 0));
    EXPECT_EQ(128u, pieces.takeNext(piece, 128));
    pieces.drop();
    EXPECT_FALSE(pieces.isSending());
    EXPECT_EQ(nullptr, pieces.getMessage());

    // A new message starts from its first byte.
    ASSERT_TRUE(pieces.start(message));
    EXPECT_EQ(128u, pieces.takeNext(piece, 128));
    // Byte 128 of this message is 128 & 0x7F = 0, so finding F0 here proves a restart and not a
    // continuation after the dropped piece.
    EXPECT_EQ(0xF0, piece[0]);
}
