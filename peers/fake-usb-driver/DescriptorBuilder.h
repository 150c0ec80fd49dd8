#pragma once

#include <cstdint>
#include <vector>

namespace FakeUsb {

// An 18-byte USB device descriptor with the given identity and number of configurations.
std::vector<std::uint8_t> deviceDescriptor(std::uint16_t vendor, std::uint16_t product, std::uint8_t configurations);

// Writes one configuration's descriptors: the configuration descriptor, then
// interfaces, endpoints and any other descriptors in the order they are added.
// build() fills in wTotalLength, bNumInterfaces (distinct interface numbers)
// and each interface's bNumEndpoints (the endpoints that follow it).
class ConfigurationBuilder
{
public:
    explicit ConfigurationBuilder(std::uint8_t value) : m_value(value) {}

    ConfigurationBuilder& interface(std::uint8_t number, std::uint8_t alternate, std::uint8_t cls = 0xFF,
                                    std::uint8_t subclass = 0, std::uint8_t protocol = 0);
    ConfigurationBuilder& endpoint(std::uint8_t address, std::uint8_t attributes, std::uint16_t maxPacket,
                                   std::uint8_t interval = 0);
    // Any other descriptor, bytes as given (a class-specific one, for instance).
    ConfigurationBuilder& raw(std::vector<std::uint8_t> descriptor);
    std::vector<std::uint8_t> build() const;

private:
    std::uint8_t m_value;
    std::vector<std::vector<std::uint8_t>> m_descriptors;
};

} // namespace FakeUsb
