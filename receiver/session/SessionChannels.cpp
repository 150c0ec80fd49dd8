// The session's device channels (wrappers made, handed out and deleted), its USB
// switch and notices, and the registry of plug-in virtual channels.

#include "ReceiverSession.h"

#include "AudioSession.h"
#include "ClipboardSession.h"
#include "Exception.h"
#include "KeybdMouseSession.h"
#include "Logger.h"
#include "QtString.h"
#include "MicSession.h"
#include "UsbManager.h"
#include "UsbSession.h"
#include "VirtualChannelSession.h"

#include <algorithm>
#include <memory>

namespace Receiver {

namespace {

// Sessions of the process whose USB redirection is on: the hot-plug listener
// runs while there is one, so switching one session off leaves the others'
// notices alone.
std::mutex& usbUsersMutex()
{
    static std::mutex mutex;
    return mutex;
}
int usbUsers = 0; // under usbUsersMutex()

// A wrapper made again on one connection: the caller holds only the new one,
// and the earlier pair at the sender would go unused.
void noteRemade(const char* kind)
{
    ZLOG_WARN("ReceiverSession::create" << kind << "Session: made again; the earlier channel is released");
}

// A new wrapper of type T on session, kept in member, or null (member
// unchanged) when the session is not connected. A wrapper made earlier on this
// connection is deleted once the new one exists; when the new one fails, the
// earlier one stays.
template <class T> T* makeChannel(ReceiverSession& session, T*& member, const char* kind)
{
    if (!session.isConnected())
        return nullptr;
    T* made = new T(session);
    if (member) {
        noteRemade(kind);
        delete member;
    }
    member = made;
    return made;
}

} // namespace

AudioSession* ReceiverSession::createAudioSession()
{
    return makeChannel(*this, m_audioSession, "Audio");
}

MicSession* ReceiverSession::createMicSession()
{
    return makeChannel(*this, m_micSession, "Mic");
}

KeybdMouseSession* ReceiverSession::createKeybdMouseSession()
{
    return makeChannel(*this, m_keybdMouseSession, "KeybdMouse");
}

ClipboardSession* ReceiverSession::createClipboardSession()
{
    return makeChannel(*this, m_clipboardSession, "Clipboard");
}

UsbSession* ReceiverSession::createUsbSession()
{
    if (!isConnected())
        return nullptr;
    std::unique_ptr<UsbSession> made(new UsbSession(*this));
    bool remade = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_usbMutex);
        remade = m_usbSession != nullptr;
    }
    if (remade) {
        noteRemade("Usb");
        // It takes its devices back before it goes, without the lock: switching
        // off waits for the hot-plug listener, whose notices take it.
        destroyUsbSession();
    }
    std::lock_guard<std::recursive_mutex> lock(m_usbMutex);
    m_usbSession = made.release();
    return m_usbSession;
}

void ReceiverSession::destroyUsbSession()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_usbMutex);
        if (!m_usbSession)
            return;
    }
    usbEnable(false);
    std::lock_guard<std::recursive_mutex> lock(m_usbMutex);
    delete m_usbSession;
    m_usbSession = nullptr;
}

void ReceiverSession::usbEnable(bool on)
{
    std::string sessionId;
    {
        std::lock_guard<std::recursive_mutex> lock(m_usbMutex);
        if (!m_usbSession || (on && !isConnected()) || m_usbSession->isEnabled() == on)
            return;
        sessionId = m_usbSession->getSessionId();
        m_usbSession->enable(on);
    }
    UsbManager* manager = UsbManager::Instance();
    if (on) {
        QObject::connect(manager, &UsbManager::UsbDeviceConnected, this, &ReceiverSession::slotUsbDeviceConnected,
                         Qt::DirectConnection);
        QObject::connect(manager, &UsbManager::UsbDeviceDisconnected, this,
                         &ReceiverSession::slotUsbDeviceDisconnected, Qt::DirectConnection);
        {
            std::lock_guard<std::mutex> lock(usbUsersMutex());
            ++usbUsers;
        }
        manager->EnumerateDevices();
        manager->HotPlugEnable(true);
        return;
    }
    // Only this session's connections go; the listener stops with the last
    // session that used it, otherwise a notice in progress is waited for, so no
    // notice reaches this session afterwards.
    QObject::disconnect(manager, &UsbManager::UsbDeviceConnected, this, &ReceiverSession::slotUsbDeviceConnected);
    QObject::disconnect(manager, &UsbManager::UsbDeviceDisconnected, this,
                        &ReceiverSession::slotUsbDeviceDisconnected);
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(usbUsersMutex());
        last = --usbUsers <= 0;
        if (last)
            usbUsers = 0;
    }
    if (last)
        manager->HotPlugEnable(false);
    else
        manager->waitForNoticeInProgress();
    manager->RemoveAllDevices(sessionId);
}

void ReceiverSession::slotUsbDeviceConnected(std::string& devicePath)
{
    std::lock_guard<std::recursive_mutex> lock(m_usbMutex);
    if (isConnected() && m_usbSession)
        UsbManager::Instance()->AddDevice(devicePath, m_usbSession->getSessionId());
}

void ReceiverSession::slotUsbDeviceDisconnected(std::string& devicePath)
{
    std::lock_guard<std::recursive_mutex> lock(m_usbMutex);
    if (isConnected() && m_usbSession)
        UsbManager::Instance()->RemoveDevice(devicePath);
}

void ReceiverSession::destroyAllSessions()
{
    delete m_keybdMouseSession;
    m_keybdMouseSession = nullptr;
    delete m_audioSession;
    m_audioSession = nullptr;
    delete m_micSession;
    m_micSession = nullptr;
    delete m_clipboardSession;
    m_clipboardSession = nullptr;
    while (!m_virtualChannels.empty()) {
        VirtualChannelSession* channel = m_virtualChannels.front();
        m_virtualChannelRemovedSignal.fire(channel->getId());
        // Out of the list before it goes: a later announcement that throws
        // leaves the list with channels that still exist, never a deleted one.
        m_virtualChannels.erase(m_virtualChannels.begin());
        delete channel;
    }
    destroyUsbSession();
}

VirtualChannelSession* ReceiverSession::createVirtualChannelSession(const std::string& name)
{
    if (!isConnected())
        return nullptr;
    std::unique_ptr<VirtualChannelSession> channel(new VirtualChannelSession(name, *this));
    m_virtualChannels.push_back(channel.get());
    return channel.release();
}

void ReceiverSession::addVirtualChannelSession(VirtualChannelSession* channel)
{
    m_virtualChannels.push_back(channel);
    const std::string id = channel->getId();
    const std::string type = channel->getType();
    m_virtualChannelAddedSignal.fire(id, type);
}

VirtualChannelSession* ReceiverSession::getVirtualChannelSession(const std::string& id) const
{
    for (VirtualChannelSession* channel : m_virtualChannels)
        if (channel->getId() == id)
            return channel;
    throw ZyrUtilities::Exception("ReceiverSession::getVirtualChannelSession: Virtual channel not found.");
}

std::vector<VirtualChannelSession*> ReceiverSession::getVirtualChannels() const
{
    return m_virtualChannels;
}

} // namespace Receiver
