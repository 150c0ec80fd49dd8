#pragma once

#include "IntrusiveRefCount.h"

namespace ZyrUtilities {

// An object with an activate/deactivate life.
class IActiveObj
{
public:
    virtual ~IActiveObj() = default;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual bool isActive() const = 0;
    virtual void removeCircularDependencies() = 0;
};

// Base of objects that are switched on once start-up is complete and off during
// the shutdown (the UI director). Derived classes override the do... hooks, which
// run only on a real change of state. GUI thread.
class ActiveObj : public virtual IActiveObj, public virtual IntrusiveRefCount
{
public:
    void activate() override;
    void deactivate() override;
    bool isActive() const override { return m_isActive; }
    void removeCircularDependencies() override;

protected:
    virtual void doActivate() {}
    virtual void doDeactivate() {}
    virtual void doRemoveCircularDependencies() {}

private:
    bool m_isActive = false;
};

} // namespace ZyrUtilities
