#!/usr/bin/env bash
# Runs a command on a private X server and session bus with the AT-SPI
# bridge of Qt switched on, in a home of its own (no journal of earlier work
# is offered, nothing is remembered).
#   with_atspi.sh COMMAND [ARGS...]
set -euo pipefail
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (packages xvfb, dbus, at-spi2-core)"; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' || { echo "missing: python3-pyatspi"; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
# Qt looks for the accessibility bus when it starts and does not wait for it:
# the bus is started first, as a desktop session does.
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- sh -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
  exec "$@"' with_atspi "$@"
