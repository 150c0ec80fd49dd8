/*
 * Implements the setting that exists only as text: construction, copying, locked access to the
 * value and the check of a text against a type code. Reads and writes of the value after
 * construction go through withValue and its lock; name, default, flags and type are read without
 * one.
 */
#include "Property.h"

#include "PropertyException.h"
#include "StringConversion.h"

#include <ostream>

namespace ZyrUtilities {

Property::Property(const std::string& id, const std::string& defaultValue, Type type,
                   bool isMutable, bool isSaved)
    : m_id(id), m_value(defaultValue), m_defaultValue(defaultValue), m_isMutable(isMutable),
      m_isSaved(isSaved), m_type(type)
{
}

// Written by hand because a mutex cannot be copied: the new setting gets a lock of its own, and
// valueText() reads the source under the source's lock.
Property::Property(const Property& other)
    : m_id(other.m_id), m_value(other.valueText()), m_defaultValue(other.m_defaultValue),
      m_isMutable(other.m_isMutable), m_isSaved(other.m_isSaved), m_type(other.m_type)
{
}

Property::~Property() = default;

std::string Property::getId() const
{
    return m_id;
}

bool Property::isMutable() const
{
    return m_isMutable;
}

bool Property::isSaved() const
{
    return m_isSaved;
}

Property::Type Property::getType() const
{
    return m_type;
}

Property& Property::operator=(const Property& other)
{
    // Tested before the self-assignment check, so assigning an immutable setting to itself throws
    // too.
    if (!m_isMutable)
        throw NotMutableException();
    if (this == &other)
        return *this;
    // Copied out before this setting's lock is taken, so the two value locks are never held
    // together and a = b beside b = a cannot deadlock.
    const std::string value = other.valueText();
    m_id = other.m_id;
    withValue([&](std::string& text) { text = value; });
    m_defaultValue = other.m_defaultValue;
    m_isMutable = other.m_isMutable;
    m_type = other.m_type;
    return *this;
}

std::string Property::valueText() const
{
    return withValue([](std::string& text) { return text; });
}

bool Property::isValidText(Type type, const std::string& text)
{
    switch (type) {
    case Bool: {
        bool b = false;
        return fromString<bool>(b, text, std::dec);
    }
    case Int: {
        int n = 0;
        return fromString<int>(n, text, std::dec);
    }
    case String:
    case StringList:
    case IntList:
        return true;
    }
    return false;
}

std::ostream& operator<<(std::ostream& out, const Property& p)
{
    return out << p.getId() << "=" << p.valueText();
}

} // namespace ZyrUtilities
