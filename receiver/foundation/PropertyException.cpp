/*
 * Fixes the message text of both setting failures and holds the out-of-line destructors of the
 * exception classes.
 */
#include "PropertyException.h"

namespace ZyrUtilities {

PropertyException::~PropertyException() = default;

InvalidDataException::InvalidDataException() : PropertyException("Invalid property value!") {}
InvalidDataException::~InvalidDataException() = default;

NotMutableException::NotMutableException() : PropertyException("Property can not be changed!") {}
NotMutableException::~NotMutableException() = default;

} // namespace ZyrUtilities
