#pragma once

#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>

namespace ZyrUtilities {

// One named setting: its full name, current and default value as text, a type code
// and two flags. Values exist only as text; typed access lives in QProperty.
// The value text is guarded by a lock of its own, so any thread may read it while
// another writes; name, default, type and flags never change after construction
// (only operator= changes them).
class Property
{
public:
    // Type codes; the numbers are fixed (the catalogue and the archives use them).
    enum Type : std::int32_t { Bool = 0, Int = 1, String = 2, StringList = 3, IntList = 4 };

    // Current and default value both start as defaultValue.
    Property(const std::string& id, const std::string& defaultValue, Type type, bool isMutable,
             bool isSaved);
    Property(const Property& other);
    virtual ~Property();

    virtual std::string getId() const;
    virtual bool isMutable() const;
    virtual bool isSaved() const;
    virtual Type getType() const;

    // Throws NotMutableException when this setting is not mutable; otherwise copies
    // name, value, default, mutable flag and type (the saved flag stays as it was).
    Property& operator=(const Property& other);

    // The current value text (a copy, taken under the value lock).
    std::string valueText() const;
    const std::string& defaultValueText() const { return m_defaultValue; }
    // Stores text without checks and without a change notification: for the
    // table's own text parser, which checks the text first.
    void setValueTextQuietly(const std::string& text)
    {
        withValue([&](std::string& current) { current = text; });
    }

    // True when text is valid for type: Bool must read as 0 or 1, Int as an
    // integer, the list and text types accept anything, unknown codes nothing.
    static bool isValidText(Type type, const std::string& text);

protected:
    // Runs f(m_value) under the value lock; f may change the text.
    template <class F>
    auto withValue(F f) const -> decltype(f(std::declval<std::string&>()))
    {
        std::lock_guard<std::mutex> guard(m_valueLock);
        return f(m_value);
    }

private:
    std::string m_id;
    mutable std::string m_value;
    std::string m_defaultValue;
    bool m_isMutable;
    bool m_isSaved;
    Type m_type;
    mutable std::mutex m_valueLock;
};

// Writes name "=" value, with nothing after it.
std::ostream& operator<<(std::ostream& out, const Property& p);

} // namespace ZyrUtilities
