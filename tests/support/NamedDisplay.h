#pragma once

#include <memory>
#include <string>

typedef struct _XDisplay Display;

namespace TestSupport {

// A display record with a name and no connection behind it: Xlib's name query
// (XDisplayString) reads it as a display of that name. For code that decides by
// the name alone, with names that no server here could answer to; any other
// Xlib call on it is an error.
class NamedDisplay
{
public:
    explicit NamedDisplay(const std::string& name);
    Display* get() const;

private:
    std::string m_name;
    std::shared_ptr<void> m_record;
};

} // namespace TestSupport
