# Runs the script that sources it again inside a session bus of its own
# (dbus-run-session), on which the accessibility bus lives. Source it first,
# with the script's arguments, before anything that needs cleaning up: the
# exec skips the EXIT traps.
#   source "$HERE/session_bus.sh" "$@"
if [ -z "${END_TO_END_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "skipped: dbus-run-session is not installed"; exit 77; }
    END_TO_END_BUS=1 exec dbus-run-session -- bash "${BASH_SOURCE[1]}" "$@"
fi
