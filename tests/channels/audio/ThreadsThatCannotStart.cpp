/*
 * Replaces the process-wide default thread attributes on construction and puts the saved ones back
 * on destruction.
 */
#include "ThreadsThatCannotStart.h"

#include <cstddef>

namespace AudioTest {

ThreadsThatCannotStart::ThreadsThatCannotStart()
{
    if (pthread_getattr_default_np(&m_saved) != 0)
        return;
    m_savedValid = true;
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    // 16 TiB of stack: no mapping of that size is given.
    if (pthread_attr_setstacksize(&huge, std::size_t(1) << 44) == 0 && pthread_setattr_default_np(&huge) == 0)
        m_changed = true;
    // The default keeps its own copy, so this one can go.
    pthread_attr_destroy(&huge);
}

ThreadsThatCannotStart::~ThreadsThatCannotStart()
{
    if (m_changed)
        pthread_setattr_default_np(&m_saved);
    // Initialised only if the constructor's read succeeded.
    if (m_savedValid)
        pthread_attr_destroy(&m_saved);
}

} // namespace AudioTest
