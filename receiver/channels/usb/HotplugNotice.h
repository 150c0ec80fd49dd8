#pragma once

#include <cstdint>

class Channel;

// Tells the sender that a device arrived at this receiver (event 1) or was
// removed (event 2): a connect notice, or a connect-ex notice carrying flag
// bits 0 and 1 when the device's flags (the decimal number on the first line of
// the driver's proc file <N>/flags) are not 0. When the flags file cannot be
// opened or read nothing is sent and an ERROR line is written.
// Threads: any; the channel takes calls from several threads.
void send_hotplug_msg(Channel& channel, std::uint16_t vendor, std::uint16_t product, std::uint32_t devnum,
                      std::uint32_t event);
