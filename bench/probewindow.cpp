/*
 * Stacks the window's three controls vertically in one central widget; parent links hand every
 * widget to the window, whose destruction frees them all, so nothing is deleted by hand.
 */
#include "probewindow.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ProbeWindow::ProbeWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Probe"));
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(new QPushButton(QStringLiteral("Push"), central));
    layout->addWidget(new QLineEdit(central));
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                           central));
    setCentralWidget(central);
}
