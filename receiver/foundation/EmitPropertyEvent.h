#pragma once

#include "CustomEvent.h"

namespace ZyrUtilities {

class QProperty;

// Posted by a setting to itself after a change; its handler emits signalModified on
// the thread that owns the setting. Does not own the setting.
class EmitPropertyEvent final : public Utilities::CustomEvent<EmitPropertyEvent>
{
public:
    explicit EmitPropertyEvent(const QProperty* property) : m_property(property) {}

    const QProperty* m_property;
};

} // namespace ZyrUtilities
