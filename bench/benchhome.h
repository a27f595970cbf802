#ifndef BENCHHOME_H
#define BENCHHOME_H

#include <QString>

// The isolated home of a benchmark process, holding a desktop's full set of
// settings files (bench/fixtures) and, beside each, a changed twin.
class BenchHome
{
public:
    // Call from the benchmark's static initMain(), before any QSettings exists.
    static bool prepare();

    // Exchanges every settings file with its twin, one rename each, so that the
    // next load finds all of them changed; the cost is a few system calls.
    static bool swapFiles();
};

#endif
