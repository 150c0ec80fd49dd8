#pragma once

#include <Ice/Logger.h>

namespace ZyrUtilities {

// The Ice run time's logger: errors at ERROR, everything else (warnings too) at
// DEBUG, each line tagged "ZyrUtilities::IceMessageLogger: ". Called on Ice's threads.
class IceMessageLogger final : public Ice::Logger
{
public:
    void print(const std::string& message) override;
    void trace(const std::string& category, const std::string& message) override;
    void warning(const std::string& message) override;
    void error(const std::string& message) override;
    std::string getPrefix() override;
    Ice::LoggerPtr cloneWithPrefix(const std::string& prefix) override;
};

} // namespace ZyrUtilities
