#pragma once

#include <Ice/BuiltinSequences.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace TestPeer {

// One call the sender received (or made, for pushes): the interface-qualified
// operation ("Security.OpenContext", "KeybdMouse.handleKeyEvent"), its arguments as
// text (secrets shown as "<hidden>") and the bytes it carried, if any.
struct RecordedCall
{
    std::string operation;
    std::string arguments;
    Ice::ByteSeq bytes;
};

// The record of every call the test sender handled, in arrival order, optionally
// echoed one line per call to a stream (the program's standard output).
// Thread-safe: servants add from Ice dispatch threads, tests read from theirs.
class CallLog final
{
public:
    CallLog() = default;
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    // The stream each call is written to as "operation(arguments)"; null for none.
    // The stream must outlive the log or be reset first.
    void setEcho(std::ostream* echo);

    // Whether calls are kept for calls() and waitFor (true at first). A long-running
    // program only echoes them, so its memory does not grow with every frame.
    void setRecording(bool recording);

    void add(const std::string& operation, const std::string& arguments = std::string(),
             const Ice::ByteSeq& bytes = Ice::ByteSeq());

    std::vector<RecordedCall> calls() const;
    // Calls of one operation, in order.
    std::vector<RecordedCall> calls(const std::string& operation) const;
    std::size_t count(const std::string& operation) const;
    // The operation names in order, for checking a sequence.
    std::vector<std::string> operations() const;
    // Waits until operation was recorded at least n times; false on time-out.
    bool waitFor(const std::string& operation, std::size_t n = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<RecordedCall> m_calls;
    std::ostream* m_echo = nullptr;
    bool m_recording = true;
};

} // namespace TestPeer
