/*
 * Declares a panel with one label per input hint, whose texts are replaced at each refresh().
 */
#ifndef TIMINGSVIEW_H
#define TIMINGSVIEW_H

#include "gallerypanel.h"

class QLabel;

// The times and distances of mouse, keyboard and touch handling.
class TimingsView : public GalleryPanel
{
    Q_OBJECT

public:
    explicit TimingsView(QWidget *parent = nullptr);

    void refresh() override;

private:
    // The constructor assigns this and the other labels before its first refresh(), which needs
    // them all.
    QLabel *m_doubleClickInterval;
    QLabel *m_doubleClickDistance;
    QLabel *m_doubleTapDistance;
    QLabel *m_pressAndHold;
    QLabel *m_startDragDistance;
    QLabel *m_startDragTime;
    QLabel *m_cursorFlashTime;
    QLabel *m_keyboardInterval;
    QLabel *m_autoRepeatRate;
    QLabel *m_passwordMaskDelay;
    QLabel *m_wheelScrollLines;
    QLabel *m_contextMenuShortcuts;
    QLabel *m_singleClick;
};

#endif
