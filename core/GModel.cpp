#include "core/GModel.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

CM_REGISTER_CLASS(GModel, 0);

bool GModel::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    return name.writeTo(*stream) && archive.getStatus() == kArchiveOk;
}

bool GModel::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    if (!name.readFrom(*stream))
        archive.setStatus(kArchiveReadFailed);
    return archive.getStatus() == kArchiveOk;
}

bool GModel::storeAttributes(FAttributes& attributes) { return attributes.setString("Name", name, false); }

bool GModel::restoreAttributes(FAttributes& attributes) { return attributes.getString("Name", name); }
