/*
 * A helper thread waits up to a minute for the check, and on timeout opens the pipe for writing to
 * release a blocked reader. A check within the minute ends the thread without touching the pipe.
 */
#include "PipeUnblocker.h"

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace TestSupport {

PipeUnblocker::PipeUnblocker(const std::string& pipe)
    : m_thread([this, pipe] {
          std::unique_lock<std::mutex> lock(m_mutex);
          if (m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_checked; }))
              return;
          lock.unlock();
          // A reader in its open counts: a writer that does not wait gets in.
          const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) {
              ::close(fd);
              m_hadToUnblock = true;
          }
      })
{
}

PipeUnblocker::~PipeUnblocker()
{
    hadToUnblock();
}

bool PipeUnblocker::hadToUnblock()
{
    {
        // Set under the mutex, so the wake-up cannot fall between the thread's test and its sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_checked = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    return m_hadToUnblock;
}

} // namespace TestSupport
