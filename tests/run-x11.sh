#!/bin/sh
# Runs a command against a private Xvfb (and, with --dbus, a private session
# bus), so that no test ever touches the developer's display or bus.
#   run-x11.sh [--screen WxHxD] [--dpi N] [--dbus] -- command args...
set -eu

screen=1280x1024x24
dpi=""
dbus=""
while [ $# -gt 0 ]; do
    case "$1" in
        --screen) screen=$2; shift 2 ;;
        --dpi) dpi="-dpi $2"; shift 2 ;;
        --dbus) dbus=1; shift ;;
        --) shift; break ;;
        *) echo "run-x11.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

fifo_dir=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT INT TERM
mkfifo "$fifo_dir/display"
# -displayfd picks a free display number and reports it once the server is ready.
# shellcheck disable=SC2086
Xvfb -displayfd 3 -screen 0 "$screen" $dpi -nolisten tcp -noreset 3>"$fifo_dir/display" >"$fifo_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r display_number <"$fifo_dir/display"
export DISPLAY=":$display_number"
unset WAYLAND_DISPLAY XAUTHORITY

if [ -n "$dpi" ]; then
    # Qt 5 takes the physical size from the core screen, which -dpi sets; Qt 6
    # takes it from the RandR monitors, whose size Xvfb fixes at 96 dpi. A
    # monitor of the core screen's millimetres tells both the same.
    size=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels (\([0-9]*\)x\([0-9]*\) millimeters).*/\1\/\3x\2\/\4/p')
    xrandr --setmonitor run-x11 "$size+0+0" screen >/dev/null
fi

if [ -n "$dbus" ]; then
    dbus-run-session -- "$@"
else
    unset DBUS_SESSION_BUS_ADDRESS
    "$@"
fi
