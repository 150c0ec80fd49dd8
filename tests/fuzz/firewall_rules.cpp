// Fuzzes the firewall start-script reader.

#include "FirewallRules.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The rules are read from a path, so each input goes through a file, and the process id in its
    // name keeps parallel fuzzing processes off each other's file.
    static const std::string path = "/tmp/fuzz-firewall-" + std::to_string(getpid());
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    FirewallRules rules(path);
    rules.IsOutboundBlocked("https");
    rules.IsInboundBlocked(22);
    rules.IsForwardBlocked("http");
    unlink(path.c_str());
    return 0;
}
