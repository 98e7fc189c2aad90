#!/usr/bin/env bash
# Starts the whole application again and again, as a user would, and ends each start with SIGTERM:
#   bench/Halden/start-loop.sh [starts] [build folder] [bus: private | none]
# Each start runs with a throwaway HOME on its own virtual display and private session bus with an unlocked
# keyring; with "none", without a session bus (libdbus and GLib then start one through the display, and can race
# each other for seconds). A start that does not log "Startup complete" within 20 s counts as a hang; a process
# still running 5 s after SIGTERM counts as a SIGTERM failure. Prints the counts, the starts slower than 1 s and
# the slowest start.
set -euo pipefail
starts=${1:-200}
build=${2:-build}
bus=${3:-private}
root="$(cd "$(dirname "$0")/../.." && pwd)"
quorlin="$(cd "$build" && pwd)/Sources/Quorlin/Quorlin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/one.sh" <<'ONE'
#!/usr/bin/env bash
# One start in its own session: prints "<ms to start or hang> <ended after SIGTERM: yes|no>".
set -u
home=$(mktemp -d)
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run"
if [ "$BUS" = none ]; then
  unset DBUS_SESSION_BUS_ADDRESS
else
  printf 'quorlin-bench' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1 || true
fi
log="$home/out.log"
start=$(date +%s%N)
"$QUORLIN" >"$log" 2>&1 &
pid=$!
result=hang
for _ in $(seq 1 400); do
  if grep -q "Startup complete" "$log"; then result=$(( ($(date +%s%N) - start) / 1000000 )); break; fi
  if ! kill -0 "$pid" 2>/dev/null; then result=exited; break; fi
  sleep 0.05
done
kill -TERM "$pid" 2>/dev/null || true
ended=no
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then ended=yes; break; fi
  sleep 0.05
done
[ "$ended" = no ] && kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null || true
echo "$result $ended"
rm -rf "$home"
ONE
chmod +x "$work/one.sh"

hangs=0; exited=0; unended=0; slowest=0; slow=0
for i in $(seq 1 "$starts"); do
  read -r result ended < <(QUORLIN="$quorlin" BUS="$bus" dbus-run-session -- "$root/scripts/with-xvfb" "$work/one.sh" 2>/dev/null | tail -n1)
  case "$result" in
    hang) hangs=$((hangs + 1)) ;;
    exited) exited=$((exited + 1)) ;;
    *) [ "$result" -gt "$slowest" ] && slowest=$result; [ "$result" -gt 1000 ] && slow=$((slow + 1)) ;;
  esac
  [ "$ended" = yes ] || unended=$((unended + 1))
done
echo "$starts starts ($bus bus): $hangs hangs, $exited ended by themselves, $unended still running 5 s after SIGTERM; $slow slower than 1 s; slowest start ${slowest} ms"
