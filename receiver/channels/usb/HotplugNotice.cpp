/*
 * Looks up a device's flags in the driver's proc directory and uses them to choose which of two
 * connect notices goes to the sender.
 */
#include "HotplugNotice.h"

#include "ControlMsg.h"
#include "CvtString.h"
#include "Channel.h"
#include "Logger.h"
#include "UsbPaths.h"

#include <fstream>
#include <string>

void send_hotplug_msg(Channel& channel, std::uint16_t vendor, std::uint16_t product, std::uint32_t devnum,
                      std::uint32_t event)
{
    // The number is printed as signed, so a devnum of 0xFFFFFFFF gives the directory name -1.
    const std::string path =
        UsbPaths::ProcDirectory + std::to_string(static_cast<std::int32_t>(devnum)) + "/flags";
    std::ifstream file(path);
    std::string line;
    if (file)
        std::getline(file, line);
    // An empty file passes: getline then sets failbit, not badbit.
    if (!file.is_open() || file.bad()) {
        ZLOG_ERROR("void send_hotplug_msg(Channel&, USHORT, USHORT, UINT, UINT) - failure reading device flags");
        return;
    }
    int flags = 0;
    cvt_string(flags, line, std::dec);
    ControlMsg notice(1);
    if (flags != 0)
        notice.CreateConnectMsgEx(vendor, product, devnum, event, static_cast<std::uint32_t>(flags));
    else
        notice.CreateConnectMsg(vendor, product, devnum, event);
    channel.SendMsg(notice);
}
