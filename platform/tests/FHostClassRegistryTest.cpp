#include "persistence/attributes/FAttributeSetInterface.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/components/FHostClassRegistry.h"

#include <gtest/gtest.h>

namespace {

const FUID kHostTestIid(0x4057C1A5, 1, 2, 3);

// A host object that lives for the whole run and counts nothing.
class HostTestSingleton : public FInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = this;
        return kResultOk;
    }
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
};

HostTestSingleton gHostTestFirst, gHostTestSecond;

FHostClassRegistrar gHostTestRegistrar([] {
    registerHostClass(kHostTestIid.bytes(), [] { return static_cast<FInterface*>(&gHostTestFirst); });
    registerHostClass(kHostTestIid.bytes(), [] { return static_cast<FInterface*>(&gHostTestSecond); });
});

} // namespace

TEST(FHostClassRegistry, RegistrationsRunOnceAndTheFirstEntryWins)
{
    void* obj = &obj;
    EXPECT_EQ(hostCreateInstance(kHostTestIid.bytes(), &obj), 1); // the queue has not run yet
    EXPECT_EQ(obj, nullptr);
    runHostClassRegistrations();
    EXPECT_EQ(hostCreateInstance(kHostTestIid.bytes(), &obj), 0);
    EXPECT_EQ(obj, &gHostTestFirst);
    runHostClassRegistrations(); // the queue is gone: nothing is registered twice
    disposeHostClassRegistrars();
    EXPECT_EQ(getHostClassInstance(kHostTestIid.bytes()), &gHostTestFirst);
    FUID unknown(0x4057C1A5, 9, 9, 9);
    EXPECT_EQ(hostCreateInstance(unknown.bytes(), &obj), 1);
    EXPECT_EQ(obj, nullptr);
    // A getter that answers null is passed on.
    registerHostClass(unknown.bytes(), [] { return static_cast<FInterface*>(nullptr); });
    EXPECT_EQ(hostCreateInstance(unknown.bytes(), &obj), 1);

    // The attribute containers and value sets are offered to components; each request makes a new one.
    FInterface* attributes = nullptr;
    ASSERT_EQ(hostCreateInstance(FAttributesInterface::iid.bytes(), reinterpret_cast<void**>(&attributes)), 0);
    FAttributes* container = static_cast<FAttributes*>(castInterface(attributes, "FAttributes"));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getRefCount(), 1);
    FInterface* another = getHostClassInstance(FAttributesInterface::iid.bytes());
    EXPECT_NE(another, attributes);
    another->release();
    EXPECT_EQ(attributes->release(), 0u);
    for (const FUID* iid : {&FAttributeSetInterface::iid, &FAttributeSetInterface::iid2}) {
        auto set = static_cast<FAttributeSetInterface*>(getHostClassInstance(iid->bytes()));
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->isEmpty());
        EXPECT_EQ(set->release(), 0u);
    }
}
