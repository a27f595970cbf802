#ifndef DETACHABLEPROCESS_H
#define DETACHABLEPROCESS_H

#include <QProcess>

// A QProcess whose child outlives it: destroying the object releases the
// pipes but neither kills the child nor waits for it.
class DetachableProcess : public QProcess
{
public:
    explicit DetachableProcess(QObject *parent = nullptr);
    ~DetachableProcess() override;
};

#endif
