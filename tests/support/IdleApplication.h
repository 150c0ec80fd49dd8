#pragma once

#include "IReceiverApplication.h"

namespace TestSupport {

// The receiver application as the automation servants see it, doing nothing but
// raising its exit signal from exit(); its director is the one the test sets
// (none by default). Any thread; the test owns it.
struct IdleApplication final : Receiver::IReceiverApplication
{
    int main(int&, char**, Ice::InitializationData&) override { return 0; }
    int run(int, char**) override { return 0; }
    Receiver::IUiDirector* getDirector() override { return director; }
    void stop() override {}
    void exit() override { m_signalExit.fire(); }

    Receiver::IUiDirector* director = nullptr;
};

} // namespace TestSupport
