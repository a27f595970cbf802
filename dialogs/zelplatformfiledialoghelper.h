#ifndef ZELPLATFORMFILEDIALOGHELPER_H
#define ZELPLATFORMFILEDIALOGHELPER_H

#include <QPointer>
#include <QSharedPointer>
#include <qpa/qplatformdialoghelper.h>

#include <memory>

class QWindow;
class ZelDirDialog;
class ZelFileDialog;

// Puts the desktop's file and directory dialogs behind QFileDialog. The Qt
// dialog that asked the theme for it owns it.
class ZelPlatformFileDialogHelper : public QPlatformFileDialogHelper
{
    Q_OBJECT

public:
    ZelPlatformFileDialogHelper();
    ~ZelPlatformFileDialogHelper() override;

    QVariant styleHint(StyleHint hint) const override;
    void exec() override;
    bool show(Qt::WindowFlags windowFlags, Qt::WindowModality windowModality, QWindow *parent) override;
    void hide() override;

    bool defaultNameFilterDisables() const override;
    void setDirectory(const QUrl &directory) override;
    QUrl directory() const override;
    void selectFile(const QUrl &filename) override;
    QList<QUrl> selectedFiles() const override;
    void setFilter() override;
    void selectNameFilter(const QString &filter) override;
    QString selectedNameFilter() const override;

    // Makes sure the dialog of the kind the options ask for exists.
    void createDialog();

private:
    // Calls `use` with the library dialog the helper holds, whichever kind it
    // is; false when there is none.
    template <typename Use>
    bool withDialog(Use &&use) const;
    template <typename Dialog>
    void followDialog(Dialog *dialog);
    void rememberDirectory(const QUrl &directory);
    QSharedPointer<QFileDialogOptions> currentOptions() const;
    void applyAcceptOptions();
    void publishExtraObject();
    void deleteFileDialog();
    void deleteDirDialog();

    ZelFileDialog *m_fileDialog = nullptr;
    ZelDirDialog *m_dirDialog = nullptr;
    // From show() until the dialog is hidden or answers.
    bool m_shown = false;
    // Where the library last said the person went since this helper last
    // sent the dialog somewhere; empty for nowhere.
    QUrl m_directory;
    // What this helper published as "zelFileDialogExtra", to withdraw it
    // again when its file dialog goes.
    QPointer<QObject> m_extraObject;
    // The foreign window wrapping the client leader, handed to the library as
    // the parent at the last showing.
    std::unique_ptr<QWindow> m_clientLeader;
};

#endif
