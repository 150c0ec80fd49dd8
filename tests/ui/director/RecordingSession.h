#pragma once

#include "ReceiverSession.h"

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace DirectorTest {

// A real session (with its window and view) that records, in order, what the
// setting handlers tell it, and answers the handlers' questions (connected?
// lossless? experience modes supported?) and the statistics' counter readings
// as the test says. Never connects.
// Its number is the test's, so that settings naming sessions (Usb.ActiveSession)
// mean what they would in a receiver. Made on the GUI thread; the director
// deletes it once activated.
class RecordingSession final : public Receiver::ReceiverSession
{
public:
    explicit RecordingSession(int number)
        : Receiver::ReceiverSession(nullptr, "ReceiverSession"), m_number(number)
    {}

    int getId() const override { return m_number; }
    bool isConnected() const override { return connected; }

    // With failing set, disconnect and reconnect record themselves and throw, as
    // a session broken by some later change would; otherwise they are the
    // session's own (which do nothing, as it never connected).
    void disconnect(EmbeddedDisconnectReason reason) override
    {
        if (!failing) {
            Receiver::ReceiverSession::disconnect(reason);
            return;
        }
        record("disconnect", reason);
        throw std::runtime_error("session call failed");
    }
    void reconnect(const std::string& info) override
    {
        if (!failing) {
            Receiver::ReceiverSession::reconnect(info);
            return;
        }
        record("reconnect(" + info + ")");
        throw std::runtime_error("session call failed");
    }

    // The traffic counters, as the test sets them.
    std::uint64_t getBandwidthReceived() const override { return received; }
    std::uint64_t getBandwidthSent() const override { return sent; }
    std::int64_t getNumFrameBufferUpdates() const override { return updates; }
    std::int64_t getNumCopyUpdates() const override { return copies; }
    std::int64_t getNumFrameBufferBytesUpdated() const override { return bytes; }
    bool isCodecLossless() const override { return connected && lossless; }
    bool isExperienceModeSupported() const override { return experienceModes; }

    void usbEnable(bool on) override { record(on ? "usbEnable(true)" : "usbEnable(false)"); }
    void slotSetCodecQuality(int quality) override { record("slotSetCodecQuality", quality); }
    void slotSetQualityBoost(bool on) override
    {
        record(on ? "slotSetQualityBoost(true)" : "slotSetQualityBoost(false)");
    }
    void setExperienceMode(const QString& mode) override
    {
        record("setExperienceMode(" + mode.toStdString() + ")");
    }
    void setMinimumImageQuality(int value) override { record("setMinimumImageQuality", value); }
    void setMinimumUpdateRate(int value) override { record("setMinimumUpdateRate", value); }
    void setMaxImageUpdateRequests(int count) override
    {
        record("setMaxImageUpdateRequests", count);
    }
    void setErrorTimeout(int ms) override { record("setErrorTimeout", ms); }
    void setWarnTimeout(int ms) override { record("setWarnTimeout", ms); }
    void setAuthenticatorId(const QString& id) override
    {
        record("setAuthenticatorId(" + id.toStdString() + ")");
    }
    void enableGlobalImageUpdate() override { record("enableGlobalImageUpdate"); }
    void disableGlobalImageUpdate() override { record("disableGlobalImageUpdate"); }
    void enableMatchReceiverResolution() override { record("enableMatchReceiverResolution"); }
    void disableMatchReceiverResolution() override { record("disableMatchReceiverResolution"); }
    void enableMatchReceiverPhysicalDisplays() override
    {
        record("enableMatchReceiverPhysicalDisplays");
    }
    void disableMatchReceiverPhysicalDisplays() override
    {
        record("disableMatchReceiverPhysicalDisplays");
    }

    // The calls of one operation (its text up to the "(").
    std::vector<std::string> callsOf(const std::string& operation) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls) {
            if (call.compare(0, operation.size(), operation) == 0 &&
                (call.size() == operation.size() || call[operation.size()] == '('))
                found.push_back(call);
        }
        return found;
    }

    bool connected = false;
    bool failing = false;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    std::int64_t updates = 0;
    std::int64_t copies = 0;
    std::int64_t bytes = 0;
    bool lossless = false;
    bool experienceModes = true;
    std::vector<std::string> calls;

private:
    int m_number;

    void record(const std::string& call) { calls.push_back(call); }
    void record(const std::string& operation, int value)
    {
        record(operation + "(" + std::to_string(value) + ")");
    }
};

} // namespace DirectorTest
