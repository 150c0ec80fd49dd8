#include "ResponseThread.h"

#include "Device.h"
#include "DriverAbi.h"
#include "Driver.h"
#include "TimerException.h"

#include <chrono>
#include <thread>

namespace {
const int CompletionWaitMs = 100;
} // namespace

void ResponseThread::run()
{
    Driver& driver = m_device.get_driver();
    UsbDriverResp response{};
    while (!m_halt) {
        int count = 0;
        try {
            count = driver.read_msg_response(reinterpret_cast<char*>(&response), sizeof response, CompletionWaitMs);
        } catch (const ZyrUtilities::TimerException&) {
            continue; // an idle turn
        } catch (...) {
            count = -1;
        }
        if (count < static_cast<int>(sizeof response)) {
            // A failed read, or less than a whole record: a node that hung up
            // (its device gone before its removal reached us) fails every read
            // at once, and this loop must not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(CompletionWaitMs));
            continue;
        }
        try {
            m_device.dispatch(response);
        } catch (...) {
            // The thread goes on: the device's later completions still reach the sender.
        }
    }
}
