#ifndef STANDINFILEDIALOG_H
#define STANDINFILEDIALOG_H

#include <QFileDialog>
#include <QList>
#include <QUrl>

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

    void setDialogOptions(QFileDialog::Options options);
    // An empty list brings back the places the dialog started with.
    void setPlaces(const QList<QUrl> &urls);
    void setWindowParameters(Qt::WindowFlags flags, Qt::WindowModality modality, QWindow *parent);

    void accept() override;

Q_SIGNALS:
    void aboutToAccept();

private:
    StandInFileDialog(QWidget *parent, const QString &title, const QString &directory, const QString &filter);

    QList<QUrl> m_defaultPlaces;
};

// The library's signals from the widget dialog's. The widget dialog emits its
// selections only as local paths, so the URL forms are made here.
template <typename Dialog>
void forwardDialogSignals(StandInFileDialog *from, Dialog *to)
{
    QObject::connect(from, &QDialog::accepted, to, &Dialog::accepted);
    QObject::connect(from, &QDialog::rejected, to, &Dialog::rejected);
    QObject::connect(from, &QFileDialog::currentChanged, to,
                     [to](const QString &path) { Q_EMIT to->currentUrlChanged(QUrl::fromLocalFile(path)); });
    QObject::connect(from, &QFileDialog::directoryEntered, to,
                     [to](const QString &path) { Q_EMIT to->directoryUrlEntered(QUrl::fromLocalFile(path)); });
    QObject::connect(from, &QFileDialog::fileSelected, to,
                     [to](const QString &path) { Q_EMIT to->urlSelected(QUrl::fromLocalFile(path)); });
    QObject::connect(from, &QFileDialog::filesSelected, to, [to](const QStringList &paths) {
        QList<QUrl> urls;
        urls.reserve(paths.size());
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        Q_EMIT to->urlsSelected(urls);
    });
    QObject::connect(from, &QFileDialog::filterSelected, to, &Dialog::filterSelected);
}

#endif
