// An object the process cannot hold, nested in a stored container: in every stored form the read fails
// and is told like a damaged file's, and no fault leaves the reader.
#include "core/CmClassRecord.h"
#include "core/containers/CmArray.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "persistence/tests/StoredForms.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

// Its reading asks for more memory than there is.
class StoredUnholdableProbe : public CmObject
{
    CM_CLASS(StoredUnholdableProbe, CmObject)
public:
    bool save(FArchive& archive) override { return archive.getStream()->writeInt32(1); }
    bool load(FArchive&) override { throw std::bad_alloc(); }
    bool storeAttributes(FAttributes& attributes) override { return attributes.setInt("Size", 1); }
    bool restoreAttributes(FAttributes&) override { throw std::bad_alloc(); }
};

CM_REGISTER_CLASS(StoredUnholdableProbe, 0);

namespace stored_allocation_failure {

TEST(StoredAllocationFailure, AnObjectThatCannotBeHeldFailsTheReadInEveryStoredForm)
{
    for (const storedforms::NamedForm& f : storedforms::allForms()) {
        SCOPED_TRACE(f.name);
        for (bool unholdable : {false, true}) {
            auto outer = cmNew<CmArray>();
            outer->setOwnership(CmContainer::kSharesElements);
            CmRef<CmObject> element = unholdable ? CmRef<CmObject>(cmNew<StoredUnholdableProbe>())
                                                 : CmRef<CmObject>(cmNew<CmArray>());
            outer->add(element);
            bool told = false;
            CmRef<CmObject> read;
            EXPECT_NO_THROW(read = f.form(outer, told));
            EXPECT_EQ(unholdable, told);
            EXPECT_EQ(unholdable, !read);
        }
    }
}

} // namespace stored_allocation_failure
