#ifndef STYLEOVERRIDE_H
#define STYLEOVERRIDE_H

#include <QByteArray>
#include <QtGlobal>

// QT_STYLE_OVERRIDE for as long as the object lives: `value` when `set`, unset
// otherwise, and unset again at the end. The theme reads the variable at every
// query, so it may change while the application runs.
class StyleOverride
{
public:
    StyleOverride(bool set, const QByteArray &value)
    {
        if (set)
            qputenv("QT_STYLE_OVERRIDE", value);
        else
            qunsetenv("QT_STYLE_OVERRIDE");
    }
    ~StyleOverride() { qunsetenv("QT_STYLE_OVERRIDE"); }
    StyleOverride(const StyleOverride &) = delete;
    StyleOverride &operator=(const StyleOverride &) = delete;
};

// Tablet style through the variable, for the rows that need it.
class TabletOverride : public StyleOverride
{
public:
    explicit TabletOverride(bool on)
        : StyleOverride(on, QByteArrayLiteral("ZelTablet"))
    {
    }
};

#endif
