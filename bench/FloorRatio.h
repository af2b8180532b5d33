// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

/// Times a piece of work against its floor (the least any program could do for the same
/// result) in A/B pairs run alternately in one process, so that both see the same caches,
/// files and machine load. The benchmark's own time is the work's (manual time); the
/// counters "floor_ms" and "ratio" give the floor's median and the ratio of the medians.
/// Benchmarks that use it are registered with UseManualTime().
class FloorRatio
{
public:
    using Clock = std::chrono::steady_clock;

    /// Runs and times `floor`, the floor of the next work.
    template <class Work> void floor(Work &&work)
    {
        const Clock::time_point started = Clock::now();
        work();
        m_floor.push_back(std::chrono::duration<double>(Clock::now() - started).count());
    }

    /// Runs and times the work itself; its time is the iteration's.
    template <class Work> void measure(benchmark::State &state, Work &&work)
    {
        const Clock::time_point started = Clock::now();
        work();
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        m_work.push_back(seconds);
        state.SetIterationTime(seconds);
    }

    /// Runs and times work that belongs to neither side (tearing down what the work built);
    /// its median is reported as the counter "<name>_ms".
    template <class Work> void aside(const std::string &name, Work &&work)
    {
        const Clock::time_point started = Clock::now();
        work();
        m_aside[name].push_back(std::chrono::duration<double>(Clock::now() - started).count());
    }

    /// Sets the counters; call once after the loop.
    void report(benchmark::State &state)
    {
        for (const auto &[name, times] : m_aside)
            state.counters[name + "_ms"] = median(times) * 1e3;
        if (m_floor.empty() || m_work.empty())
            return;
        const double floor = median(m_floor);
        state.counters["floor_ms"] = floor * 1e3;
        state.counters["ratio"] = floor > 0 ? median(m_work) / floor : 0.0;
    }

private:
    static double median(std::vector<double> values)
    {
        const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    }

    std::vector<double> m_floor;
    std::vector<double> m_work;
    std::map<std::string, std::vector<double>> m_aside;
};
