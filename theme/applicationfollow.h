#ifndef APPLICATIONFOLLOW_H
#define APPLICATIONFOLLOW_H

#include "followrules.h"

#include <QPointer>
#include <QString>

class QStyle;

// Hands a running QApplication what changed between two loads of the
// settings, where the application still has what the theme gave it: the
// style, the general and class fonts, the effects, the icon theme, and the
// copies of them that widgets made once (dock titles, MDI backgrounds). The
// one place of the theme that touches Qt's private application state.
class ApplicationFollow
{
public:
    // `startupStyleName`: the style name the theme gave while Qt made the
    // application's first style.
    explicit ApplicationFollow(const QString &startupStyleName);

    // The application's style, never made here: making it asks for hints.
    static const QStyle *styleInUse();

    // The style inside the application's proxies, or `style` itself when it
    // is none.
    static const QStyle *innermostStyle(const QStyle *style);

    // Whether the style in use is still the one this theme gave the
    // application, directly or inside a proxy of the application's.
    bool isGivenStyle(const QStyle *inUse) const;

    // Applies what differs between `before` and `after`, and nothing when
    // nothing does: no new style, no font, no theme change.
    void handOver(const FollowRules::Settings &before, const FollowRules::Settings &after);

private:
    // The style this theme handed over at its last reload.
    QPointer<const QStyle> givenStyle;
    bool styleHandedOver = false;
    QString startupStyleName;
    // Asked of the style factory once, the first time it is needed.
    mutable QString startupStyleKey;
    mutable bool startupStyleKeyKnown = false;
};

#endif
