/*
 * Enters a document in the application model's open documents and removes it again; under another
 * kind of application both do nothing, and open still answers true.
 */
#include "app/model/GDocument.h"

#include "app/model/GApplication.h"

#include "core/CmClassRecord.h"
#include "platform/files/FNPath.h"

CM_REGISTER_CLASS(GDocument, 0);

void GDocument::getDefaultPath(FNPath& out) const
{
    out = FNPath("Untitled", 1, FPath::kFile, nullptr, false);
}

bool GDocument::open()
{
    if (GApplication* model = cmCast<GApplication>(UApplication::getInstance()))
        model->addDocument(this);
    return true;
}

void GDocument::close()
{
    if (GApplication* model = cmCast<GApplication>(UApplication::getInstance()))
        model->removeDocument(this);
}
