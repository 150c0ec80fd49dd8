#pragma once

#include "Exception.h"

class CThread;

// Ends a CThread's body with an exit value: thrown by CThread::DoRun when run()
// returns, caught at the thread's entry, which then ends the thread with it.
class CThreadExitException final : public ZyrUtilities::Exception
{
public:
    explicit CThreadExitException(void* exitValue = nullptr)
        : ZyrUtilities::Exception("CThreadExitException"), m_exitValue(exitValue)
    {
    }
    ~CThreadExitException() override = default;

    void* exitValue() const { return m_exitValue; }
    // Ends the calling thread at once with the exit value.
    [[noreturn]] void DoThreadExit(CThread*) const;

private:
    void* m_exitValue;
};
