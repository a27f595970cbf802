#ifndef ZELFILEDIALOG_H
#define ZELFILEDIALOG_H

#include "zelfiledialogexport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qpa/qplatformdialoghelper.h>

class QWidget;
class QWindow;
class ZelFileDialogPrivate;

// The desktop's file dialog, from libzelfiledialog.so.2 (for Qt 6 applications
// libzelfiledialog-qt6.so.2). The declaration is the library's binary
// interface: the virtual operations keep this order, nothing is added between
// them, and the object holds one private pointer.
//
// Paths are local paths. Mode and option values are QFileDialogOptions' own.
// Signals are emitted on the GUI thread; aboutToAccept() comes before an
// acceptance completes, so that what its receivers set (confirm overwrite,
// default suffix) applies to that acceptance.
class ZELFILEDIALOG_EXPORT ZelFileDialog : public QObject
{
    Q_OBJECT

public:
    ZelFileDialog(QWidget *parent, const QString &title, const QString &directory, const QString &filter);
    ~ZelFileDialog() override;

    // True when the dialogs are shown outside the application, not as Qt
    // windows of the calling process.
    static bool isExternal();

    virtual void setDirectory(const QString &directory);
    virtual void selectFile(const QString &filename);
    virtual QStringList selectedFiles();
    virtual void setNameFilters(const QStringList &filters);
    virtual void selectNameFilter(const QString &filter);
    virtual QString selectedNameFilter();
    virtual void setFileMode(int mode);
    virtual void setAcceptMode(int mode);
    virtual void setConfirmOverwrite(bool confirm);
    virtual void setDefaultSuffix(const QString &suffix);
    virtual void setSidebarUrls(const QList<QUrl> &urls);
    virtual void setVisible(bool visible);
    // Gives the dialog's window these flags and modality and keeps it above
    // parent, which may be null or a foreign window.
    virtual void setWindowParameters(Qt::WindowFlags flags, Qt::WindowModality modality, QWindow *parent);
    virtual void setOptions(QFileDialogOptions::FileDialogOptions options);
    // An object for applications that want more than this interface offers.
    // What it is depends on the library build; it lives exactly as long as
    // this dialog. The in-process build gives the QFileDialog it shows.
    virtual QObject *extraObject();
    virtual void setWindowTitle(const QString &title);
    // Runs the dialog modally; accepted() or rejected() is emitted before it
    // returns. The result is that of QDialog::exec().
    virtual int exec();

Q_SIGNALS:
    void accepted();
    void rejected();
    void currentUrlChanged(const QUrl &url);
    void directoryUrlEntered(const QUrl &url);
    void urlSelected(const QUrl &url);
    void urlsSelected(const QList<QUrl> &urls);
    void filterSelected(const QString &filter);
    void aboutToAccept();

private:
    Q_DISABLE_COPY(ZelFileDialog)
    ZelFileDialogPrivate *const d;
};

#endif
