#pragma once

#include <benchmark/benchmark.h>

// Runs the benchmarks named on the command line, as every benchmark program does once it has
// set up what it measures.
inline int RunBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
