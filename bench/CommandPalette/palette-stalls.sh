#!/usr/bin/env bash
# The palette opened and closed from the keyboard in the running application, as a person does it (Ctrl+Alt+Space
# down, a pause, up): Quorlin starts in a home of its own on a virtual display with openbox (no compositor) and a
# session bus, with the main-thread ping preloaded (libMainThreadPing.so). Prints the main thread's stalls over
# 16 ms during the openings and closings and during as long a quiet time after them, the main thread's processor
# time per opening and closing (less the quiet time's), the openings' times from the window's show to its first
# picture (median and p95), and the load. Each stall is split into the main thread's own
# work and its waiting (for the X server, or for a processor on a busy machine). With PALETTE_STALL_LIST=1 each stall
# of the openings is listed; with PALETTE_PERF=file, a profile of the main thread over them (perf report -i file).
#   bench/CommandPalette/palette-stalls.sh [openings] [build folder]
set -euo pipefail
openings=${1:-20}
build=${2:-build}
build="$(cd "$build" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
export QUORLIN="$build/Sources/Quorlin/Quorlin" PING="$build/bench/CommandPalette/libMainThreadPing.so" OPENINGS="$openings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WORK="$work" SESSION_HOME="$root/bench/session-home.sh"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
. "$SESSION_HOME"
printf 'quorlin-bench' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1 || true
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
QUORLIN_PING_LOG=$WORK/ping.log LD_PRELOAD=$PING "$QUORLIN" >"$WORK/out.log" 2>&1 &
app=$!
for _ in $(seq 1 600); do grep -q "Startup complete" "$WORK/out.log" && break; sleep 0.05; done
sleep 5 # the start-up's own work (indexes, first readings) is over

palette_shown() { xdotool search --onlyvisible --pid "$app" --name '^Command Palette$' >/dev/null 2>&1; }
wait_for() { # the palette shown (1) or hidden (0), up to 5 s
  for _ in $(seq 1 500); do
    if palette_shown; then [ "$1" = 1 ] && return 0; else [ "$1" = 0 ] && return 0; fi
    sleep 0.01
  done
  echo "the palette did not $([ "$1" = 1 ] && echo open || echo close)" >&2
}
press() { xdotool keydown ctrl+alt; sleep 0.03; xdotool keydown space; sleep 0.1; xdotool keyup space; sleep 0.03; xdotool keyup ctrl+alt; }
cpu() { awk '{print $14 + $15}' "/proc/$app/task/$app/stat"; } # clock ticks of the main thread

if [ -n "${PALETTE_PERF:-}" ]; then # a profile of the main thread over the openings and closings
  perf record -q -e cpu-clock -F 2000 --call-graph dwarf,32768 -t "$app" -o "$PALETTE_PERF" >/dev/null 2>&1 &
  perf=$!
  sleep 1
fi
begin=$(date +%s.%N); cpu0=$(cpu)
for i in $(seq 1 "$OPENINGS"); do
  echo "open $i $(date +%s.%N)" >> "$WORK/presses"
  press; wait_for 1; sleep 0.8 # the opening spring has settled
  echo "close $i $(date +%s.%N)" >> "$WORK/presses"
  press; wait_for 0; sleep 0.4
done
end=$(date +%s.%N); cpu1=$(cpu)
[ -n "${PALETTE_PERF:-}" ] && { kill -INT "$perf"; wait "$perf" 2>/dev/null || true; }
sleep "$(echo "$end - $begin" | bc)"
quiet=$(date +%s.%N); cpu2=$(cpu)
echo "$begin $end $quiet $cpu0 $cpu1 $cpu2" > "$WORK/window"
grep -c "RegisterEventHotKey failed" "$WORK/out.log" >/dev/null && echo "a shortcut was refused:" && grep "RegisterEventHotKey failed" "$WORK/out.log"
kill -TERM "$app" 2>/dev/null; wait "$app" 2>/dev/null
kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null
true
SESSION
chmod +x "$work/session.sh"

dbus-run-session -- "$root/scripts/with-xvfb" "$work/session.sh"
read -r begin end quiet cpu0 cpu1 cpu2 < "$work/window"
python3 - "$work/ping.log" "$begin" "$end" "$quiet" "$cpu0" "$cpu1" "$cpu2" "$openings" "$work/presses" <<'PY'
import os, sys
log, begin, end, quiet, c0, c1, c2, n = sys.argv[1], *map(float, sys.argv[2:8]), int(sys.argv[8])
presses = [(l.split()[0] + " " + l.split()[1], float(l.split()[2])) for l in open(sys.argv[9])]
stalls = [tuple(map(float, l.split()[1:])) for l in open(log) if l.startswith("stall")]
during = [s for s in stalls if s[1] > begin and s[0] < end]
after = [s for s in stalls if s[1] > end and s[0] < quiet]
tick = 1000 / os.sysconf("SC_CLK_TCK")
per = ((c1 - c0) - (c2 - c1)) * tick / n
def fmt(ss):
    busy = [s for s in ss if s[3] > 16]
    return (f"{len(ss)} (longest {max((s[2] for s in ss), default=0):.1f} ms; {len(busy)} of them with over 16 ms of the "
            f"main thread's own work, longest {max((s[3] for s in ss), default=0):.1f} ms)")
print(f"{n} openings and closings in the running application: main-thread stalls over 16 ms {fmt(during)}; "
      f"quiet as long: {fmt(after)}; main-thread processor time per opening and closing {per:.0f} ms "
      f"(quiet {((c2 - c1) * tick / n):.0f} ms over as long); load {os.getloadavg()[0]:.1f}")
opens = sorted(float(l.split()[1]) for l in open(log) if l.startswith("open"))
if opens:
    p95 = opens[min(len(opens) - 1, int(0.95 * (len(opens) - 1) + 0.5))]
    print(f"{len(opens)} openings from the window's show to its first picture: median {opens[len(opens) // 2]:.2f} ms, p95 {p95:.2f} ms")
if os.environ.get("PALETTE_STALL_LIST"):
    for s in during:
        name, at = max((p for p in presses if p[1] <= s[0]), key=lambda p: p[1], default=("start", begin))
        print(f"  stall {s[2]:.1f} ms, {s[3]:.1f} ms of it working, {1e3 * (s[0] - at):.0f} ms after the press of {name}")
PY
