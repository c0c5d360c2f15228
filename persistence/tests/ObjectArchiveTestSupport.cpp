/*
 * Stores and reloads a small class hierarchy through an archive, and damages byte strings for
 * reader tests. Derived save and load run the base version first, so the value precedes the leaf's
 * extra or the node's count and children, and both directions must keep that order. The switches
 * and counters are process-wide statics; the failure switches are tested in the base before it
 * touches the stream, so they stop leaves and nodes too.
 */
#include "persistence/tests/ObjectArchiveTestSupport.h"

#include "core/CmClassRecord.h"
#include "persistence/streams/FStream.h"

namespace objarchivetest {

Switches& switches()
{
    static Switches s;
    return s;
}

int& liveObjects()
{
    static int n = 0;
    return n;
}

int& madeObjects()
{
    static int n = 0;
    return n;
}

bool ArcTestBase::save(FArchive& archive)
{
    if (switches().failSave)
        return false;
    archive.getStream()->writeInt32(value);
    return archive.getStatus() == 0;
}

bool ArcTestBase::load(FArchive& archive)
{
    if (switches().failLoad)
        return false;
    archive.getStream()->readInt32(&value);
    return archive.getStatus() == 0;
}

bool ArcTestLeaf::save(FArchive& archive)
{
    if (!ArcTestBase::save(archive))
        return false;
    archive.getStream()->writeInt32(extra);
    return archive.getStatus() == 0;
}

bool ArcTestLeaf::load(FArchive& archive)
{
    loadedTag = archive.getTag();
    if (!ArcTestBase::load(archive))
        return false;
    // With shortLoad the stored extra stays unread in the stream, the member keeps its constructor
    // value, and the load still reports success.
    if (!switches().shortLoad)
        archive.getStream()->readInt32(&extra);
    return archive.getStatus() == 0;
}

ArcTestNode::~ArcTestNode()
{
    // Each non-null entry holds one reference, taken in add or handed over by readObject in load,
    // which is why load does not call incRef.
    for (CmObject* child : children)
        if (child)
            child->decRef();
}

void ArcTestNode::add(CmObject* child)
{
    if (child)
        child->incRef();
    children.push_back(child);
}

bool ArcTestNode::save(FArchive& archive)
{
    if (!ArcTestBase::save(archive))
        return false;
    archive.getStream()->writeInt32(int32(children.size()));
    for (CmObject* child : children)
        if (!archive.writeObject(child))
            return false;
    return archive.getStatus() == 0;
}

bool ArcTestNode::load(FArchive& archive)
{
    if (!ArcTestBase::load(archive))
        return false;
    int32 count = 0;
    if (!archive.getStream()->readInt32(&count) || count < 0 || count > 10000)
        return false;
    // A child that is this node or one of its ancestors still loading would make a reference cycle.
    loading = true;
    bool ok = true;
    for (int32 i = 0; i < count && ok && archive.getStatus() == 0; ++i) {
        CmObject* child = archive.readObject("CmObject");
        // The refused child is not stored, so its reference must be dropped here; children already
        // stored are left for the destructor. A null child is kept as an entry.
        if (child && child->isTypeOf("ArcTestNode") && static_cast<ArcTestNode*>(child)->loading) {
            child->decRef();
            ok = false;
        } else {
            children.push_back(child);
        }
    }
    loading = false;
    return ok && archive.getStatus() == 0;
}

std::string mutate(const std::string& input, uint32& seed)
{
    // Advances the caller's seed, so successive calls continue one repeatable sequence. The low
    // eight bits are dropped because they repeat with short periods. From seed 0 the first draw is
    // 1013904223 >> 8 = 3960563, remainder 3 by 4, giving four rounds.
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::string out = input;
    int rounds = 1 + int(next() % 4);
    // Truncating or erasing can empty the string, and the remainder by its size would then divide
    // by zero.
    for (int r = 0; r < rounds && !out.empty(); ++r) {
        size_t at = next() % out.size();
        switch (next() % 6) {
        case 0: out[at] = char(out[at] ^ (1 << (next() % 8))); break;
        case 1: out[at] = char(next()); break;
        case 2: out.resize(at); break;
        case 3: { // a 32-bit field set to an extreme value
            static const uint32 extremes[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 4, 0x80000004u};
            uint32 v = extremes[next() % 7];
            for (size_t k = 0; k < 4 && at + k < out.size(); ++k)
                out[at + k] = char(v >> (8 * k));
            break;
        }
        case 4: out.insert(at, out.substr(at, next() % 16)); break;
        default: out.erase(at, next() % 8); break;
        }
    }
    return out;
}

CM_REGISTER_CLASS(ArcTestBase, 7);
CM_REGISTER_CLASS(ArcTestLeaf, 3);
CM_REGISTER_CLASS(ArcTestNode, 1);

} // namespace objarchivetest
