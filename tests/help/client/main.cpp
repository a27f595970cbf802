// An application under whatever platform theme the environment names, steered
// by the test through its standard input, one command per line:
//   name <text>   sets the application name
//   open <url>    opens the URL with QDesktopServices, answers "opened <0|1>"
//   quit          leaves the event loop and ends the application
// Arguments of commands are percent-encoded. It answers "ready" once its event
// loop runs, so the theme's deferred set-up has happened. With
// --own-help-handler it registers a "help" handler of its own before its event
// loop runs, which answers "own <url>" for each URL it is given. With
// --open-without-loop <url> it opens the URL, answers "opened <0|1>" and ends
// without ever running its event loop.

#include <QApplication>
#include <QDesktopServices>
#include <QSocketNotifier>
#include <QUrl>

#include <unistd.h>

#include <cstdio>

namespace {

void answer(const char *text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void run(const QByteArray &line)
{
    const int space = line.indexOf(' ');
    const QByteArray command = space < 0 ? line : line.left(space);
    const QString argument = QString::fromUtf8(QByteArray::fromPercentEncoding(space < 0 ? QByteArray() : line.mid(space + 1)));
    if (command == "name") {
        QCoreApplication::setApplicationName(argument);
    } else if (command == "open") {
        answer(QDesktopServices::openUrl(QUrl(argument)) ? "opened 1" : "opened 0");
    } else if (command == "quit") {
        QCoreApplication::quit();
    }
}

class OwnHandler : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void open(const QUrl &url) { answer(QByteArray("own " + url.toString().toUtf8()).constData()); }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    OwnHandler ownHandler;
    if (app.arguments().contains(QStringLiteral("--own-help-handler")))
        QDesktopServices::setUrlHandler(QStringLiteral("help"), &ownHandler, "open");
    const int withoutLoop = app.arguments().indexOf(QStringLiteral("--open-without-loop"));
    if (withoutLoop > 0 && withoutLoop + 1 < app.arguments().size()) {
        answer(QDesktopServices::openUrl(QUrl(app.arguments().at(withoutLoop + 1))) ? "opened 1" : "opened 0");
        return 0;
    }

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            run(line);
        }
    });
    // Posted after the theme's own deferred set-up, so it runs after it.
    QMetaObject::invokeMethod(&app, [] { answer("ready"); }, Qt::QueuedConnection);
    return app.exec();
}

#include "main.moc"
