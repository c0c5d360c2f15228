/*
 * Each registration adds a handler to one process-wide list, made on first use, so registering
 * works during static start-up too.
 */
#include "persistence/archive/FVfsHandler.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmLinkedList.h"

CM_REGISTER_CLASS(FVfsHandler, 0);

CmLinkedList& FVfsHandler::handlers()
{
    // Destroyed at exit with the handlers it owns.
    static CmLinkedList list;
    // A static initialiser, so ownership is set once, on the first call.
    static bool owning = (list.setOwnership(1), true);
    (void)owning;
    return list;
}

void FVfsHandler::registerHandler(const FFileType& type, Factory factory)
{
    handlers().add(new FVfsHandler(&type, factory));
}
