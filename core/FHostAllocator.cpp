/*
 * Serves the host's memory interface from the C heap through one static object, which answers
 * queries for the base identifier and its own, and hands itself out without counting, since it is
 * never freed through release.
 */
#include "core/FHostAllocator.h"

#include <cstdlib>

namespace {

class ProcessAllocator : public FHostAllocator
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (matches(iid, kUnknownWords) || matches(iid, iidWords)) {
            *obj = static_cast<FHostAllocator*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    // malloc(0) may return null, which a caller would take for a failure, so a request for 0 bytes
    // asks for 1.
    void* CM_COMCALL allocate(uint32 size) override { return std::malloc(size ? size : 1); }
    void CM_COMCALL free(void* memory) override { std::free(memory); }

private:
    static constexpr uint32 kUnknownWords[4] = {0x00000000, 0x00000000, 0xC0000000, 0x00000046};

    static bool matches(const FUIDBytes iid, const uint32 (&w)[4])
    {
        return FUID::equal(iid, FUID(w[0], w[1], w[2], w[3]).bytes());
    }
};

} // namespace

FHostAllocator* FHostAllocator::instance()
{
    static ProcessAllocator allocator;
    return &allocator;
}
