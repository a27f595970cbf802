#ifndef BENCHHOME_H
#define BENCHHOME_H

#include <QString>
#include <QtGlobal>

// The isolated home of a benchmark process, holding a desktop's full set of
// settings files (bench/fixtures) and, beside each, a changed twin.
class BenchHome
{
public:
    // Call from the benchmark's static initMain(), before any QSettings exists.
    static void prepare();

    // prepare() for a benchmark that constructs the theme itself, so that each
    // figure is the theme's alone: Qt's own theme stays the generic one, which
    // installs no event filter.
    static void prepareForDirectTheme();

    // Whether prepare() installed every file; check it in initTestCase().
    static bool isReady();

    // The shapes of filler a large toolkit settings file is given: many keys
    // in one section, or many sections of one key each.
    enum class Filler { Keys, Sections };

    // Grows the installed toolkit settings file to `size` bytes with filler
    // after its own sections, which it keeps; call after prepare().
    static bool growToolkitSettings(qint64 size, Filler filler);

    // Exchanges every settings file with its twin, one rename each, so that the
    // next load finds all of them changed; the cost is a few system calls.
    static bool swapFiles();
};

#endif
