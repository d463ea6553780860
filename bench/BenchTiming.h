#pragma once
// What the benchmarks measure with: the median of several timed runs, and the peak memory.
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <vector>

// The arguments "--db LOCATION [--runs R]" (R ≥ 1, default 11); false after saying how the
// program is called when the location is missing.
inline bool DbAndRuns(const QStringList& args, const char* program, QString* location, int* runs)
{
    *runs = 11;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--db"))
            *location = args[++i];
        else if (args[i] == QLatin1String("--runs"))
            *runs = qMax(1, args[++i].toInt());
    }
    if (location->isEmpty())
        std::fprintf(stderr, "usage: %s --db LOCATION [--runs R]\n", program);
    return !location->isEmpty();
}

// Median of runs, in milliseconds; prepare runs untimed before each.
inline double Median(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The process's peak resident memory in MB.
inline double PeakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;   // kilobytes on Linux
}
