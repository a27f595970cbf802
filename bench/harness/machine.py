"""The machine, the tools and the source a run measured, as plain strings."""

import os
import platform
import shutil

from .common import SOURCE_DIR, run


def _first(path, prefix, transform):
    try:
        with open(path) as file:
            for line in file:
                if line.startswith(prefix):
                    return transform(line)
    except OSError:
        pass
    return "unknown"


def _version(command):
    if not shutil.which(command[0]):
        return "unknown"
    lines = run(command, check=False).stdout.strip().splitlines()
    return lines[0] if lines else "unknown"


def describe(build_dir):
    build_type = compiler = "unknown"
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt")) as file:
            for line in file:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    build_type = line.split("=", 1)[1].strip()
                if line.startswith("CMAKE_CXX_COMPILER:"):
                    compiler = _version([line.split("=", 1)[1].strip(), "--version"])
    except OSError:
        pass
    try:
        with open("/etc/debian_version") as file:
            debian = file.read().strip()
    except OSError:
        debian = "unknown"
    xdpyinfo = run(["xdpyinfo"], check=False).stdout if shutil.which("xdpyinfo") else ""
    screen = next((line.split(":", 1)[1].strip() for line in xdpyinfo.splitlines()
                   if line.strip().startswith("dimensions:")), "unknown")
    revision = run(["git", "-C", SOURCE_DIR, "describe", "--always", "--dirty"], check=False).stdout.strip() \
        if shutil.which("git") else ""
    return {
        "cpu": _first("/proc/cpuinfo", "model name", lambda line: line.split(":", 1)[1].strip()),
        "cores": os.cpu_count() or 0,
        "memory": _first("/proc/meminfo", "MemTotal:",
                         lambda line: "%.1f GiB" % (int(line.split()[1]) / 1024.0 / 1024.0)),
        "debian": debian, "kernel": platform.release(), "arch": platform.machine(),
        "qt": run(["qmake", "-query", "QT_VERSION"], check=False).stdout.strip() if shutil.which("qmake") else "unknown",
        "compiler": compiler, "build type": build_type,
        "valgrind": _version(["valgrind", "--version"]), "hyperfine": _version(["hyperfine", "--version"]),
        "qt5ct": _package_version("qt5ct"), "qttools": _package_version("qttools5-dev-tools"),
        "qt6": _package_version("libqt6core6"), "qt6ct": _package_version("qt6ct"),
        "qt6 gtk3": _package_version("qt6-gtk-platformtheme"),
        "screen": screen, "revision": revision or "unknown",
    }


def _package_version(package):
    if not shutil.which("dpkg-query"):
        return "unknown"
    return run(["dpkg-query", "-W", "-f=${Version}", package], check=False).stdout.strip() or "unknown"
