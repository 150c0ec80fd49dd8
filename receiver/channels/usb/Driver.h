#pragma once

#include <cstdint>
#include <string>

class UsbDriver;

// The receiver's handle on one device node of the USB redirection driver
// (/dev/ostrelusb<N>): opens and registers the node, runs the driver's
// synchronous commands, starts bulk, interrupt and isochronous transfers by
// writing a transfer record, and reads their completion records.
// Failures throw: ZyrUtilities::Exception "Invalid driver connection" when no
// node is open; ZyrUtilities::SysException with the failing call's errno for a
// refused command; ZyrUtilities::TimerException "Timer popped" when no
// completion came in time. Nothing is logged here.
// Threads: the device session's dispatch thread, the device's request and
// response threads and its destructor use it at once; after connect_device its
// state never changes. Owned by its Device.
class Driver final
{
public:
    Driver();
    virtual ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Opens the node read-write and non-blocking and registers with it.
    virtual void connect_device(const std::string& path);

    // Returns the number of bytes copied into buffer (at most length).
    virtual int get_descriptor_data(char* buffer, char requestType, char descriptorType, char index, short language,
                            int length);
    virtual int usbr_feature_request(int set, unsigned char recipient, unsigned short selector, unsigned short index);
    virtual int usbr_vendor_class_wr_request(unsigned char requestType, unsigned char request, unsigned short value,
                                     unsigned short index, const unsigned char* data, int length);
    virtual int usbr_vendor_class_rd_request(unsigned char requestType, char* buffer, unsigned char request,
                                     unsigned short value, unsigned short index, int length);
    virtual int usbr_control_wr_request(const unsigned char* setup, const unsigned char* data, int length);
    virtual int usbr_control_rd_request(const unsigned char* setup, char* buffer, int length);
    // Start a transfer; the driver reads from or writes into buffer until the
    // completion with the same sequence number has been read.
    virtual int write_bulk_msg_request(int sequence, int pipe, int direction, int length, unsigned char* buffer);
    virtual int write_iso_msg_request(int sequence, int pipe, int direction, int length, unsigned char* buffer,
                              int startFrame, int packets, void* frames);
    // Reads one completion record of up to length bytes, waiting at most timeoutMs.
    virtual int read_msg_response(char* buffer, int length, int timeoutMs);
    virtual int usbr_set_configuration(int value);
    virtual int usbr_set_interface(unsigned char interfaceNumber, unsigned char alternateSetting);
    virtual int mark_unclaimed();
    virtual int usbr_pipe_request(int operation, int endpoint);
    virtual int usbr_cancel(int sequence, int endpoint);
    virtual int usbr_iso_frame(int* frame);
    virtual void valid() const;

private:
    // One ioctl; throws a SysException with text when failed(result).
    int command(unsigned long request, void* block, const char* text, bool negativeOnly);
    int readCommand(unsigned long request, std::size_t blockSize, std::size_t countAt, bool wideCount,
                    const void* head, std::size_t headSize, char* buffer, int length, const char* allocText,
                    const char* failText);
    int writeTransfer(const void* record);

    UsbDriver* m_system = nullptr; // the seam the node was opened through
    int m_fd = -1;                 // -1: no node
};
