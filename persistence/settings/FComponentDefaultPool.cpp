/*
 * Gives a component a settings pool with its own files: requests for the file interface are
 * answered here and others passed to the base pool, while load and save hand the pool itself to
 * the settings file functions.
 */
#include "persistence/settings/FComponentDefaultPool.h"

#include "persistence/settings/FSettingsFile.h"

tresult CM_COMCALL FComponentDefaultPool::queryInterface(const FUIDBytes iid, void** obj)
{
    if (FUID::equal(iid, FDefaultsFileInterface::iid.bytes())) {
        addRef();
        *obj = static_cast<FDefaultsFileInterface*>(this);
        return kResultOk;
    }
    return FDefaultPool::queryInterface(iid, obj);
}

bool CM_COMCALL FComponentDefaultPool::load(const char* fileName, const char* rootName)
{
    return !isEmptyText(fileName) && loadObjectFromFile(fileName, rootName, this);
}

bool CM_COMCALL FComponentDefaultPool::save(const char* fileName, const char* rootName)
{
    return !isEmptyText(fileName) && saveObjectToFile(fileName, rootName, this, false);
}

FInterface* FComponentDefaultPool::getProcessPoolInterface()
{
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getInterface() : nullptr;
}

FInterface* FComponentDefaultPool::createHostInstance()
{
    // The requester gets the pointer of this base, which is not the start of the object.
    return static_cast<FDefaultsFileInterface*>(new FComponentDefaultPool());
}
