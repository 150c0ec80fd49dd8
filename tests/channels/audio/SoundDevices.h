#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace AudioTest {

// Makes "/dev/snd" exist for this process, where the machine has none (as in
// CI): the process moves into a private mount namespace (a user namespace as
// well when it is not privileged) and gets a /dev of its own, the real one
// with an empty "snd" directory added; the machine's /dev stays as it is.
// Call it before the process starts any thread (from a static initialiser).
// Answers "" when /dev/snd is there, else why it could not be provided.
std::string provideSoundDeviceDirectory();

// An ALSA configuration of this process's own whose "default" capture PCM
// reads raw PCM (S16_LE, as the recorder asks) from a named pipe, and a writer
// that feeds the pipe at real-time pace. Set ALSA_CONFIG_PATH before the first
// ALSA call of the process (from a static initialiser too).
class PipedCaptureDevice final
{
public:
    PipedCaptureDevice();
    ~PipedCaptureDevice();
    PipedCaptureDevice(const PipedCaptureDevice&) = delete;
    PipedCaptureDevice& operator=(const PipedCaptureDevice&) = delete;

    const std::string& pipePath() const { return m_pipe; }

private:
    std::string m_dir;
    std::string m_pipe;
};

// Writes block after block into a named pipe, one every blockMs milliseconds,
// while a reader has the pipe open: block n of each opening comes from
// source(n). A block goes in with one write, and only when the pipe has room
// for all of it, so that a reader taking whole blocks never sees half of one.
// When the reader closes the pipe, the feeder waits for the next reader and
// starts again from block 0.
// Threads: a writer thread of its own, ended by the destructor.
class PipeFeeder final
{
public:
    typedef std::function<std::vector<std::uint8_t>(std::size_t)> Source;
    PipeFeeder(std::string pipe, Source source, int blockMs = 40);
    ~PipeFeeder();
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

    // Blocks written since the current reader opened the pipe.
    std::size_t written() const { return m_written; }

private:
    void run();
    // Writes one block while a reader is there; false when the reader left.
    bool write(int fd, const std::vector<std::uint8_t>& block);

    const std::string m_pipe;
    const Source m_source;
    const int m_blockMs;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_written{0};
    std::thread m_thread;
};

} // namespace AudioTest
