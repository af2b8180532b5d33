// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BenchHome.h"

#include <benchmark/benchmark.h>

#include <functional>

/// The whole main() of a benchmark program: the XDG folders in the benchmark's private
/// home, an application object of the given kind on the offscreen platform, then the
/// benchmarks the command line selects. `setUp` runs once the application object exists.
template <typename Application>
int runBenchmarksOffscreen(int argc, char **argv, const std::function<void()> &setUp = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    useXdgFoldersIn(benchHome());
    Application app(argc, argv);
    if (setUp)
        setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
