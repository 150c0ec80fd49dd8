#pragma once

#include "IState.h"

#include <string>

namespace ZyrUtilities {

// A named state whose entry and exit do nothing; concrete states override them.
class State : public virtual IState
{
public:
    explicit State(const std::string& name) : m_name(name) {}

    void onEnter() override {}
    void onExit() override {}
    std::string getStateName() const override { return m_name; }

private:
    std::string m_name;
};

} // namespace ZyrUtilities
