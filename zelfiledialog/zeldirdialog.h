/*
 * Declares a directory chooser that is a QObject rather than a widget, with the widget hidden
 * behind one private pointer. Callers configure it through the virtual setters, then either show
 * it with setVisible() and wait for the signals, or block in exec(), and read the choice from
 * selectedFiles().
 */
#ifndef ZELDIRDIALOG_H
#define ZELDIRDIALOG_H

#include "zelfiledialogexport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qpa/qplatformdialoghelper.h>

class QWidget;
class QWindow;
class ZelDirDialogPrivate;

// The desktop's directory dialog, from libzelfiledialog.so.2. Like
// ZelFileDialog, the declaration is the library's binary interface.
// Whether it runs outside the application is ZelFileDialog::isExternal().
class ZELFILEDIALOG_EXPORT ZelDirDialog : public QObject
{
    Q_OBJECT

public:
    ZelDirDialog(QWidget *parent, const QString &title, const QString &directory);
    ~ZelDirDialog() override;

    virtual void setDirectory(const QString &directory);
    virtual QStringList selectedFiles();
    virtual void setSidebarUrls(const QList<QUrl> &urls);
    virtual void setVisible(bool visible);
    virtual void setWindowParameters(Qt::WindowFlags flags, Qt::WindowModality modality, QWindow *parent);
    // ShowDirsOnly is added to whatever is passed, so leaving it out does not make files appear.
    virtual void setOptions(QFileDialogOptions::FileDialogOptions options);
    virtual void setWindowTitle(const QString &title);
    // Emits rejected() and returns QDialog::Rejected at once if the widget no longer exists.
    virtual int exec();

Q_SIGNALS:
    void accepted();
    void rejected();
    void currentUrlChanged(const QUrl &url);
    void directoryUrlEntered(const QUrl &url);
    void urlSelected(const QUrl &url);
    void urlsSelected(const QList<QUrl> &urls);
    void filterSelected(const QString &filter);

private:
    Q_DISABLE_COPY(ZelDirDialog)
    ZelDirDialogPrivate *const d;
};

#endif
