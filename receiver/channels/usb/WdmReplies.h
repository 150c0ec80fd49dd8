#pragma once

#include <memory>

class Device;
class Channel;
class UsbProtocolMsg;
struct UsbDriverResp;

// Answers the sender's queued bulk, interrupt and isochronous transfers once
// the driver reported their completion: maps the driver's status to a USBD
// status, records the bytes transferred (and for isochronous transfers the
// start frame, error count and every packet's result), sizes the reply to the
// data it carries, sends the request's own block back and frees it.
// Threads: the device's response thread; answer_failed_transfer also its
// request thread.

// Completes one request; takes the request over. A request of another URB
// function is logged and dropped.
void encode_wdm_msg(Channel& channel, Device* device, std::unique_ptr<UsbProtocolMsg> request,
                    const UsbDriverResp& response);

// Completes an isochronous request with the driver's results.
void iso_transfer_response(Channel& channel, Device* device, std::unique_ptr<UsbProtocolMsg> request,
                           int actualLength, int status, int startFrame, int errorCount);

// Answers a transfer that never reached the device (the driver refused it, or
// it could not be prepared) as a completion of 0 bytes with -err as its status.
void answer_failed_transfer(Channel& channel, Device* device, std::unique_ptr<UsbProtocolMsg> request, int err);
