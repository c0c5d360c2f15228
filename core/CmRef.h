// The one RAII holder of references to framework objects and COM-style interfaces.
//   CmRef<T> r (p);               shares: takes a reference of its own
//   auto r = CmRef<T>::adopt (p); takes over the caller's reference (e.g. of `new` or a factory)
//   auto r = cmNew<T> (args...);  creates and holds
//   auto r = cmHold (p);          holds p through a call that may release it, unless p is already going
//                                 (the same as CmRef<T>::ifStanding (p))
// The held reference is given back when the holder goes; `detach` hands it to the caller instead.
#pragma once

#include <utility>

template <class T> class CmRef
{
public:
    CmRef() : ptr(nullptr) {}
    CmRef(std::nullptr_t) : ptr(nullptr) {}
    CmRef(T* p) : ptr(p) { acquire(); }
    CmRef(const CmRef& other) : ptr(other.ptr) { acquire(); }
    CmRef(CmRef&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    template <class U> CmRef(const CmRef<U>& other) : ptr(other.get()) { acquire(); }
    template <class U> CmRef(CmRef<U>&& other) noexcept : ptr(other.detach()) {}
    ~CmRef() { dispose(); }

    static CmRef adopt(T* p)
    {
        CmRef r;
        r.ptr = p;
        return r;
    }

    // Holds p unless its count already reached 0: an object on its way out (its destructor waits to
    // run, or runs) gives an empty holder, so a caller that only knows it from a list or a registration
    // neither calls it nor ends it a second time. The count is taken with tryIncRef and turned into a
    // reference of addRef's kind, so that objects whose COM counting counts nothing stay balanced.
    static CmRef ifStanding(T* p)
    {
        CmRef r;
        if (p && p->tryIncRef()) {
            p->addRef();
            p->decRef();
            r.ptr = p;
        }
        return r;
    }

    CmRef& operator=(const CmRef& other)
    {
        reset(other.ptr);
        return *this;
    }
    CmRef& operator=(CmRef&& other) noexcept
    {
        if (this != &other) {
            dispose();
            ptr = other.ptr;
            other.ptr = nullptr;
        }
        return *this;
    }
    CmRef& operator=(T* p)
    {
        reset(p);
        return *this;
    }

    // Holds p with a reference of its own.
    void reset(T* p = nullptr)
    {
        if (p)
            p->addRef();
        dispose();
        ptr = p;
    }
    // Takes over the caller's reference on p.
    void assignAdopt(T* p)
    {
        dispose();
        ptr = p;
    }
    // Gives the held reference to the caller.
    T* detach()
    {
        T* p = ptr;
        ptr = nullptr;
        return p;
    }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    operator T*() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }

    // For out-parameters of factories and queries: releases what is held and answers the slot.
    T** put()
    {
        dispose();
        return &ptr;
    }

private:
    void acquire()
    {
        if (ptr)
            ptr->addRef();
    }
    void dispose()
    {
        if (ptr) {
            T* p = ptr;
            ptr = nullptr;
            p->release();
        }
    }

    T* ptr;
};

template <class T, class... Args> CmRef<T> cmNew(Args&&... args)
{
    return CmRef<T>::adopt(new T(std::forward<Args>(args)...));
}

// The hold of a callout: the object it calls, or that calls out, stays until the hold goes, even when the
// call releases it; an object already in its destruction is left to it.
template <class T> CmRef<T> cmHold(T* p) { return CmRef<T>::ifStanding(p); }
