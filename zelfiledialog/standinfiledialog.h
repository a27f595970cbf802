#ifndef STANDINFILEDIALOG_H
#define STANDINFILEDIALOG_H

#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <qpa/qplatformdialoghelper.h>

class QWindow;

// Qt's widget file dialog as the library shows it, in-process.
class StandInFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    // Never a native dialog: asking the platform theme would hand the request
    // back to the theme that is asking us, without end.
    static StandInFileDialog *create(QWidget *parent, const QString &title, const QString &directory,
                                     const QString &filter);

    // Shows directories only, as Qt's own directory dialog does.
    void chooseDirectories();
    void setDialogOptions(QFileDialog::Options options);
    // A mode of QFileDialogOptions, DirectoryOnly included: Qt 6's widget
    // dialog no longer has that mode, so it is spelled as Qt 5 spelled it
    // itself, Directory with ShowDirsOnly, which every other mode clears.
    void setDialogFileMode(QFileDialogOptions::FileMode mode);
    // An empty list brings back the places the dialog started with.
    void setPlaces(const QList<QUrl> &urls);
    void setWindowParameters(Qt::WindowFlags flags, Qt::WindowModality modality, QWindow *parent);

    // Deletes the dialog: at once, or once it has finished telling its owner
    // something. A receiver may delete the owner, and so this dialog, while
    // Qt's own code still has to run on the widget after the signal: the line
    // edit whose Return accepted, QFileDialog::done() after its signals.
    void dispose();

    // Marks the dialog as telling its owner something for as long as it lives.
    class Telling
    {
    public:
        explicit Telling(StandInFileDialog *dialog);
        ~Telling();
        Telling(const Telling &) = delete;
        Telling &operator=(const Telling &) = delete;

    private:
        // The application may delete what it was lent as the extra object.
        QPointer<StandInFileDialog> m_dialog;
    };

    void accept() override;
    void done(int result) override;

Q_SIGNALS:
    void aboutToAccept();

private:
    StandInFileDialog(QWidget *parent, const QString &title, const QString &directory, const QString &filter);
    void selectCurrentPlace();

    QList<QUrl> m_defaultPlaces;
    int m_telling = 0;
    bool m_disposed = false;
};

// The library's signals from the widget dialog's. The widget dialog emits its
// selections only as local paths, so the URL forms are made here.
template <typename Dialog>
void forwardDialogSignals(StandInFileDialog *from, Dialog *to)
{
    QObject::connect(from, &QDialog::accepted, to, [from, to] {
        const StandInFileDialog::Telling telling(from);
        Q_EMIT to->accepted();
    });
    QObject::connect(from, &QDialog::rejected, to, [from, to] {
        const StandInFileDialog::Telling telling(from);
        Q_EMIT to->rejected();
    });
    QObject::connect(from, &QFileDialog::currentChanged, to, [from, to](const QString &path) {
        const StandInFileDialog::Telling telling(from);
        Q_EMIT to->currentUrlChanged(QUrl::fromLocalFile(path));
    });
    QObject::connect(from, &QFileDialog::directoryEntered, to, [from, to](const QString &path) {
        const StandInFileDialog::Telling telling(from);
        Q_EMIT to->directoryUrlEntered(QUrl::fromLocalFile(path));
    });
    QObject::connect(from, &QFileDialog::fileSelected, to, [from, to](const QString &path) {
        const StandInFileDialog::Telling telling(from);
        Q_EMIT to->urlSelected(QUrl::fromLocalFile(path));
    });
    QObject::connect(from, &QFileDialog::filesSelected, to, [from, to](const QStringList &paths) {
        const StandInFileDialog::Telling telling(from);
        QList<QUrl> urls;
        urls.reserve(paths.size());
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        Q_EMIT to->urlsSelected(urls);
    });
    QObject::connect(from, &QFileDialog::filterSelected, to, [from, to](const QString &filter) {
        const StandInFileDialog::Telling telling(from);
        Q_EMIT to->filterSelected(filter);
    });
}

// The library's exec(): runs the widget modally for its owner, which emits
// accepted() or rejected() before it returns, also when the application
// deletes the widget it was lent while the run goes on.
template <typename Dialog>
int runModally(Dialog *owner, const QPointer<StandInFileDialog> &dialog)
{
    if (!dialog) {
        Q_EMIT owner->rejected();
        return QDialog::Rejected;
    }
    const QPointer<Dialog> self(owner);
    bool answered = false;
    const auto answer = [&answered] { answered = true; };
    const QMetaObject::Connection onAccepted = QObject::connect(owner, &Dialog::accepted, answer);
    const QMetaObject::Connection onRejected = QObject::connect(owner, &Dialog::rejected, answer);
    const int result = dialog->exec();
    // The owner, and with it the pointer to the widget, may have been deleted
    // while the dialog ran: then nothing may touch either.
    if (!self)
        return result;
    QObject::disconnect(onAccepted);
    QObject::disconnect(onRejected);
    if (!answered && !dialog)
        Q_EMIT owner->rejected();
    return result;
}

#endif
