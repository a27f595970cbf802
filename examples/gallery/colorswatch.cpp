/*
 * Paints one colour as a framed patch with its name on it. setColor() stores the colour and asks
 * for a repaint; paintEvent() then takes the text from colorName() and its contrast from
 * seenColor().
 */
#include "colorswatch.h"

#include <QPainter>

ColorSwatch::ColorSwatch(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ColorSwatch::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    setToolTip(colorName());
    update();
}

QString ColorSwatch::colorName() const
{
    if (!m_color.isValid())
        return tr("invalid");
    // Alpha comes first when it is shown: red at alpha 128 gives "#80ff0000", opaque red
    // "#ff0000".
    return m_color.name(m_color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QColor ColorSwatch::seenColor() const
{
    const QColor window = palette().color(QPalette::Window);
    if (!m_color.isValid())
        return window;
    // A translucent colour is seen over the window behind it.
    const qreal alpha = m_color.alphaF();
    // Black at alpha 0.25 over a white window gives 0.75 in each channel, an opaque light grey.
    return QColor::fromRgbF(m_color.redF() * alpha + window.redF() * (1 - alpha),
                            m_color.greenF() * alpha + window.greenF() * (1 - alpha),
                            m_color.blueF() * alpha + window.blueF() * (1 - alpha));
}

QSize ColorSwatch::sizeHint() const
{
    // Wide enough for the longest name, so that the columns of a table line up.
    const QFontMetrics metrics = fontMetrics();
    const int widest = qMax(metrics.horizontalAdvance(QStringLiteral("#00000000")),
                            metrics.horizontalAdvance(QStringLiteral("#ffffffff")));
    return QSize(widest + 10, metrics.height() + 4);
}

QSize ColorSwatch::minimumSizeHint() const
{
    return sizeHint();
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A one-pixel outline reaches one pixel past the rectangle's right and bottom, where the
    // widget would clip it.
    const QRect patch = rect().adjusted(0, 0, -1, -1);
    // The frame keeps a colour that equals the window's own visible.
    painter.setPen(palette().color(QPalette::Dark));
    if (m_color.isValid()) {
        painter.setBrush(m_color);
    } else {
        painter.setBrush(QBrush(palette().color(QPalette::Mid), Qt::BDiagPattern));
    }
    painter.drawRect(patch);
    // Pure red has grey value 87 and gets white text; yellow has 215 and gets black.
    painter.setPen(qGray(seenColor().rgb()) < 128 ? Qt::white : Qt::black);
    painter.drawText(patch, Qt::AlignCenter, colorName());
}
