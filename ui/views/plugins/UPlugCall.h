// Calls into a loadable component run under the crash guard: a fault in the component's code fails the
// call (the fallback answer), not the program. Interfaces are asked for and given back the same way.
#pragma once

#include "core/FInterface.h"
#include "core/FUID.h"
#include "core/threads/CmGuard.h"

// The identifier of a component-boundary interface from its source words.
template <class I> FUID plugIid()
{
    return FUID(I::iidWords[0], I::iidWords[1], I::iidWords[2], I::iidWords[3]);
}

// f's answer, or the fallback when the component faulted.
template <class R, class F> R plugCall(R fallback, F&& f)
{
    R result = fallback;
    if (!cmGuarded([&] { result = f(); }, nullptr))
        return fallback;
    return result;
}

// Runs f; false when the component faulted.
template <class F> bool plugRun(F&& f)
{
    return cmGuarded([&] { f(); }, nullptr);
}

// The interface of that identifier with a reference for the caller, or null (also for a null component,
// a refusal, or a fault).
template <class I> I* plugQuery(FInterface* component, const FUID& iid)
{
    if (!component)
        return nullptr;
    void* found = nullptr;
    if (plugCall<tresult>(kResultFailed, [&] { return component->queryInterface(iid.bytes(), &found); }) != kResultOk)
        return nullptr;
    return static_cast<I*>(found);
}

template <class I> I* plugQuery(FInterface* component) { return plugQuery<I>(component, plugIid<I>()); }

// Gives a reference back; nothing for null.
inline void plugRelease(FInterface* component)
{
    if (component)
        plugRun([&] { component->release(); });
}

inline void plugAddRef(FInterface* component)
{
    if (component)
        plugRun([&] { component->addRef(); });
}

// Holds one reference on a component interface for a scope (given back under the guard).
template <class I> class UPlugHold
{
public:
    explicit UPlugHold(I* held = nullptr) : held(held) {}
    ~UPlugHold() { plugRelease(held); }
    UPlugHold(const UPlugHold&) = delete;
    UPlugHold& operator=(const UPlugHold&) = delete;

    I* get() const { return held; }
    I* operator->() const { return held; }
    explicit operator bool() const { return held != nullptr; }
    I* take()
    {
        I* out = held;
        held = nullptr;
        return out;
    }

private:
    I* held;
};
