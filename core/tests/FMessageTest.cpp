// Named messages: names, typed values, the component view, copies, and the binary form, including its
// robustness against truncated and corrupted input.
#include "core/FMessage.h"
#include "core/tests/CmArchiveTestSupport.h"
#include "persistence/tests/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks a message against its own getters, its component view and its binary form. The binary
// tests share one road: a message is saved through an archive into a memory stream, its bytes are
// kept as a string that a test may edit, and a second archive reads them into a new message. The
// tests that make counted objects compare the number alive with a count taken earlier in the same
// test, so a leaked or doubly released value shows up as a difference.
std::string messageTestSaved(FMessage& message)
{
    FMemoryStream stream;
    {
        // The inner block ends the archive before the stream is read, so whatever the archive does
        // as it ends is already in the bytes.
        archtest::TestArchive out(&stream, true);
        EXPECT_TRUE(message.save(out));
    }
    return streamtest::contentsOf(stream);
}

// Loads the bytes into a new message; the message (or null when the load failed) goes to the caller.
CmRef<FMessage> messageTestLoaded(const std::string& bytes, bool* ok = nullptr)
{
    FMemoryStream stream;
    streamtest::fill(stream, bytes);
    CmRef<FMessage> message = cmNew<FMessage>();
    bool loaded;
    {
        archtest::TestArchive in(&stream, false);
        loaded = message->load(in);
    }
    if (ok)
        *ok = loaded;
    // A failed load gives null, and the partly filled message goes with the local reference.
    // Callers must check ok before they use the result.
    return loaded ? message : CmRef<FMessage>();
}

} // namespace

TEST(FMessage, NamesAndValues)
{
    CmRef<FMessage> m = cmNew<FMessage>("Interpret");
    EXPECT_TRUE(m->isNamed("Interpret"));
    EXPECT_FALSE(m->isNamed("interpret")) << "the default case mode is case-sensitive";
    EXPECT_FALSE(m->isNamed(""));
    // Null counts as the empty name: it does not match a named message, but it does match the
    // unnamed one below.
    EXPECT_FALSE(m->isNamed(nullptr));
    CmRef<FMessage> unnamed = cmNew<FMessage>();
    EXPECT_STREQ(unnamed->getName(), "");
    EXPECT_TRUE(unnamed->isNamed(""));
    EXPECT_TRUE(unnamed->isNamed(nullptr));
    unnamed->setName("Later");
    EXPECT_TRUE(unnamed->isNamed("Later"));

    // The value needs more than 32 bits, so a narrowing anywhere on the way would show.
    EXPECT_TRUE(m->setInt("count", 1234567890123LL));
    EXPECT_TRUE(m->setFloat("ratio", 0.25));
    char text[] = "hello";
    EXPECT_TRUE(m->setString("text", text));
    text[0] = 'j';
    // Reading skips the leading blanks, takes the sign and digits, and stops at the first other
    // character, which leaves -42.
    EXPECT_TRUE(m->setString("number", "  -42 apples"));
    EXPECT_EQ(m->getInt("count"), 1234567890123LL);
    EXPECT_DOUBLE_EQ(m->getFloat("ratio"), 0.25);
    EXPECT_STREQ(m->getString("text"), "hello") << "set copies the text";
    EXPECT_EQ(m->getInt("number"), -42) << "a text reads as a decimal number";
    // An absent number reads as 0, just like a stored 0; hasAttribute tells the two apart.
    EXPECT_EQ(m->getInt("absent"), 0);
    EXPECT_EQ(m->getFloat("absent"), 0.0);
    EXPECT_EQ(m->getString("absent"), nullptr);
    EXPECT_EQ(m->getObject("count"), nullptr) << "not an object";
    EXPECT_TRUE(m->setInt("count", 7));
    EXPECT_EQ(m->getInt("count"), 7) << "set replaces";

    // Objects: owned values take over the reference, others only point.
    const int32 alive = ArchTestCounted::alive();
    ArchTestCounted* kept = new ArchTestCounted(1);
    EXPECT_TRUE(m->setObject("kept", kept, false));
    // The message takes over the only reference here, so the test must not release this object
    // itself.
    EXPECT_TRUE(m->setObject("owned", new ArchTestCounted(2), true));
    EXPECT_EQ(m->getObject("kept"), kept);
    EXPECT_EQ(kept->getRefCount(), 1);
    EXPECT_EQ(static_cast<ArchTestCounted*>(m->getObject("owned"))->value, 2);
    EXPECT_TRUE(m->removeAttribute("owned"));
    // Two objects were made since the count was taken; only kept is left.
    EXPECT_EQ(ArchTestCounted::alive(), alive + 1) << "the owned object went with its value";
    EXPECT_FALSE(m->removeAttribute("owned"));
    int marker = 0;
    EXPECT_TRUE(m->setPointer("raw", &marker));
    EXPECT_EQ(m->getPointer("raw"), &marker);
    EXPECT_TRUE(m->hasAttribute("raw"));
    EXPECT_FALSE(m->hasAttribute("owned"));

    // A copy has the name and the values.
    CmRef<FMessage> copy = CmRef<FMessage>::adopt(static_cast<FMessage*>(m->clone()));
    EXPECT_TRUE(copy->isNamed("Interpret"));
    EXPECT_EQ(copy->getInt("count"), 7);
    EXPECT_STREQ(copy->getString("text"), "hello");
    EXPECT_EQ(copy->getRefCount(), 1);
    // The entry in m holds no reference, so it has to go before the decRef below deletes the
    // object it points to.
    m->removeAttribute("kept");
    copy->removeAttribute("kept");
    kept->decRef();
}

TEST(FMessage, ComponentViewSharesTheCount)
{
    CmRef<FMessage> m = cmNew<FMessage>();
    void* obj = nullptr;
    ASSERT_EQ(m->queryInterface(FMessageInterface::iid.bytes(), &obj), kResultOk);
    FMessageInterface* face = static_cast<FMessageInterface*>(obj);
    EXPECT_EQ(face, m->getInterface());
    EXPECT_EQ(m->getRefCount(), 2);
    // The query added the second reference, and this gives it back. The interface stays usable
    // afterwards because m still holds the message.
    face->release();
    EXPECT_EQ(m->getRefCount(), 1);
    EXPECT_EQ(FMessage::fromInterface(face), m.get());
    EXPECT_EQ(castInterface(face, "CmObject"), static_cast<CmObject*>(m.get()));
    EXPECT_EQ(FMessage::fromInterface(nullptr), nullptr);

    EXPECT_STREQ(face->getName(), "");
    EXPECT_EQ(face->setName("Component"), kResultOk);
    EXPECT_TRUE(face->isNamed("Component"));
    EXPECT_EQ(face->setInt("i", 5), kResultOk);
    EXPECT_EQ(face->setFloat("f", 1.5), kResultOk);
    EXPECT_EQ(face->setString("s", "text"), kResultOk);
    int64 i = -1;
    double f = -1;
    EXPECT_EQ(face->getInt("i", &i), kResultOk);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(face->getFloat("f", &f), kResultOk);
    EXPECT_EQ(f, 1.5);
    EXPECT_STREQ(face->getString("s"), "text");
    // An absent name still writes the output: i goes from 5 to 0. The result code is what
    // separates this from a stored 0.
    EXPECT_EQ(face->getInt("none", &i), kResultFalse);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(face->getFloat("none", &f), kResultFalse);
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(face->getString("none"), nullptr);
    EXPECT_EQ(m->getInt("i"), 5);

    void* other = nullptr;
    // Asking for CmObject adds no reference, unlike the query for the message interface above: the
    // count below is still 1, so other must not be released.
    EXPECT_EQ(face->queryInterface(CmObject::iid.bytes(), &other), kResultOk);
    EXPECT_EQ(other, static_cast<CmObject*>(m.get()));
    EXPECT_EQ(m->getRefCount(), 1);
}

TEST(FMessage, BinaryFormLeavesOutRawPointersAndSkipsUnknownClasses)
{
    CmRef<FMessage> m = cmNew<FMessage>("Saved");
    m->setInt("i", -3);
    m->setFloat("f", 2.5);
    m->setString("s", "words");
    int marker = 0;
    m->setPointer("p", &marker);
    m->setObject("o", new ArchTestCounted(12), true);
    m->setObject("plain", new CmObject(), true);

    const std::string bytes = messageTestSaved(*m);
    bool ok = false;
    CmRef<FMessage> back = messageTestLoaded(bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(back->isNamed("Saved"));
    EXPECT_EQ(back->getInt("i"), -3);
    EXPECT_EQ(back->getFloat("f"), 2.5);
    EXPECT_STREQ(back->getString("s"), "words");
    EXPECT_FALSE(back->hasAttribute("p")) << "raw pointers are never written";
    ArchTestCounted* o = cmCast<ArchTestCounted>(back->getObject("o"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->value, 12);
    EXPECT_TRUE(back->hasAttribute("plain"));

    // An entry whose class no record carries is skipped; the others stay.
    std::string renamed = bytes;
    size_t at = renamed.find("CmObject");
    ASSERT_NE(at, std::string::npos);
    // Offset 7 is the last letter, so the name becomes CmObjecX. Its length is unchanged, which
    // keeps the rest of the data in place.
    renamed[at + 7] = 'X';
    back = messageTestLoaded(renamed, &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(back->hasAttribute("plain"));
    EXPECT_EQ(back->getInt("i"), -3);
    EXPECT_NE(back->getObject("o"), nullptr);

    // A message without values is the name and a count of 0.
    CmRef<FMessage> bare = cmNew<FMessage>("N");
    // The first four bytes hold the length 2, low byte first, for N and its terminating zero; the
    // last four are the count. The explicit size 10 is needed because the text contains zeros.
    EXPECT_EQ(messageTestSaved(*bare), std::string("\x02\0\0\0N\0\0\0\0\0", 10));
}

TEST(FMessage, TruncatedAndCorruptedInputFailsCleanly)
{
    CmRef<FMessage> m = cmNew<FMessage>("Network");
    m->setInt("sequence", 99);
    m->setFloat("gain", -6.5);
    m->setString("path", "C:\\Presets\\Lead.fxp");
    m->setObject("payload", new ArchTestCounted(5), true);
    m->setString("empty", "");
    const std::string whole = messageTestSaved(*m);
    // Counted while m holds its payload, so that object belongs to the baseline.
    const int32 alive = ArchTestCounted::alive();

    // Every cut short of the end fails.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        // Starts as true, so the check passes only if the load itself reported failure.
        bool ok = true;
        messageTestLoaded(whole.substr(0, cut), &ok);
        EXPECT_FALSE(ok) << "cut at " << cut;
    }
    EXPECT_EQ(ArchTestCounted::alive(), alive);

    // Deterministic corruption: overwritten bytes, huge lengths and counts. A load either succeeds or
    // fails; it never crashes, hangs or leaks.
    uint32 seed = 20240611u;
    // The sequence is the same on every run. The low 8 bits are dropped because they repeat after
    // short cycles, which would show in the small remainders taken below.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const uint8 special[] = {0x00, 0xFF, 0x7F, 0x80, 0x01};
    int32 loaded = 0, failed = 0;
    for (int32 round = 0; round < 3000; ++round) {
        std::string bytes = whole;
        int32 changes = 1 + int32(next() % 4);
        for (int32 c = 0; c < changes; ++c) {
            size_t pos = next() % bytes.size();
            // About two thirds of the changes take a value from the table, the others an arbitrary
            // byte. A position may be hit twice.
            bytes[pos] = char(next() % 3 ? special[next() % 5] : uint8(next()));
        }
        // About one round in four is also cut, to any length from 0 to one byte short.
        if (next() % 4 == 0)
            bytes.resize(next() % bytes.size());
        bool ok = false;
        CmRef<FMessage> back = messageTestLoaded(bytes, &ok);
        ok ? ++loaded : ++failed;
    }
    EXPECT_GT(failed, 0);
    // Both outcomes must occur, otherwise the rounds would exercise only one of the two ways a
    // load can end.
    EXPECT_GT(loaded, 0);
    EXPECT_EQ(ArchTestCounted::alive(), alive);
}
