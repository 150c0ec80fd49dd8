/*
 * Builds USB descriptors as raw bytes, with 16-bit fields low byte first. The builder's calls only
 * append descriptors to a list; build derives the counts and the total length from that list, so
 * the order of the calls decides which interface an endpoint belongs to.
 */
#include "DescriptorBuilder.h"

#include <set>

namespace FakeUsb {

std::vector<std::uint8_t> deviceDescriptor(std::uint16_t vendor, std::uint16_t product, std::uint8_t configurations)
{
    // Vendor 0x1234 is stored as 0x34, 0x12.
    return {18,   1,    0x00, 0x02, 0, 0, 0, 64, static_cast<std::uint8_t>(vendor), static_cast<std::uint8_t>(vendor >> 8),
            static_cast<std::uint8_t>(product), static_cast<std::uint8_t>(product >> 8), 0x00, 0x01, 1, 2, 0,
            configurations};
}

ConfigurationBuilder& ConfigurationBuilder::interface(std::uint8_t number, std::uint8_t alternate, std::uint8_t cls,
                                                      std::uint8_t subclass, std::uint8_t protocol)
{
    m_descriptors.push_back({9, 4, number, alternate, 0, cls, subclass, protocol, 0});
    return *this;
}

ConfigurationBuilder& ConfigurationBuilder::endpoint(std::uint8_t address, std::uint8_t attributes,
                                                     std::uint16_t maxPacket, std::uint8_t interval)
{
    m_descriptors.push_back({7, 5, address, attributes, static_cast<std::uint8_t>(maxPacket),
                             static_cast<std::uint8_t>(maxPacket >> 8), interval});
    return *this;
}

ConfigurationBuilder& ConfigurationBuilder::raw(std::vector<std::uint8_t> descriptor)
{
    m_descriptors.push_back(std::move(descriptor));
    return *this;
}

std::vector<std::uint8_t> ConfigurationBuilder::build() const
{
    // The counts go into a copy, so build can be called again, or after adding more, without
    // counting endpoints twice.
    std::vector<std::vector<std::uint8_t>> descriptors = m_descriptors;
    std::set<std::uint8_t> numbers;
    std::vector<std::uint8_t>* current = nullptr;
    for (std::vector<std::uint8_t>& descriptor : descriptors) {
        if (descriptor.size() >= 5 && descriptor[1] == 4) {
            current = &descriptor;
            // A set, since alternate settings repeat their interface's number: interface 0 with
            // alternates 0 and 1 counts once, while each alternate keeps its own endpoint count.
            numbers.insert(descriptor[2]);
        } else if (descriptor.size() >= 2 && descriptor[1] == 5 && current) {
            ++(*current)[4];
        }
    }
    std::vector<std::uint8_t> bytes{9, 2, 0, 0, static_cast<std::uint8_t>(numbers.size()), m_value, 0, 0x80, 50};
    for (const std::vector<std::uint8_t>& descriptor : descriptors)
        bytes.insert(bytes.end(), descriptor.begin(), descriptor.end());
    // Known only now that everything is appended: 300 bytes give 0x2C here and 0x01 in the next
    // byte.
    bytes[2] = static_cast<std::uint8_t>(bytes.size());
    bytes[3] = static_cast<std::uint8_t>(bytes.size() >> 8);
    return bytes;
}

} // namespace FakeUsb
