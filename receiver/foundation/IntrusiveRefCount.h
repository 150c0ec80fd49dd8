#pragma once

#include <atomic>
#include <cstdint>

namespace ZyrUtilities {

// The reference-count operations of an object counted by its users.
class IIntrusiveRefCount
{
public:
    virtual ~IIntrusiveRefCount() = default;
    virtual std::int32_t refCount() const = 0;
    virtual void addRef() = 0;
    virtual void removeRef() = 0;
};

// An atomic counter, 0 at construction. Reaching zero destroys nothing: the
// owner deletes the object. Any thread.
class IntrusiveRefCount : public virtual IIntrusiveRefCount
{
public:
    std::int32_t refCount() const override { return m_count.load(); }
    void addRef() override { m_count.fetch_add(1); }
    void removeRef() override { m_count.fetch_sub(1); }

private:
    std::atomic<std::int32_t> m_count{0};
};

} // namespace ZyrUtilities
