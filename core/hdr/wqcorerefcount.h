// WQRefHandle: a reference-counted handle. All copies share one control block holding the count
// and the held object; the last copy to go deletes both. The held object's type has a virtual
// destructor, so a handle to a base may own a derived object.
#pragma once

#include "wqcoreassert.h"

#include <cstdint>

template <typename T> class WQRefHandle
{
public:
    // Takes ownership of a newly created object: a control block with count 1.
    explicit WQRefHandle(T* prmObjectP) : object_(new ControlBlock{1, prmObjectP}) {}

    WQRefHandle(const WQRefHandle& prmOther) : object_(prmOther.object_) { ++object_->count_; }

    WQRefHandle& operator=(const WQRefHandle& prmOther)
    {
        if (object_ != prmOther.object_)
        {
            ++prmOther.object_->count_;
            Release();
            object_ = prmOther.object_;
        }
        return *this;
    }

    ~WQRefHandle() { Release(); }

    T* Get() const
    {
        WQASSERT(object_->pointer() != 0);
        return object_->pointer();
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    std::int32_t RefCount() const { return object_->count_; }

private:
    struct ControlBlock
    {
        std::int32_t count_;
        T* pointer_;
        T* pointer() const { return pointer_; }
    };

    void Release()
    {
        if (--object_->count_ == 0)
        {
            delete object_->pointer_;
            delete object_;
        }
    }

    ControlBlock* object_;
};
