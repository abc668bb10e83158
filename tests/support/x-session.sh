#!/usr/bin/env bash
# Runs a command inside a desktop session of its own, as the Linux tests need one: a virtual X
# server at 96 dpi (Xvfb), the jwm window manager with its system tray, and a D-Bus session bus,
# with fresh XDG folders so that nothing of the user's own desktop is read or written.
#
# Usage: x-session.sh COMMAND [ARGUMENTS...]
# A GoogleTest listing (--gtest_list_tests) runs directly: it opens no window.
set -euo pipefail

for argument in "$@"; do
    if [ "$argument" = "--gtest_list_tests" ]; then
        exec "$@"
    fi
done

here="$(cd "$(dirname "$0")" && pwd)"
session="$(mktemp -d "${TMPDIR:-/tmp}/orvanekf-session.XXXXXX")"
xvfb_pid=""
jwm_pid=""
cleanup() {
    [ -n "$jwm_pid" ] && kill "$jwm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    # WebKit's helper processes outlive the command by a moment and may still write into the
    # session's folders; the command's own result is what counts.
    for _ in $(seq 20); do
        rm -rf "$session" 2>/dev/null && break
        sleep 0.1
    done
    return 0
}
trap cleanup EXIT

mkdir -p "$session/config" "$session/data" "$session/cache" "$session/state" "$session/runtime"
chmod 700 "$session/runtime"
export XDG_CONFIG_HOME="$session/config"
export XDG_DATA_HOME="$session/data"
export XDG_CACHE_HOME="$session/cache"
export XDG_STATE_HOME="$session/state"
export XDG_RUNTIME_DIR="$session/runtime"
# Nothing in the tests reads the accessibility bus, which would otherwise be started for every
# GTK process.
export NO_AT_BRIDGE=1
# A fresh session has no shader cache worth keeping.
export MESA_SHADER_CACHE_DISABLE=true
# A GStreamer registry of the session's own would be rebuilt at every run; the user's cache
# keeps it between runs.
export GST_REGISTRY="${GST_REGISTRY:-${HOME:-/tmp}/.cache/gstreamer-1.0/orvanekf-tests.bin}"

# -noreset keeps resources such as Xft.dpi when the last client disconnects; -displayfd picks a
# free display, so several sessions can run side by side.
exec 3> "$session/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -noreset -nolisten tcp \
    > "$session/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$session/display" ] && break
    sleep 0.05
done
if [ ! -s "$session/display" ]; then
    echo "x-session: Xvfb did not start" >&2
    cat "$session/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$session/display")"
unset WAYLAND_DISPLAY

echo "Xft.dpi: 96" | xrdb -nocpp -merge
jwm -f "$here/jwmrc" > "$session/jwm.log" 2>&1 &
jwm_pid=$!
# jwm is up once it has set _NET_SUPPORTING_WM_CHECK; its tray takes the tray selection then.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
done

status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
