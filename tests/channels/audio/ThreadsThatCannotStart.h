#pragma once

#include <pthread.h>

namespace AudioTest {

// For its lifetime, a thread started with the process's default attributes
// (as IceUtil starts one without a stack size of its own) cannot start: the
// default stack asked for is more than any machine gives. The threads already
// running are not touched; make it while no other thread of the test starts one.
class ThreadsThatCannotStart final
{
public:
    ThreadsThatCannotStart();
    ~ThreadsThatCannotStart();
    ThreadsThatCannotStart(const ThreadsThatCannotStart&) = delete;
    ThreadsThatCannotStart& operator=(const ThreadsThatCannotStart&) = delete;

private:
    pthread_attr_t m_saved;
    bool m_savedValid = false;
    bool m_changed = false;
};

} // namespace AudioTest
