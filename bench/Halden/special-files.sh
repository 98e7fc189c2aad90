#!/usr/bin/env bash
# What a user waits for when something other than a plain file of a sane size sits where Quorlin or its dictation
# engine reads a file at start: a FIFO, a link to a zero device, a huge file (sparse: it takes no disk).
#   bench/Halden/special-files.sh [build folder] [files...]
# Files: tasks config shortcuts clipboard fileindex kanata espanso frecency palettehistory varnel analytics routine
# (the application, on its own virtual display with tasks, routine and the keyboard tools on) and history
# vocabulary settings (the engine alone); KINDS="fifo zero huge" (the default) chooses what stands in for them.
# Each start gets a fresh private home; the process runs under a 6 GB address-space limit (an idle start takes
# 2.9 GB of address space, little of it memory), so that a reader that fills memory stops at 3 to 4 GB (bad_alloc)
# instead of taking the machine's. A start is done at "Startup complete" (the engine: its discovery file); 1 s later it gets
# SIGTERM. The build's layout is expected: <build>/Sources/Quorlin/Quorlin and <build>/Sources/ondel/ondel.
# Prints per file and kind: ms to start (or "hang" after 20 s), ms from SIGTERM to exit (or "stuck" after 10 s,
# then SIGKILL), the exit status, the peak resident memory (VmHWM) in MB, and what was left in the file's place.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(tasks config shortcuts clipboard fileindex kanata espanso frecency palettehistory varnel routine
  history vocabulary settings)
root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d /tmp/quorlin-special-files.XXXXXX)
trap 'rm -rf "$work"' EXIT

cat > "$work/one.sh" <<'ONE'
#!/usr/bin/env bash
# One start: prints "<ms to start | hang | exited> <ms to quit | stuck> <status> <peak MB>".
set -u
home="$HOME_DIR"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run"
printf 'quorlin-bench' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1 || true
log="$home/out.log"
start=$(date +%s%N)
if [ "$WHO" = engine ]; then
  (ulimit -v 6291456; exec env ONDEL_APPLICATION_SUPPORT_DIR="$home/data/Quorlin/Ondel" "$ONDEL" app) >"$log" 2>&1 &
else
  (ulimit -v 6291456; exec "$QUORLIN") >"$log" 2>&1 &
fi
pid=$!
result=hang peak=0
# The peak resident memory so far, in MB.
sample() {
  local hwm
  hwm=$(awk '/VmHWM/ {print int($2 / 1024)}' /proc/$pid/status 2>/dev/null || true)
  [ -n "$hwm" ] && peak=$hwm
  return 0
}
for _ in $(seq 1 400); do
  sample
  if { [ "$WHO" = engine ] && [ -s "$home/data/Quorlin/Ondel/local-api.json" ]; } ||
     { [ "$WHO" = app ] && grep -q "Startup complete" "$log"; }; then
    result=$(( ($(date +%s%N) - start) / 1000000 ))
    break
  fi
  if ! kill -0 "$pid" 2>/dev/null; then result=exited; break; fi
  sleep 0.05
done
if [ "$result" != exited ]; then
  for _ in $(seq 1 20); do
    sample
    sleep 0.05
  done
fi
kill -TERM "$pid" 2>/dev/null || true
term=$(date +%s%N)
quit=stuck
for _ in $(seq 1 200); do
  if ! kill -0 "$pid" 2>/dev/null; then quit=$(( ($(date +%s%N) - term) / 1000000 )); break; fi
  sample
  sleep 0.05
done
[ "$quit" = stuck ] && kill -KILL "$pid" 2>/dev/null
status=0
wait "$pid" 2>/dev/null || status=$?
echo "$result $quit $status $peak"
ONE
chmod +x "$work/one.sh"

# Where each file lives in the private home, and which program reads it.
path_of() {
  case $1 in
    tasks) echo data/Quorlin/tasks.json ;;
    config) echo data/Quorlin/config.json ;;
    shortcuts) echo data/Quorlin/shortcuts.json ;;
    clipboard) echo data/Quorlin/clipboard_history.json ;;
    fileindex) echo data/Quorlin/file-index.cache ;;
    kanata) echo .config/kanata/kanata.kbd ;;
    espanso) echo .config/espanso/match/base.yml ;;
    history) echo data/Quorlin/Ondel/history.json ;;
    vocabulary) echo data/Quorlin/Ondel/vocabulary.json ;;
    settings) echo data/Quorlin/Ondel/settings.json ;;
    frecency) echo data/Quorlin/frecency.json ;;
    palettehistory) echo data/Quorlin/palette-history.json ;;
    varnel) echo data/Quorlin/varnel-sync.json ;;
    analytics) echo data/Quorlin/analytics.jsonl ;;
    routine) echo data/Quorlin/routine/state.json ;;
  esac
}

printf '%-10s %-8s %9s %9s %6s %8s  %s\n' file kind start-ms quit-ms status peak-MB "left in its place / beside it"
for name in "${files[@]}"; do
  who=app
  case $name in history | vocabulary | settings) who=engine ;; esac
  for kind in ${KINDS:-fifo zero huge}; do
    home="$work/home-$name-$kind"
    mkdir -p "$home/run" "$home/data/Quorlin/Ondel" "$home/data/Quorlin/routine" "$home/.config/kanata" "$home/.config/espanso/match" \
      "$home/.config/espanso/config" "$home/Documents"
    chmod 700 "$home/run"
    printf '{"tasks": {"enabled": true}, "keyboard": {"enabled": true}, "routine": {"enabled": true}}\n' >"$home/data/Quorlin/config.json"
    printf '(defsrc a)\n(deflayer base a)\n' >"$home/.config/kanata/kanata.kbd"
    printf 'matches:\n  - trigger: ":hi"\n    replace: "hello"\n' >"$home/.config/espanso/match/base.yml"
    printf 'toggle_key: OFF\n' >"$home/.config/espanso/config/default.yml"
    target="$home/$(path_of "$name")"
    rm -f "$target"
    case $kind in
      fifo) mkfifo "$target" ;;
      # A zero device of the run's own where one can be made: a writer that follows the link then replaces that
      # node, never the machine's /dev/zero (which only root could).
      zero) { mknod "$home/zero" c 1 5 2>/dev/null && ln -s "$home/zero" "$target"; } || ln -s /dev/zero "$target" ;;
      huge) truncate -s 600M "$target" ;;
    esac
    read -r started quit status peak < <(HOME_DIR="$home" WHO="$who" QUORLIN="$build/Sources/Quorlin/Quorlin" \
      ONDEL="$build/Sources/ondel/ondel" "$root/scripts/with-xvfb" "$work/one.sh" 2>/dev/null | tail -n1) || true
    # f: a file, p: a FIFO, l: a link; with the name.
    left=$(find "$(dirname "$target")" -maxdepth 1 -name "$(basename "$target")*" -printf '%y:%f ')
    printf '%-10s %-8s %9s %9s %6s %8s  %s\n' "$name" "$kind" "${started:-?}" "${quit:-?}" "${status:-?}" "${peak:-?}" "$left"
  done
done
