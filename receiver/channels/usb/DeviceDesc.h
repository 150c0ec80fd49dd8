#pragma once

#include "CfgDesc.h"
#include "Desc.h"

#include <cstdint>
#include <list>
#include <memory>

class Driver;

// The descriptor tree of one redirected device, read once through the driver
// when the device connects: its configurations, their interfaces with each
// interface's alternate settings, and their endpoints. It records the
// configuration and the alternate settings the sender selected, gives each
// configuration, alternate setting and endpoint an opaque handle, and writes the
// interface records (_USBD_INTERFACE_INFORMATION) that answer the sender's
// select requests.
// Failures throw ZyrUtilities::Exception with the texts of the tree; malformed
// descriptor data fails the build ("Invalid descriptor data").
// Threads: built by Device::connect; then used by the dispatch thread (select
// requests) and the request threads (get_pipe_from_handle), which the device
// stops before a selection changes. No lock. Owned by its Device.
class DeviceDesc final : public Desc
{
public:
    virtual ~DeviceDesc() = default;

    // Reads the device descriptor, then each configuration in turn, building it
    // before the next is read.
    void create(Driver& driver, int devnum);

    std::uint16_t vendorId() const;
    std::uint16_t productId() const;

    void set_current_config(unsigned char value);
    void set_current_interface(unsigned char intf, unsigned char alt);
    UsbWire::UsbHandle get_cfg_handle() const;
    // The endpoint address for an endpoint handle of the current alternate
    // settings of the current configuration, or -1.
    int get_pipe_from_handle(UsbWire::UsbHandle handle) const;
    // Write the interface record(s) into buf and return 0; with a null buf they
    // write nothing and return the size the record(s) take.
    int get_interface_data(const IntfDesc& intf, char* buf) const;
    int get_current_config(char* buf) const;
    int get_current_interface(char* buf, unsigned char intf) const;

    unsigned char device_desc[18] = {};
    int devnum = 0;
    int num_configs = 0;
    std::unique_ptr<std::list<std::unique_ptr<CfgDesc>>> cfg_list;
    CfgDesc* current_config = nullptr;

private:
    // The current configuration's groups; throws when there are none.
    const std::list<std::unique_ptr<IntfGroup>>& current_groups() const;
};
