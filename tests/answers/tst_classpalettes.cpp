// Whether the theme hands Qt its palette for the class palette types as well
// (Qt then keeps a class palette per widget class and looks it up for every
// widget) or for the system and the tool tips only: an application must not
// see the difference. The same widget tree, with a menu, a message box and a
// tool tip, before and after a live reload, is rendered under the theme and
// under the theme with the other answer, each in an application of its own
// that loads it through Qt, and compared pixel for pixel and palette for
// palette. They look the same unless the application sets palettes of its
// own for classes that have subclasses with a class palette of Qt's, or uses
// a style sheet through a reload: there the theme's class palettes decide,
// and so the theme keeps answering for every type.

#include "proberunner.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Rendering
{
    QString directory;
    QJsonObject palettes;
    QString failure;
};

bool copyFixture(const QString &name, const QString &target)
{
    QDir().mkpath(QFileInfo(target).path());
    return QFile::copy(QStringLiteral(ZEL_TEST_SOURCE_DIR "/classpalettes/") + name, target);
}

// One application under the theme that QT_QPA_PLATFORMTHEME names, in a home
// of its own below the scratch directory.
Rendering render(const QString &scratch, const QString &theCase, const QString &theme, const QString &pluginPath,
                 const QString &answer)
{
    Rendering result;
    const QString home = scratch + QLatin1Char('/') + theme + QLatin1String("-home");
    result.directory = scratch + QLatin1Char('/') + theme;
    QDir().mkpath(result.directory);
    QDir().mkpath(home + QLatin1String("/.zel"));
    if (!copyFixture(QStringLiteral("Trolltech.conf"), home + QLatin1String("/.config/Trolltech.conf"))
        || !copyFixture(QStringLiteral("Trolltech.changed.conf"), home + QLatin1String("/.config/Trolltech.conf.changed"))) {
        result.failure = QStringLiteral("fixtures not copied");
        return result;
    }

    QProcessEnvironment env = ProbeRunner::environment(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), theme);
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), pluginPath);
    env.insert(QStringLiteral("ZEL_TEST_PALETTE_ANSWER"), answer);
    QProcess renderer;
    renderer.setProcessEnvironment(env);
    renderer.start(QStringLiteral(ZEL_PALETTE_RENDER_PATH), {theCase, result.directory});
    if (!renderer.waitForFinished(60000)) {
        renderer.kill();
        renderer.waitForFinished();
        result.failure = QStringLiteral("the renderer did not finish");
        return result;
    }
    if (renderer.exitStatus() != QProcess::NormalExit || renderer.exitCode() != 0) {
        result.failure = QStringLiteral("the renderer failed: ") + QString::fromLocal8Bit(renderer.readAllStandardError());
        return result;
    }
    QFile palettes(result.directory + QLatin1String("/palettes.json"));
    if (!palettes.open(QIODevice::ReadOnly)) {
        result.failure = QStringLiteral("no palettes written");
        return result;
    }
    result.palettes = QJsonDocument::fromJson(palettes.readAll()).object();
    return result;
}

// Empty when the two pictures are the same, else where they first differ.
QString pictureDifference(const QString &first, const QString &second)
{
    const QImage a = QImage(first).convertToFormat(QImage::Format_ARGB32);
    const QImage b = QImage(second).convertToFormat(QImage::Format_ARGB32);
    if (a.isNull() || b.isNull())
        return QStringLiteral("missing picture");
    if (a.size() != b.size())
        return QStringLiteral("sizes %1x%2 and %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    int differing = 0;
    QString firstDifference;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (!differing++)
                    firstDifference = QStringLiteral("first at %1,%2: %3 and %4")
                                          .arg(x).arg(y)
                                          .arg(QColor::fromRgba(a.pixel(x, y)).name(QColor::HexArgb),
                                               QColor::fromRgba(b.pixel(x, y)).name(QColor::HexArgb));
            }
        }
    }
    return differing ? QStringLiteral("%1 pixels differ, %2").arg(differing).arg(firstDifference) : QString();
}

QStringList paletteDifferences(const QJsonObject &first, const QJsonObject &second)
{
    QStringList differences;
    for (const QString &stage : {QStringLiteral("before"), QStringLiteral("after")}) {
        const QJsonObject a = first.value(stage).toObject();
        const QJsonObject b = second.value(stage).toObject();
        QStringList keys = a.keys() + b.keys();
        keys.removeDuplicates();
        for (const QString &key : qAsConst(keys)) {
            if (a.value(key) != b.value(key))
                differences.append(stage + QLatin1Char('/') + key);
        }
    }
    return differences;
}

} // namespace

class tst_ClassPalettes : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void sameLook_data();
    void sameLook();
};

void tst_ClassPalettes::sameLook_data()
{
    QTest::addColumn<QString>("theCase");
    QTest::addColumn<bool>("same");
    QTest::newRow("the theme's palette alone") << QStringLiteral("plain") << true;
    QTest::newRow("a parent with a palette of its own") << QStringLiteral("parent-palette") << true;
    QTest::newRow("the application's own palette") << QStringLiteral("application-palette") << true;
    QTest::newRow("the application's palettes for classes Qt gives one")
        << QStringLiteral("application-class-palettes") << true;
    // The theme's palette for QToolButton, QCheckBox, QLabel, ... is closer
    // to the widget than the application's for QAbstractButton or QFrame.
    QTest::newRow("the application's palettes for their base classes") << QStringLiteral("base-class-palettes")
                                                                          << false;
    QTest::newRow("the application's palette for QWidget") << QStringLiteral("widget-class-palette") << false;
    // Without class palettes, widgets under a style sheet keep the colours of
    // before the reload.
    QTest::newRow("style sheets of the application and of a widget") << QStringLiteral("style-sheet") << false;
}

void tst_ClassPalettes::sameLook()
{
    QFETCH(QString, theCase);
    QFETCH(bool, same);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());

    const Rendering theme = render(scratch.path(), theCase, QStringLiteral("zel"), QStringLiteral(ZEL_PLUGIN_PATH),
                                   QString());
    QVERIFY2(theme.failure.isEmpty(), qPrintable(theme.failure));
    // The other answer than the theme's own.
    const bool themeGivesClassPalettes = !theme.palettes.value(QStringLiteral("classPalettesAtStart")).toArray().isEmpty();
    const Rendering other = render(scratch.path(), theCase, QStringLiteral("zel-palette-answer"),
                                   QStringLiteral(ZEL_PALETTE_ANSWER_PLUGIN_PATH),
                                   themeGivesClassPalettes ? QString() : QStringLiteral("every-type"));
    QVERIFY2(other.failure.isEmpty(), qPrintable(other.failure));
    // The two answers really differ where Qt keeps them.
    QCOMPARE(other.palettes.value(QStringLiteral("classPalettesAtStart")).toArray().isEmpty(), themeGivesClassPalettes);

    const QStringList pictures = QDir(theme.directory).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QCOMPARE(pictures.size(), 8);
    QCOMPARE(QDir(other.directory).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name), pictures);
    QStringList differences;
    for (const QString &picture : pictures) {
        const QString difference = pictureDifference(theme.directory + QLatin1Char('/') + picture,
                                                     other.directory + QLatin1Char('/') + picture);
        if (!difference.isEmpty())
            differences.append(picture + QLatin1String(": ") + difference);
    }
    const QStringList palettes = paletteDifferences(theme.palettes, other.palettes);
    if (!palettes.isEmpty())
        differences.append(QStringLiteral("palettes of ") + palettes.join(QLatin1String(", ")));
    if (same)
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1String("; "))));
    else
        QVERIFY2(!differences.isEmpty(), "both answers look the same here");
}

QTEST_GUILESS_MAIN(tst_ClassPalettes)
#include "tst_classpalettes.moc"
