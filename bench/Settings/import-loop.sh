#!/usr/bin/env bash
# Imports configurations again and again through Settings > Advanced > Import… and Overwrite, as a person does, to
# find events delivered to objects already deleted while panes, windows and modules are replaced:
#   bench/Settings/import-loop.sh [imports] [build folder] [seconds after each reload]
# Give it a Sanitize build (cmake -DCMAKE_BUILD_TYPE=Sanitize) to hear of every such delivery. Quorlin runs with a
# throwaway HOME on a virtual display with openbox, a private session bus and an unlocked keyring. Home Assistant
# and Time Tracking point at a port nobody answers, so they fetch (and fail) at every switch; the palette is opened
# once and an AI action without a provider shows "No API Key", which is dismissed. Then each import takes the next
# of three configurations: every section on in the dark appearance, every section off in the light one, the two
# integrations alone in the desktop's. Prints each import; stops at the first after which the process is gone or
# AddressSanitizer wrote a report, and prints the reports (also those of the quit at the end).
set -euo pipefail
imports=${1:-50}
build=${2:-build-sanitize}
build="$(cd "$build" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
export QUORLIN="$build/Sources/Quorlin/Quorlin" IMPORTS="$imports" SETTLE="${3:-0.3}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WORK="$work" SESSION_HOME="$root/bench/session-home.sh"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
. "$SESSION_HOME"
export ASAN_OPTIONS="detect_leaks=0:log_path=$WORK/asan" UBSAN_OPTIONS="print_stacktrace=1:log_path=$WORK/ubsan"
printf 'quorlin-bench' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1 || true
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
refused=http://127.0.0.1:9
cat > "$home/data/Quorlin/config.json" <<JSON
{"homeAssistant": {"enabled": true, "baseURL": "$refused"}, "timeTracking": {"enabled": true, "baseURL": "$refused"}}
JSON
"$QUORLIN" >"$WORK/out.log" 2>&1 &
app=$!
for _ in $(seq 1 600); do grep -q "Startup complete" "$WORK/out.log" && break; sleep 0.05; done
sleep 2
# The three configurations, from the full one Quorlin wrote at its start.
python3 - "$home/data/Quorlin/config.json" "$WORK" "$refused" <<'PY'
import json, sys
base = json.load(open(sys.argv[1]))
def variant(name, enabled, appearance):
    c = json.loads(json.dumps(base))
    for key, section in c.items():
        if isinstance(section, dict) and "enabled" in section and key != "hyperKey":
            section["enabled"] = enabled(key, section["enabled"])
        if isinstance(section, dict) and section.get("baseURL") == "":
            section["baseURL"] = sys.argv[3]
    c["general"]["appearance"] = appearance
    json.dump(c, open(f"{sys.argv[2]}/{name}.json", "w"), indent=2)
variant("all-on", lambda key, was: True, "dark")
variant("all-off", lambda key, was: False, "light")
variant("two-integrations", lambda key, was: was, "auto")
PY

keys() { for k in "$@"; do xdotool keydown "$k"; done; sleep 0.08; for k in "$@"; do xdotool keyup "$k"; done; }
click() { xdotool mousemove $(($1 - 6)) $(($2 - 4)); sleep 0.05; xdotool mousemove "$1" "$2"; sleep 0.1
          xdotool mousedown 1; sleep 0.08; xdotool mouseup 1; }
# The position of the visible window named $1 (as xdotool reports it), in X and Y; fails after 10 s.
place() {
  X=; Y=
  for _ in $(seq 1 100); do
    for w in $(xdotool search --onlyvisible --pid "$app" --name "$1" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
      [ -n "$X" ] && { W=$w; return 0; }
    done
    sleep 0.1
  done
  return 1
}
passes() { grep -c "Configuration reload pass" "$WORK/out.log"; }
reported() { ls "$WORK/asan.$app" "$WORK/ubsan.$app" >/dev/null 2>&1; }

keys alt super comma # the settings window, at its default size in the middle of the screen
place '^Quorlin Settings$' || { echo "no settings window"; exit 1; }
sx=$X; sy=$Y
sleep 2
click $((sx + 72)) $((sy + 572)) # Advanced, last in the sidebar
sleep 2
xdotool mousemove $((sx + 600)) $((sy + 400))
for _ in $(seq 1 15); do xdotool click 5; sleep 0.05; done # to the pane's end
sleep 1
keys ctrl alt space; sleep 1.5 # the palette, then an AI action: "No API Key"
xdotool type --delay 60 "summar"; sleep 1; xdotool key Return; sleep 2
xdotool search --onlyvisible --pid "$app" --name '^Quorlin AI error$' >/dev/null 2>&1 || echo "(no \"No API Key\" panel showed)"
xdotool key Escape; sleep 1

configs=(all-on all-off two-integrations)
status=0
for i in $(seq 1 "$IMPORTS"); do
  name=${configs[$(( (i - 1) % 3 ))]}
  click $((sx + 799)) $((sy + 404)) # Import…
  place '^Import Quorlin Configuration$' || { echo "no file chooser at import $i"; status=1; break; }
  sleep 0.3
  xdotool type --delay 10 "$WORK/$name.json"; xdotool key Return
  place '^Import Configuration$' || { echo "no question at import $i"; status=1; break; }
  sleep 1
  before=$(passes)
  xdotool windowactivate --sync "$W" 2>/dev/null || true
  xdotool key Tab; sleep 0.1; xdotool key Return # from Merge to Overwrite
  for _ in $(seq 1 50); do sleep 0.1; kill -0 "$app" 2>/dev/null || break; [ "$(passes)" -gt "$before" ] && break; done
  sleep "$SETTLE"
  if ! kill -0 "$app" 2>/dev/null || reported; then
    echo "import $i ($name): the process is gone or reported"; status=2; break
  fi
  [ "$(passes)" -gt "$before" ] || { echo "import $i ($name): no reload followed"; status=1; break; }
  echo "import $i ($name): ok"
done
kill -TERM "$app" 2>/dev/null; wait "$app" 2>/dev/null
kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null
if [ "$status" = 0 ] && reported; then echo "a report at the quit"; status=2; fi
for f in "$WORK"/asan.* "$WORK"/ubsan.*; do [ -e "$f" ] && { echo "--- $f"; cat "$f"; }; done
exit $status
SESSION
chmod +x "$work/session.sh"

dbus-run-session -- "$root/scripts/with-xvfb" "$work/session.sh"
