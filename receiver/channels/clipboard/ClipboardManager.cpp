#include "ClipboardManager.h"

#include <algorithm>

namespace ZyrClipboard {

const char* const ClipboardManager::LocalClipboardId = "local";

ClipboardManager* ClipboardManager::Instance()
{
    static ClipboardManager* manager = new ClipboardManager();
    return manager;
}

void ClipboardManager::addClipboard(ClipboardDeviceSessionIcePtr session, ZyrCpbType type)
{
    if (!session)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    const std::string id = session->getSessionId();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_localType == ZyrCpbNone) {
            m_localType = type;
            m_local.id = LocalClipboardId;
        }
        const bool known = std::any_of(m_remotes.begin(), m_remotes.end(),
                                       [&id](const Clipboard& c) { return c.id == id; });
        if (known)
            return;
        m_remotes.push_back(Clipboard{id, std::string(), session});
    }
    session->addListener(this);
}

void ClipboardManager::enableClipboardEvents(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_eventsEnabled = on;
}

void ClipboardManager::slotSetFilter(const std::string& filter, const std::string& sourceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Clipboard& remote : m_remotes)
        if (remote.id != sourceId)
            remote.filter = filter;
    if (m_local.id != sourceId)
        m_local.filter = filter;
}

std::vector<std::string> ClipboardManager::getRemoteClipboardIds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> ids;
    for (const Clipboard& remote : m_remotes)
        ids.push_back(remote.id);
    return ids;
}

std::string ClipboardManager::getFilter(const std::string& clipboardId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (clipboardId == LocalClipboardId)
        return m_local.filter;
    for (const Clipboard& remote : m_remotes)
        if (remote.id == clipboardId)
            return remote.filter;
    return std::string();
}

bool ClipboardManager::areClipboardEventsEnabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eventsEnabled;
}

ZyrCpbType ClipboardManager::getLocalClipboardType() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_localType;
}

void ClipboardManager::clipboardEnabled(const std::string&, bool)
{
    // The exchange itself comes with the clipboard work.
}

void ClipboardManager::clipboardSessionEnded(const std::string& sessionId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_remotes.erase(std::remove_if(m_remotes.begin(), m_remotes.end(),
                                   [&sessionId](const Clipboard& c) { return c.id == sessionId; }),
                    m_remotes.end());
}

} // namespace ZyrClipboard
