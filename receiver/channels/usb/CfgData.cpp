/*
 * Loads one USB configuration from a device and walks its chain of descriptors, each beginning
 * with its length and type. create fills the buffer and resets the position; find_next_desc moves
 * it, while the other readers look at the current descriptor without moving. Walking and reading
 * both rely on descriptor_length, whose 0 means that no whole descriptor starts there.
 */
#include "CfgData.h"

#include "Driver.h"
#include "Exception.h"
#include "UsbWire.h"

#include <cstdlib>
#include <cstring>

namespace {
const int ConfigurationType = 2;
const int ConfigurationHead = 9;
} // namespace

CfgData::~CfgData()
{
    std::free(data);
}

void CfgData::create(Driver& driver, int index)
{
    offset = 0;
    unsigned char head[ConfigurationHead] = {};
    const int got = driver.get_descriptor_data(reinterpret_cast<char*>(head), 0, ConfigurationType,
                                               static_cast<char>(index), 0, ConfigurationHead);
    if (got < ConfigurationHead)
        throw ZyrUtilities::Exception("Invalid descriptor data");
    // The total counts the head itself, so a value below 9 is rejected.
    const int total = UsbWire::get16(head + 2);
    if (total < ConfigurationHead)
        throw ZyrUtilities::Exception("Invalid descriptor data");
    std::free(data);
    data = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(total), 1));
    // Zeroed before anything else can throw, so the old length never describes the new buffer.
    length = 0;
    if (!data)
        throw ZyrUtilities::Exception("Failed to create CfgData");
    const int read = driver.get_descriptor_data(reinterpret_cast<char*>(data), 0, ConfigurationType,
                                                static_cast<char>(index), 0, total);
    // A device that returns less than it announced is cut to what it returned.
    length = read < total ? read : total;
}

int CfgData::descriptor_length(int position) const
{
    if (position < 0 || position > length - 2)
        return 0;
    const int size = data[position];
    // With length 20 and position 12, a size of 8 ends exactly at the end and is accepted, while 9
    // gives 0.
    return size >= 2 && size <= length - position ? size : 0;
}

int CfgData::current_type() const
{
    return descriptor_length(offset) ? data[offset + 1] : -1;
}

int CfgData::current_byte(int index) const
{
    return index >= 0 && index < descriptor_length(offset) ? data[offset + index] : -1;
}

int CfgData::find_next_desc(int type1, int type2)
{
    const int current = descriptor_length(offset);
    // Starts after the current descriptor even if that one matches, so repeated calls advance
    // through the matches.
    int position = current ? offset + current : length;
    int found = -1;
    while (position < length) {
        const int size = descriptor_length(position);
        if (!size) {
            position = length;
            break;
        }
        const int type = data[position + 1];
        if (type == type1 || type == type2) {
            found = type;
            break;
        }
        position += size;
    }
    offset = position;
    return found;
}

void CfgData::copy_desc(unsigned char* dest, int len) const
{
    if (descriptor_length(offset) < len)
        throw ZyrUtilities::Exception("Invalid descriptor data");
    std::memcpy(dest, data + offset, static_cast<std::size_t>(len));
}
