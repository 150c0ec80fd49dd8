#pragma once

#include <string>

namespace Cursors {

// The one failure of the cursor code: a message, thrown by value and caught by
// reference. Deliberately no base class; the cursor factory catches it.
class CursorException
{
public:
    explicit CursorException(std::wstring text) : message(std::move(text)) {}

    std::wstring message;
};

} // namespace Cursors
