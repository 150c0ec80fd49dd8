#pragma once

#include <cstddef>
#include <cstdint>

class UsbProtocolMsg;

// The USB code's traces and dumps, for whoever debugs the redirection of a
// device. They go to standard output, not to the log, and depend on the level
// usb_debug: at 0 nothing is printed; at 1 and above one line per WDM request
// (">> WDM MSG # ") and per reply ("<< WDM MSG # "); at 2 and above the URB's
// fields line by line and hex dumps of the selections and of isochronous IN
// data; at 3 hex dumps of bulk IN data. Every read stays within the message
// (and, for the dumps of raw bytes, within the size given).
// Threads: any (the session's dispatch thread, a device's response thread);
// the lines of one message are printed together.

// The USB code's trace level: 0, and nothing in the receiver changes it.
extern int usb_debug;

// Writes a hex dump of size bytes: one line per 16 bytes, a tab and four
// blanks, the line's first offset in hexadecimal, ":" and each byte.
void dump_buffer(const void* buffer, int size);

// The trace of a request from the sender, and of a reply to it.
void trace_wdm_request(UsbProtocolMsg& request);
void trace_wdm_reply(UsbProtocolMsg& reply);

// The name of a URB function code ("URB_FUNCTION_CONTROL_TRANSFER").
const char* urb_function_name(std::uint16_t function);

// The select-configuration URB of a message field by field: its configuration
// descriptor (dump_config) and each interface record (dump_interface_data).
void dump_select_config_msg(UsbProtocolMsg& message);
// A configuration descriptor of size bytes.
void dump_config(const unsigned char* descriptor, std::size_t size);
// An interface record of at most size bytes, with its pipe records.
void dump_interface_data(const unsigned char* record, std::size_t size);
// Prints nothing: an interface record is printed by dump_interface_data.
void dump_interface(const unsigned char* record, std::size_t size);
