/*
 * Runs one lent device from opening its driver node to giving it back. connect opens the node and
 * reads the descriptors; a selected configuration then lets the request threads start, since the
 * interfaces to set in the driver come from it. Completion records are matched by sequence number
 * with requests held in the response queue and answered on the channel. The list of request
 * threads has its own lock, held while threads are halted, joined and freed.
 */
#include "Device.h"

#include "CAutoLock.h"
#include "CvtString.h"
#include "DeviceDesc.h"
#include "Driver.h"
#include "HotplugNotice.h"
#include "Channel.h"
#include "Logger.h"
#include "RequestThread.h"
#include "ResponseThread.h"
#include "SysException.h"
#include "UsbPaths.h"
#include "WdmReplies.h"

#include <cstring>

using ZyrUtilities::Exception;
using ZyrUtilities::utf8;

namespace {
const char* const ConnectText = "virtual void Device::connect(std::string&)";
const char* const DispatchText = "virtual void Device::dispatch(UsbDriverResp&)";
const char* const CancelText = "virtual void Device::cancel_pending_req(UINT, void*)";
const char* const StopText = "virtual void Device::stop_request_threads()";
const char* const StopIntfText = "virtual void Device::stop_request_threads_intf(unsigned char)";
const char* const DestructorText = "virtual Device::~Device()";
} // namespace

Device::Device(Connection& connection, Channel& channel) : m_connection(connection), m_channel(channel) {}

Device::~Device()
{
    // Only a device whose connect succeeded is announced as removed. This comes first, while the
    // descriptors that supply the vendor and product ids still exist.
    if (m_connected) {
        try {
            announce(UsbWire::DeviceRemoved);
        } catch (const std::exception& e) {
            ZLOG_ERROR("Device::~Device: " << e.what());
        }
    }
    CAutoLock lock(m_requestThreads);
    std::size_t joined = 0;
    bool responseJoined = false;
    try {
        // Every thread is told to halt before the first join, so they wind down side by side and
        // not one after another.
        for (RequestThread* thread : m_requestThreads)
            thread->halt();
        if (m_responseThread)
            m_responseThread->halt();
        // Handles its own failures, so an error from the driver does not skip the joins below.
        unclaim();
        joinRequestThreadsLocked(joined);
        if (m_responseThread && m_responseThread->running() && m_responseThread->wait() != 0)
            throw Exception("join failed");
        // Also reached when there was no response thread or it had already ended; the object can
        // then be freed in the normal way.
        responseJoined = true;
    } catch (...) {
        ZLOG_ERROR(DestructorText << " - failed halting threads");
    }
    releaseRequestThreadsLocked(joined);
    // A thread that was not joined may still run: its object is not freed under it.
    if (!responseJoined)
        static_cast<void>(m_responseThread.release());
}

void Device::unclaim()
{
    if (!m_driver)
        return;
    try {
        m_driver->mark_unclaimed();
    } catch (const ZyrUtilities::SysException& e) {
        ZLOG_ERROR("Device::~Device: " << e);
    } catch (const Exception& e) {
        ZLOG_ERROR("Device::~Device: " << e.what());
    } catch (...) {
        ZLOG_ERROR(DestructorText << " - driver mark_unclaimed failed");
    }
}

void Device::announce(std::uint32_t event)
{
    send_hotplug_msg(m_channel, m_descriptors->vendorId(), m_descriptors->productId(),
                     static_cast<std::uint32_t>(m_devnum), event);
}

Driver& Device::get_driver()
{
    if (!m_driver)
        throw Exception("Invalid driver connection");
    return *m_driver;
}

void Device::connect(const std::string& path)
{
    // The device number is the decimal text after the prefix: a rest of "012" gives 12. A path
    // exactly as long as the prefix passes the size check but leaves an empty text, which fails
    // the conversion.
    const std::size_t prefixLength = std::strlen(UsbPaths::DevicePrefix);
    if (path.size() < prefixLength)
        throw Exception("Invalid device path");
    int number = 0;
    if (!cvt_string(number, path.substr(prefixLength), std::dec)) {
        ZLOG_ERROR(ConnectText << " - failed to convert device num");
        throw Exception("failed to convert device num");
    }
    m_devnum = number;
    m_driver.reset(new Driver());
    try {
        m_driver->connect_device(path);
    } catch (const ZyrUtilities::SysException& e) {
        ZLOG_ERROR(ConnectText << " - Could not open the device at " << utf8(path) << ", "
                               << std::strerror(e.getErr()));
        throw;
    } catch (...) {
        ZLOG_ERROR(ConnectText << " - Could not open the device at " << utf8(path));
        throw;
    }
    m_devpath = path;
    m_descriptors.reset(new DeviceDesc());
    m_descriptors->create(*m_driver, m_devnum);
    // Set last, so a failure while reading the descriptors leaves a device that matches no path
    // and announces no removal.
    m_connected = true;
}

void Device::inform_vusb()
{
    announce(UsbWire::DeviceArrived);
}

void Device::dispatch(const UsbDriverResp& response)
{
    // The request is owned here from now on, so it is freed on return unless the WDM branch passes
    // it on.
    std::unique_ptr<UsbProtocolMsg> request = m_responseQueue.remove_entry(response.sequence);
    if (!request) {
        ZLOG_ERROR(DispatchText << " - Inconsistent async queue, can't find "
                                << static_cast<std::int32_t>(response.sequence));
        return;
    }
    switch (request->GetMsgType()) {
    case UsbWire::WdmMessage:
        encode_wdm_msg(m_channel, this, std::move(request), response);
        break;
    case UsbWire::ControlMessage:
    case UsbWire::UsbMessage:
        break;
    default:
        ZLOG_ERROR(DispatchText << " - Unknown protocol");
    }
}

void Device::wait()
{
    if (m_responseThread && m_responseThread->running())
        m_responseThread->wait();
}

int Device::get_pipe_from_handle(UsbWire::UsbHandle handle)
{
    if (!m_descriptors)
        throw Exception("No current config selected");
    return m_descriptors->get_pipe_from_handle(handle);
}

void Device::set_current_config(unsigned char value)
{
    if (!m_descriptors)
        throw Exception("Could not find valid cfg_list");
    m_descriptors->set_current_config(value);
}

// Needs a successful connect before it, as does each of the three methods below: they use the
// descriptor tree without testing that it exists.
int Device::get_current_config(char* buffer)
{
    return m_descriptors->get_current_config(buffer);
}

void Device::set_current_interface(unsigned char intf, unsigned char alt)
{
    m_descriptors->set_current_interface(intf, alt);
}

int Device::get_current_interface(char* buffer, unsigned char intf)
{
    return m_descriptors->get_current_interface(buffer, intf);
}

UsbWire::UsbHandle Device::get_cfg_handle()
{
    return m_descriptors->get_cfg_handle();
}

bool Device::identity(const std::string& path) const
{
    // Without the connected test, an empty path would match a device that has not been opened yet.
    return m_connected && path == m_devpath;
}

// Tries the request queue first, where a waiting request can be withdrawn without the driver. If
// it is not there, the driver is asked to cancel it by sequence number and endpoint. Requests on
// the default pipe are left alone, and a handle outside the current settings is ignored.
void Device::cancel_pending_req(std::uint32_t sequenceNum, UsbWire::UsbHandle handle)
{
    if (handle == UsbWire::DefaultPipeHandle)
        return;
    if (m_requestQueue.cancel_task(sequenceNum))
        return;
    // Throws when no configuration is selected; the exception leaves this method and is logged by
    // the Connection.
    const int endpoint = get_pipe_from_handle(handle);
    if (endpoint == -1)
        return;
    try {
        get_driver().usbr_cancel(static_cast<int>(sequenceNum), endpoint);
    } catch (...) {
        ZLOG_ERROR(CancelText << " - failed sending cancel");
    }
}

// Guards the walks over group_list in the methods that start and stop threads, which follow these
// pointers without further tests.
void Device::checkConfiguration()
{
    if (!m_descriptors || !m_descriptors->current_config)
        throw Exception("No current config selected");
    if (!m_descriptors->current_config->group_list)
        throw Exception("No interface groups defined in current config");
}

void Device::setInterfaceInDriver(unsigned char intf)
{
    for (const std::unique_ptr<IntfGroup>& group : *m_descriptors->current_config->group_list) {
        if (group->intf_num != intf)
            continue;
        const IntfDesc* current = group->current_intf;
        get_driver().usbr_set_interface(current->number(), current->alternate());
        return;
    }
}

void Device::startOneRequestThread()
{
    std::unique_ptr<RequestThread> thread(new RequestThread(*this));
    // Started before it is listed: if starting throws, the unique_ptr frees the object and the
    // list never holds a thread that did not start.
    thread->start();
    CAutoLock lock(m_requestThreads);
    m_requestThreads.push_back(thread.release());
}

void Device::start_request_threads()
{
    checkConfiguration();
    // The driver learns the alternate settings before the thread exists, so none of the new
    // thread's transfers can come ahead of them.
    for (const std::unique_ptr<IntfGroup>& group : *m_descriptors->current_config->group_list)
        get_driver().usbr_set_interface(group->current_intf->number(), group->current_intf->alternate());
    startOneRequestThread();
}

// A number outside the current configuration is ignored. For a known one, a single setting goes to
// the driver, but the thread started is the same kind as for a whole configuration, not bound to
// the interface.
void Device::start_request_threads_intf(unsigned char intf)
{
    checkConfiguration();
    bool known = false;
    for (const std::unique_ptr<IntfGroup>& group : *m_descriptors->current_config->group_list)
        known = known || group->intf_num == intf;
    if (!known)
        return;
    setInterfaceInDriver(intf);
    startOneRequestThread();
}

// The count is a reference so that it survives the exception: with three threads and a failed join
// on the second, joined stays 1 and the caller frees only the first. A thread that has already
// ended counts as joined without a wait.
void Device::joinRequestThreadsLocked(std::size_t& joined)
{
    for (RequestThread* thread : m_requestThreads) {
        if (thread->running() && thread->wait() != 0)
            throw Exception("join failed");
        ++joined;
    }
}

void Device::releaseRequestThreadsLocked(std::size_t joined)
{
    // Those after the first that failed to join are left to end by themselves
    // (each was halted); their objects are not freed under them.
    for (RequestThread* thread : m_requestThreads) {
        if (joined == 0)
            break;
        delete thread;
        --joined;
    }
    m_requestThreads.clear();
}

void Device::stopThreadsLocked(const char* operation)
{
    // A waiting thread sees its halt within its 100 ms wait on the queue.
    std::size_t joined = 0;
    try {
        for (RequestThread* thread : m_requestThreads)
            thread->halt();
        joinRequestThreadsLocked(joined);
    } catch (...) {
        ZLOG_ERROR(operation << " - failed halting threads");
    }
    // Runs after a failure too, so the list is empty in either case and a new thread can be added
    // to it.
    releaseRequestThreadsLocked(joined);
}

void Device::stop_request_threads()
{
    CAutoLock lock(m_requestThreads);
    stopThreadsLocked(StopText);
}

// Throws before touching a thread when no configuration is selected. For a known interface all
// request threads stop, because none of them belongs to one interface.
void Device::stop_request_threads_intf(unsigned char intf)
{
    checkConfiguration();
    bool known = false;
    for (const std::unique_ptr<IntfGroup>& group : *m_descriptors->current_config->group_list)
        known = known || group->intf_num == intf;
    CAutoLock lock(m_requestThreads);
    if (known)
        stopThreadsLocked(StopIntfText);
}

void Device::start_response_thread()
{
    if (m_responseThread)
        return; // one reader of completions per node: the running one stays
    std::unique_ptr<ResponseThread> thread(new ResponseThread(*this));
    thread->start();
    // Stored only once started, since a non-null pointer makes later calls return early.
    m_responseThread = std::move(thread);
}

void Device::stop_response_thread()
{
    if (!m_responseThread)
        return;
    m_responseThread->halt();
    if (m_responseThread->running())
        m_responseThread->wait();
    // Comes after the wait because the running thread uses this object; the null pointer lets
    // start_response_thread make a new one.
    m_responseThread.reset();
}
