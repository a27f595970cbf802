#ifndef GALLERYPANEL_H
#define GALLERYPANEL_H

#include <QGroupBox>

class QFormLayout;
class QLabel;

// One group of the gallery. refresh() reads everything the group shows
// afresh, so that the window follows the theme when the desktop changes its
// settings while the gallery runs.
class GalleryPanel : public QGroupBox
{
    Q_OBJECT

public:
    explicit GalleryPanel(const QString &title, QWidget *parent = nullptr);

    virtual void refresh() = 0;

protected:
    // A form row whose value a person can select and copy.
    static QLabel *addValueRow(QFormLayout *form, const QString &label);
    static QString yesNo(bool value);
};

#endif
