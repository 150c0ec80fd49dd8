/*
 * Keeps the answers given to one getClipboardData call, so that a test can poll for them from its
 * own thread while another thread delivers them.
 */
#pragma once

#include "ClipboardDeviceSessionIce.h"

#include <mutex>
#include <vector>

namespace ClipboardTest {

// A sender's waiting getClipboardData, as the servant hands it on: records
// each answer. Thread-safe.
class WaitingRequest final : public ZyrClipboard::AMD_ClipboardDeviceSessionIceIntf_getClipboardData
{
public:
    void ice_response(const ZyrClipboard::ClipboardData& data) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(data);
    }
    // A request that ends in an exception leaves no record: to the test it looks like one still
    // unanswered.
    void ice_exception(const std::exception&) override {}
    void ice_exception() override {}

    std::vector<ZyrClipboard::ClipboardData> answers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers;
    }

private:
    std::mutex m_mutex;
    std::vector<ZyrClipboard::ClipboardData> m_answers;
};

typedef IceUtil::Handle<WaitingRequest> WaitingRequestPtr;

} // namespace ClipboardTest
