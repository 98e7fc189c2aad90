#!/usr/bin/env bash
# Answered against stored tasks when the data folder is full or read-only. Quorlin runs in a home of its own with
# its data folder on a 2 MB file system (a mount and network namespace of the bench's own), tasks on; three tasks
# are posted over HTTP, the disk is filled (or made read-only), five tasks are posted over HTTP, two created
# through the task MCP server and one in the palette (typed as a person does); then Quorlin quits (SIGTERM), is
# killed (SIGKILL), or the disk gets room back and Quorlin quits 5 s later or at once; it starts again with room,
# and the list it serves is what was kept. Prints each answer, the list served before the quit, the log lines and
# the list after the new start; SHOT=<file.png> keeps a screenshot taken just after the palette's task.
#   bench/TaskIntegration/full-disk.sh [build folder, or a folder holding Quorlin and QuorlinTasksMCP] [full|readonly] [term|kill|room|room-now]
set -euo pipefail
bins=${1:-build}
disk=${2:-full}
quit=${3:-term}
root="$(cd "$(dirname "$0")/../.." && pwd)"
bins="$(cd "$bins" && pwd)"
if [ -x "$bins/Quorlin" ]; then
  app=$bins/Quorlin mcp=$bins/QuorlinTasksMCP
else
  app=$bins/Sources/Quorlin/Quorlin mcp=$bins/Sources/QuorlinTasksMCP/QuorlinTasksMCP
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WORK="$work" ROOT="$root" APP="$app" MCP="$mcp" DISK="$disk" QUIT="$quit" SESSION_HOME="$root/bench/session-home.sh"
export SHOT="${SHOT:-}"

cat > "$work/namespace.sh" <<'NAMESPACE'
set -euo pipefail
ip link set lo up
. "$SESSION_HOME"
mount -t tmpfs -o size=2m,mode=0700 quorlin-bench "$home/data/Quorlin"
# The log stays open for writing; on a file system of its own it keeps the data folder free to turn read-only.
mkdir "$home/data/Quorlin/Logs" && mount -t tmpfs -o size=8m,mode=0700 quorlin-bench-logs "$home/data/Quorlin/Logs"
printf '{"tasks":{"enabled":true,"showOverlay":false}}' >"$home/data/Quorlin/config.json"
dbus-run-session -- "$ROOT/scripts/with-xvfb" bash "$WORK/session.sh"
NAMESPACE

cat > "$work/session.sh" <<'SESSION'
set -u
. "$SESSION_HOME"
data=$home/data/Quorlin
api=http://127.0.0.1:17384
printf 'bench' | XDG_DATA_HOME="$home/keyring" gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1
openbox >/dev/null 2>&1 &
start() {
  "$APP" >>"$home/app.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do curl -s -o /dev/null "$api/health" && break; sleep 0.1; done
  for _ in $(seq 1 100); do
    token=$(secret-tool lookup user tasks.apiToken server com.quorlin.api-keys 2>/dev/null) && [ -n "$token" ] && break
    sleep 0.1
  done
  for _ in $(seq 1 100); do
    [ "$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $token" "$api/v1/tasks")" = 200 ] && break
    sleep 0.1
  done
}
post() {
  local code
  code=$(curl -s -o "$home/answer" -w '%{http_code}' -X POST -H "Authorization: Bearer $token" \
    -H 'Content-Type: application/json' -d "{\"title\":\"$1\"}" "$api/v1/tasks")
  case $code in 2??) echo "  POST \"$1\": $code"; told+=("$1") ;; *) echo "  POST \"$1\": $code $(cat "$home/answer")" ;; esac
}
titles() { curl -s -H "Authorization: Bearer $token" "$api/v1/tasks?status=all" | python3 -c \
  'import json, sys; print("\n".join(x["title"] for x in json.load(sys.stdin)))'; }
room() { rm -f "$data/filler"; mount -o remount,rw "$data"; }

start
for i in 1 2 3; do post "before $i"; done
told=()
if [ "$DISK" = readonly ]; then mount -o remount,ro "$data"; else
  python3 -c 'import os, sys
f = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_APPEND)
for size in (65536, 1):
    while True:
        try: os.write(f, bytes(size))
        except OSError: break' "$data/filler"
fi
echo "disk $DISK: $(df -k --output=avail "$data" | tail -1 | tr -d ' ') KiB free"
for i in 1 2 3 4 5; do post "refused $i"; done
for i in 1 2; do
  answer=$(QUORLIN_TASKS_TOKEN=$token node "$ROOT/Tests/QuorlinTasksMCPTests/mcp-call.mjs" "$MCP" task_create \
    "{\"text\":\"via mcp $i\"}" 2>&1)
  case $answer in
    '{"isError":false'*) echo "  MCP task_create \"via mcp $i\": created"; told+=("via mcp $i") ;;
    *) echo "  MCP task_create \"via mcp $i\": $answer" ;;
  esac
done
# In the palette: its shortcut held and let go, the text typed, Enter.
xdotool keydown ctrl+alt+space; sleep 0.15; xdotool keyup ctrl+alt+space; sleep 1.5
xdotool type --delay 60 "task buy milk"; sleep 0.8; xdotool key Return; sleep 1.5
[ -n "$SHOT" ] && import -window root "$SHOT"
echo "served before the quit: $(titles | paste -sd, -)"
case $QUIT in
  kill) kill -KILL $pid ;;
  room) room; sleep 5; kill -TERM $pid ;;
  room-now) room; kill -TERM $pid ;;
  *) kill -TERM $pid ;;
esac
wait $pid
echo "quit ($QUIT): exit $?"
echo "log: $(grep -c 'Could not save tasks' "$data/Logs/quorlin.log") 'Could not save tasks' lines"
echo "told: $(grep -c 'Tasks could not be saved\.' "$data/Logs/quorlin.log") 'Tasks could not be saved.' messages"
room 2>/dev/null
start
titles >"$home/kept"
echo "served after a start with room: $(paste -sd, - <"$home/kept")"
kept=0
for title in "${told[@]}"; do grep -qxF "$title" "$home/kept" && kept=$((kept + 1)); done
palette=no; grep -qxF "buy milk" "$home/kept" && palette=yes
echo "RESULT disk=$DISK quit=$QUIT: of 7 changes through the API on the refusing disk ${#told[@]} answered as done," \
  "$kept of them kept; the palette's task kept: $palette"
kill -TERM $pid
wait $pid
SESSION

echo "Quorlin: $app; disk: $disk; quit: $quit; load: $(cut -d' ' -f1-3 /proc/loadavg)"
ns=(unshare --mount --net --fork)
[ "$(id -u)" = 0 ] || ns=(unshare --user --map-root-user --mount --net --fork)
"${ns[@]}" bash "$work/namespace.sh" 2>"$work/err"; grep -v "^$" "$work/err" | tail -20
