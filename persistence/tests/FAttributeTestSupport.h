// Helpers of the attribute tests: a plain COM-style object (no framework object) that counts its
// references, and the counted framework object of the archive tests.
#pragma once

#include "core/tests/CmArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace attrtest {

class ComObject : public FInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (FUID::equal(iid, FInterface::iid.bytes())) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return uint32(++count); }
    uint32 CM_COMCALL release() override { return uint32(--count); }
    int32 count = 1;
};

// Counts the live counted objects across a test.
struct LeakCheck
{
    int32 before = ArchTestCounted::alive();
    ~LeakCheck() { EXPECT_EQ(ArchTestCounted::alive(), before); }
};

} // namespace attrtest
