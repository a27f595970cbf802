// The application whose start-up the benchmarks compare across platform themes:
// it shows its main window and quits once the window has been exposed (and so
// painted). Whatever theme the environment asks for is the one Qt loads.
//   zel-bench-probe [--report]
//     --report  print which theme Qt created and what it made of the window

#include "probewindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

namespace {

class QuitWhenExposed : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false lets the window paint itself before the loop ends.
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
            QCoreApplication::quit();
        return false;
    }
};

QByteArray themeClassName()
{
    const QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    if (!theme)
        return QByteArrayLiteral("none");
    const char *mangled = typeid(*theme).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QByteArray name = status == 0 ? QByteArray(demangled) : QByteArray(mangled);
    std::free(demangled);
    return name;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool report = argc > 1 && std::strcmp(argv[1], "--report") == 0;

    QApplication app(argc, argv);
    ProbeWindow window;
    window.show();

    QuitWhenExposed quitter;
    window.windowHandle()->installEventFilter(&quitter);
    // A display that never exposes the window must not hang a benchmark run.
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(1); });
    const int status = app.exec();

    if (report) {
        const auto *box = window.findChild<QDialogButtonBox *>();
        const QPushButton *ok = box ? box->button(QDialogButtonBox::Ok) : nullptr;
        std::printf("theme=%s\nstyle=%s\nbuttonIcons=%s\n", themeClassName().constData(),
                    QApplication::style()->objectName().toUtf8().constData(),
                    ok && !ok->icon().isNull() ? "true" : "false");
    }
    return status;
}
