#pragma once

#include "IImageSession.h"
#include "VRXStatistics.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Records what the image servant asks of its session (the statistics in a
// record of its own); answers PAM messages from a table (message text -> answer).
class RecordingImageSession final : public Receiver::IImageSession
{
public:
    Utilities::VRXStatistics& getStats() override { return stats; }
    void decrementNumImageRequests() override { ++credits; }
    void sync() override { calls.push_back("sync"); }
    void enableLens() override { calls.push_back("enableLens"); }
    void disableLens() override { calls.push_back("disableLens"); }
    void setLensViewport(const Sender::IIceLensViewport& v) override
    {
        calls.push_back("setLensViewport " + std::to_string(v.size()));
    }
    // With holdUntilPrompts set, each answer waits (up to 5 s) until that
    // many prompts have arrived, as a user who answers late.
    void getPamResponse(const Receiver::PamMessage& message, std::string& response) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        prompts.push_back(message.message);
        promptArrived.notify_all();
        promptArrived.wait_for(lock, std::chrono::seconds(5),
                               [this] { return static_cast<int>(prompts.size()) >= holdUntilPrompts; });
        auto it = answers.find(message.message);
        if (it != answers.end())
            response = it->second;
    }
    void disconnectBySender() override { calls.push_back("disconnect"); }
    void reconnectBySender(const std::string& info) override { calls.push_back("reconnect " + info); }
    void notifyReceiverImplDeleted() override { ++deleted; }

    Utilities::VRXStatistics stats;
    int credits = 0;
    std::atomic<int> deleted{0};
    std::vector<std::string> calls;
    std::mutex mutex;
    std::condition_variable promptArrived;
    int holdUntilPrompts = 0;
    std::map<std::string, std::string> answers;
    std::vector<std::string> prompts;
};
