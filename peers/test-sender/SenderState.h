#pragma once

#include "CallLog.h"
#include "SenderScript.h"

#include <ISenderDisplayIntf.h>
#include <ZyrDisplay.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace TestPeer {

// One security context opened at the sender.
struct SecurityContext
{
    std::string authenticatorId; // set by OpenContext2
    bool authenticated = false;
};

// What the receiver has set at the sender.
struct ReceiverSettings
{
    ZyrCodec::ImageCodec codec = ZyrCodec::CodecRaw;
    int qualityFactor = 65;
    bool qualityBoost = false;
    Sender::ExperienceMode experienceMode = Sender::FixedImageQuality;
    int minimumImageQuality = 0;
    int minimumUpdateRate = 0;
    int desiredBandwidth = 0;
    int syncTimeoutMs = 0; // the receiver's, from setSyncTimeout
    ZyrDisplay::Displays displays;
};

// The state every servant of one test sender shares: the script, the open
// security contexts, the receiver's settings and the call log. Lock mutex for
// every read or write of the data members; the log has a lock of its own. Owned
// by the TestSender; servants hold a plain pointer and die with its adapter.
struct SenderState
{
    CallLog log;
    mutable std::mutex mutex;
    SenderScript script;
    std::map<std::string, SecurityContext> contexts;
    int nextContext = 1;
    ReceiverSettings settings;
    int width = 0; // current display size (script size until the receiver or a test changes it)
    int height = 0;
    int conversations = 0; // PAM conversations still running on their threads
    std::condition_variable conversationEnded;
    // Notified when the script changes or the sender stops: held operations
    // look at the script again.
    std::condition_variable scriptChanged;
    bool stopping = false;

    // Runs reader on the state under mutex and returns what it returns.
    template <class Read> auto read(Read reader) const -> decltype(reader(*this))
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reader(*this);
    }
    // Runs writer on the state under mutex.
    template <class Write> void write(Write writer)
    {
        std::lock_guard<std::mutex> lock(mutex);
        writer(*this);
    }

    // The scripted status for operation, if any. Caller holds mutex.
    bool overridden(const std::string& operation, SecurityNS::SecurityStatus& status) const
    {
        const auto it = script.statusOverrides.find(operation);
        if (it == script.statusOverrides.end())
            return false;
        status = it->second;
        return true;
    }
};

// A list of enumerators as their values, comma-separated ("3,4"), for the call log.
template <class Sequence> std::string joinedValues(const Sequence& values)
{
    std::string text;
    for (const auto& value : values)
        text += (text.empty() ? "" : ",") + std::to_string(static_cast<int>(value));
    return text;
}

} // namespace TestPeer
