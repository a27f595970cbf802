/*
 * Lists the shortcuts that a few standard actions have on this platform, and the one a dialog's
 * Help button receives. The key table sets the order of the rows, and refresh() relies on that
 * same order when it writes the bindings back into the labels.
 */
#include "keysview.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>

namespace {

const struct {
    QKeySequence::StandardKey key;
    const char *name;
} keys[] = {
    {QKeySequence::ZoomIn, QT_TRANSLATE_NOOP("KeysView", "Zoom in")},
    {QKeySequence::ZoomOut, QT_TRANSLATE_NOOP("KeysView", "Zoom out")},
    {QKeySequence::HelpContents, QT_TRANSLATE_NOOP("KeysView", "Help")},
    {QKeySequence::Redo, QT_TRANSLATE_NOOP("KeysView", "Redo")},
    {QKeySequence::FindNext, QT_TRANSLATE_NOOP("KeysView", "Find next")},
};

// One action may have several bindings; they are joined on one line in the platform's own
// notation, and an empty list reads "(none)".
QString sequences(const QList<QKeySequence> &bindings)
{
    if (bindings.isEmpty())
        return QObject::tr("(none)");
    QStringList texts;
    texts.reserve(bindings.size());
    for (const QKeySequence &sequence : bindings)
        texts.append(sequence.toString(QKeySequence::NativeText));
    return texts.join(QLatin1String(", "));
}

} // namespace

KeysView::KeysView(QWidget *parent)
    : GalleryPanel(tr("Keys"), parent)
{
    auto *form = new QFormLayout(this);
    for (const auto &key : keys)
        m_bindings.append(addValueRow(form, tr(key.name)));
    m_helpButton = addValueRow(form, tr("Help button"));
    refresh();
}

void KeysView::refresh()
{
    int i = 0;
    for (const auto &key : keys)
        m_bindings.at(i++)->setText(sequences(QKeySequence::keyBindings(key.key)));
    // A button box gives its standard buttons the theme's shortcuts as it makes them.
    QDialogButtonBox box(QDialogButtonBox::Help);
    // The box is never shown and is made anew at each refresh, because an existing button would
    // keep the shortcut it was created with. The sequence is copied out before the box goes away.
    const QKeySequence shortcut = box.button(QDialogButtonBox::Help)->shortcut();
    m_helpButton->setText(shortcut.isEmpty() ? tr("(none)") : shortcut.toString(QKeySequence::NativeText));
}
