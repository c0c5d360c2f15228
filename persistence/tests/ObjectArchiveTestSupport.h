// Small classes for the object archive tests: a base with one value, a leaf of version 3, and a node
// that writes its children as sub-objects. Live instances are counted so that tests see leaks and
// double releases; switches make save or load fail or read less than was written.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/tests/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace objarchivetest {

struct Switches
{
    bool failSave = false;
    bool failLoad = false;
    bool shortLoad = false; // load reads the value only
};
Switches& switches();
int& liveObjects();
int& madeObjects(); // every test object ever constructed

class ArcTestBase : public CmObject
{
    CM_CLASS(ArcTestBase, CmObject)
public:
    explicit ArcTestBase(int32 value = 0) : value(value)
    {
        ++liveObjects();
        ++madeObjects();
    }
    ArcTestBase(const ArcTestBase& other) : CmObject(other), value(other.value)
    {
        ++liveObjects();
        ++madeObjects();
    }
    ~ArcTestBase() { --liveObjects(); }
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    int32 value;
};

class ArcTestLeaf : public ArcTestBase
{
    CM_CLASS(ArcTestLeaf, ArcTestBase)
public:
    explicit ArcTestLeaf(int32 value = 0) : ArcTestBase(value), extra(0x11223344) {}
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    int32 extra;
    int32 loadedTag = -1;
};

// Children written after the value and a count; each child may be null or a back reference.
class ArcTestNode : public ArcTestBase
{
    CM_CLASS(ArcTestNode, ArcTestBase)
public:
    explicit ArcTestNode(int32 value = 0) : ArcTestBase(value) {}
    ~ArcTestNode();
    void add(CmObject* child); // takes a reference of its own
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    std::vector<CmObject*> children;
    bool loading = false;
};

inline std::string bytesOf(FMemoryStream& stream)
{
    return stream.getData() ? std::string(reinterpret_cast<const char*>(stream.getData()), size_t(stream.getSize()))
                            : std::string();
}

// Counted text as streams write it.
inline std::string countedText(const char* text)
{
    uint32 n = uint32(std::char_traits<char>::length(text)) + 1;
    std::string out(reinterpret_cast<const char*>(&n), 4);
    out.append(text, n);
    return out;
}

inline std::string le32(uint32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string le16(uint16 v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

using streamtest::streamOf;

// Fixture base: every test starts with the switches off and must end with as many test objects alive as
// it started with.
class LeakCheckedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        switches() = Switches();
        liveAtStart = liveObjects();
    }
    void TearDown() override
    {
        switches() = Switches();
        EXPECT_EQ(liveObjects(), liveAtStart) << "objects leaked or released twice";
    }

    int liveAtStart = 0;
};

// Fixed-seed byte mutations: each round flips, overwrites, truncates or duplicates a little.
std::string mutate(const std::string& input, uint32& seed);

} // namespace objarchivetest
