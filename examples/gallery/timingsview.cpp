/*
 * Lists the input timings and distances that Qt's style hints report to this application. The
 * constructor builds one row per hint and then calls refresh(), which asks the application's
 * QStyleHints again and rewrites each text. The panel keeps no copy of the numbers, so what it
 * shows is as old as the last refresh().
 */
#include "timingsview.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QStyleHints>

TimingsView::TimingsView(QWidget *parent)
    : GalleryPanel(tr("Timings"), parent)
{
    auto *form = new QFormLayout(this);
    m_doubleClickInterval = addValueRow(form, tr("Double-click interval"));
    m_doubleClickDistance = addValueRow(form, tr("Double-click distance"));
    m_doubleTapDistance = addValueRow(form, tr("Double-tap distance"));
    m_pressAndHold = addValueRow(form, tr("Press and hold"));
    m_startDragDistance = addValueRow(form, tr("Drag distance"));
    m_startDragTime = addValueRow(form, tr("Drag delay"));
    m_cursorFlashTime = addValueRow(form, tr("Cursor flash time"));
    m_keyboardInterval = addValueRow(form, tr("Key input interval"));
    m_autoRepeatRate = addValueRow(form, tr("Key auto-repeat"));
    m_passwordMaskDelay = addValueRow(form, tr("Password mask delay"));
    m_wheelScrollLines = addValueRow(form, tr("Wheel scrolls"));
    m_contextMenuShortcuts = addValueRow(form, tr("Context menu shortcuts"));
    m_singleClick = addValueRow(form, tr("Single click opens"));
    // Fills the rows for the first time; the labels above have to exist by now, as refresh() uses
    // them unchecked.
    refresh();
}

void TimingsView::refresh()
{
    // The object belongs to Qt and is only read here, so it must not be deleted.
    const QStyleHints *hints = QGuiApplication::styleHints();
    m_doubleClickInterval->setText(tr("%1 ms").arg(hints->mouseDoubleClickInterval()));
    m_doubleClickDistance->setText(tr("%1 px").arg(hints->mouseDoubleClickDistance()));
    m_doubleTapDistance->setText(tr("%1 px").arg(hints->touchDoubleTapDistance()));
    m_pressAndHold->setText(tr("%1 ms").arg(hints->mousePressAndHoldInterval()));
    m_startDragDistance->setText(tr("%1 px").arg(hints->startDragDistance()));
    m_startDragTime->setText(tr("%1 ms").arg(hints->startDragTime()));
    m_cursorFlashTime->setText(tr("%1 ms").arg(hints->cursorFlashTime()));
    m_keyboardInterval->setText(tr("%1 ms").arg(hints->keyboardInputInterval()));
    // A rate, unlike the intervals around it: a larger number means faster repeats.
    m_autoRepeatRate->setText(tr("%1 per second").arg(hints->keyboardAutoRepeatRate()));
    m_passwordMaskDelay->setText(tr("%1 ms").arg(hints->passwordMaskDelay()));
    const int lines = hints->wheelScrollLines();
    // Only exactly 1 takes the singular: 3 gives "3 lines" and 0 gives "0 lines".
    m_wheelScrollLines->setText(lines == 1 ? tr("1 line") : tr("%1 lines").arg(lines));
    m_contextMenuShortcuts->setText(yesNo(hints->showShortcutsInContextMenus()));
    m_singleClick->setText(yesNo(hints->singleClickActivation()));
}
