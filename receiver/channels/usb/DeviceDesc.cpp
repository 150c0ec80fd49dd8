/*
 * Reads a device's descriptor and its configurations through the driver into a tree, tracks which
 * configuration and alternate settings are selected, and writes the selection out as interface and
 * pipe records. create must run first; set_current_config then picks the configuration that the
 * interface and pipe lookups work on, and they throw while none is selected. The record methods
 * work in two passes: with a null buffer they return the size needed, and with a buffer they fill
 * it and return 0, relying on the caller for enough room.
 */
#include "DeviceDesc.h"

#include "Driver.h"
#include "Exception.h"

#include <cstring>

using namespace UsbWire;
using ZyrUtilities::Exception;

namespace {

const int DeviceDescriptorType = 1;
const int DeviceDescriptorSize = 18;

// The maximum transfer size of a pipe by its type (bmAttributes & 3).
std::uint64_t maximumTransferSize(unsigned pipeType)
{
    switch (pipeType) {
    case 2: // bulk
        return 65536;
    case 3: // interrupt
        return 4096;
    default: // control, isochronous
        return 16384;
    }
}

// Fills 32 bytes at entry. The type is the low two bits of the attributes: 0x0A gives 2, a bulk
// pipe, and so a maximum transfer size of 65536.
void writePipe(unsigned char* entry, const EpDesc& endpoint)
{
    const unsigned pipeType = endpoint.attributes() & 3u;
    std::memcpy(entry, endpoint.ep_desc + 4, 2); // wMaxPacketSize
    entry[2] = endpoint.address();
    entry[3] = endpoint.ep_desc[6]; // bInterval
    put32(entry + 4, pipeType);
    put64(entry + 8, endpoint.handle);
    put64(entry + 16, maximumTransferSize(pipeType));
    put64(entry + 24, 0);
}

} // namespace

void DeviceDesc::create(Driver& driver, int number)
{
    devnum = number;
    // A short read is refused because later code reads fixed places up to byte 17, the number of
    // configurations, without checking again.
    if (driver.get_descriptor_data(reinterpret_cast<char*>(device_desc), 0, DeviceDescriptorType, 0, 0,
                                   DeviceDescriptorSize) < DeviceDescriptorSize)
        throw Exception("Invalid descriptor data");
    num_configs = device_desc[17];
    if (num_configs == 0)
        throw Exception("Invalid number of configurations");
    cfg_list.reset(new std::list<std::unique_ptr<CfgDesc>>());
    // The driver counts configurations from 0 and the tree from 1: a device with two is read at
    // indexes 0 and 1, which become ordinals 1 and 2.
    for (int i = 0; i < num_configs; ++i) {
        std::unique_ptr<CfgData> data(new CfgData());
        data->create(driver, i);
        std::unique_ptr<CfgDesc> configuration(new CfgDesc());
        configuration->create(std::move(data), i + 1);
        cfg_list->push_back(std::move(configuration));
    }
}

std::uint16_t DeviceDesc::vendorId() const
{
    return get16(device_desc + 8);
}

std::uint16_t DeviceDesc::productId() const
{
    return get16(device_desc + 10);
}

// Compares with the value the configuration itself carries, not its place in the list. The
// selected pointer is not owned; it points into cfg_list. When nothing matches, the earlier
// selection stays.
void DeviceDesc::set_current_config(unsigned char value)
{
    if (!cfg_list)
        throw Exception("Could not find valid cfg_list");
    for (const std::unique_ptr<CfgDesc>& configuration : *cfg_list)
        if (configuration->value() == value) {
            current_config = configuration.get();
            return;
        }
    throw Exception("Could not find requested config");
}

// Gathers the checks that the lookups below share, so each can walk the groups without testing the
// configuration again.
const std::list<std::unique_ptr<IntfGroup>>& DeviceDesc::current_groups() const
{
    if (!current_config)
        throw Exception("No current config selected");
    if (!current_config->group_list)
        throw Exception("No interface groups defined in current config");
    return *current_config->group_list;
}

// Changes the setting of one group only, and leaves it as it was when alt is unknown. The choice
// also decides which endpoint handles get_pipe_from_handle can find.
void DeviceDesc::set_current_interface(unsigned char intf, unsigned char alt)
{
    for (const std::unique_ptr<IntfGroup>& group : current_groups()) {
        if (group->intf_num != intf)
            continue;
        for (const std::unique_ptr<IntfDesc>& alternate : *group->intf_list)
            if (alternate->alternate() == alt) {
                group->current_intf = alternate.get();
                return;
            }
    }
    throw Exception("Could not find requested Interface");
}

UsbHandle DeviceDesc::get_cfg_handle() const
{
    if (!current_config)
        throw Exception("No current config selected");
    return current_config->handle;
}

// Searches only the current alternate settings, so the handle of an endpoint in a setting no
// longer selected gives -1, even though the tree still holds it.
int DeviceDesc::get_pipe_from_handle(UsbHandle handle) const
{
    for (const std::unique_ptr<IntfGroup>& group : current_groups()) {
        if (!group->current_intf)
            throw Exception("No current interface defined in interface group");
        if (!group->current_intf->ep_list)
            throw Exception("No endpoints defined for interface in current config");
        for (const std::unique_ptr<EpDesc>& endpoint : *group->current_intf->ep_list)
            if (endpoint->handle == handle)
                return endpoint->address();
    }
    return -1;
}

int DeviceDesc::get_interface_data(const IntfDesc& intf, char* buf) const
{
    auto* record = reinterpret_cast<unsigned char*>(buf);
    const int pipes = intf.num_endpoints;
    if (record) {
        // The record starts with its own length, which get_current_config uses to find the place
        // of the next one. Two pipes give InterfaceRecordHead + 2 * PipeRecordSize.
        put16(record, static_cast<std::uint16_t>(InterfaceRecordHead + PipeRecordSize * pipes));
        record[2] = intf.number();
        record[3] = intf.alternate();
        record[4] = intf.intf_desc[5]; // class
        record[5] = intf.intf_desc[6]; // subclass
        record[6] = intf.intf_desc[7]; // protocol
        record[7] = 0;
        put64(record + 8, intf.handle);
        put64(record + 16, static_cast<std::uint64_t>(pipes));
    }
    if (!intf.ep_list)
        throw Exception("Invalid ep_list pointer");
    // The list holds one entry for each of num_endpoints, so this size agrees with the length
    // written when a buffer is given.
    if (!record)
        return static_cast<int>(InterfaceRecordHead + PipeRecordSize * intf.ep_list->size());
    unsigned char* entry = record + InterfaceRecordHead;
    for (const std::unique_ptr<EpDesc>& endpoint : *intf.ep_list) {
        writePipe(entry, *endpoint);
        entry += PipeRecordSize;
    }
    return 0;
}

int DeviceDesc::get_current_config(char* buf) const
{
    int total = 0;
    for (const std::unique_ptr<IntfGroup>& group : current_groups()) {
        if (!group->current_intf)
            throw Exception("No current interface defined in interface group");
        if (buf) {
            get_interface_data(*group->current_intf, buf);
            // Moves on by the length just written, which packs the records without gaps even when
            // interfaces have different numbers of pipes.
            buf += get16(reinterpret_cast<unsigned char*>(buf));
        } else {
            total += get_interface_data(*group->current_intf, nullptr);
        }
    }
    return buf ? 0 : total;
}

// An interface number that the configuration lacks gives 0 and leaves buf untouched.
int DeviceDesc::get_current_interface(char* buf, unsigned char intf) const
{
    for (const std::unique_ptr<IntfGroup>& group : current_groups()) {
        if (!group->current_intf)
            throw Exception("No current interface defined in interface group");
        if (group->intf_num == intf)
            return get_interface_data(*group->current_intf, buf);
    }
    return 0;
}
