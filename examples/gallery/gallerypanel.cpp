/*
 * Provides the titled frame and the shared row helpers for the gallery's panels.
 */
#include "gallerypanel.h"

#include <QFormLayout>
#include <QLabel>

GalleryPanel::GalleryPanel(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
}

QLabel *GalleryPanel::addValueRow(QFormLayout *form, const QString &label)
{
    auto *value = new QLabel;
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text keeps names and paths from being read as markup.
    value->setTextFormat(Qt::PlainText);
    form->addRow(label, value);
    return value;
}

QString GalleryPanel::yesNo(bool value)
{
    return value ? tr("yes") : tr("no");
}
