// Walks arbitrary bytes as one configuration of a device: builds the
// descriptor tree, selects the configuration and every alternate setting, and
// writes every interface record. Refusals are exceptions; a record must never
// be larger than the size asked for first.
#include "CfgData.h"
#include "DescriptorBuilder.h"
#include "DeviceDesc.h"
#include "Exception.h"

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
    const std::vector<std::uint8_t> device = FakeUsb::deviceDescriptor(1, 2, 1);
    std::list<std::unique_ptr<CfgData>> configurations;
    configurations.emplace_back(new CfgData());
    configurations.back()->assign(data, static_cast<int>(size));
    DeviceDesc tree;
    try {
        tree.create(device.data(), std::move(configurations), 1);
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
