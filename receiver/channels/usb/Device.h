#pragma once

#include "RequestQueue.h"
#include "ResponseQueue.h"
#include "SafeList.h"
#include "UsbWire.h"

#include <cstdint>
#include <memory>
#include <string>

class Connection;
class DeviceDesc;
class Driver;
class Channel;
class RequestThread;
class ResponseThread;
struct UsbDriverResp;

// One USB device of this machine lent to one sender: its node of the
// redirection driver, its descriptor tree, its request and response queues and
// the threads that move transfers through them. It announces its arrival to the
// sender (inform_vusb) and, when destroyed after a successful connect, its
// removal; it then stops and joins its threads and gives the device back to the
// kernel driver.
// States: created, connected (connect), announced (inform_vusb), configured
// (the sender's select-configuration request started its threads), gone.
// Threads: the session's dispatch thread runs connect, the request handlers,
// the thread starts and stops and cancel_pending_req, under the connection's
// device-list lock, which is also held around the destructor. The request
// threads use the queues, the driver and get_pipe_from_handle; the response
// thread calls dispatch. Owned by its Connection.
class Device final
{
public:
    Device(Connection& connection, Channel& channel);
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    virtual int get_devnum() const { return m_devnum; }
    // The node; throws ZyrUtilities::Exception "Invalid driver connection" before connect.
    virtual Driver& get_driver();
    Channel& get_channel() { return m_channel; }
    // Opens the node at path, registers and reads the descriptor tree. Failures
    // throw and are logged; the sender hears nothing of the device then.
    virtual void connect(const std::string& path);
    // Announces the arrival to the sender.
    virtual void inform_vusb();
    // Matches a completion record with its request and answers the sender.
    virtual void dispatch(const UsbDriverResp& response);
    // Joins the response thread, if any.
    virtual void wait();

    // The descriptor tree's selections and lookups (see DeviceDesc).
    virtual int get_pipe_from_handle(UsbWire::UsbHandle handle);
    virtual void set_current_config(unsigned char value);
    virtual int get_current_config(char* buffer);
    virtual void set_current_interface(unsigned char intf, unsigned char alt);
    virtual int get_current_interface(char* buffer, unsigned char intf);
    virtual UsbWire::UsbHandle get_cfg_handle();

    virtual RequestQueue& get_req_queue() { return m_requestQueue; }
    virtual ResponseQueue& get_resp_queue() { return m_responseQueue; }
    // True when path equals the path this device connected to.
    virtual bool identity(const std::string& path) const;
    // Withdraws a request of the sender: from the request queue while it waits
    // there, else through the driver.
    virtual void cancel_pending_req(std::uint32_t sequenceNum, UsbWire::UsbHandle handle);
    virtual std::string get_devpath() const { return m_devpath; }

    // Replace the device's request threads by one serving every pipe, after
    // setting each interface's current alternate setting in the driver; the
    // _intf forms do so for one interface of the current configuration.
    virtual void start_request_threads();
    virtual void stop_request_threads();
    virtual void start_request_threads_intf(unsigned char intf);
    virtual void stop_request_threads_intf(unsigned char intf);
    // Starts the response thread unless one runs.
    virtual void start_response_thread();
    virtual void stop_response_thread();

private:
    void checkConfiguration();
    void setInterfaceInDriver(unsigned char intf);
    void startOneRequestThread();
    // Gives the device back to the kernel driver; logs what fails.
    void unclaim();
    // Joins the request threads in list order, counting them in joined; throws
    // when a join fails. The caller holds the list's lock.
    void joinRequestThreadsLocked(std::size_t& joined);
    // Frees the first joined thread objects and empties the list. The caller
    // holds the list's lock.
    void releaseRequestThreadsLocked(std::size_t joined);
    // Halts and joins every request thread and empties the list; a failure is
    // logged as operation's " - failed halting threads" and skips the rest. The
    // caller holds the list's lock.
    void stopThreadsLocked(const char* operation);
    void announce(std::uint32_t event);

    [[maybe_unused]] Connection& m_connection;
    std::unique_ptr<ResponseThread> m_responseThread;
    ResponseQueue m_responseQueue;
    SafeList<RequestThread*> m_requestThreads;
    RequestQueue m_requestQueue;
    Channel& m_channel;
    std::unique_ptr<DeviceDesc> m_descriptors;
    std::unique_ptr<Driver> m_driver;
    int m_devnum = 0;
    std::string m_devpath;
    bool m_connected = false;
};
