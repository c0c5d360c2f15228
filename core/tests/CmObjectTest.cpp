/*
 * Exercises the object base, its class records, the registry that finds and creates classes by
 * name, and the counting smart pointer. The test classes form a chain from CmObject through
 * TestShape to TestCircle, beside an abstract class that cannot be created. TestShape and
 * TestAbstract are registered at file scope, so the tests can ask for them by name, while
 * TestCircle stays without a record. The destructors of TestShape and TestCircle add to one shared
 * counter, so a test that reads the counter sets it to zero first.
 */
#include "core/CmClassRecord.h"
#include "core/CmObject.h"
#include "core/CmRef.h"

#include <gtest/gtest.h>

namespace {

int gDestroyed = 0;

class TestShape : public CmObject
{
    CM_CLASS(TestShape, CmObject)
public:
    TestShape() = default;
    // Written out by hand, so a new field has to be added here too, or a copy would start with
    // that field's default.
    TestShape(const TestShape& other) : CmObject(other), size(other.size) {}
    ~TestShape() { ++gDestroyed; }
    int size = 0;
};
CM_REGISTER_CLASS(TestShape, 3);

class TestCircle : public TestShape
{
    CM_CLASS_UNREGISTERED(TestCircle, TestShape)
public:
    // Runs before the base destructor, which counts as well: one destroyed circle adds 2 to
    // gDestroyed.
    ~TestCircle() { ++gDestroyed; }
};

class TestAbstract : public CmObject
{
    CM_CLASS(TestAbstract, CmObject)
public:
    // Nothing can construct this class, so its record offers no factory and creating by its name
    // gives null.
    virtual void pure() = 0;
};
CM_REGISTER_CLASS(TestAbstract, 0);

// How a COM client sees an object: a pointer to a table of stdcall entries.
typedef tresult(__attribute__((stdcall)) * QueryFn)(void*, const char*, void**);
typedef uint32(__attribute__((stdcall)) * CountFn)(void*);

struct RawCom
{
    // Must be the address of the interface part, whose first word points to the table: slot 0
    // queries, slot 1 adds a reference, slot 2 releases one.
    void* self;
    void** vtable() const { return *reinterpret_cast<void***>(self); }
    tresult query(const FUID& iid, void** out) const { return reinterpret_cast<QueryFn>(vtable()[0])(self, iid, out); }
    uint32 addRef() const { return reinterpret_cast<CountFn>(vtable()[1])(self); }
    uint32 release() const { return reinterpret_cast<CountFn>(vtable()[2])(self); }
};

} // namespace

TEST(CmObject, ComEntriesThroughTheRawTable)
{
    gDestroyed = 0;
    TestShape* shape = new TestShape();
    // The cast comes before the conversion to void*, which adjusts nothing: it selects the address
    // whose first word is the interface's table.
    RawCom com{static_cast<FInterface*>(shape)};

    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(com.query(CmObject::iid, &out), kResultOk);
    EXPECT_EQ(out, shape);
    EXPECT_EQ(shape->getRefCount(), 1) << "the zero identifier adds no reference";

    EXPECT_EQ(com.query(FInterface::iid, &out), kResultOk);
    EXPECT_EQ(out, static_cast<FInterface*>(shape));
    EXPECT_EQ(shape->getRefCount(), 2);

    FUID other(1, 2, 3, 4);
    // Neither null nor an object, so the null found afterwards must have been written by the
    // failing query.
    out = reinterpret_cast<void*>(1);
    // 0x80004002 is COM's E_NOINTERFACE; the unsigned cast compares the bits whatever the sign of
    // tresult.
    EXPECT_EQ(uint32(com.query(other, &out)), 0x80004002u);
    EXPECT_EQ(out, nullptr);

    // The count stands at 2 here, one from construction and one from the FInterface query, so
    // addRef answers 3 and the third release destroys the shape.
    EXPECT_EQ(com.addRef(), 3u);
    EXPECT_EQ(com.release(), 2u);
    EXPECT_EQ(com.release(), 1u);
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(com.release(), 0u);
    EXPECT_EQ(gDestroyed, 1);
}

TEST(CmObject, DecRefDestroysAtZero)
{
    gDestroyed = 0;
    TestShape* shape = new TestShape();
    // Construction gives 1, so two more make 3, and decRef answers the count after its step: 2, 1,
    // 0.
    shape->incRef();
    shape->incRef();
    EXPECT_EQ(shape->decRef(), 2);
    EXPECT_EQ(shape->decRef(), 1);
    EXPECT_EQ(shape->decRef(), 0);
    EXPECT_EQ(gDestroyed, 1);

    // The most derived destructor runs, also through a base pointer.
    gDestroyed = 0;
    CmObject* circle = new TestCircle();
    circle->decRef();
    EXPECT_EQ(gDestroyed, 2);
}

TEST(CmObject, ClassNamesAndTypeChain)
{
    TestCircle circle;
    EXPECT_STREQ(circle.getClassName(), "TestCircle");
    EXPECT_TRUE(circle.isClass("TestCircle"));
    // isClass takes the object's own class name alone, while isTypeOf accepts its bases' names
    // too; the name must match in case and in full length.
    EXPECT_FALSE(circle.isClass("TestShape"));
    EXPECT_TRUE(circle.isTypeOf("TestCircle"));
    EXPECT_TRUE(circle.isTypeOf("TestShape"));
    EXPECT_TRUE(circle.isTypeOf("CmObject"));
    EXPECT_FALSE(circle.isTypeOf("cmobject"));
    EXPECT_FALSE(circle.isTypeOf("TestCirc"));

    // A class without a record answers its nearest registered base's record.
    EXPECT_EQ(circle.getClassRecord(), &TestShape::classRecord);
    EXPECT_STREQ(circle.getClassRecord()->getClassName(), "TestShape");

    EXPECT_EQ(cmCast<TestShape>(&circle), &circle);
    EXPECT_EQ(cmCast<TestCircle>(static_cast<CmObject*>(&circle)), &circle);
    TestShape shape;
    EXPECT_EQ(cmCast<TestCircle>(&shape), nullptr);
    EXPECT_EQ(castObject("TestShape", nullptr), nullptr);
}

TEST(CmObject, CastInterfaceFindsTheObjectBehind)
{
    TestShape shape;
    FInterface* unknown = &shape;
    EXPECT_EQ(castInterface(unknown, "TestShape"), &shape);
    EXPECT_EQ(castInterface(unknown, "TestCircle"), nullptr);
    EXPECT_EQ(castInterface(nullptr, "CmObject"), nullptr);
    // The casts leave no reference behind, so the count is still the one from construction.
    EXPECT_EQ(shape.getRefCount(), 1);
}

TEST(CmObject, CloneHasCountOne)
{
    TestShape shape;
    shape.size = 7;
    // Raised to 3, so that a count copied along with the fields would show in the clone.
    shape.incRef();
    shape.incRef();
    CmRef<CmObject> copy = CmRef<CmObject>::adopt(shape.clone());
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(static_cast<TestShape*>(copy.get())->size, 7);
    EXPECT_TRUE(copy->isClass("TestShape"));

    CmRef<CmObject> plain = CmRef<CmObject>::adopt(CmObject().clone());
    EXPECT_TRUE(plain->isClass("CmObject"));
}

TEST(CmObject, IdentityCompareAndHash)
{
    CmObject a, b;
    EXPECT_TRUE(a.isEqual(&a));
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_EQ(a.compare(&a), 0);
    // Which of the two sorts first is not fixed, so the test asks for opposite, nonzero answers.
    EXPECT_EQ(a.compare(&b), -b.compare(&a));
    EXPECT_NE(a.compare(&b), 0);
    for (int32 size : {1, 7, 13, 1024}) {
        int32 h = a.hash(size);
        EXPECT_GE(h, 0);
        EXPECT_LT(h, size);
    }
    // The hash is the address without its low four bits, modulo the size: an object at 0x12345670
    // gives 0x1234567, and modulo 0x100000 that leaves 0x34567.
    EXPECT_EQ(a.hash(1 << 20), int32((reinterpret_cast<uintptr_t>(&a) >> 4) % (1 << 20)));
}

TEST(CmClassRegistry, FindsRecordsAndCreatesByName)
{
    CmClassRegistry* registry = CmClassRegistry::instance();
    ASSERT_NE(registry, nullptr);

    CmClassRecord* record = registry->findRecord("TestShape");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, &TestShape::classRecord);
    EXPECT_EQ(record->getVersion(), 3);
    EXPECT_EQ(record->getInstanceSize(), sizeof(TestShape));
    EXPECT_TRUE(record->isTypeOf("CmObject"));
    EXPECT_STREQ(record->getParent()->getClassName(), "CmObject");
    EXPECT_STREQ(record->getArchiveName(), "TestShape");

    // createObject hands over the reference from construction, so it is adopted; the plain
    // constructor would count to 2 and leave one reference that nobody releases.
    CmRef<CmObject> created = CmRef<CmObject>::adopt(registry->createObject("TestShape"));
    ASSERT_NE(created.get(), nullptr);
    EXPECT_TRUE(created->isClass("TestShape"));
    EXPECT_EQ(created->getRefCount(), 1);

    CmRef<CmObject> root = CmRef<CmObject>::adopt(registry->createObject("CmObject"));
    ASSERT_NE(root.get(), nullptr);
    EXPECT_TRUE(root->isClass("CmObject"));
    EXPECT_EQ(registry->findRecord("CmObject")->getParent(), nullptr);

    EXPECT_EQ(registry->createObject("TestAbstract"), nullptr) << "no factory";
    EXPECT_EQ(registry->createObject("NoSuchClass"), nullptr);
    EXPECT_EQ(registry->findRecord("testshape"), nullptr);
}

TEST(CmClassRegistry, AliasRecordRenamesTheArchiveName)
{
    // Static, so that a pointer the registry holds to either record stays valid after the test;
    // the alias is found below without a call to addRecord.
    static CmClassRecord target("TestAliasTarget", CmObject::staticRecord(), cmFactoryOf<TestShape>(), 8, 0);
    static CmClassRecord alias(target, "TestAliasName");
    EXPECT_STREQ(target.getArchiveName(), "TestAliasName");
    CmClassRecord* found = CmClassRegistry::instance()->findRecord("TestAliasName");
    ASSERT_EQ(found, &alias);
    EXPECT_EQ(found->getParent(), nullptr);
    EXPECT_EQ(found->getInstanceSize(), 0);
    // The alias has neither parent nor size, yet it creates through its target's factory, which
    // makes a TestShape.
    CmRef<CmObject> created = CmRef<CmObject>::adopt(found->createInstance());
    ASSERT_NE(created.get(), nullptr);
    EXPECT_TRUE(created->isClass("TestShape"));
}

TEST(CmRef, HoldsAndReleasesExactlyOnce)
{
    gDestroyed = 0;
    {
        CmRef<TestShape> a = cmNew<TestShape>();
        EXPECT_EQ(a->getRefCount(), 1);
        CmRef<TestShape> b = a;
        EXPECT_EQ(a->getRefCount(), 2);
        // Moving hands b's reference to c, also across the types, so the count stays at 2 and b is
        // empty.
        CmRef<CmObject> c = std::move(b);
        EXPECT_EQ(a->getRefCount(), 2);
        EXPECT_EQ(b.get(), nullptr);
        c = nullptr;
        EXPECT_EQ(a->getRefCount(), 1);
        a = a; // self-assignment keeps the object
        EXPECT_EQ(a->getRefCount(), 1);
    }
    EXPECT_EQ(gDestroyed, 1);

    TestShape* raw = new TestShape();
    {
        // Constructing from a raw pointer adds a reference of its own and gives back just that
        // one, so raw survives the scope with count 1.
        CmRef<TestShape> shared(raw);
        EXPECT_EQ(raw->getRefCount(), 2);
    }
    EXPECT_EQ(raw->getRefCount(), 1);
    CmRef<TestShape> adopted = CmRef<TestShape>::adopt(raw);
    // detach gives the reference back to the caller without lowering the count, so the decRef
    // below is what destroys the object.
    TestShape* detached = adopted.detach();
    EXPECT_EQ(detached->getRefCount(), 1);
    detached->decRef();
}

TEST(CmClassRegistry, AddAndRemoveRecords)
{
    CmClassRegistry* registry = CmClassRegistry::instance();
    ASSERT_NE(registry, nullptr);
    int32 before = registry->countRecords();
    EXPECT_GE(before, 3);
    CmClassRecord extra("TestExtraRecord");
    registry->addRecord(&extra);
    EXPECT_EQ(registry->countRecords(), before + 1);
    EXPECT_EQ(registry->findRecord("TestExtraRecord"), &extra);
    // A second record of the same name, never added itself: removal goes by name, not by address.
    // It has to happen before extra, which lives on the stack, goes out of scope.
    CmClassRecord key("TestExtraRecord");
    registry->removeRecord(&key);
    EXPECT_EQ(registry->findRecord("TestExtraRecord"), nullptr);
    EXPECT_EQ(registry->countRecords(), before);
    EXPECT_EQ(registry->findRecord("TestShape"), &TestShape::classRecord) << "the others stay";
    EXPECT_EQ(registry->findRecord(nullptr), nullptr);
}
