/*
 * Lets audio capture run on a machine without a sound card. One part puts an overlay with an empty
 * snd directory over /dev, inside a mount namespace of the process. Another points ALSA at a
 * configuration whose default device reads from a named pipe. The feeder's thread then opens that
 * pipe whenever a reader has it open and writes paced blocks until the reader leaves or the feeder
 * is destroyed.
 */
#include "SoundDevices.h"

#include "OwnMountNamespace.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <signal.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AudioTest {

namespace {

bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    // Flushing first makes a failed write show in the stream state; a file that did not open
    // answers false too.
    return static_cast<bool>(out.flush());
}

// Reads errno when called, so it must directly follow the call that failed.
std::string failure(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// The mount points directly below /dev (shm, pts, ...), which an overlay of
// /dev would hide.
std::set<std::string> mountsBelowDev()
{
    std::set<std::string> points;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        // The fifth field is the mount point. "/dev/shm" is kept; "/dev/shm/x" has a further slash
        // and is left out, because the recursive bind of its parent brings it along.
        if (point.compare(0, 5, "/dev/") == 0 && point.find('/', 5) == std::string::npos)
            points.insert(point);
    }
    return points;
}

} // namespace

std::string provideSoundDeviceDirectory()
{
    struct stat status;
    if (::stat("/dev/snd", &status) == 0)
        return "";
    std::string problem = TestSupport::enterOwnMountNamespace();
    if (!problem.empty())
        return problem;
    char base[] = "/tmp/tralvic-dev-XXXXXX";
    if (!::mkdtemp(base))
        return failure("no directory for the new /dev");
    const std::string dir = base;
    // The overlay's own files live in a tmpfs that goes with the namespace.
    if (::mount("tmpfs", base, "tmpfs", 0, "mode=0700") != 0) {
        problem = failure("no tmpfs");
    } else {
        const std::string upper = dir + "/upper", work = dir + "/work", dev = dir + "/dev";
        // Each step needs the one before, so the chain stops at the first failure. The snd
        // directory is made through the overlay and lands in its upper layer.
        if (::mkdir(upper.c_str(), 0755) != 0 || ::mkdir(work.c_str(), 0755) != 0 || ::mkdir(dev.c_str(), 0755) != 0)
            problem = failure("no overlay directories");
        else if (!TestSupport::mountOverlay("/dev", upper, work, dev))
            problem = failure("no overlay of /dev");
        else if (::mkdir((dev + "/snd").c_str(), 0755) != 0)
            problem = failure("no /dev/snd in the overlay");
        for (const std::string& point : problem.empty() ? mountsBelowDev() : std::set<std::string>()) {
            // Dropping the four characters of "/dev" turns "/dev/shm" into "/shm" below the new
            // tree.
            const std::string target = dev + point.substr(4);
            if (::mount(point.c_str(), target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
                problem = failure("cannot carry " + point + " over");
                break;
            }
        }
        // The move comes last because it covers the old /dev, the source of the binds above, and
        // it takes those binds along.
        if (problem.empty() && ::mount(dev.c_str(), "/dev", nullptr, MS_MOVE, nullptr) != 0)
            problem = failure("cannot put the new /dev in place");
        ::umount2(base, MNT_DETACH);
    }
    ::rmdir(base);
    if (problem.empty() && ::stat("/dev/snd", &status) != 0)
        problem = "/dev/snd still missing";
    return problem;
}

PipedCaptureDevice::PipedCaptureDevice()
{
    char base[] = "/tmp/tralvic-capture-XXXXXX";
    if (::mkdtemp(base))
        m_dir = base;
    m_pipe = m_dir + "/microphone";
    ::mkfifo(m_pipe.c_str(), 0600);
    const std::string config = m_dir + "/asoundrc";
    // The null slave has no sound of its own; the infile supplies what a capture reads.
    writeFile(config, "pcm.!default {\n"
                      "  type file\n"
                      "  slave.pcm { type null }\n"
                      "  file \"/dev/null\"\n"
                      "  infile \"" + m_pipe + "\"\n"
                      "  format \"raw\"\n"
                      "}\n");
    ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
}

// The pipe and the configuration go first, since rmdir removes only an empty directory.
PipedCaptureDevice::~PipedCaptureDevice()
{
    ::unlink(m_pipe.c_str());
    ::unlink((m_dir + "/asoundrc").c_str());
    ::rmdir(m_dir.c_str());
}

PipeFeeder::PipeFeeder(std::string pipe, Source source, int blockMs)
    : m_pipe(std::move(pipe)), m_source(std::move(source)), m_blockMs(blockMs)
{
    // A reader that leaves must not end the test program.
    ::signal(SIGPIPE, SIG_IGN);
    m_thread = std::thread([this] { run(); });
}

PipeFeeder::~PipeFeeder()
{
    // Set before the join, because both loops of the thread end only on this flag.
    m_stop = true;
    m_thread.join();
}

void PipeFeeder::run()
{
    while (!m_stop) {
        // Non-blocking: no reader yet is ENXIO, and the loop looks again.
        const int fd = ::open(m_pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        m_written = 0;
        auto next = std::chrono::steady_clock::now();
        for (std::size_t n = 0; !m_stop; ++n) {
            if (!write(fd, m_source(n)))
                break;
            ++m_written;
            // Deadlines build on each other, so time spent writing does not add up: at 40 ms the
            // third block is due 80 ms after the opening.
            next += std::chrono::milliseconds(m_blockMs);
            std::this_thread::sleep_until(next);
        }
        ::close(fd);
    }
}

bool PipeFeeder::write(int fd, const std::vector<std::uint8_t>& block)
{
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    while (!m_stop) {
        // With a capacity of 65536 and a block of 7056 bytes, the loop waits while more than 25712
        // bytes are queued.
        int queued = 0;
        ::ioctl(fd, FIONREAD, &queued);
        // Half the pipe at most: whole pages to spare for one write.
        if (queued + static_cast<int>(block.size()) <= capacity / 2)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const ssize_t written = ::write(fd, block.data(), block.size());
    // An error or a partial write answers false, which makes run close the pipe and start over at
    // block 0.
    return written == static_cast<ssize_t>(block.size());
}

} // namespace AudioTest
