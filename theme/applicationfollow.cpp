#include "applicationfollow.h"

#include "themelog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDockWidget>
#include <QMdiArea>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QVector>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qiconloader_p.h>
#include <QtWidgets/private/qapplication_p.h>
#include <QtWidgets/private/qdockwidget_p.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

FollowRules::ClassFonts classFonts()
{
    FollowRules::ClassFonts fonts;
    const FontHash &hash = *qt_app_fonts_hash();
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        fonts.append({it.key(), it.value()});
    return fonts;
}

// A dock widget copies the title font once, when it is made, and draws its
// title with that copy for as long as its own font is the class default.
// Nothing in Qt updates the copy: those still holding the font the theme gave
// take up the new one; a font the application gave the dock stays.
void followDockTitles(const QFont &before, const QFont &after)
{
    if (before == after)
        return;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        auto *dock = qobject_cast<QDockWidget *>(widget);
        if (!dock)
            continue;
        auto *d = static_cast<QDockWidgetPrivate *>(QWidgetPrivate::get(dock));
        if (d->font != before)
            continue;
        d->font = after;
        dock->update();
    }
}

// An MDI area takes its background from the palette once, when it is made.
QVector<QPointer<QMdiArea>> areasWithGivenBackground()
{
    QVector<QPointer<QMdiArea>> areas;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        auto *area = qobject_cast<QMdiArea *>(widget);
        if (area && area->background() == area->palette().brush(QPalette::Dark))
            areas.append(area);
    }
    return areas;
}

void followBackgrounds(const QVector<QPointer<QMdiArea>> &areas)
{
    for (QMdiArea *area : areas) {
        if (area)
            area->setBackground(area->palette().brush(QPalette::Dark));
    }
}

// Sizes that widgets measured under the old fonts or style and keep: a combo
// box keeps its minimum size through a font change (larger fonts still grow
// the layouts, as the size is only a floor, but smaller ones leave them as
// large as before). Qt tells the widgets of a new style in no particular
// order, and a calendar told before its buttons keeps their old sizes, as
// does a layout told before its widgets. A tab bar sizes its close buttons
// once, to the style's size, and lays its tabs out around them.
struct MeasuredSizes
{
    QVector<QPointer<QComboBox>> comboBoxes;
    QVector<QPointer<QCalendarWidget>> calendars;
    QVector<QPointer<QTabBar>> tabBars;
    QVector<QPointer<QWidget>> tabButtons;
    bool newStyle = false;

    bool isEmpty() const
    {
        return !newStyle && comboBoxes.isEmpty() && calendars.isEmpty() && tabBars.isEmpty();
    }
};

// The buttons on the tabs of `bar` that still have the size they were made
// with (their size hint): a size the application gave a button stays.
void appendButtonsAtHint(const QTabBar *bar, QVector<QPointer<QWidget>> *buttons)
{
    for (int tab = 0; tab < bar->count(); ++tab) {
        for (const QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
            QWidget *button = bar->tabButton(tab, side);
            if (button && button->size() == button->sizeHint())
                buttons->append(button);
        }
    }
}

MeasuredSizes measuredSizes(bool newStyle)
{
    MeasuredSizes sizes;
    sizes.newStyle = newStyle;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            sizes.comboBoxes.append(combo);
        } else if (!newStyle) {
            continue;
        } else if (auto *calendar = qobject_cast<QCalendarWidget *>(widget)) {
            sizes.calendars.append(calendar);
        } else if (auto *bar = qobject_cast<QTabBar *>(widget)) {
            const int buttons = sizes.tabButtons.size();
            appendButtonsAtHint(bar, &sizes.tabButtons);
            if (sizes.tabButtons.size() > buttons)
                sizes.tabBars.append(bar);
        }
    }
    return sizes;
}

void measureAgain(const MeasuredSizes &sizes)
{
    for (QWidget *button : sizes.tabButtons) {
        if (button)
            button->resize(button->sizeHint());
    }
    // Each measures itself again when told of the style once more.
    const auto tellOfStyle = [](QWidget *widget) {
        if (!widget)
            return;
        QEvent styleChange(QEvent::StyleChange);
        QCoreApplication::sendEvent(widget, &styleChange);
    };
    for (QComboBox *combo : sizes.comboBoxes)
        tellOfStyle(combo);
    for (QCalendarWidget *calendar : sizes.calendars)
        tellOfStyle(calendar);
    for (QTabBar *bar : sizes.tabBars)
        tellOfStyle(bar);
    if (sizes.newStyle) {
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets)
            widget->updateGeometry();
    }
}

// The proxy nearest to the style the theme gave, when the application wraps
// it in proxies of its own.
QProxyStyle *innermostProxy(QStyle *style)
{
    auto *proxy = qobject_cast<QProxyStyle *>(style);
    while (proxy) {
        auto *inner = qobject_cast<QProxyStyle *>(proxy->baseStyle());
        if (!inner)
            break;
        proxy = inner;
    }
    return proxy;
}

// An application's proxy made without a base style of its own wraps the style
// Qt made from the theme's names: the proxy stays the application's, and the
// style inside it follows the desktop. Qt switches the application's style
// only to another style object, unpolishing every widget with the outgoing
// one: it is told the old base is outgoing, and the proxy, now around the new
// base, incoming.
void replaceBaseStyle(QProxyStyle *proxy, const QString &styleName)
{
    QStyle *newBase = QStyleFactory::create(styleName);
    if (!newBase)
        return;
    QStyle *oldBase = proxy->baseStyle();
    // The proxy would delete its old base at once; Qt still needs it.
    oldBase->setParent(nullptr);
    proxy->setBaseStyle(newBase);
    QStyle *outermost = QApplicationPrivate::app_style;
    QApplicationPrivate::app_style = oldBase;
    QApplication::setStyle(outermost);
    delete oldBase;
}

} // namespace

ApplicationFollow::ApplicationFollow(const QString &startupStyle)
    : startupStyleName(startupStyle)
{
}

const QStyle *ApplicationFollow::styleInUse()
{
    return QApplicationPrivate::app_style;
}

const QStyle *ApplicationFollow::innermostStyle(const QStyle *style)
{
    while (auto *proxy = qobject_cast<const QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style;
}

bool ApplicationFollow::isGivenStyle(const QStyle *inUse) const
{
    const QStyle *style = innermostStyle(inUse);
    FollowRules::StyleFacts facts;
    facts.exists = style != nullptr;
    if (!facts.exists)
        return true;
    facts.handedOver = styleHandedOver;
    facts.isHandedOverStyle = style == givenStyle.data();
    facts.objectName = style->objectName();
    facts.styleOverride = QGuiApplicationPrivate::styleOverride;
    if (!styleHandedOver && !startupStyleKeyKnown) {
        startupStyleKey = FollowRules::startupStyleKey(startupStyleName, QStyleFactory::keys());
        startupStyleKeyKnown = true;
    }
    facts.startupStyleKey = startupStyleKey;
    return FollowRules::isGivenStyle(facts);
}

void ApplicationFollow::handOver(const FollowRules::Settings &before, const FollowRules::Settings &after)
{
    const FollowRules::Changes changes = FollowRules::changes(before, after);
    if (zelReloadLog().isDebugEnabled()) {
        QStringList changed;
        const std::pair<FollowRules::Change, const char *> names[] = {
            {FollowRules::StyleChange, "style"},
            {FollowRules::GeneralFontChange, "general font"},
            {FollowRules::ThemeAnswerChange, "palette, fonts or hints"},
            {FollowRules::EffectsChange, "effects"},
            {FollowRules::IconThemeChange, "icon theme"}};
        for (const auto &name : names) {
            if (changes & name.first)
                changed.append(QLatin1String(name.second));
        }
        qCDebug(zelReloadLog).noquote() << "the reload changed"
                                        << (changed.isEmpty() ? QStringLiteral("nothing") : changed.join(QLatin1String(", ")));
    }
    if (!changes)
        return;

    // What the application still has from the theme, noted before anything changes.
    const bool followStyle = isGivenStyle(styleInUse());
    const bool followFont = QApplication::font() == before.systemFont;
    const FollowRules::ClassFonts fontsBefore = classFonts();
    const QFont titleFontBefore = QApplication::font("QDockWidgetTitle");
    const bool paletteMayChange = changes & (FollowRules::StyleChange | FollowRules::ThemeAnswerChange);
    const QVector<QPointer<QMdiArea>> areas = paletteMayChange ? areasWithGivenBackground()
                                                               : QVector<QPointer<QMdiArea>>();
    const bool fontsMayChange = changes & (FollowRules::StyleChange | FollowRules::GeneralFontChange
                                           | FollowRules::ThemeAnswerChange);
    const bool newStyle = (changes & FollowRules::StyleChange) && followStyle;
    const MeasuredSizes sizes = fontsMayChange ? measuredSizes(newStyle) : MeasuredSizes();

    // Qt takes the icon theme's name only once; an application's own
    // QIcon::setThemeName still wins.
    if (changes & FollowRules::IconThemeChange)
        QIconLoader::instance()->updateSystemTheme();

    if (newStyle) {
        // An unknown name leaves the style as it is, and still this theme's.
        if (auto *proxy = innermostProxy(QApplicationPrivate::app_style))
            replaceBaseStyle(proxy, after.styleName);
        else
            QApplication::setStyle(after.styleName);
        givenStyle = innermostStyle(QApplicationPrivate::app_style);
        styleHandedOver = true;
    }

    // A new general font drops every class font, and a new style takes some
    // from the theme again: those the application set come back, and small
    // and mini text follow while they are still the theme's.
    if ((changes & FollowRules::GeneralFontChange) && followFont)
        QApplication::setFont(after.systemFont);
    const FollowRules::ClassFonts fontsToSet =
        FollowRules::classFontsToSet(fontsBefore, classFonts(), before.smallFont, after.smallFont);
    for (const auto &entry : fontsToSet)
        QApplication::setFont(entry.second, entry.first.constData());

    // Qt reads the effects from the theme only at start-up.
    QApplicationPrivate::enabledAnimations =
        FollowRules::followed(QApplicationPrivate::enabledAnimations, before.uiEffects, after.uiEffects);

    // At once, so that the widgets have the new palette when the copies follow.
    QWindowSystemInterface::handleThemeChange<QWindowSystemInterface::SynchronousDelivery>(nullptr);

    followDockTitles(titleFontBefore, QApplication::font("QDockWidgetTitle"));
    if (areas.isEmpty() && sizes.isEmpty())
        return;
    // Qt 6 hands the new palette and fonts to child widgets through posted
    // events: the widgets have theirs once those are through.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [areas, sizes] {
            followBackgrounds(areas);
            measureAgain(sizes);
        },
        Qt::QueuedConnection);
}
