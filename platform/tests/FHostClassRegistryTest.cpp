/*
 * Tests the registry through which components obtain host objects by identifier, and the wrappers
 * that present framework objects to them. Registrations are queued by static registrars and take
 * effect when the queue is run; after that a request finds the first entry with the same
 * identifier. Some identifiers lead to one shared object, others to a new object owned by the
 * caller. Wrappers are looked up by class name, moving up the base classes until an entry fits.
 * Both registries last for the whole process, so the order of steps within the tests matters.
 */
#include "persistence/attributes/FAttributeSetInterface.h"
#include "persistence/attributes/FAttributes.h"
#include "core/CmClassRecord.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostContext.h"
#include "platform/components/UHostList.h"
#include "platform/files/FNFileIterator.h"
#include "platform/files/FNFileSystemInterface.h"

#include <gtest/gtest.h>

namespace {

const FUID kHostTestIid(0x4057C1A5, 1, 2, 3);

// A host object that lives for the whole run and counts nothing.
class HostTestSingleton : public FInterface
{
public:
    // Answers itself for any identifier. Together with the constant counts below this lets a
    // global object be handed out and released without ever being deleted.
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = this;
        return kResultOk;
    }
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
};

// Two objects, so that the address alone tells which registration was served.
HostTestSingleton gHostTestFirst, gHostTestSecond;

// Constructed during static initialisation, this just queues the function. Both entries use one
// identifier on purpose, to show that the earlier one is found.
FHostClassRegistrar gHostTestRegistrar([] {
    registerHostClass(kHostTestIid.bytes(), [] { return static_cast<FInterface*>(&gHostTestFirst); });
    registerHostClass(kHostTestIid.bytes(), [] { return static_cast<FInterface*>(&gHostTestSecond); });
});

} // namespace

TEST(FHostClassRegistry, RegistrationsRunOnceAndTheFirstEntryWins)
{
    // Starts non-null so that the check below proves a failed request writes null. The result is 1
    // for failure and 0 for success.
    void* obj = &obj;
    // Holds only as long as nothing in this process has run the queue before.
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
    // An entry exists now, but a null object still counts as failure, just as a missing entry
    // does.
    EXPECT_EQ(hostCreateInstance(unknown.bytes(), &obj), 1);

    // The component registry, the native file system, its iterator and the host's own objects.
    EXPECT_EQ(getHostClassInstance(FComponentRegistryInterface::iid.bytes()),
              FComponentRegistry::instance()->getInterface());
    // Both identifiers of the interface lead to the same shared object, so nothing is released
    // here.
    for (const FUID* iid : {&FNFileSystemInterface::iid, &FNFileSystemInterface::iid2})
        EXPECT_EQ(getHostClassInstance(iid->bytes()), FNFileSystemInterface::instance());
    EXPECT_EQ(getHostClassInstance(FHostObjectComparer::iid.bytes()), FHostObjectComparer::instance());
    for (const FUID* iid : {&FNFileIteratorInterface::iid, &UHostList::iid}) {
        FInterface* made = getHostClassInstance(iid->bytes());
        ASSERT_NE(made, nullptr);
        FInterface* second = getHostClassInstance(iid->bytes());
        // Compared while both objects are alive; after a release the second could be given the
        // same address. Each release then answers 0, so the caller held the sole reference.
        EXPECT_NE(made, second); // a new object each time
        EXPECT_EQ(made->release(), 0u);
        EXPECT_EQ(second->release(), 0u);
    }

    // The attribute containers and value sets are offered to components; each request makes a new one.
    FInterface* attributes = nullptr;
    ASSERT_EQ(hostCreateInstance(FAttributesInterface::iid.bytes(), reinterpret_cast<void**>(&attributes)), 0);
    FAttributes* container = static_cast<FAttributes*>(castInterface(attributes, "FAttributes"));
    ASSERT_NE(container, nullptr);
    // Still 1 after the cast, so castInterface added no reference. The release of "attributes"
    // below therefore destroys the object, and "container" must not be used after it.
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

namespace {

// Classes with records of their own, to wrap for components.
class HostWrapBase : public CmObject
{
    CM_CLASS(HostWrapBase, CmObject)
public:
    HostWrapBase() {}
};

class HostWrapMiddle : public HostWrapBase
{
    CM_CLASS(HostWrapMiddle, HostWrapBase)
public:
    HostWrapMiddle() {}
};

class HostWrapLeaf : public HostWrapMiddle
{
    CM_CLASS(HostWrapLeaf, HostWrapMiddle)
public:
    HostWrapLeaf() {}
};

// Without a record of its own: wrapped as its registered base.
class HostWrapUnregistered : public HostWrapMiddle
{
    CM_CLASS_UNREGISTERED(HostWrapUnregistered, HostWrapMiddle)
public:
    HostWrapUnregistered() {}
};

// Gives the three classes their records; HostWrapUnregistered is left out on purpose.
CM_REGISTER_CLASS(HostWrapBase, 0);
CM_REGISTER_CLASS(HostWrapMiddle, 0);
CM_REGISTER_CLASS(HostWrapLeaf, 0);

// Each wrapper answers its own face and notes the object it wrapped.
HostTestSingleton gWrapFaces[3];
// Reset before each request, so an object left from an earlier one can't pass for the current one.
CmObject* gWrapped = nullptr;

// The template argument picks the face, giving a separate plain function for each registration.
template <int N> FInterface* hostTestWrap(CmObject* object)
{
    gWrapped = object;
    return &gWrapFaces[N];
}

} // namespace

TEST(FHostClassRegistry, WrappersServeTheNearestClass)
{
    HostWrapBase base;
    HostWrapMiddle middle;
    HostWrapLeaf leaf;
    HostWrapUnregistered unregistered;
    CmObject plain;
    // Without any wrapper nothing is wrapped.
    EXPECT_EQ(createHostWrapper(&base), nullptr);

    // HostWrapMiddle gets no entry under its exact name, so its objects fall back to the wrapper
    // of HostWrapBase. A leaf finds its own entry first, and a plain CmObject lies above all
    // entries and gets null.
    registerHostWrapper("HostWrapBase", hostTestWrap<0>);
    registerHostWrapper("HostWrapLeaf", hostTestWrap<1>);
    registerHostWrapper("HostWrapBase", hostTestWrap<2>);  // never reached: the first entry serves
    registerHostWrapper("hostwrapmiddle", hostTestWrap<2>); // names compare exactly
    struct Case
    {
        CmObject* object;
        FInterface* face;
    } cases[] = {
        {&base, &gWrapFaces[0]},   {&middle, &gWrapFaces[0]}, {&leaf, &gWrapFaces[1]},
        {&unregistered, &gWrapFaces[0]}, {&plain, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->getClassName());
        gWrapped = nullptr;
        EXPECT_EQ(createHostWrapper(c.object), c.face);
        // The wrapper receives the original object, even when the entry belongs to a base class;
        // without a match no wrapper is called.
        EXPECT_EQ(gWrapped, c.face ? c.object : nullptr);
    }
    EXPECT_EQ(createHostWrapper(nullptr), nullptr);

    FWrapperEntry entry("HostWrapBase", hostTestWrap<0>);
    EXPECT_TRUE(entry.isTypeOf("FWrapperEntry"));
    EXPECT_TRUE(entry.isTypeOf("CmObject"));
    EXPECT_STREQ(entry.getClassName(), "FWrapperEntry");
}

TEST(FHostClassRegistry, EntriesCompareByIdentifier)
{
    FUID a(1, 2, 3, 4), b(1, 2, 3, 5);
    // The entries named first and same have different getters and still compare equal: the
    // identifier alone decides. The other one differs in its last number, 5 instead of 4.
    FHostClassEntry first(a.bytes(), nullptr), same(a.bytes(), [] { return static_cast<FInterface*>(nullptr); }),
        other(b.bytes(), nullptr);
    EXPECT_TRUE(first.isEqual(&same));
    EXPECT_FALSE(first.isEqual(&other));
    EXPECT_TRUE(first.matches(a.bytes()));
    EXPECT_FALSE(first.matches(b.bytes()));
    CmObject plain;
    // An object of another class is simply unequal and isn't read as an entry.
    EXPECT_FALSE(first.isEqual(&plain));
    EXPECT_TRUE(first.isEqual(&first));
    EXPECT_STREQ(first.getClassName(), "FHostClassEntry");
    EXPECT_TRUE(first.isTypeOf("CmObject"));
}
