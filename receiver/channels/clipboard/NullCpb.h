#pragma once

#include "IClipboard.h"

namespace ZyrClipboard {

// An endpoint that holds, asks for and passes on nothing: the stand-in the proxy
// factories make. No lock, no thread; every operation is safe from any thread.
class NullCpb final : public IClipboard
{
public:
    NullCpb();

    void update(const std::vector<std::string>&) override {}
    void setData(const ClipboardData&) override {}
    void render(const std::string&) override {}
    void setFilter(const std::string&) override {}
    const std::string& getId() override { return m_id; }
    void stop() override {}
    void lock() override {}
    void unlock() override {}
    bool isClipboardEnabled() const override { return false; }
    void setClipboardEnabled(bool) override {}
    std::string getProxyString() const override { return std::string(); }
    void setProxyString(const std::string&) override {}

private:
    const std::string m_id;
};

} // namespace ZyrClipboard
