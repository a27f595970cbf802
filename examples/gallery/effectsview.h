#ifndef EFFECTSVIEW_H
#define EFFECTSVIEW_H

#include "gallerypanel.h"

#include <QVector>

class QCheckBox;

// The user-interface effects the application has switched on.
class EffectsView : public GalleryPanel
{
    Q_OBJECT

public:
    explicit EffectsView(QWidget *parent = nullptr);

    void refresh() override;

private:
    QVector<QCheckBox *> m_effects;
    QCheckBox *m_hover;
};

#endif
