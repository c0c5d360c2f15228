/*
 * Describes the classes built into the program and makes their instances through a create
 * function. The maker's texts and the module's name and path come from constants and the running
 * program, not from the description's fields. Descriptions are ordered by category and name, and
 * their sequence numbers come from one counter shared by the whole process.
 */
#include "platform/components/FComponentDescription.h"

#include "platform/files/FFolderLocations.h"
#include "platform/files/FNPath.h"

#include <windows.h>

#include <cstring>

namespace fcomponentdescription_detail {

int32 gSequenceCounter = 0;

// The maker of the classes built into the program.
const char* const kMakerName = "Ravelmont";
const char* const kMakerUrl = "http://www.ravelmont.com";
const char* const kMakerEmail = "support@ravelmont.com";

} // namespace fcomponentdescription_detail

namespace fcdd = fcomponentdescription_detail;

CmCString FComponentDescription::getVendor() const { return fcdd::kMakerName; }
CmCString FComponentDescription::getUrl() const { return fcdd::kMakerUrl; }
CmCString FComponentDescription::getEmail() const { return fcdd::kMakerEmail; }

CmCString FComponentDescription::getModuleName() const
{
    char file[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, file, sizeof file);
    const char* slash = std::strrchr(file, '\\');
    return CmCString(slash ? slash + 1 : file);
}

const FNPath* FComponentDescription::getModulePath() const
{
    // One path object serves all descriptions and is rewritten at each call. It is not deleted, so
    // callers only borrow it.
    static FNPath* programFile = new FNPath(FPath::kFile);
    CmCString folder;
    FFolderLocations::getFolder(FFolderLocations::kProgramFolder, folder);
    folder.append("\\");
    folder.append(getModuleName());
    programFile->setNativePath(folder.getText());
    return programFile;
}

// Without an identifier the class gets a default FUID. Sequence -1 marks a description that has no
// number yet.
FComponentDescription::FComponentDescription(const char* category, const char* name, int32 cardinality,
                                             FComponentCreateFunction create, const FUID* cid)
    : classFlags(0), createFunction(create), cardinality(cardinality), name(name), category(category),
      classId(cid ? *cid : FUID()), sequence(-1), available(true)
{
}

// The sequence number is copied too: a copy of a numbered description shares its number, while a
// copy of an unnumbered one draws its own on request.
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

// The counter is raised before it is read, so the first description asked gets 1 and numbers
// follow the order of requests, not of registration.
int32 FComponentDescription::getSequenceNumber()
{
    if (sequence < 0)
        sequence = ++fcdd::gSequenceCounter;
    return sequence;
}
