#ifndef PERSON_H
#define PERSON_H

#include "testqt.h"
#include "themecontract.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopedPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

// A widget a person can see: shown, on screen and exposed.
inline bool onScreen(QWidget *widget)
{
    return widget->isVisible() && !widget->testAttribute(Qt::WA_DontShowOnScreen) && widget->windowHandle()
        && widget->windowHandle()->isExposed();
}

// WM_TRANSIENT_FOR of a widget's window, as the X server holds it.
inline xcb_window_t transientForOnServer(QWidget *widget)
{
    xcb_connection_t *connection = TestQt::applicationConnection();
    const auto cookie = xcb_get_property(connection, false, xcb_window_t(widget->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                                         XCB_ATOM_WINDOW, 0, 1);
    QScopedPointer<xcb_get_property_reply_t, QScopedPointerPodDeleter> reply(
        xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || xcb_get_property_value_length(reply.data()) < int(sizeof(xcb_window_t)))
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.data()));
}

// The person at the screen. Once a file dialog is on screen, they type a name
// into its file-name field and press Return (or just press Escape); if a
// question follows, they answer Yes. What they saw is kept for the test,
// since the dialog may be gone when the application has its answer.
class Person : public QObject
{
public:
    enum Action { TypeAndReturn, Escape };

    explicit Person(const QString &text, Action action = TypeAndReturn)
        : m_text(text)
        , m_action(action)
    {
        connect(&m_eyes, &QTimer::timeout, this, &Person::look);
        m_eyes.start(20);
        m_patience.start();
    }

    QPointer<QFileDialog> dialog;
    const QObject *seen = nullptr;
    QByteArray className;
    QString title;
    int hiddenFileDialogs = -1;           // file dialogs the application held off screen then
    const QObject *extraObject = nullptr; // the application's extra object then
    xcb_window_t transientFor = XCB_WINDOW_NONE;
    bool answeredQuestion = false;
    bool gaveUp = false;

private:
    void look()
    {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        if (m_patience.hasExpired(20000)) {
            // Nothing to act on: close whatever is open so the test fails instead of hanging.
            gaveUp = true;
            m_eyes.stop();
            for (QWidget *widget : widgets) {
                if (auto *open = qobject_cast<QDialog *>(widget))
                    open->reject();
            }
            return;
        }
        if (!seen) {
            for (QWidget *widget : widgets) {
                auto *candidate = qobject_cast<QFileDialog *>(widget);
                if (candidate && onScreen(candidate)) {
                    if (inFront(candidate))
                        actOn(candidate);
                    return;
                }
            }
            return;
        }
        for (QWidget *widget : widgets) {
            auto *question = qobject_cast<QMessageBox *>(widget);
            if (question && onScreen(question) && question->button(QMessageBox::Yes)) {
                answeredQuestion = true;
                m_eyes.stop();
                auto *yes = qobject_cast<QPushButton *>(question->button(QMessageBox::Yes));
                QMetaObject::invokeMethod(
                    yes, [yes] { QTest::mouseClick(yes, Qt::LeftButton); }, Qt::QueuedConnection);
                return;
            }
        }
    }

    // Keys reach a field only once its window is active and the field holds
    // the focus; on a loaded machine the X server's focus event comes well
    // after the window is exposed. Typed before that, QFileDialog takes
    // the field for unused and writes the name of the file it selects into it,
    // which turns a typed absolute path into a bare name in another directory.
    // So the person first brings the dialog to the front, as with a click,
    // and looks again.
    bool inFront(QFileDialog *target)
    {
        if (QApplication::activeWindow() != target) {
            target->activateWindow();
            return false;
        }
        auto *field = target->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (field && !field->hasFocus()) {
            field->setFocus();
            return false;
        }
        return true;
    }

    void actOn(QFileDialog *target)
    {
        dialog = target;
        seen = target;
        className = target->metaObject()->className();
        title = target->windowTitle();
        hiddenFileDialogs = 0;
        const QWidgetList widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            if (qobject_cast<QFileDialog *>(widget) && widget->testAttribute(Qt::WA_DontShowOnScreen))
                ++hiddenFileDialogs;
        }
        extraObject = qApp->property(fileDialogExtraProperty).value<QObject *>();
        transientFor = transientForOnServer(target);

        auto *field = target->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!field)
            return;
        if (m_action == Escape) {
            QMetaObject::invokeMethod(
                field, [field] { QTest::keyClick(field, Qt::Key_Escape); }, Qt::QueuedConnection);
            return;
        }
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, m_text);
        // From the event loop, so that a question the dialog asks in reply
        // runs its own loop while this person keeps looking.
        QMetaObject::invokeMethod(
            field, [field] { QTest::keyClick(field, Qt::Key_Return); }, Qt::QueuedConnection);
    }

    QString m_text;
    Action m_action;
    QTimer m_eyes;
    QElapsedTimer m_patience;
};

#endif
