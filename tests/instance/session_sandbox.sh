# Sourced by the session tests: a sandbox home for the real app on the private session bus the
# test runs under, the processes it starts stopped at the end, and the helpers they share.
home=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$home"; }
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QT_FORCE_STDERR_LOGGING=1
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID

fail() { echo "FAIL: $*"; for f in "$home"/*.log; do echo "--- $f"; cat "$f"; done; exit 1; }
# The process that holds the app's bus name, empty when none does.
owner() { gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
            -m org.freedesktop.DBus.GetConnectionUnixProcessID com.quenby.zarnova 2>/dev/null \
          | sed -E 's/\(uint32 ([0-9]+),\)/\1/'; }
wait_for() { # <seconds> <command...>
  local tries=$(( $1 * 10 )); shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
# Conditions re-evaluated on every try of wait_for.
owned() { [ -n "$(owner)" ]; }
owned_by() { [ "$(owner)" = "$1" ]; }
alive() { kill -0 "$1" 2>/dev/null; }
exited() { ! kill -0 "$1" 2>/dev/null; }
