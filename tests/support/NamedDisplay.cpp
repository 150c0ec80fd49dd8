/*
 * Builds a zeroed Xlib display record in which only the name is filled in, and hands it out as a
 * Display pointer.
 */
#include "NamedDisplay.h"

#include <X11/Xlib.h>

#include <type_traits>

namespace TestSupport {

NamedDisplay::NamedDisplay(const std::string& name) : m_name(name)
{
    using Record = std::remove_pointer_t<_XPrivDisplay>;
    auto record = std::make_shared<Record>();
    record->display_name = m_name.data();
    m_record = record;
}

Display* NamedDisplay::get() const
{
    return static_cast<Display*>(m_record.get());
}

} // namespace TestSupport
