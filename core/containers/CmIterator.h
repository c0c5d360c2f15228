// The abstract iterator of the object containers. A new iterator stands at the first element; `next` and
// `previous` answer the element at the position (null when done) and then move. The caller deletes the
// iterators that a container's `newIterator` hands out; an iterator must not outlive its container.
#pragma once

class CmObject;

class CmIterator
{
public:
    virtual ~CmIterator() {}
    virtual bool done() const = 0;
    virtual CmObject* next() = 0;
    virtual CmObject* previous() = 0;
    virtual CmObject* current() const = 0;
    virtual void first() = 0;
    virtual void last() = 0;

protected:
    CmIterator() {}

private:
    CmIterator(const CmIterator&) = delete;
    CmIterator& operator=(const CmIterator&) = delete;
};
