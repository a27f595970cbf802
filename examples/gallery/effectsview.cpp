/*
 * Shows which interface effects are on, as check boxes that only report. The table of effects
 * fixes both the order of the boxes and the order in which refresh() reads them back, so the two
 * loops must walk it alike.
 */
#include "effectsview.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QStyleHints>

namespace {

const struct {
    Qt::UIEffect effect;
    const char *name;
} effects[] = {
    {Qt::UI_General, QT_TRANSLATE_NOOP("EffectsView", "Effects at all")},
    {Qt::UI_AnimateMenu, QT_TRANSLATE_NOOP("EffectsView", "Animated menus")},
    {Qt::UI_FadeMenu, QT_TRANSLATE_NOOP("EffectsView", "Fading menus")},
    {Qt::UI_AnimateCombo, QT_TRANSLATE_NOOP("EffectsView", "Animated combo boxes")},
    {Qt::UI_AnimateTooltip, QT_TRANSLATE_NOOP("EffectsView", "Animated tool tips")},
    {Qt::UI_FadeTooltip, QT_TRANSLATE_NOOP("EffectsView", "Fading tool tips")},
    {Qt::UI_AnimateToolBox, QT_TRANSLATE_NOOP("EffectsView", "Animated tool boxes")},
};

// Shows a state without letting a click change it, and without the greying
// of a disabled box, which would read as "does not apply".
QCheckBox *indicator(const QString &text)
{
    // Ignoring the mouse is not enough: without NoFocus the space bar could still toggle the box.
    auto *box = new QCheckBox(text);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

EffectsView::EffectsView(QWidget *parent)
    : GalleryPanel(tr("Effects"), parent)
{
    auto *grid = new QGridLayout(this);
    int i = 0;
    for (const auto &effect : effects) {
        QCheckBox *box = indicator(tr(effect.name));
        m_effects.append(box);
        // Fills columns of four from the top: the fifth effect (i = 4) lands in row 0, column 1,
        // and the hover box (i = 7) in row 3, column 1.
        grid->addWidget(box, i % 4, i / 4);
        ++i;
    }
    m_hover = indicator(tr("Hover effects"));
    grid->addWidget(m_hover, i % 4, i / 4);
    refresh();
}

void EffectsView::refresh()
{
    int i = 0;
    for (const auto &effect : effects)
        m_effects.at(i++)->setChecked(QApplication::isEffectEnabled(effect.effect));
    m_hover->setChecked(QGuiApplication::styleHints()->useHoverEffects());
}
