// An application under whatever platform theme the environment names, steered
// by the test through its standard input, one command per line:
//   name <text>   sets the application name
//   open <url>    opens the URL with QDesktopServices, answers "opened <0|1>"
//   threads <n> <m> <url>
//                 opens <url>#t<i>r<j> (j < m) in each of n threads i while this
//                 thread opens <url>#g<j> between turns of its event loop; then
//                 one more thread opens <url>#wlast, and this thread, before its
//                 event loop runs again, <url>#last. Answers "opened <k>", k the
//                 number of opens that succeeded.
//   quit          leaves the event loop and ends the application
// Arguments of commands are percent-encoded. It answers "ready" once its event
// loop runs, so the theme's deferred set-up has happened. With
// --own-help-handler it registers a "help" handler of its own before its event
// loop runs, which answers "own <url>" for each URL it is given. With
// --open-without-loop <url> it opens the URL, answers "opened <0|1>" and ends
// without ever running its event loop. With --open-after-loop <url>, once its
// event loop has ended, a thread of its own opens <url>#worker; it answers
// "opened <0|1>" and ends. With --open-here-after-loop <url> <n>, once its
// event loop has ended, it opens <url>#here1 to <url>#here<n> itself, one
// right after the other; it answers "opened <k>" and ends.

#include <QApplication>
#include <QDesktopServices>
#include <QSocketNotifier>
#include <QThread>
#include <QUrl>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void answer(const char *text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool open(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

int openFromThreads(int threads, int requests, const QString &url)
{
    std::atomic<int> opened{0};
    std::vector<std::unique_ptr<QThread>> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back(QThread::create([&opened, i, requests, url] {
            for (int j = 0; j < requests; ++j)
                opened += open(url + QStringLiteral("#t%1r%2").arg(i).arg(j));
        }));
        workers.back()->start();
    }
    for (int j = 0; j < requests; ++j) {
        opened += open(url + QStringLiteral("#g%1").arg(j));
        QCoreApplication::processEvents();
    }
    for (const auto &worker : workers)
        worker->wait();
    std::unique_ptr<QThread> last(QThread::create([&opened, url] { opened += open(url + QStringLiteral("#wlast")); }));
    last->start();
    last->wait();
    opened += open(url + QStringLiteral("#last"));
    return opened;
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
    } else if (command == "threads") {
        const int opened = openFromThreads(argument.section(QLatin1Char(' '), 0, 0).toInt(),
                                           argument.section(QLatin1Char(' '), 1, 1).toInt(),
                                           argument.section(QLatin1Char(' '), 2));
        answer(QByteArray("opened " + QByteArray::number(opened)).constData());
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
    // Given up before the handler goes, as Qt 6 asks of every application.
    struct OwnRegistration
    {
        bool registered = false;
        ~OwnRegistration()
        {
            if (registered)
                QDesktopServices::unsetUrlHandler(QStringLiteral("help"));
        }
    } ownRegistration;
    if (app.arguments().contains(QStringLiteral("--own-help-handler"))) {
        QDesktopServices::setUrlHandler(QStringLiteral("help"), &ownHandler, "open");
        ownRegistration.registered = true;
    }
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
    const int status = app.exec();
    const int afterLoop = app.arguments().indexOf(QStringLiteral("--open-after-loop"));
    if (afterLoop > 0 && afterLoop + 1 < app.arguments().size()) {
        const QString url = app.arguments().at(afterLoop + 1);
        std::atomic<int> opened{0};
        std::unique_ptr<QThread> worker(
            QThread::create([&opened, url] { opened += open(url + QStringLiteral("#worker")); }));
        worker->start();
        worker->wait();
        answer(QByteArray("opened " + QByteArray::number(opened.load())).constData());
    }
    const int hereAfterLoop = app.arguments().indexOf(QStringLiteral("--open-here-after-loop"));
    if (hereAfterLoop > 0 && hereAfterLoop + 2 < app.arguments().size()) {
        const QString url = app.arguments().at(hereAfterLoop + 1);
        const int requests = app.arguments().at(hereAfterLoop + 2).toInt();
        int opened = 0;
        for (int i = 1; i <= requests; ++i)
            opened += open(url + QStringLiteral("#here%1").arg(i));
        answer(QByteArray("opened " + QByteArray::number(opened)).constData());
    }
    return status;
}

#include "main.moc"
