/*
 * Keeps one process-wide record of what the double dialogs are asked to do, and the answers and
 * switches that steer them. A dialog registers itself in its constructor, which gives it a number,
 * then logs each operation through record(), and is removed in its destructor. Queries pick calls
 * by address and number together, because a new dialog can reuse the address of a deleted one. All
 * functions share the record behind state(), which has no locking, so they belong on one thread.
 */
#include "dialogrecorder.h"

#include "zeldirdialog.h"
#include "zelfiledialog.h"

#include <QHash>
#include <QPointer>
#include <QUrl>

namespace {

struct Record
{
    QVector<DialogCall> calls;
    // Kept as QObject so that removal needs no cast to a type the object may not have.
    QList<QObject *> fileDialogs;
    QList<QObject *> dirDialogs;
    // Holds an entry for each registered dialog; the address is only a key and is never
    // dereferenced.
    QHash<const QObject *, DialogAnswers> answers;
    bool external = false;
    bool extraOutlivesDialog = false;
    // Turns null if the test deletes the object, after which new file dialogs make their own extra
    // object again.
    QPointer<QObject> sharedExtra;
    bool modal = false;
    // Counts up over both kinds of dialog and is never reset, so the first dialog gets 1 and no
    // number comes twice.
    int instances = 0;
};

Record &state()
{
    static Record instance;
    return instance;
}

// A live dialog's number comes from its answers. For a deleted one the calls are searched from the
// newest back: if dialogs 1 and 2 had the same address in turn, the result is 2. With no trace
// left it is -1, which matches no recorded call.
int instanceOf(const QObject *dialog)
{
    const auto live = state().answers.constFind(dialog);
    if (live != state().answers.constEnd())
        return live->instance;
    for (auto call = state().calls.crbegin(); call != state().calls.crend(); ++call) {
        if (call->dialog == dialog)
            return call->instance;
    }
    return -1;
}

QString describeValue(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QString:
        return QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
    case QMetaType::QStringList: {
        QStringList quoted;
        const QStringList list = value.toStringList();
        for (const QString &entry : list)
            quoted.append(QLatin1Char('\'') + entry + QLatin1Char('\''));
        return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
        return QString::number(value.toInt());
    // Only the stored pointer is tested for null; the object itself may be long gone when a test
    // prints the call.
    case QMetaType::QObjectStar:
        return *static_cast<QObject *const *>(value.constData()) ? QStringLiteral("window") : QStringLiteral("null");
    default:
        break;
    }
    // This type's id is known only at run time, so it cannot be a case label above.
    if (value.userType() == qMetaTypeId<QList<QUrl>>()) {
        QStringList urls;
        const QList<QUrl> list = value.value<QList<QUrl>>();
        for (const QUrl &url : list)
            urls.append(url.toString());
        return QLatin1Char('[') + urls.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    return QStringLiteral("<%1>").arg(QLatin1String(value.typeName()));
}

} // namespace

// Drops the calls alone: live dialogs, their answers and the switches stay, so a test that needs
// defaults must reset those itself.
void DialogRecorder::clear()
{
    state().calls.clear();
}

const QVector<DialogCall> &DialogRecorder::calls()
{
    return state().calls;
}

QByteArrayList DialogRecorder::functions(const QObject *dialog)
{
    QByteArrayList names;
    const int instance = instanceOf(dialog);
    for (const DialogCall &call : qAsConst(state().calls)) {
        if (call.dialog == dialog && call.instance == instance)
            names.append(call.function);
    }
    return names;
}

QStringList DialogRecorder::describe(const QObject *dialog)
{
    QStringList lines;
    const int instance = instanceOf(dialog);
    for (const DialogCall &call : qAsConst(state().calls)) {
        if (call.dialog != dialog || call.instance != instance)
            continue;
        QStringList arguments;
        for (const QVariant &argument : call.arguments)
            arguments.append(describeValue(argument));
        lines.append(QString::fromLatin1(call.function) + QLatin1Char('(') + arguments.join(QLatin1String(", "))
                     + QLatin1Char(')'));
    }
    return lines;
}

QVector<DialogCall> DialogRecorder::callsOf(const QObject *dialog, const QByteArray &function)
{
    QVector<DialogCall> found;
    const int instance = instanceOf(dialog);
    for (const DialogCall &call : qAsConst(state().calls)) {
        if (call.dialog == dialog && call.instance == instance && call.function == function)
            found.append(call);
    }
    return found;
}

// The downcast holds because addFileDialog() is given only file dialogs, and remove() takes each
// one out during its destruction.
QList<ZelFileDialog *> DialogRecorder::fileDialogs()
{
    QList<ZelFileDialog *> dialogs;
    for (QObject *dialog : qAsConst(state().fileDialogs))
        dialogs.append(static_cast<ZelFileDialog *>(dialog));
    return dialogs;
}

QList<ZelDirDialog *> DialogRecorder::dirDialogs()
{
    QList<ZelDirDialog *> dialogs;
    for (QObject *dialog : qAsConst(state().dirDialogs))
        dialogs.append(static_cast<ZelDirDialog *>(dialog));
    return dialogs;
}

// Creates an entry with number 0 if there is none. Asked for a deleted dialog, that entry would
// hide its earlier calls, since instanceOf() prefers it to the record.
DialogAnswers &DialogRecorder::answers(const QObject *dialog)
{
    return state().answers[dialog];
}

void DialogRecorder::setExternal(bool external)
{
    state().external = external;
}

// A null dialog stands for a static call and is logged under number 0. Any other must be
// registered first, or its call gets the number of an earlier dialog at that address, or -1.
void DialogRecorder::record(const QObject *dialog, const QByteArray &function, const QVariantList &arguments)
{
    state().calls.append(DialogCall{dialog, dialog ? instanceOf(dialog) : 0, function, arguments});
}

bool DialogRecorder::external()
{
    return state().external;
}

void DialogRecorder::setExtraOutlivesDialog(bool outlives)
{
    state().extraOutlivesDialog = outlives;
}

bool DialogRecorder::extraOutlivesDialog()
{
    return state().extraOutlivesDialog;
}

void DialogRecorder::setSharedExtraObject(QObject *extra)
{
    state().sharedExtra = extra;
}

QObject *DialogRecorder::sharedExtraObject()
{
    return state().sharedExtra.data();
}

void DialogRecorder::setModal(bool modal)
{
    state().modal = modal;
}

bool DialogRecorder::modal()
{
    return state().modal;
}

void DialogRecorder::addFileDialog(QObject *dialog)
{
    state().fileDialogs.append(dialog);
    state().answers[dialog].instance = ++state().instances;
}

void DialogRecorder::addDirDialog(QObject *dialog)
{
    state().dirDialogs.append(dialog);
    state().answers[dialog].instance = ++state().instances;
}

// Must follow the recording of "delete", which still needs the number stored in the answers.
void DialogRecorder::remove(QObject *dialog)
{
    state().fileDialogs.removeAll(dialog);
    state().dirDialogs.removeAll(dialog);
    state().answers.remove(dialog);
}
