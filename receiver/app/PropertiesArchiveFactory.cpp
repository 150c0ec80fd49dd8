/*
 * Defines the factory's exception, whose fixed text says nothing of the failure that led to it.
 */
#include "PropertiesArchiveFactory.h"

namespace Receiver {

PropertiesArchiveFactoryException::PropertiesArchiveFactoryException()
    : ZyrUtilities::PropertyException("PropertiesArchiveFactoryException!")
{
}

PropertiesArchiveFactoryException::~PropertiesArchiveFactoryException() = default;

} // namespace Receiver
