#ifndef KEYSVIEW_H
#define KEYSVIEW_H

#include "gallerypanel.h"

#include <QVector>

class QLabel;

// A few standard keys as the theme binds them, and the Help button's shortcut.
class KeysView : public GalleryPanel
{
    Q_OBJECT

public:
    explicit KeysView(QWidget *parent = nullptr);

    void refresh() override;

private:
    QVector<QLabel *> m_bindings;
    QLabel *m_helpButton;
};

#endif
