// The stand-in driver's COM server: class object, class factory and the exported test hooks.
#include <cstring>
#include <windows.h>
#include <objbase.h>
#include <unknwn.h>

#include "standins/audiodriver/DrexStandinClassIds.h"
#include "standins/audiodriver/DrexStandinDriver.h"
#include "standins/audiodriver/DrexStandinHooks.h"

namespace drexstandin_module {

// Raised and lowered by LockServer. While it is not zero, DllCanUnloadNow answers S_FALSE.
volatile LONG g_serverLocks = 0;
// Factory objects alive, raised by the constructor and lowered by the last Release, so the DLL is
// not reported as unloadable while a host still holds a factory.
volatile LONG g_factories = 0;

// Each listed text is converted to a GUID and compared in binary, so the letter case of the hex
// digits does not matter. A text that does not fit the 64 wide characters or does not parse is
// passed over and the next one is tried.
bool servedClass(REFCLSID classId) {
    static const char* const kClasses[] = {DREX_STANDIN_CLSID_MAIN, DREX_STANDIN_CLSID_SECOND, DREX_STANDIN_CLSID_LONG};
    for (const char* text : kClasses) {
        wchar_t wide[64] = {};
        GUID id;
        if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 64) > 0 && SUCCEEDED(CLSIDFromString(wide, &id)) &&
            IsEqualGUID(id, classId))
            return true;
    }
    return false;
}

// One factory class serves all the class ids: it keeps the id it was asked for and hands it to
// every driver it creates. Its lifetime follows the COM reference count, and it deletes itself at
// the last Release.
class Factory : public IClassFactory {
public:
    explicit Factory(REFCLSID classId) : m_classId(classId) { InterlockedIncrement(&g_factories); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            // The reference is taken on behalf of the caller, who has to give it back with
            // Release.
            AddRef();
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local variable because m_refs no longer exists once the object
        // has deleted itself.
        LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) {
            InterlockedDecrement(&g_factories);
            delete this;
        }
        return (ULONG)refs;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Aggregation is refused, so the driver never has to forward its identity to an outer
        // object.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        DrexStandinDriver* driver = new DrexStandinDriver(m_classId);
        const HRESULT result = (HRESULT)driver->queryInterface(&iid, object);
        // Drops the reference held since construction. After a successful query the caller's
        // reference remains; after a refused one nothing else holds the new driver.
        driver->release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            InterlockedIncrement(&g_serverLocks);
        else
            InterlockedDecrement(&g_serverLocks);
        return S_OK;
    }

private:
    // Starts at 1 for the creator, which is why DllGetClassObject must call Release once after its
    // query.
    volatile LONG m_refs = 1;
    // A copy, because the factory can outlive the GUID that the caller's reference points to.
    CLSID m_classId;
};

} // namespace drexstandin_module

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID classId, REFIID iid, LPVOID* object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!drexstandin_module::servedClass(classId))
        return CLASS_E_CLASSNOTAVAILABLE;
    drexstandin_module::Factory* factory = new drexstandin_module::Factory(classId);
    // The count goes from 1 to 2 on success and back to 1 with the Release below, leaving the host
    // as sole owner. If the interface is refused, the Release takes it from 1 to 0 and frees the
    // factory.
    const HRESULT result = factory->QueryInterface(iid, object);
    factory->Release();
    return result;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() {
    // S_OK needs all three counts at zero: drivers, server locks and factories. Any one of them
    // means that code in this DLL can still be called.
    return DrexStandinDriver::aliveCount() == 0 && drexstandin_module::g_serverLocks == 0 &&
                   drexstandin_module::g_factories == 0
               ? S_OK
               : S_FALSE;
}

// ---- test hooks ----

namespace drexstandin_module {

// Runs an operation on the current instance, answering -1 when there is none.
template <typename Operation>
int32_t withCurrent(Operation operation) {
    DrexStandinDriver* driver = DrexStandinDriver::acquireCurrent();
    if (!driver)
        return -1;
    // The driver reference is held until the operation has returned, so a host that releases its
    // own reference meanwhile does not end the driver under a running hook.
    const int32_t result = operation(*driver);
    driver->release();
    return result;
}

} // namespace drexstandin_module

extern "C" __declspec(dllexport) int32_t DREX_CDECL drexStandinConfigure(const char* settings) {
    // Does not go through withCurrent, so overrides can be set before a driver instance exists.
    return DrexStandinDriver::configure(settings) ? 0 : -1;
}

extern "C" __declspec(dllexport) int32_t DREX_CDECL drexStandinStep(int32_t count) {
    // The lambdas here and below capture their arguments by reference, which works because
    // withCurrent runs them before it returns.
    return drexstandin_module::withCurrent([&](DrexStandinDriver& d) { return d.step(count); });
}

extern "C" __declspec(dllexport) int32_t DREX_CDECL drexStandinWaitDelivered(int32_t count, int32_t timeoutMs) {
    return drexstandin_module::withCurrent([&](DrexStandinDriver& d) { return d.waitDelivered(count, timeoutMs); });
}

extern "C" __declspec(dllexport) int32_t DREX_CDECL drexStandinGetState(DrexStandinState* state) {
    // The size must match exactly before anything is written, since getState fills a whole
    // DrexStandinState and a caller with another layout would have memory overwritten.
    if (!state || state->structSize != (int32_t)sizeof(DrexStandinState))
        return -1;
    return drexstandin_module::withCurrent([&](DrexStandinDriver& d) {
        d.getState(*state);
        return 0;
    });
}

extern "C" __declspec(dllexport) int32_t DREX_CDECL drexStandinCapture(int32_t channel, void* buffer, int32_t size) {
    return drexstandin_module::withCurrent([&](DrexStandinDriver& d) { return d.copyCapture(channel, buffer, size); });
}

extern "C" __declspec(dllexport) int32_t DREX_CDECL drexStandinDeliveryLog(int32_t* entries, int32_t maximum) {
    return drexstandin_module::withCurrent([&](DrexStandinDriver& d) { return d.copyDeliveryLog(entries, maximum); });
}

extern "C" __declspec(dllexport) int32_t DREX_CDECL drexStandinSlots(DrexBufferSlot* slots, int32_t maximum) {
    return drexstandin_module::withCurrent([&](DrexStandinDriver& d) { return d.copySlots(slots, maximum); });
}

extern "C" __declspec(dllexport) int32_t DREX_CDECL drexStandinSendMessage(int32_t selector, int32_t value,
                                                                           void* message, double* opt,
                                                                           int32_t* answer) {
    return drexstandin_module::withCurrent(
        [&](DrexStandinDriver& d) { return d.sendMessage(selector, value, message, opt, answer); });
}

extern "C" __declspec(dllexport) int32_t DREX_CDECL drexStandinReportRate(double rate) {
    return drexstandin_module::withCurrent([&](DrexStandinDriver& d) { return d.reportSampleRate(rate); });
}
