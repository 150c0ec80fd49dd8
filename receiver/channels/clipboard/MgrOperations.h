#pragma once

#include "IAsyncOperation.h"
#include "IClipboard.h"

#include <string>
#include <vector>

namespace ZyrClipboard {

// The manager-bound operations: each emits one signal of the endpoint that made
// it, on that endpoint's operation thread, so the manager's slot relays from
// there. Each holds a handle to the endpoint until it is released, so the
// endpoint outlives every emission queued for it. An empty handle is a
// null-handle error when run; nothing is caught here.

// Emits m_updateSignal (formats, endpoint).
class MgrUpdate final : public IAsyncOperation
{
public:
    explicit MgrUpdate(const IClipboardPtr& clipboard) : m_clipboard(clipboard) {}
    void setTypes(const std::vector<std::string>& types) { m_types = types; }
    void execute() override;

private:
    std::vector<std::string> m_types;
    IClipboardPtr m_clipboard;
};

// Emits m_renderSignal (format, endpoint).
class MgrRender final : public IAsyncOperation
{
public:
    explicit MgrRender(const IClipboardPtr& clipboard) : m_clipboard(clipboard) {}
    void setType(const std::string& type) { m_type = type; }
    void execute() override;

private:
    std::string m_type;
    IClipboardPtr m_clipboard;
};

// Emits m_setDataSignal (record, endpoint).
class MgrSetData final : public IAsyncOperation
{
public:
    explicit MgrSetData(const IClipboardPtr& clipboard) : m_clipboard(clipboard) {}
    void setBuffer(const ClipboardData& data) { m_data = data; }
    void execute() override;

private:
    ClipboardData m_data;
    IClipboardPtr m_clipboard;
};

// Emits m_setFilterSignal (filter, the endpoint's id as it is when run).
class MgrSetFilter final : public IAsyncOperation
{
public:
    explicit MgrSetFilter(const IClipboardPtr& clipboard) : m_clipboard(clipboard) {}
    void setFilterString(const std::string& filter) { m_filter = filter; }
    void execute() override;

private:
    std::string m_filter;
    IClipboardPtr m_clipboard;
};

} // namespace ZyrClipboard
