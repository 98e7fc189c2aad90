#!/usr/bin/env bash
# CPU wake-ups of the idle application: Quorlin starts in a home of its own (every feature off, as after a first
# start) on a virtual display with openbox, a session bus and a private sound server; once it has settled, each
# thread's context switches (voluntary and involuntary) are counted over a window. Prints the wake-ups per minute
# of every thread that woke, the total, and the two features that must cost nothing while off: libddcutil (display
# control's monitors) and the sound server connection of the routine's presence readings ("threaded-ml").
#   bench/Halden/idle-wakeups.sh [seconds] [build folder] [features to turn on: display,routine]
set -euo pipefail
seconds=${1:-60}
build=${2:-build}
features=${3:-}
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$build" && pwd)"
export QUORLIN="$build/Sources/Quorlin/Quorlin" SECONDS_WINDOW="$seconds" FEATURES="$features"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WORK="$work" SESSION_HOME="$root/bench/session-home.sh"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
. "$SESSION_HOME"
if [ -n "$FEATURES" ]; then
  python3 - "$home/data/Quorlin/config.json" "$FEATURES" <<'PY'
import json, sys
path, features = sys.argv[1], sys.argv[2].split(",")
sections = {"display": "betterDisplay", "routine": "routine"}
json.dump({sections[f]: {"enabled": True} for f in features if f in sections}, open(path, "w"))
PY
fi
pulseaudio --daemonize=no --exit-idle-time=-1 -n --load=module-null-sink --load=module-native-protocol-unix \
  >/dev/null 2>&1 &
pulse=$!
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
"$QUORLIN" >"$home/out.log" 2>&1 &
app=$!
sleep 15 # start-up work (indexes, first readings) is over
python3 - "$app" "$SECONDS_WINDOW" <<'PY'
import os, sys, time
pid, window = int(sys.argv[1]), float(sys.argv[2])
def snapshot():
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            name = open(f"/proc/{pid}/task/{tid}/comm").read().strip()
            fields = dict(l.split(":") for l in open(f"/proc/{pid}/task/{tid}/status") if "ctxt_switches" in l)
            threads[tid] = (name, sum(int(v) for v in fields.values()))
        except OSError:
            pass
    return threads
def mapped(library):
    return any(library in line for line in open(f"/proc/{pid}/maps"))
before = snapshot()
time.sleep(window)
after = snapshot()
total = 0
per_name = {}
for tid, (name, count) in after.items():
    woke = count - before.get(tid, (name, 0))[1]
    total += woke
    if woke:
        print(f"  thread {tid:>7} {name:<16} {woke * 60 / window:8.1f} wake-ups/min")
    per_name[name] = per_name.get(name, 0) + woke
print(f"total: {total * 60 / window:.1f} wake-ups/min over {window:.0f} s, {len(after)} threads")
print(f"libddcutil loaded: {'yes' if mapped('libddcutil') else 'no'}; "
      f"its threads: {sum(1 for n, _ in after.values() if n.startswith('pool-libddcutil'))}, "
      f"{per_name.get('pool-libddcutil', 0) * 60 / window:.1f} wake-ups/min")
print(f"presence sound connection threads (threaded-ml): {sum(1 for n, _ in after.values() if n == 'threaded-ml')}, "
      f"{per_name.get('threaded-ml', 0) * 60 / window:.1f} wake-ups/min")
PY
kill -TERM $app 2>/dev/null
for _ in $(seq 1 100); do kill -0 $app 2>/dev/null || break; sleep 0.05; done
kill -KILL $app 2>/dev/null || true
kill $wm $pulse 2>/dev/null || true
wait 2>/dev/null || true
SESSION
chmod +x "$work/session.sh"
echo "features on: ${features:-none}; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
dbus-run-session -- "$root/scripts/with-xvfb" "$work/session.sh" 2>/dev/null
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
