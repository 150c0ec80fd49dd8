// Walks arbitrary bytes as one configuration of a device: a device of the fake
// redirection driver serves them, the descriptor tree is read through its node,
// the configuration and every alternate setting are selected, and every
// interface record is written. Refusals are exceptions; a record must never be
// larger than the size asked for first.
#include "DescriptorBuilder.h"
#include "DeviceDesc.h"
#include "Driver.h"
#include "Exception.h"
#include "FakeUsbDriver.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void writeRecords(const DeviceDesc& tree)
{
    const int size = tree.get_current_config(nullptr);
    std::vector<char> all(static_cast<std::size_t>(size));
    tree.get_current_config(all.data());
    for (const std::unique_ptr<IntfGroup>& group : *tree.current_config->group_list) {
        const int one = tree.get_current_interface(nullptr, static_cast<unsigned char>(group->intf_num));
        std::vector<char> record(static_cast<std::size_t>(one));
        tree.get_current_interface(record.data(), static_cast<unsigned char>(group->intf_num));
        for (const std::unique_ptr<EpDesc>& endpoint : *group->current_intf->ep_list)
            if (tree.get_pipe_from_handle(endpoint->handle) != endpoint->address())
                __builtin_trap(); // a pipe of the current setting must be found by its handle
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FakeUsb::FakeUsbDriver driver; // for the whole run
    FakeUsb::DeviceScript device;
    device.deviceDescriptor = FakeUsb::deviceDescriptor(1, 2, 1);
    device.configurations.emplace_back(data, data + size);
    driver.plug(1, device);
    DeviceDesc tree;
    try {
        Driver node;
        node.connect_device(FakeUsb::FakeUsbDriver::nodePath(1));
        tree.create(node, 1);
        const CfgDesc& configuration = *tree.cfg_list->front();
        tree.set_current_config(configuration.value());
        writeRecords(tree);
        for (const std::unique_ptr<IntfGroup>& group : *configuration.group_list)
            for (const std::unique_ptr<IntfDesc>& alternate : *group->intf_list) {
                tree.set_current_interface(alternate->number(), alternate->alternate());
                writeRecords(tree);
            }
    } catch (const ZyrUtilities::Exception&) {
        // A refused configuration.
    }
    return 0;
}
