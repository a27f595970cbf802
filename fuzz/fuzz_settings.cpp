// The settings loaders on files made from the input, followed by every theme
// answer, a reload and a small widget tree drawn with what the theme gave.
// The input holds the four files one after the other, separated by the bytes
// FF FE FD FC: the user's Trolltech.conf, the system-wide one, the theme file
// and the palette file. A file the input does not reach is missing.

#include "zelplatformtheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>
#include <qpa/qplatformdialoghelper.h>

#include <cstdint>
#include <memory>

namespace {

// Created once in LLVMFuzzerInitialize and shared by all inputs, so each input has to replace the
// files of the one before.
std::unique_ptr<QTemporaryDir> home;

// Null contents leave the file missing, while empty contents create an empty file; the loaders can
// meet both. Removing first keeps a file of an earlier input from surviving in the missing case.
void place(const QString &relative, const QByteArray *contents)
{
    const QString path = home->path() + QLatin1Char('/') + relative;
    QFile::remove(path);
    if (!contents)
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(*contents);
}

// Every answer, each value touched, as an application would.
void askEverything(const ZelPlatformTheme &theme)
{
    // Goes one past the last hint named here, so the theme is also asked for a number beyond it.
    for (int hint = 0; hint <= QPlatformTheme::MouseQuickSelectionThreshold + 1; ++hint) {
        const QVariant value = theme.themeHint(QPlatformTheme::ThemeHint(hint));
        (void)value.toString();
        (void)value.toStringList();
        (void)value.toInt();
    }
    // NFonts is a count, not a font, so "<=" deliberately includes one index out of range; the
    // palette loop does the same. A null answer is accepted in both.
    for (int font = 0; font <= QPlatformTheme::NFonts; ++font) {
        if (const QFont *answer = theme.font(QPlatformTheme::Font(font)))
            (void)answer->toString();
    }
    for (int palette = 0; palette <= QPlatformTheme::NPalettes; ++palette) {
        if (const QPalette *answer = theme.palette(QPlatformTheme::Palette(palette)))
            (void)answer->color(QPalette::Highlight);
    }
    for (int key = 0; key <= QKeySequence::Deselect + 1; ++key)
        (void)theme.keyBindings(QKeySequence::StandardKey(key));
    // The buttons are single bits, so shifting left steps from one to the next: 0x400, 0x800,
    // 0x1000 and so on up to LastButton.
    for (int button = QPlatformDialogHelper::FirstButton; button <= QPlatformDialogHelper::LastButton; button <<= 1)
        (void)theme.standardButtonShortcut(button);
    for (int dialog = 0; dialog <= QPlatformTheme::MessageDialog; ++dialog)
        (void)theme.usePlatformNativeDialog(QPlatformTheme::DialogType(dialog));
    (void)theme.isInTabletStyle();
}

// Dereferences the default palette and the fixed and small fonts unchecked, so the theme must
// supply all three whatever the files contain.
void drawWidgets(const ZelPlatformTheme &theme)
{
    QWidget window;
    window.setPalette(*theme.palette());
    // The layout is set on the window from the start, so each widget added becomes the window's
    // child and is deleted with it on return.
    auto *layout = new QVBoxLayout(&window);
    auto *bar = new QToolBar;
    const int iconSize = theme.themeHint(QPlatformTheme::ToolBarIconSize).toInt();
    bar->setIconSize(QSize(iconSize, iconSize));
    bar->setToolButtonStyle(Qt::ToolButtonStyle(theme.themeHint(QPlatformTheme::ToolButtonStyle).toInt()));
    bar->addAction(window.style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Open"));
    bar->addAction(window.style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save"));
    layout->addWidget(bar);
    layout->addWidget(new QLabel(QStringLiteral("The quick brown fox")));
    auto *fixed = new QLineEdit(QStringLiteral("fixed 0123"));
    fixed->setFont(*theme.font(QPlatformTheme::FixedFont));
    layout->addWidget(fixed);
    auto *small = new QCheckBox(QStringLiteral("small"));
    small->setFont(*theme.font(QPlatformTheme::SmallFont));
    layout->addWidget(small);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
    layout->addWidget(combo);
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    // Gives the window its size before grab(), which paints the whole tree into a pixmap without
    // the window ever being shown.
    window.adjustSize();
    (void)window.grab();
}

// Qt's warnings about rejected font descriptions and the like would flood the
// output; fatal messages still abort, which is what a fuzzer reports.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

// Runs once, before the first input. The environment has to be complete before QApplication is
// constructed, because that is when Qt picks its platform plugin and theme.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    home = std::make_unique<QTemporaryDir>();
    const QString root = home->path();
    // QFile does not create directories, so those that place() writes into must exist beforehand.
    for (const char *dir : {"/.config", "/xdg", "/.zel/theme", "/runtime"})
        QDir().mkpath(root + QLatin1String(dir));
    // Owner-only access is what QStandardPaths expects of XDG_RUNTIME_DIR.
    QFile::setPermissions(root + QLatin1String("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(root));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QLatin1String("/.config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + QLatin1String("/xdg")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QLatin1String("/runtime")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_PLATFORMTHEME", "generic");
    // Values inherited from the caller's session could make the same input behave differently from
    // one machine to another.
    for (const char *name : {"DESKTOP_SESSION", "ZEL_ICON_THEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR"})
        qunsetenv(name);
    // Static, because QApplication keeps references to both for its whole life. Only the program
    // name is passed on, so Qt does not see the fuzzer's own options.
    static int applicationArgc = 1;
    static char *applicationArgv[] = {(*argv)[0], nullptr};
    Q_UNUSED(argc)
    qInstallMessageHandler(dropMessage);
    // Not deleted: every later input needs the one application object.
    new QApplication(applicationArgc, applicationArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Wraps the fuzzer's buffer without copying it, so nothing made from it may be kept beyond
    // this call.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    static const QByteArray separator("\xff\xfe\xfd\xfc", 4);
    QList<QByteArray> parts;
    // Cuts at most four parts; anything after a fourth separator is ignored. With S for the
    // separator, "aSSb" gives "a", "" and "b": the second file is empty and the fourth is missing.
    for (int from = 0; parts.size() < 4;) {
        const int at = input.indexOf(separator, from);
        parts.append(input.mid(from, at < 0 ? -1 : at - from));
        if (at < 0)
            break;
        from = at + separator.size();
    }
    // The order matches the parts of the input, so changing it would give existing corpus files
    // another meaning.
    const QString paths[] = {QStringLiteral(".config/Trolltech.conf"), QStringLiteral("xdg/Trolltech.conf"),
                             QStringLiteral(".zel/theme/current.themerc"), QStringLiteral(".zel/paletterc")};
    for (int i = 0; i < 4; ++i)
        place(paths[i], i < parts.size() ? &parts[i] : nullptr);

    // A new theme for each input, made after its files are in place. The files do not change
    // between the two rounds of questions, so the second one tests a reload over settings already
    // loaded.
    ZelPlatformTheme theme;
    askEverything(theme);
    theme.reloadSettings();
    askEverything(theme);
    drawWidgets(theme);
    return 0;
}
