// Fuzzes the client's INI reading: the reader's four operations and a whole
// configuration load (main keys, lists, default policy) over one file.

#include "CxConfiguration.h"
#include "DebugLog.h"
#include "ProfileReader.h"
#include "SysLogSink.h" // no sink: the system log's lines go nowhere

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using ostrel_dovra_clientlib::CxConfiguration;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!freopen("/dev/null", "w", stdout))
        return 0;
    // The load reads the two override layers from their installed place too,
    // which holds none on a test machine.
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/fuzz-client-config-" + std::to_string(getpid()) + ".tarnix";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    GetProfileInt("morvdc", "ConnectTimeout", 20, path);
    GetProfileString("morvdc", "DefaultPolicy", "x", path);
    for (const std::string& header : GetProfileSectionNames(path))
        GetProfileSection(header.substr(1, header.size() > 2 ? header.size() - 2 : 0), path);
    {
        CxConfiguration config('f', path);
        config.ReadPolicy("Saved settings");
    }
    SetDebugValue(0);
    unlink(path.c_str());
    return 0;
}
