#!/usr/bin/env bash
# Runs a command as on a desktop with a screen reader: in a D-Bus session of
# its own, with the AT-SPI accessibility bus and its registry up before the
# command starts, and Qt told to serve them.
# Usage: with-accessibility-bus.sh COMMAND [ARGUMENTS...]
set -euo pipefail
if [ -z "${KELO_ACCESSIBILITY_SESSION:-}" ]; then
  exec env KELO_ACCESSIBILITY_SESSION=1 dbus-run-session -- "$0" "$@"
fi
# Asking for the bus starts it; a call to the registry on it starts that.
address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress |
  tr -d ' ')
dbus-send --bus="$address" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/accessible/root \
  org.freedesktop.DBus.Peer.Ping >/dev/null
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec "$@"
