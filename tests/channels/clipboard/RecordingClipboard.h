/*
 * Plays a clipboard endpoint in tests, in both directions. Calls made on it are appended to one
 * list per kind, which the test reads back as copies; one mutex guards the four lists. The other
 * way round, the test fires the endpoint's signals itself, handing over this object or its id as
 * the source.
 */
#pragma once

#include "IClipboard.h"

#include <mutex>
#include <string>
#include <vector>

namespace ClipboardTest {

// An endpoint that records what the manager tells it and emits its signals on
// the test's thread when asked. Thread-safe records.
class RecordingClipboard : public ZyrClipboard::IClipboard
{
public:
    explicit RecordingClipboard(const std::string& id, bool enabled = true) : m_id(id), m_enabled(enabled) {}

    void update(const std::vector<std::string>& types) override { note(m_updates, types); }
    void setData(const ZyrClipboard::ClipboardData& data) override { note(m_data, data); }
    void render(const std::string& type) override { note(m_renders, type); }
    void setFilter(const std::string& filter) override { note(m_filters, filter); }
    const std::string& getId() override { return m_id; }
    void stop() override { ++m_stops; }
    // Locking has no effect and leaves no record, so a test can't tell from here whether it was
    // asked for.
    void lock() override {}
    void unlock() override {}
    bool isClipboardEnabled() const override { return m_enabled; }
    void setClipboardEnabled(bool enabled) override { m_enabled = enabled; }
    std::string getProxyString() const override { return std::string(); }
    void setProxyString(const std::string&) override {}

    void announce(const std::vector<std::string>& types) { m_updateSignal.fire(types, this); }
    void ask(const std::string& type) { m_renderSignal.fire(type, this); }
    void send(const ZyrClipboard::ClipboardData& data) { m_setDataSignal.fire(data, this); }
    // This signal names its source by id, where the three above pass the object itself.
    void sendFilter(const std::string& filter) { m_setFilterSignal.fire(filter, m_id); }

    std::vector<std::vector<std::string>> updates() const { return read(m_updates); }
    std::vector<ZyrClipboard::ClipboardData> data() const { return read(m_data); }
    std::vector<std::string> renders() const { return read(m_renders); }
    std::vector<std::string> filters() const { return read(m_filters); }
    int stops() const { return m_stops; }

private:
    // Takes m_mutex itself; the mutex is not recursive, so a caller must not hold it already.
    template <class T> void note(std::vector<T>& list, const T& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        list.push_back(value);
    }
    // The copy is finished before the lock goes, so the caller can walk it while further calls are
    // recorded.
    template <class T> std::vector<T> read(const std::vector<T>& list) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return list;
    }

    const std::string m_id;
    bool m_enabled;
    int m_stops = 0;
    mutable std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_updates;
    std::vector<ZyrClipboard::ClipboardData> m_data;
    std::vector<std::string> m_renders;
    std::vector<std::string> m_filters;
};

typedef IceUtil::Handle<RecordingClipboard> RecordingClipboardPtr;

} // namespace ClipboardTest
