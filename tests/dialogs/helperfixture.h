#ifndef HELPERFIXTURE_H
#define HELPERFIXTURE_H

#include "dialogrecorder.h"
#include "zeldirdialog.h"
#include "zelfiledialog.h"
#include "zelplatformfiledialoghelper.h"

#include <QSharedPointer>
#include <QWindow>

#include <memory>

// A helper with its options, set up as Qt's dialog does before anything else.
struct HelperFixture
{
    HelperFixture()
        : options(QFileDialogOptions::create())
        , helper(new ZelPlatformFileDialogHelper)
    {
        helper->setOptions(options);
    }

    bool show(QWindow *parent = nullptr) { return helper->show(Qt::Dialog, Qt::ApplicationModal, parent); }

    QSharedPointer<QFileDialogOptions> options;
    std::unique_ptr<ZelPlatformFileDialogHelper> helper;
};

inline ZelFileDialog *onlyFileDialog()
{
    const QList<ZelFileDialog *> dialogs = DialogRecorder::fileDialogs();
    return dialogs.size() == 1 ? dialogs.constFirst() : nullptr;
}

inline ZelDirDialog *onlyDirDialog()
{
    const QList<ZelDirDialog *> dialogs = DialogRecorder::dirDialogs();
    return dialogs.size() == 1 ? dialogs.constFirst() : nullptr;
}

// The parent the only file dialog was given at its last showing.
inline QWindow *lastParent()
{
    ZelFileDialog *dialog = onlyFileDialog();
    return dialog ? DialogRecorder::answers(dialog).lastParent.data() : nullptr;
}

#endif
