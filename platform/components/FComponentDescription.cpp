#include "platform/components/FComponentDescription.h"

namespace fcomponentdescription_detail {
int32 gSequenceCounter = 0;
} // namespace fcomponentdescription_detail

FComponentDescription::FComponentDescription(const char* category, const char* name, int32 cardinality,
                                             FComponentCreateFunction create, const FUID* cid)
    : classFlags(0), createFunction(create), cardinality(cardinality), name(name), category(category),
      classId(cid ? *cid : FUID()), sequence(-1), available(true)
{
}

FComponentDescription::FComponentDescription(const FComponentDescription& other)
    : CmObject(other), classFlags(other.classFlags), subCategories(other.subCategories),
      version(other.version), sdkVersion(other.sdkVersion), folder(other.folder),
      createFunction(other.createFunction), cardinality(other.cardinality), name(other.name),
      category(other.category), classId(other.classId), sequence(other.sequence), available(other.available)
{
}

CmObject* FComponentDescription::createInstance(CmObject* context)
{
    if (!createFunction)
        return nullptr;
    CmObject* object = createFunction(context, this);
    if (object)
        available = true;
    return object;
}

int32 FComponentDescription::compare(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FComponentDescription"))
        return CmObject::compare(other);
    auto that = static_cast<const FComponentDescription*>(other);
    int32 c = category.compare(that->category, kCaseDefault);
    if (c == 0)
        c = name.compare(that->name, kCaseDefault);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int32 FComponentDescription::getSequenceNumber()
{
    if (sequence < 0)
        sequence = ++fcomponentdescription_detail::gSequenceCounter;
    return sequence;
}
