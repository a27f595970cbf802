#ifndef PROBEWINDOW_H
#define PROBEWINDOW_H

#include <QMainWindow>

// The first window of a typical application: a push button, a line edit and an
// Ok/Cancel/Help button box. The start-up and reload benchmarks measure it.
class ProbeWindow : public QMainWindow
{
public:
    explicit ProbeWindow(QWidget *parent = nullptr);
};

#endif
