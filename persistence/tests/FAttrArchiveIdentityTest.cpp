// The attribute archives' readers resolve each reference to the first object stored with its identifier;
// the comparisons this takes grow at most as n log n from n stored objects to ten times as many, however the
// file's identifiers fall (here all in one bucket of the identifier hash, id >> 4, at every table size).
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttrBinaryArchive.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FObjectList.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/attributes/FXmlReference.h"
#include "persistence/tests/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace attr_identity_test {

// Multiples of 16 * 51200: one bucket of every table of 50 * 4^k buckets (k up to 5) hashed by id >> 4.
uint64 crowdedId(int32 k) { return uint64(k + 1) * 16 * 51200; }

// n objects of class "CmObject" with ids crowdedId(k) and value k, then one more with the first id and value
// -1 (a later object of an identifier does not take its references); n references, to the objects in
// reverse order.
std::string xmlFile(int32 n)
{
    std::string text = "<Doc><list name=\"objs\" type=\"obj\">";
    for (int32 k = 0; k <= n; ++k)
        text += "<obj ID=\"" + std::to_string(crowdedId(k < n ? k : 0)) + "\" class=\"CmObject\"><int name=\"v\" value=\"" +
                std::to_string(k < n ? k : -1) + "\"/></obj>";
    text += "</list><list name=\"refs\" type=\"obj\">";
    for (int32 k = n - 1; k >= 0; --k)
        text += "<item value=\"" + std::to_string(crowdedId(k)) + "\"/>";
    return text + "</list></Doc>";
}

bool readXml(const std::string& text, FAttributes* into)
{
    auto stream = xmltest::streamOf(text);
    FAttrXmlArchive archive(stream, false);
    return archive.readObject("Doc", into);
}

// The same objects and references in the binary form.
bool readBinary(int32 n, FAttributes* into)
{
    auto stream = cmNew<FMemoryStream>();
    bool written = stream->writeInt32(2) && stream->writeStr("objs") && stream->writeUInt16(kAttrObject) &&
                   stream->writeUInt16(FAttrBinaryArchive::kTagObjectList) && stream->writeInt32(n + 1);
    for (int32 k = 0; written && k <= n; ++k)
        written = stream->writeUInt16(FAttrBinaryArchive::kTagInstance) && stream->writeStr("CmObject") &&
                  stream->writeUInt64(crowdedId(k < n ? k : 0)) && stream->writeInt32(1) && stream->writeStr("v") &&
                  stream->writeUInt16(kAttrInt) && stream->writeInt64(k < n ? k : -1);
    written = written && stream->writeStr("refs") && stream->writeUInt16(kAttrObject) &&
              stream->writeUInt16(FAttrBinaryArchive::kTagObjectList) && stream->writeInt32(n);
    for (int32 k = n - 1; written && k >= 0; --k)
        written = stream->writeUInt16(FAttrBinaryArchive::kTagReference) && stream->writeUInt64(crowdedId(k));
    EXPECT_TRUE(written);
    stream->rewind();
    FAttrBinaryArchive archive(stream, false);
    return archive.read(into);
}

// Every reference found the first object of its identifier: the objects hold the values 0 to n - 1 (and
// `extra` more after them), reference i names object i, or object n - 1 - i when `reversed`.
void expectResolved(FAttributes* read, int32 n, int32 extra, bool reversed)
{
    auto objects = cmCast<FObjectList>(read->getMemberObject("objs"));
    auto references = cmCast<FObjectList>(read->getMemberObject("refs"));
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(references, nullptr);
    ASSERT_EQ(objects->getCount(), n + extra);
    ASSERT_EQ(references->getCount(), n);
    for (int32 i = 0; i < n; ++i) {
        auto reference = cmCast<FXmlReference>(references->at(i));
        ASSERT_NE(reference, nullptr) << i;
        const int32 k = reversed ? n - 1 - i : i;
        auto target = cmCast<FXmlInstance>(reference->getTarget());
        ASSERT_EQ(target, objects->at(k)) << k;
        EXPECT_EQ(target->getAttributes()->getInt64Value("v"), k);
    }
}

TEST(FAttrArchiveIdentity, ReferencesResolveWithNLogNComparisons)
{
    struct Case
    {
        const char* form;
        std::function<bool(int32 n, FAttributes* into)> read;
    };
    const Case cases[] = {
        {"xml", [](int32 n, FAttributes* into) { return readXml(xmlFile(n), into); }},
        {"binary", readBinary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        auto stepsFor = [&](int32 count) {
            auto read = cmNew<FAttributes>();
            const int64 before = cmNodeSteps();
            EXPECT_TRUE(c.read(count, read));
            const int64 steps = cmNodeSteps() - before + count;
            expectResolved(read, count, 1, true);
            return steps;
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(stepsFor, 300, 10, shown)) << shown;
    }
}

// The writers check each object against those written before: n objects kept from a file (placeholders,
// with identifiers that crowd one bucket), each mentioned twice, are written with at most n log n
// comparisons, the second mention of each as a reference that reads back to the first.
TEST(FAttrArchiveIdentity, WritersFindWrittenObjectsWithNLogNComparisons)
{
    struct Case
    {
        const char* form;
        std::function<std::string(FAttributes* tree)> write;
        std::function<bool(const std::string& bytes, FAttributes* into)> read;
    };
    const Case cases[] = {
        {"xml",
         [](FAttributes* tree) {
             auto stream = cmNew<FMemoryStream>();
             FAttrXmlArchive archive(stream, true);
             EXPECT_TRUE(archive.writeObject("Doc", tree));
             return xmltest::contentsOf(stream);
         },
         readXml},
        {"binary",
         [](FAttributes* tree) {
             auto stream = cmNew<FMemoryStream>();
             FAttrBinaryArchive archive(stream, true);
             EXPECT_TRUE(archive.write(tree));
             return xmltest::contentsOf(stream);
         },
         [](const std::string& bytes, FAttributes* into) {
             auto stream = xmltest::streamOf(bytes);
             FAttrBinaryArchive archive(stream, false);
             return archive.read(into);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        auto stepsFor = [&](int32 count) {
            auto tree = cmNew<FAttributes>();
            for (int32 k = 0; k < count; ++k) {
                auto stored = cmNew<FAttributes>();
                stored->setInt("v", k);
                stored->incRef();
                auto placeholder = new FXmlInstance(crowdedId(k), "CmObject", stored);
                tree->addToObjectList("objs", placeholder, true);
                placeholder->incRef();
                tree->addToObjectList("refs", placeholder, true);
            }
            const int64 before = cmNodeSteps();
            const std::string bytes = c.write(tree);
            const int64 steps = cmNodeSteps() - before + count;
            auto read = cmNew<FAttributes>();
            EXPECT_TRUE(c.read(bytes, read));
            expectResolved(read, count, 0, false);
            return steps;
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(stepsFor, 300, 10, shown)) << shown;
    }
}

} // namespace attr_identity_test
