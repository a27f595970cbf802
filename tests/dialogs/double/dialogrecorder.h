#ifndef DIALOGRECORDER_H
#define DIALOGRECORDER_H

#include <QByteArray>
#include <QByteArrayList>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <QWindow>

class ZelDirDialog;
class ZelFileDialog;

// One call into the recording double of the dialog library.
struct DialogCall
{
    const QObject *dialog; // null for the static isExternal(); only ever compared
    int instance;          // tells apart dialogs that had the same address one after the other
    QByteArray function;   // the operation's name; "new" and "delete" for constructor and destructor
    QVariantList arguments;
};

// What a double dialog answers when asked, set by the test.
struct DialogAnswers
{
    QStringList selectedFiles;
    QString selectedNameFilter;
    QPointer<QObject> extraObject; // made by each file dialog, deleted with it
    QPointer<QWindow> lastParent;  // the parent given to the last setWindowParameters
    int instance = 0;
};

// The double's record of every call, in the order they came, and its switches.
class DialogRecorder
{
public:
    static void clear();
    static const QVector<DialogCall> &calls();
    // The calls of one dialog are those of the live dialog at that address or,
    // for one already deleted, of the last dialog that had it.
    // The names of the calls on one dialog, in order.
    static QByteArrayList functions(const QObject *dialog);
    // The calls on one dialog as text, e.g. setDirectory('/tmp') or
    // setWindowParameters(3, 2, null), for comparisons that read well when they fail.
    static QStringList describe(const QObject *dialog);
    // The calls on one dialog with the given name.
    static QVector<DialogCall> callsOf(const QObject *dialog, const QByteArray &function);

    static QList<ZelFileDialog *> fileDialogs();
    static QList<ZelDirDialog *> dirDialogs();
    static DialogAnswers &answers(const QObject *dialog);

    static void setExternal(bool external);
    // When set, a file dialog leaves its extra object alive when it goes; the
    // test then deletes it.
    static void setExtraOutlivesDialog(bool outlives);
    // When set, every file dialog made from then on hands out this one object
    // as its extra object, as a library with one long-lived object would, and
    // leaves it alive; the test owns it.
    static void setSharedExtraObject(QObject *extra);
    // When set, exec() runs an event loop until the dialog answers or is
    // deleted, as the library's modal run does; otherwise it returns at once.
    static void setModal(bool modal);

    // Used by the double itself.
    static void record(const QObject *dialog, const QByteArray &function, const QVariantList &arguments = {});
    static bool external();
    static bool extraOutlivesDialog();
    static QObject *sharedExtraObject();
    static bool modal();
    static void addFileDialog(QObject *dialog);
    static void addDirDialog(QObject *dialog);
    static void remove(QObject *dialog);
};

// The double's modal run. The dialog may be deleted while it runs: nothing
// after the loop touches it.
template <typename Dialog>
void runModalLoop(Dialog *dialog)
{
    QEventLoop loop;
    QObject::connect(dialog, &Dialog::accepted, &loop, &QEventLoop::quit);
    QObject::connect(dialog, &Dialog::rejected, &loop, &QEventLoop::quit);
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

#endif
