/*
 * Keeps the process's single registry of USB connections and routes device nodes to them by
 * session id. Locking m_connections guards the list and, for the length of each call, the
 * connections in it; the list owns them. Device arrivals and departures are announced as signals
 * under a separate mutex, and the hot-plug thread has a third one. Construction opens the driver's
 * control node, and destruction stops the hot-plug thread, deletes the connections and closes the
 * node, in that order. Exceptions from a connection are mostly caught here and logged.
 */
#include "UsbManager.h"

#include "CAutoLock.h"
#include "CMutex.h"
#include "Connection.h"
#include "DriverAbi.h"
#include "Channel.h"
#include "InjectorThread.h"
#include "Logger.h"
#include "UsbDriver.h"
#include "UsbPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

using ZyrUtilities::utf8;

namespace {
// These texts open the log lines, so each error names the method it came from.
const char* const RegisterText = "virtual void UsbManager::Register()";
const char* const EnumerateText = "virtual void UsbManager::EnumerateDevices()";
const char* const WaitText = "virtual void UsbManager::Wait()";
const char* const RemoveAllText = "virtual void UsbManager::RemoveAllDevices(const std::string&)";
const char* const RemoveDeviceText = "virtual void UsbManager::RemoveDevice(std::string&)";
const char* const AddDeviceText = "virtual void UsbManager::AddDevice(std::string&, const std::string&)";
const char* const CheckText = "virtual int UsbManager::CheckForDevice(std::string&)";
const char* const RemoveConnectionText = "virtual void UsbManager::RemoveConnection(Channel&)";
const char* const AddConnectionText = "virtual Connection* UsbManager::AddConnection(Channel&)";

// A path that cannot be examined counts as no directory.
bool isDirectory(const std::string& path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

std::atomic<UsbManager*> UsbManager::m_instance{nullptr};

UsbManager* UsbManager::Instance()
{
    // The acquire load pairs with the release store below, so a caller that sees the pointer also
    // sees a fully built manager, without taking the mutex.
    if (UsbManager* manager = m_instance.load(std::memory_order_acquire))
        return manager;
    static CMutex mutex;
    CAutoLock lock(mutex);
    // Another thread may have created the manager while this one waited for the mutex, so the
    // pointer is tested again.
    if (!m_instance.load(std::memory_order_relaxed)) {
        m_instance.store(new UsbManager(), std::memory_order_release);
        std::atexit(&UsbManager::Destroy);
    }
    return m_instance.load(std::memory_order_relaxed);
}

// The destructor clears m_instance itself, and deleting a null pointer does nothing.
void UsbManager::Destroy()
{
    delete m_instance.load(std::memory_order_acquire);
}

UsbManager::UsbManager()
{
    Register();
}

UsbManager::~UsbManager()
{
    // The hot-plug thread was given a pointer to this manager, so it must have ended before any
    // member is torn down.
    Disable();
    {
        CAutoLock lock(m_connections);
        for (Connection* connection : m_connections)
            delete connection;
        m_connections.clear();
    }
    m_instance.store(nullptr, std::memory_order_release);
    UnRegister();
}

// Support needs three things: the driver's proc directory, a control node that opens, and an owner
// query that names this very process. Any failure leaves m_supported false; a missing directory is
// not logged, as the driver is then simply absent.
void UsbManager::Register()
{
    m_driverFd = -1;
    m_supported = false;
    if (!isDirectory(UsbPaths::ProcDirectory))
        return;
    // Kept so that UnRegister closes the node through the same driver that opened it.
    m_system = &UsbDriver::current();
    const int fd = m_system->open(UsbPaths::DevicePrefix, O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        ZLOG_ERROR(RegisterText << " - failed to open ostrelusb");
        return;
    }
    // Stored before the owner query, so the node is still closed by UnRegister when the query
    // fails.
    m_driverFd = fd;
    DriverAbi::OwnerBlock owner{};
    if (m_system->ioctl(m_driverFd, DriverAbi::OwnerQuery, &owner) != 0)
        return;
    m_supported = owner.pid == static_cast<std::int32_t>(::getpid());
}

void UsbManager::UnRegister()
{
    // With the descriptor reset to -1 afterwards, a second call closes nothing.
    if (m_driverFd >= 0)
        m_system->close(m_driverFd);
    m_driverFd = -1;
    m_supported = false;
}

// Returns nullptr when a connection already answers to this channel's identity, when that check
// throws, or when the connection cannot be made. The returned pointer stays owned by the list and
// lives until RemoveConnection or the destructor.
Connection* UsbManager::AddConnection(Channel& channel)
{
    CAutoLock lock(m_connections);
    try {
        for (Connection* connection : m_connections)
            if (connection->identity(channel))
                return nullptr;
    } catch (...) {
        ZLOG_ERROR(AddConnectionText << " - failed identity check");
        return nullptr;
    }
    try {
        // The unique_ptr frees the connection if push_back throws; ownership passes to the list
        // only once the pointer is in it.
        std::unique_ptr<Connection> connection(new Connection(channel));
        m_connections.push_back(connection.get());
        return connection.release();
    } catch (...) {
        ZLOG_ERROR(AddConnectionText << " - failed to make a new connection");
        return nullptr;
    }
}

void UsbManager::RemoveConnection(Channel& channel)
{
    CAutoLock lock(m_connections);
    // The channel's own connection: a second channel of the same session id was
    // refused a connection and must not take the first one's away.
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (&(*it)->get_channel() != &channel)
            continue;
        Connection* connection = *it;
        // Taken off the list before the delete, so no dangling entry remains even if the delete
        // throws. The iterator is invalid from here on, hence the return below.
        m_connections.erase(it);
        try {
            delete connection;
        } catch (...) {
            ZLOG_ERROR(RemoveConnectionText << " - failed to remove connection");
        }
        return;
    }
}

// The caller must hold the lock on m_connections and catch what identity() throws. The result is
// good only while that lock is held.
Connection* UsbManager::connectionOf(const std::string& sessionId)
{
    for (Connection* connection : m_connections)
        if (connection->identity(sessionId))
            return connection;
    return nullptr;
}

// A path that some connection already has is left where it is, even if another session asks for
// it. A session id without a connection is ignored silently.
void UsbManager::AddDevice(std::string& path, const std::string& sessionId)
{
    CAutoLock lock(m_connections);
    try {
        for (Connection* connection : m_connections)
            if (connection->identify_device(path))
                return;
    } catch (...) {
        ZLOG_ERROR(AddDeviceText << " - failed device identify");
        return;
    }
    Connection* connection = nullptr;
    try {
        connection = connectionOf(sessionId);
    } catch (...) {
        ZLOG_ERROR(AddDeviceText << " - failed device identity");
        return;
    }
    if (!connection)
        return;
    try {
        connection->add_device(path);
    } catch (...) {
        ZLOG_ERROR(AddDeviceText << " - failed to add device " << utf8(path));
    }
}

// Only the first connection that identifies the path loses the device. A failed check ends the
// search, while a path nobody has is no error.
void UsbManager::RemoveDevice(std::string& path)
{
    CAutoLock lock(m_connections);
    for (Connection* connection : m_connections) {
        try {
            if (!connection->identify_device(path))
                continue;
        } catch (...) {
            ZLOG_ERROR(RemoveDeviceText << " - failed device identify");
            return;
        }
        try {
            connection->delete_device(path);
        } catch (...) {
            ZLOG_ERROR(RemoveDeviceText << " - failed to delete device " << utf8(path));
        }
        return;
    }
}

void UsbManager::RemoveAllDevices(const std::string& sessionId)
{
    CAutoLock lock(m_connections);
    Connection* connection = nullptr;
    try {
        connection = connectionOf(sessionId);
    } catch (...) {
        ZLOG_ERROR(RemoveAllText << " - failed channel identity");
        return;
    }
    if (!connection) {
        ZLOG_ERROR(RemoveAllText << " - failed to find channel");
        return;
    }
    try {
        connection->delete_all_devices();
    } catch (...) {
        ZLOG_ERROR(RemoveAllText << " - failed to delete devices");
    }
}

int UsbManager::CheckForDevice(std::string& path)
{
    CAutoLock lock(m_connections);
    try {
        for (Connection* connection : m_connections)
            if (connection->identify_device(path))
                return 1;
    } catch (...) {
        ZLOG_ERROR(CheckText << " - failed device identify");
        // A failed check counts as known, so EnumerateDevices does not announce a device whose
        // state is unclear.
        return 1;
    }
    return 0;
}

void UsbManager::EnumerateDevices()
{
    std::ifstream list(std::string(UsbPaths::ProcDirectory) + "devices");
    if (!list) {
        ZLOG_ERROR(EnumerateText << " - failed to find usb_remote proc file");
        return;
    }
    std::string line;
    while (std::getline(list, line)) {
        // A line "3" becomes DevicePrefix followed by 3.
        std::string path = UsbPaths::DevicePrefix + line;
        // The driver writes one device number per line; anything else names no node of its.
        if (!UsbPaths::isDeviceNode(path))
            continue;
        // CheckForDevice has released the lock on m_connections by the time the signal goes out,
        // so a directly connected slot can call AddDevice without finding it held here.
        if (CheckForDevice(path) == 0)
            SignalAddDev(path);
    }
}

void UsbManager::SignalAddDev(std::string& path)
{
    {
        // Slots connected directly run while this mutex is held. It is not recursive, so such a
        // slot must not announce a device itself or call waitForNoticeInProgress.
        std::lock_guard<std::mutex> announcing(m_noticeMutex);
        emit UsbDeviceConnected(path);
    }
    ZLOG_INFO("Signaled connect of USB Device at " << utf8(path));
}

void UsbManager::SignalDeleteDev(std::string& path)
{
    {
        std::lock_guard<std::mutex> announcing(m_noticeMutex);
        emit UsbDeviceDisconnected(path);
    }
    ZLOG_INFO("Signaled disconnect of USB Device at " << utf8(path));
}

// Taking the mutex and dropping it at once blocks until an announcement already under way has
// finished; it does not hold back later ones.
void UsbManager::waitForNoticeInProgress()
{
    std::lock_guard<std::mutex> announcing(m_noticeMutex);
}

void UsbManager::HotPlugEnable(bool on)
{
    if (on)
        Enable();
    else
        Disable();
}

void UsbManager::Enable()
{
    std::lock_guard<std::mutex> lock(m_hotPlugMutex);
    if (m_injector)
        return;
    std::unique_ptr<InjectorThread> injector(new InjectorThread(this));
    injector->start(); // a thread that did not start is not kept
    m_injector = std::move(injector);
}

void UsbManager::Disable()
{
    std::lock_guard<std::mutex> lock(m_hotPlugMutex);
    if (!m_injector)
        return;
    // The order matters: the thread is told to stop, then waited for, and only then destroyed.
    // m_hotPlugMutex stays held throughout, so Enable cannot start another thread in between.
    m_injector->HaltThread();
    m_injector->wait();
    m_injector.reset();
}

// Swaps the node prefix for the proc directory and keeps the device number. The path must begin
// with DevicePrefix; substr throws for a shorter one.
std::string UsbManager::DeviceInfoFileName(std::string& path)
{
    return UsbPaths::ProcDirectory + path.substr(std::strlen(UsbPaths::DevicePrefix));
}

// The list stays locked until every connection has been waited for, so adding or removing devices
// blocks meanwhile. One failed wait does not keep the others from being waited for.
void UsbManager::Wait()
{
    CAutoLock lock(m_connections);
    for (Connection* connection : m_connections) {
        try {
            connection->wait();
        } catch (...) {
            ZLOG_ERROR(WaitText << " - failed waiting");
        }
    }
}
