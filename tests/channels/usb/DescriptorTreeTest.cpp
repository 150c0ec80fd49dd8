// The descriptor tree of a device: its build from descriptor bytes, the
// selections, the handle look-up and the interface records of the select answers.
#include "CfgData.h"
#include "DescriptorBuilder.h"
#include "DeviceDesc.h"
#include "Driver.h"
#include "Exception.h"
#include "UsbTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using FakeUsb::ConfigurationBuilder;
using UsbTestKit::Bytes;
using UsbTestKit::get;

namespace {

// A device of the fake driver with these configurations, its node opened.
struct ScriptedDevice
{
    explicit ScriptedDevice(const std::vector<Bytes>& configurations)
    {
        FakeUsb::DeviceScript script;
        // The descriptor announces as many configurations as the list holds, so an empty list
        // makes a device that claims none.
        script.deviceDescriptor =
            FakeUsb::deviceDescriptor(0x1234, 0x5678, static_cast<std::uint8_t>(configurations.size()));
        script.configurations = configurations;
        // The device has to be plugged in before its node path can be opened.
        fake.plug(3, script);
        node.connect_device(FakeUsb::FakeUsbDriver::nodePath(3));
    }

    // Members are destroyed in reverse order, so the node goes before the fake driver it was
    // opened on; keep this order.
    FakeUsb::FakeUsbDriver fake;
    Driver node;
};

// The tree read through the node, as a device builds it when it connects.
std::unique_ptr<DeviceDesc> treeOf(const std::vector<Bytes>& configurations)
{
    // The device, its node and the fake driver end with this function, so the returned tree has to
    // work from what it read during create.
    ScriptedDevice device(configurations);
    std::unique_ptr<DeviceDesc> tree(new DeviceDesc());
    tree->create(device.node, 3);
    return tree;
}

// The first call, with a null buffer, gives the size of the record; the second fills a buffer of
// just that size. For an unknown interface the size is 0 and the result is empty.
Bytes record(const DeviceDesc& tree, unsigned char intf)
{
    Bytes bytes(static_cast<std::size_t>(tree.get_current_interface(nullptr, intf)));
    tree.get_current_interface(reinterpret_cast<char*>(bytes.data()), intf);
    return bytes;
}

// Gives an empty string when the call throws nothing, so comparing with an expected text also
// catches a missing refusal. An exception of another type passes through and fails the test.
std::string failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ZyrUtilities::Exception& e) {
        return e.what();
    }
    return "";
}

// Twenty-five bytes: the configuration head at 0 to 8, the interface descriptor at 9 to 17 and the
// endpoint descriptor at 18 to 24. The tests of broken data change bytes at these offsets, so a
// new descriptor in here would shift them.
Bytes hidKeyboard()
{
    return ConfigurationBuilder(1).interface(0, 0, 3, 1, 1).endpoint(0x81, 0x03, 8, 10).build();
}

} // namespace

TEST(DescriptorTree, interface_record_of_a_hid_keyboard_is_the_56_byte_record)
{
    std::unique_ptr<DeviceDesc> tree = treeOf({hidKeyboard()});
    tree->set_current_config(1);
    const Bytes bytes = record(*tree, 0);
    ASSERT_EQ(bytes.size(), 56u);
    // 0x38 is the length 56 in two little-endian bytes: a 24-byte head and one 32-byte pipe. Then
    // come interface number 0, setting 0, and class, subclass and protocol 3, 1, 1.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{0x38, 0, 0, 0, 3, 1, 1, 0}));
    EXPECT_EQ(get(bytes, 16, 8), 1u) << "number of pipes";
    // The pipe starts at byte 24: packet size 8 in two bytes, endpoint address 0x81, interval 10,
    // then pipe type 3 in four bytes.
    EXPECT_EQ(Bytes(bytes.begin() + 24, bytes.begin() + 32), (Bytes{8, 0, 0x81, 10, 3, 0, 0, 0}));
    EXPECT_EQ(get(bytes, 40, 8), 4096u) << "interrupt maximum transfer size";
    EXPECT_EQ(get(bytes, 48, 8), 0u) << "pipe flags";
    const std::uint64_t interfaceHandle = get(bytes, 8, 8);
    const std::uint64_t pipe = get(bytes, 32, 8);
    EXPECT_NE(interfaceHandle, pipe);
    // The look-up turns the handle sent out in the record back into the endpoint's address.
    EXPECT_EQ(tree->get_pipe_from_handle(pipe), 0x81);
}

TEST(DescriptorTree, handles_are_opaque_and_unique_across_devices)
{
    std::unique_ptr<DeviceDesc> first = treeOf({hidKeyboard()});
    std::unique_ptr<DeviceDesc> second = treeOf({hidKeyboard()});
    first->set_current_config(1);
    second->set_current_config(1);
    std::set<std::uint64_t> handles;
    for (const DeviceDesc* tree : {first.get(), second.get()}) {
        const Bytes bytes = record(*tree, 0);
        // Each tree gives three handles: its configuration's, its interface's and its pipe's. The
        // set drops duplicates, so two trees must leave six.
        handles.insert({tree->get_cfg_handle(), get(bytes, 8, 8), get(bytes, 32, 8)});
    }
    EXPECT_EQ(handles.size(), 6u);
    const auto* heap = reinterpret_cast<const unsigned char*>(first.get());
    for (std::uint64_t handle : handles) {
        EXPECT_NE(handle, 0xFFFFFFFEu);
        EXPECT_NE(handle, ~0ull);
        EXPECT_GT(reinterpret_cast<std::uintptr_t>(heap) - handle, 1u << 20) << "no address of ours goes out";
    }
    // Both trees come from the same descriptor bytes, so the handle itself has to tell their pipes
    // apart.
    EXPECT_EQ(first->get_pipe_from_handle(get(record(*second, 0), 32, 8)), -1) << "another device's pipe";
}

TEST(DescriptorTree, alternate_settings_that_follow_each_other_make_one_interface)
{
    const Bytes configuration = ConfigurationBuilder(1)
                                    .interface(0, 0)
                                    .endpoint(0x81, 2, 512)
                                    .interface(0, 1)
                                    .endpoint(0x82, 1, 1024, 1)
                                    .endpoint(0x03, 1, 1024, 1)
                                    .build();
    std::unique_ptr<DeviceDesc> tree = treeOf({configuration});
    // Two interface descriptors with number 0 become two settings in one group, not two groups.
    ASSERT_EQ(tree->cfg_list->front()->group_list->size(), 1u);
    tree->set_current_config(1);
    EXPECT_EQ(tree->get_current_interface(nullptr, 0), 24 + 32) << "setting 0 is current from the start";
    // This is the handle of setting 0's only pipe, endpoint 0x81 of type 2. It lies 8 bytes into
    // the pipe that follows the 24-byte head, and is kept to be looked up again after the setting
    // has changed.
    const std::uint64_t isoPipe = get(record(*tree, 0), 24 + 8, 8);

    EXPECT_EQ(failureOf([&] { tree->set_current_interface(0, 2); }), "Could not find requested Interface");
    EXPECT_EQ(tree->get_current_interface(nullptr, 0), 56) << "unchanged after a refused selection";
    tree->set_current_interface(0, 1);
    const Bytes alternate = record(*tree, 0);
    // Setting 1 has two endpoints: 24 + 2 * 32 = 88.
    EXPECT_EQ(alternate.size(), 88u);
    EXPECT_EQ(alternate[3], 1);
    EXPECT_EQ(get(alternate, 24 + 16, 8), 16384u) << "isochronous maximum transfer size";
    // The pipe still exists in the tree, but the look-up covers the current settings alone, so its
    // handle no longer gives an endpoint.
    EXPECT_EQ(tree->get_pipe_from_handle(isoPipe), -1) << "a pipe of a setting no longer current";
    EXPECT_EQ(tree->get_current_interface(nullptr, 7), 0) << "no such interface: nothing written";
}

TEST(DescriptorTree, other_descriptors_are_skipped_and_pipe_types_set_the_transfer_size)
{
    // The foreign descriptors stand both before an interface and between an interface and its
    // endpoints, the two places where the walk has to step over them by their length.
    const Bytes configuration = ConfigurationBuilder(1)
                                    .raw({8, 11, 0, 2, 3, 0, 0, 0}) // an interface association
                                    .interface(0, 0)
                                    .raw({9, 0x21, 0x11, 0x01, 0, 1, 0x22, 0x3f, 0}) // HID class descriptor
                                    .endpoint(0x81, 2, 512)
                                    .endpoint(0x82, 3, 64)
                                    .endpoint(0x83, 1, 1024)
                                    .endpoint(0x04, 0, 64)
                                    .interface(1, 0)
                                    .build();
    std::unique_ptr<DeviceDesc> tree = treeOf({configuration});
    tree->set_current_config(1);
    const Bytes bytes = record(*tree, 0);
    ASSERT_EQ(bytes.size(), 24u + 4 * 32);
    // In the order of the endpoints above: bulk, interrupt, isochronous, control. The maximum
    // transfer size follows from this type and not from the packet size: endpoints 0x82 and 0x04
    // both have 64-byte packets, yet get 4096 and 16384.
    const std::uint64_t types[] = {2, 3, 1, 0};
    const std::uint64_t sizes[] = {65536, 4096, 16384, 16384};
    for (int i = 0; i < 4; ++i) {
        // Pipe i starts at 24 + 32 * i, with its type 4 bytes in and its transfer size 16 bytes
        // in; for pipe 2 these are bytes 92 and 104.
        EXPECT_EQ(get(bytes, 24 + 32 * i + 4, 4), types[i]) << i;
        EXPECT_EQ(get(bytes, 24 + 32 * i + 16, 8), sizes[i]) << i;
    }
    EXPECT_EQ(record(*tree, 1).size(), 24u) << "an interface without endpoints";
    Bytes all(static_cast<std::size_t>(tree->get_current_config(nullptr)));
    EXPECT_EQ(all.size(), 24u + 4 * 32 + 24);
    tree->get_current_config(reinterpret_cast<char*>(all.data()));
    // The first record is 24 + 4 * 32 = 152 bytes long, so the second starts at 152, with its
    // interface number 2 bytes in.
    EXPECT_EQ(get(all, 0, 2), 152u);
    EXPECT_EQ(get(all, 152 + 2, 1), 1u) << "the second record follows the first";
}

TEST(DescriptorTree, a_change_of_configuration_keeps_each_interface_setting)
{
    const Bytes first = ConfigurationBuilder(1).interface(0, 0).interface(0, 1).endpoint(0x81, 2, 64).build();
    const Bytes second = ConfigurationBuilder(2).interface(0, 0).build();
    std::unique_ptr<DeviceDesc> tree = treeOf({first, second});
    tree->set_current_config(1);
    tree->set_current_interface(0, 1);
    // Configuration 2 has an interface 0 of its own with setting 0 alone; selecting it must not
    // reset the choice made in configuration 1.
    tree->set_current_config(2);
    tree->set_current_config(1);
    // Byte 3 of the record is the alternate setting.
    EXPECT_EQ(record(*tree, 0)[3], 1);
}

TEST(DescriptorTree, refusals_have_their_texts)
{
    std::unique_ptr<DeviceDesc> tree = treeOf({hidKeyboard()});
    // The lambdas run later, in the loop, in this order. The first four need a tree with no
    // configuration selected, so no case before them may select one. The two treeOf cases fail
    // while the tree is built, and the last uses a tree on which create was never called.
    const std::vector<std::pair<std::string, std::function<void()>>> cases{
        {"No current config selected", [&] { tree->get_pipe_from_handle(1); }},
        {"No current config selected", [&] { tree->set_current_interface(0, 0); }},
        {"No current config selected", [&] { tree->get_cfg_handle(); }},
        {"No current config selected", [&] { tree->get_current_config(nullptr); }},
        {"Could not find requested config", [&] { tree->set_current_config(9); }},
        {"Invalid number of configurations", [] { treeOf({}); }},
        {"Invalid number of interfaces", [] { treeOf({Bytes{9, 2, 9, 0, 0, 1, 0, 0x80, 50}}); }},
        {"Could not find valid cfg_list", [] { DeviceDesc().set_current_config(1); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.second), c.first);
}

TEST(DescriptorTree, broken_descriptor_data_is_refused_without_reading_past_it)
{
    Bytes zeroLength = hidKeyboard();
    zeroLength[9] = 0; // the interface descriptor's bLength
    Bytes cutEndpoint = hidKeyboard();
    // The endpoint keeps 4 of its 7 bytes, while its length byte still says 7.
    cutEndpoint.resize(cutEndpoint.size() - 3);
    Bytes longEndpoint = hidKeyboard();
    // The endpoint starts at 18, so it would end at 218 in data of 25 bytes.
    longEndpoint[18] = 200; // bLength past the end
    Bytes missingEndpoint = hidKeyboard();
    // Byte 4 of an interface descriptor is its number of endpoints.
    missingEndpoint[9 + 4] = 2; // two endpoints announced, one present
    Bytes missingInterface = hidKeyboard();
    missingInterface[4] = 2; // two interfaces announced, one present
    Bytes shortHead{9, 2, 9, 0, 1, 1, 0, 0x80};
    Bytes shortInterface{9, 2, 11, 0, 1, 1, 0, 0x80, 50, 2, 4}; // an interface descriptor of two bytes
    for (const Bytes& bytes :
         {zeroLength, cutEndpoint, longEndpoint, missingEndpoint, missingInterface, shortHead, shortInterface})
        EXPECT_EQ(failureOf([&] { treeOf({bytes}); }), "Invalid descriptor data");
}

TEST(DescriptorTree, the_walk_ends_at_a_descriptor_that_cannot_advance)
{
    // After the 9-byte head comes one descriptor of two bytes, then zeros: a walk gets from 9 to
    // 11 and finds a length of 0 there, which would keep it on the same spot for ever.
    const Bytes bytes{9, 2, 20, 0, 1, 1, 0, 0x80, 50, 2, 0x24, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    {
        // The inner block ends this fake driver before the second one is made.
        ScriptedDevice device({bytes});
        CfgData data;
        data.create(device.node, 0);
        EXPECT_EQ(data.find_next_desc(4, 4), -1);
        // The failed search leaves the offset at the end of the data, not at the descriptor that
        // stopped it.
        EXPECT_EQ(data.offset, data.length);
    }
    Bytes zero = bytes;
    zero[11] = 0;
    // Now the first descriptor after the head has no length, so the walk cannot take even one step
    // beyond it.
    zero[9] = 0;
    ScriptedDevice device({zero});
    CfgData data;
    data.create(device.node, 0);
    EXPECT_EQ(data.find_next_desc(4, 5), -1) << "a zero bLength ends the walk";
}
