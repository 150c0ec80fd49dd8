// The create steps of the descriptor tree's nodes: each starts with data's read
// position at its own descriptor and leaves it at the descriptor after its last one.
#include "CfgDesc.h"
#include "EpDesc.h"
#include "Exception.h"
#include "IntfDesc.h"
#include "IntfGroup.h"

#include <atomic>

namespace {

const int InterfaceType = 4;
const int EndpointType = 5;

// Handles count up from here; far from the default pipe's 0xFFFFFFFE and from all ones.
std::atomic<UsbWire::UsbHandle> nextHandle{0x10000};

} // namespace

Desc::Desc() : handle(nextHandle.fetch_add(1))
{
}

void EpDesc::create(CfgData& data, int ordinal)
{
    index = ordinal;
    data.copy_desc(ep_desc, sizeof ep_desc);
    data.find_next_desc(InterfaceType, EndpointType);
}

void IntfDesc::create(CfgData& data, int ordinal)
{
    index = ordinal;
    data.copy_desc(intf_desc, sizeof intf_desc);
    num_endpoints = intf_desc[4];
    data.find_next_desc(InterfaceType, EndpointType);
    ep_list.reset(new std::list<std::unique_ptr<EpDesc>>());
    for (int i = 1; i <= num_endpoints; ++i) {
        std::unique_ptr<EpDesc> endpoint(new EpDesc());
        endpoint->create(data, i);
        ep_list->push_back(std::move(endpoint));
    }
}

void IntfGroup::create(CfgData& data, int ordinal)
{
    index = ordinal;
    intf_list.reset(new std::list<std::unique_ptr<IntfDesc>>());
    // -1 where no whole descriptor stands; the copy of the first setting then fails.
    intf_num = data.current_byte(2);
    last_alt = 0;
    for (;;) {
        std::unique_ptr<IntfDesc> alternate(new IntfDesc());
        alternate->create(data, last_alt + 1);
        if (last_alt == 0)
            current_intf = alternate.get();
        intf_list->push_back(std::move(alternate));
        // Alternate settings are the descriptors that directly follow with the
        // same byte 2, whatever their type.
        if (data.offset >= data.length || data.current_byte(2) != intf_num)
            return;
        ++last_alt;
    }
}

void CfgDesc::create(std::unique_ptr<CfgData> data, int ordinal)
{
    index = ordinal;
    data->copy_desc(cfg_desc, sizeof cfg_desc);
    num_interfaces = cfg_desc[4];
    if (num_interfaces == 0)
        throw ZyrUtilities::Exception("Invalid number of interfaces");
    data->find_next_desc(InterfaceType, InterfaceType);
    group_list.reset(new std::list<std::unique_ptr<IntfGroup>>());
    for (int i = 1; i <= num_interfaces; ++i) {
        std::unique_ptr<IntfGroup> group(new IntfGroup());
        group->create(*data, i);
        group_list->push_back(std::move(group));
    }
    cfg_data = std::move(data);
}
