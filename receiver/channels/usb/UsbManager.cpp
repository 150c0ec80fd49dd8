#include "UsbManager.h"

#include "Logger.h"
#include "QtString.h"

#include <stdexcept>

UsbDriver::~UsbDriver() = default;

namespace {

// No redirection driver in this build: not registered, no devices, no notices.
class NoUsbDriver final : public UsbDriver
{
public:
    bool isRegistered() const override { return false; }
    std::vector<std::string> listDevices() const override { return {}; }
    bool waitForHotPlug(std::chrono::milliseconds timeout, HotPlugNotice&) override
    {
        std::this_thread::sleep_for(timeout);
        return false;
    }
};

// How long the listener waits for a notice before it looks at its stop flag.
const std::chrono::milliseconds ListenSlice(50);

} // namespace

UsbManager* UsbManager::Instance()
{
    static UsbManager* manager = new UsbManager();
    return manager;
}

UsbManager::UsbManager() : m_driver(std::make_shared<NoUsbDriver>())
{
    ZLOG_DEBUG("UsbManager::UsbManager: no USB redirection driver is registered");
}

UsbManager::~UsbManager()
{
    HotPlugEnable(false);
}

void UsbManager::setDriver(std::shared_ptr<UsbDriver> driver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_driver = driver ? std::move(driver) : std::make_shared<NoUsbDriver>();
}

bool UsbManager::isRegistered() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_driver->isRegistered();
}

void UsbManager::registerConnection(const std::string& sessionId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections[sessionId];
}

void UsbManager::unregisterConnection(const std::string& sessionId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.erase(sessionId);
}

std::string UsbManager::holderOf(const std::string& devicePath) const
{
    for (const auto& connection : m_connections)
        if (connection.second.count(devicePath))
            return connection.first;
    return std::string();
}

void UsbManager::AddDevice(const std::string& devicePath, const std::string& sessionId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto connection = m_connections.find(sessionId);
    if (connection == m_connections.end()) {
        ZLOG_ERROR("UsbManager::AddDevice: no USB connection " << ZyrUtilities::utf8(sessionId));
        return;
    }
    if (holderOf(devicePath).empty())
        connection->second.insert(devicePath);
}

void UsbManager::RemoveDevice(const std::string& devicePath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& connection : m_connections)
        connection.second.erase(devicePath);
}

void UsbManager::RemoveAllDevices(const std::string& sessionId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto connection = m_connections.find(sessionId);
    if (connection == m_connections.end()) {
        ZLOG_ERROR("UsbManager::RemoveAllDevices: no USB connection " << ZyrUtilities::utf8(sessionId));
        return;
    }
    connection->second.clear();
}

void UsbManager::EnumerateDevices()
{
    std::vector<std::string> unheld;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        try {
            for (const std::string& path : m_driver->listDevices())
                if (holderOf(path).empty())
                    unheld.push_back(path);
        } catch (const std::exception& e) {
            ZLOG_ERROR("UsbManager::EnumerateDevices: cannot read the device list: " << ZyrUtilities::utf8(e.what()));
            return;
        }
    }
    for (std::string& path : unheld)
        emit UsbDeviceConnected(path);
}

void UsbManager::HotPlugEnable(bool on)
{
    std::lock_guard<std::mutex> lock(m_hotPlugMutex);
    if (on) {
        if (m_listener.joinable())
            return;
        m_stopListener = false;
        m_listener = std::thread([this] { listen(); });
        return;
    }
    if (!m_listener.joinable())
        return;
    m_stopListener = true;
    m_listener.join();
}

bool UsbManager::isHotPlugEnabled() const
{
    std::lock_guard<std::mutex> lock(m_hotPlugMutex);
    return m_listener.joinable() && !m_stopListener;
}

void UsbManager::waitForNoticeInProgress()
{
    std::lock_guard<std::mutex> lock(m_noticeMutex);
}

void UsbManager::listen()
{
    while (!m_stopListener) {
        std::shared_ptr<UsbDriver> driver;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            driver = m_driver;
        }
        UsbDriver::HotPlugNotice notice;
        try {
            if (!driver->waitForHotPlug(ListenSlice, notice))
                continue;
            std::lock_guard<std::mutex> announcing(m_noticeMutex);
            if (m_stopListener)
                return;
            if (notice.plugged)
                emit UsbDeviceConnected(notice.devicePath);
            else
                emit UsbDeviceDisconnected(notice.devicePath);
        } catch (const std::exception& e) {
            ZLOG_ERROR("UsbManager::listen: " << ZyrUtilities::utf8(e.what()));
        } catch (...) {
            ZLOG_ERROR("UsbManager::listen: unexpected exception");
        }
    }
}

std::vector<std::string> UsbManager::devicesOf(const std::string& sessionId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto connection = m_connections.find(sessionId);
    if (connection == m_connections.end())
        return {};
    return std::vector<std::string>(connection->second.begin(), connection->second.end());
}
