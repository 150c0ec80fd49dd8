#pragma once

#include "EsPropertiesArchive.h"
#include "Globals.h"
#include "PropertyException.h"
#include "QPropertiesArchive.h"

#include <memory>
#include <string>

namespace Receiver {

// A failed archive creation: "PropertiesArchiveFactoryException!".
class PropertiesArchiveFactoryException final : public ZyrUtilities::PropertyException
{
public:
    PropertiesArchiveFactoryException();
    ~PropertiesArchiveFactoryException() override;
};

// Chooses the archive of this run: the enterprise archive when
// Globals::isEnterpriseSettings is set ("-esdirsettings"), else the user archive.
// GUI thread.
template <class T>
class PropertiesArchiveFactory final
{
public:
    // The caller owns the new archive. Throws PropertiesArchiveFactoryException when
    // it cannot be made.
    static std::unique_ptr<ZyrUtilities::PropertiesArchive<T>>
    createPropertiesArchive(const std::string& name)
    {
        try {
            if (Globals::isEnterpriseSettings)
                return std::make_unique<EsPropertiesArchive<T>>(name, true);
            return std::make_unique<ZyrUtilities::QPropertiesArchive<T>>(name, true);
        } catch (...) {
            throw PropertiesArchiveFactoryException();
        }
    }
};

} // namespace Receiver
