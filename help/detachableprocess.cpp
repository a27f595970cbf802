#include "detachableprocess.h"

DetachableProcess::DetachableProcess(QObject *parent)
    : QProcess(parent)
{
}

DetachableProcess::~DetachableProcess()
{
    // QProcess's destructor kills and reaps a child it still believes to be
    // running; one that reads NotRunning only gets its pipes closed.
    setProcessState(QProcess::NotRunning);
}
