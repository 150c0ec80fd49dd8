#pragma once

#include "ReceiverSession.h"

#include <QString>

#include <string>
#include <vector>

namespace DirectorTest {

// A real session (with its window and view) that records, in order, what the
// setting handlers tell it, and answers the handlers' questions (connected?
// lossless? experience modes supported?) as the test says. Never connects.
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
