// With Debug at 0 a developer log line costs one comparison: nothing is formatted.

#include "DebugLog.h"

#include <benchmark/benchmark.h>

static void DebugLogSwitchedOff(benchmark::State& state)
{
    SetDebugValue(0);
    for (auto _ : state)
        CxDebugLog("ConnectionManager::Start( ) %s %d\n", "host", 42);
}
BENCHMARK(DebugLogSwitchedOff);

BENCHMARK_MAIN();
