#pragma once

class Device;
class Channel;
class UsbProtocolMsg;

// Executes the sender's WDM requests on a local device: configuration and
// interface selection, the synchronous control-type requests (descriptors,
// features, status, vendor and class requests, control transfers, pipe abort
// and reset, the frame number), which are answered at once, and the bulk,
// interrupt and isochronous transfers, which go to the device's request queue.
// Every offset and length the sender chose is checked against its message
// first; a request that fails, or that the message cannot hold, is answered
// with a failure status (USBD_STATUS_ERROR), never with success, but for a
// transfer whose pipe cannot be looked up (no configuration selected): that
// failure leaves to the caller, and the transfer is not answered. A function
// the receiver does not handle is logged and not answered.
// Threads: the USB device session's dispatch thread, under the connection's
// device-list lock.

// Executes one request. Takes the message's block over only when it queues a
// transfer.
void decode_wdm_msg(Channel& channel, Device* device, UsbProtocolMsg& message);

// The 8-byte USB setup packet of a descriptor, feature, status, vendor or class
// request; all zero for other functions.
void fill_setup_pkt(unsigned char* setup, UsbProtocolMsg& request, unsigned char requestType);

// Sends the failure reply: a 168-byte control transfer with USBD_STATUS_ERROR.
void fct_failure(Channel& channel, Device* device, UsbProtocolMsg& request);
