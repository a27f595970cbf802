/*
 * Starts the gallery, either for use on screen or to save one picture of its window and quit.
 */
#include "gallerywindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zel-gallery"));
    // Must be set before the window is built, since the desktop panel reads this name in its
    // constructor.
    QGuiApplication::setDesktopFileName(QStringLiteral("zel-gallery.desktop"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows what the platform theme gives an application."));
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a picture of the window to <file> and quit."),
                                        QStringLiteral("file"));
    parser.addOption(screenshot);
    // On --help or an unknown option this ends the program itself, before a window is made.
    parser.process(app);

    GalleryWindow window;
    // Qt would give a new window at most two thirds of the screen.
    window.resize(window.sizeHint());
    window.show();

    if (parser.isSet(screenshot)) {
        // The timer fires after this block has ended, so the path is captured by copy. The window
        // outlives the event loop and can be captured by reference. The exit code is 0 if the
        // picture was saved and 1 if not.
        const QString path = parser.value(screenshot);
        // Give the queued theme change and the first layout a turn first.
        QTimer::singleShot(500, &window, [&window, path] {
            const bool saved = window.grab().save(path);
            std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "Screenshot:" : "Could not save", qPrintable(path));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
