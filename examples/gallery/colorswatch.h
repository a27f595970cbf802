#ifndef COLORSWATCH_H
#define COLORSWATCH_H

#include <QColor>
#include <QWidget>

// A patch of one palette colour with its name written on it.
class ColorSwatch : public QWidget
{
    Q_OBJECT

public:
    explicit ColorSwatch(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString colorName() const;
    QColor seenColor() const;

    QColor m_color;
};

#endif
