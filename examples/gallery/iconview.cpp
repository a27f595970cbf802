/*
 * Shows which icon themes Qt uses, where it looks for them, and a grid of common icons as an
 * application would get them. The constructor makes one empty button for each entry in the icon
 * table, and refresh() fills them in the same order, so table and buttons must stay aligned.
 * Helpers above turn theme names and search paths into label text. Each refresh also counts the
 * icons the theme supplied and sums them up below the grid.
 */
#include "iconview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Each icon name is paired with the standard pixmap to use when no themed icon is found. Adding an
// entry is enough to extend the grid and the totals.
const struct {
    const char *name;
    QStyle::StandardPixmap fallback;
} icons[] = {
    {"document-open", QStyle::SP_DialogOpenButton},
    {"document-save", QStyle::SP_DialogSaveButton},
    {"folder", QStyle::SP_DirIcon},
    {"user-home", QStyle::SP_DirHomeIcon},
    {"edit-delete", QStyle::SP_TrashIcon},
    {"view-refresh", QStyle::SP_BrowserReload},
    {"go-previous", QStyle::SP_ArrowBack},
    {"go-next", QStyle::SP_ArrowForward},
    {"help-about", QStyle::SP_MessageBoxInformation},
    {"dialog-warning", QStyle::SP_MessageBoxWarning},
    {"edit-copy", QStyle::SP_FileIcon},
    {"window-close", QStyle::SP_DialogCloseButton},
};

// The directory of the named theme in the first search path that has one.
QString themeDirectory(const QString &name)
{
    // Without this test an empty name would make the search path itself the candidate directory.
    if (name.isEmpty())
        return QString();
    const QStringList paths = QIcon::themeSearchPaths();
    for (const QString &path : paths) {
        const QString directory = path + QLatin1Char('/') + name;
        // A directory counts only if it has an index.theme; one of the same name that merely holds
        // some icons is passed over.
        if (QFileInfo::exists(directory + QLatin1String("/index.theme")))
            return directory;
    }
    return QString();
}

// Paths in the home directory are long and say little: "~" stands for it.
QString shortPath(const QString &path)
{
    const QString home = QDir::homePath();
    // The added slash makes the match stop at a whole directory name. With a home of /home/me,
    // /home/me/icons becomes ~/icons, but /home/media stays as it is. A home of "/" is never
    // shortened.
    if (home != QLatin1String("/") && (path == home || path.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + QDir::toNativeSeparators(path.mid(home.size()));
    return QDir::toNativeSeparators(path);
}

void showTheme(QLabel *label, const QString &name)
{
    if (name.isEmpty()) {
        label->setText(QObject::tr("(none)"));
        // The label is reused from one refresh to the next, so the tool tip of an earlier theme
        // has to be cleared.
        label->setToolTip(QString());
        return;
    }
    const QString directory = themeDirectory(name);
    // A name can be set without its theme being there; the label then says so instead of showing
    // the name alone.
    label->setText(directory.isEmpty() ? QObject::tr("%1 (not installed)").arg(name) : name);
    label->setToolTip(directory.isEmpty() ? QObject::tr("In none of the directories searched")
                                          : QDir::toNativeSeparators(directory));
}

QString pathList(const QStringList &paths)
{
    if (paths.isEmpty())
        return QObject::tr("(none)");
    QStringList shown;
    shown.reserve(paths.size());
    for (const QString &path : paths)
        shown.append(shortPath(path));
    return shown.join(QLatin1Char('\n'));
}

} // namespace

IconView::IconView(QWidget *parent)
    : GalleryPanel(tr("Icons"), parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_themeName = addValueRow(form, tr("Icon theme"));
    m_fallbackTheme = addValueRow(form, tr("Fallback theme"));
    m_searchPaths = addValueRow(form, tr("Searched in"));
    m_fallbackPaths = addValueRow(form, tr("Loose icons in"));
    layout->addLayout(form);

    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    const int columns = 3;
    for (int i = 0; i < int(std::size(icons)); ++i) {
        auto *button = new QToolButton;
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        button->setFont(QApplication::font("QSmallFont"));
        m_icons.append(button);
        // Fills rows of three: the eighth icon (i = 7) goes to row 2, column 1. The twelve entries
        // make four rows.
        grid->addWidget(button, i / columns, i % columns);
    }
    layout->addLayout(grid);
    m_summary = new QLabel;
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    refresh();
}

void IconView::refresh()
{
    showTheme(m_themeName, QIcon::themeName());
    showTheme(m_fallbackTheme, QIcon::fallbackThemeName());
    m_searchPaths->setText(pathList(QIcon::themeSearchPaths()));
    m_fallbackPaths->setText(pathList(QIcon::fallbackSearchPaths()));

    QStyle *style = QApplication::style();
    // Asked again at each refresh, since another style may bring another tool-bar size.
    const int size = style->pixelMetric(QStyle::PM_ToolBarIconSize);
    int fromTheme = 0;
    int i = 0;
    for (const auto &icon : icons) {
        const QString name = QLatin1String(icon.name);
        QToolButton *button = m_icons.at(i++);
        // Has to be asked separately, because fromTheme() returns the fallback without telling
        // which of the two it gave.
        const bool themed = QIcon::hasThemeIcon(name);
        fromTheme += themed ? 1 : 0;
        button->setIcon(QIcon::fromTheme(name, style->standardIcon(icon.fallback)));
        button->setIconSize(QSize(size, size));
        button->setText(themed ? name : name + QLatin1Char('*'));
        button->setToolTip(themed ? tr("%1, from the icon theme").arg(name)
                                  : tr("%1: not in the icon theme; the widget style's own icon").arg(name));
        // The small font is set on each button explicitly, so a change to it shows only if it is
        // fetched and set again.
        button->setFont(QApplication::font("QSmallFont"));
    }
    const int total = int(std::size(icons));
    // With every icon themed no button carries a star, so the text explaining the star is left
    // out.
    if (fromTheme == total)
        m_summary->setText(tr("All %1 icons come from the icon theme, at the tool-bar size.").arg(total));
    else
        m_summary->setText(tr("%1 of %2 icons come from the icon theme, at the tool-bar size; "
                              "* marks the widget style's own icon where the theme has none.")
                               .arg(fromTheme)
                               .arg(total));
}
