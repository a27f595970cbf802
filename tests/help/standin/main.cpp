// Stands in for the help viewer, and for runuser, in tests. Records how it was
// started and every line it reads on its standard input, into
// $ZEL_VIEWER_RECORD_DIR/<pid>.rec:
//   name <program file name>     program <argv[0]>
//   pid <pid>     start <ms>
//   arg <argument>               (one per argument, in order)
//   env <NAME=value>             (one per variable)
//   ready                        (end of the header)
//   in <ms> <line>               (one per line read)
//   eof <ms>                     (standard input closed)
// Times are CLOCK_MONOTONIC milliseconds, the clock of QElapsedTimer. Control
// characters and "%" are percent-encoded. Like a real viewer it keeps running
// after its input ends, until it is ended (or after five minutes).
// Started as runuser with an environment made afresh, it has no
// ZEL_VIEWER_RECORD_DIR: it then records into the folder "records" beside
// the folder of the program it was to run (the argument after "--").

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

extern char **environ;

namespace {

long long now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

std::string escaped(const char *text, size_t length)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string escaped(const char *text)
{
    return escaped(text, strlen(text));
}

bool writeAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const long long started = now();
    std::string dir;
    if (const char *given = getenv("ZEL_VIEWER_RECORD_DIR"))
        dir = given;
    for (int i = 1; dir.empty() && i + 1 < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            std::string program = argv[i + 1];
            for (int up = 0; up < 2 && program.find('/') != std::string::npos; ++up)
                program.erase(program.rfind('/'));
            dir = program + "/records";
        }
    }
    if (dir.empty())
        return 2;
    const std::string base = dir + '/' + std::to_string(getpid());

    const char *slash = strrchr(argv[0], '/');
    std::string header = "name " + escaped(slash ? slash + 1 : argv[0]) + '\n';
    header += "program " + escaped(argv[0]) + '\n';
    header += "pid " + std::to_string(getpid()) + '\n';
    header += "start " + std::to_string(started) + '\n';
    for (int i = 1; i < argc; ++i)
        header += "arg " + escaped(argv[i]) + '\n';
    for (char **e = environ; *e; ++e)
        header += "env " + escaped(*e) + '\n';
    header += "ready\n";

    // The header appears whole: written aside, then renamed into place.
    const std::string temporary = base + ".tmp";
    const std::string record = base + ".rec";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !writeAll(fd, header) || rename(temporary.c_str(), record.c_str()) != 0)
        return 3;

    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, size_t(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            writeAll(fd, "in " + std::to_string(now()) + ' ' + escaped(pending.data(), end) + '\n');
            pending.erase(0, end + 1);
        }
    }
    if (!pending.empty())
        writeAll(fd, "in " + std::to_string(now()) + ' ' + escaped(pending.data(), pending.size()) + '\n');
    writeAll(fd, "eof " + std::to_string(now()) + '\n');
    close(fd);

    unsigned left = 300;
    while (left > 0)
        left = sleep(left);
    return 0;
}
