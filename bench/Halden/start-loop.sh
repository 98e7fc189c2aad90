#!/usr/bin/env bash
# Starts the whole application again and again, as a user would, and ends each start with SIGTERM:
#   bench/Halden/start-loop.sh [starts] [build folder] [bus: private | none] [parallel loops]
# Each start runs on its own virtual display and private session bus with an unlocked keyring; with "none", without
# a session bus (libdbus and GLib then start one through the display, and can race each other for seconds). Its
# HOME is a throwaway folder (Desktop, Documents and Downloads hold a small tree of files for the file index) that
# a loop keeps for four starts in a row: the first start of each finds no settings and no file index cache, the
# others start as a user's next start does (settings and cache read, the index walked again).
# A start is done once it logs "Startup complete" and the file index has saved its walk. Then one file in Documents
# is changed and one added, as a user saving files would, and SIGTERM follows after a pause of 0 to 2 s: the quit
# comes before, while or after the index takes the changes in (its watch waits 1 s for more) and drops the cache
# save they scheduled. A start not done within 20 s (120 s in a sanitizer build) counts as a hang; a process still
# running 10 s (60 s) after SIGTERM counts as a SIGTERM failure and is killed.
# A fault is a start that ended by itself, ended with a status other than 0, or printed a report of the sanitizers
# or of glibc's heap checks; each fault's output is kept in the folder printed at the end, with its core dump when
# QUORLIN_START_LOOP_CORES=1 (for gdb).
# The environment goes through to the application: QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 for accessibility on (the
# session's accessibility bus is started first; without it Qt's bridge stays off whatever the variable says),
# GLIBC_TUNABLES=glibc.malloc.tcache_count=0 to have glibc check more frees, ASAN_OPTIONS and the like (without
# them a sanitizer build runs with the options of scripts/sanitized-tests).
# QUORLIN_START_LOOP_TOOL is put before the application's command: a start under it may take 300 s and its quit
# 120 s, and the tool's reports count as faults. "valgrind --error-exitcode=99" (given start-loop.supp beside this
# script) with QT_ENABLE_REGEXP_JIT=0, as memcheck cannot follow the code that PCRE2 compiles; or
# "env LD_PRELOAD=libtcmalloc_debug.so.4": gperftools' debug malloc keeps freed blocks filled for a while and aborts,
# naming the block and the stack that freed it, when any library (Qt and GLib too, where the sanitizers see
# nothing) wrote into one, at full speed and with every thread running.
# Parallel loops make the load; the load average is sampled as each start begins.
# Prints the counts, the faults with their first report line, the load, the starts slower than 1 s and the slowest.
set -euo pipefail
starts=${1:-200}
build=${2:-build}
bus=${3:-private}
loops=${4:-1}
root="$(cd "$(dirname "$0")/../.." && pwd)"
quorlin="$(cd "$build" && pwd)/Sources/Quorlin/Quorlin"
work=$(mktemp -d /tmp/quorlin-start-loop.XXXXXX)
mkdir -p "$work/faults"
limit=20 quit=10
tool=${QUORLIN_START_LOOP_TOOL:-}
[ -n "$tool" ] && limit=300 quit=120
case "$tool" in valgrind*) tool="valgrind --suppressions=$root/bench/Halden/start-loop.supp ${tool#valgrind}" ;; esac
if nm -u "$quorlin" 2>/dev/null | grep -q '__asan_init\|__tsan_init'; then
  limit=120 quit=60
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi

# The home folders' files: a few hundred folders and files, made once and copied into each HOME.
for top in Desktop Documents Downloads; do
  for d in $(seq 1 40); do
    mkdir -p "$work/home/$top/folder-$d/inner-$((d % 7))"
    for f in $(seq 1 12); do
      : > "$work/home/$top/folder-$d/file-$f.txt"
      : > "$work/home/$top/folder-$d/inner-$((d % 7))/Note $f.md"
    done
  done
done

cat > "$work/one.sh" <<'ONE'
#!/usr/bin/env bash
# One start in its own session: prints "<ms to start | hang | exited> <ended after SIGTERM: yes | no> <status>".
set -u
home="$HOME_DIR"
rm -rf "$home/run" && mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run"
if [ "$BUS" = none ]; then
  unset DBUS_SESSION_BUS_ADDRESS
else
  printf 'quorlin-bench' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1 || true
  # Qt's bridge joins the accessibility bus only when the desktop has started it, and then registers with the bus's
  # registry in a blocking call: both are up before the start, as in a desktop session.
  if [ "${QT_LINUX_ACCESSIBILITY_ALWAYS_ON:-0}" = 1 ]; then
    a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      2>/dev/null)
    [ -n "$a11y" ] && dbus-send --bus="$(echo $a11y)" --print-reply --dest=org.a11y.atspi.Registry \
      /org/a11y/atspi/registry org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1
  fi
fi
log="$OUT"
touch "$home/run/started"
if [ "${QUORLIN_START_LOOP_CORES:-0}" = 1 ]; then ulimit -c unlimited; cd "$home/run"; fi
start=$(date +%s%N)
$TOOL "$QUORLIN" >"$log" 2>&1 &
pid=$!
result=hang
for _ in $(seq 1 $((LIMIT * 20))); do
  if grep -q "Startup complete" "$log" && [ "$XDG_DATA_HOME/Quorlin/file-index.cache" -nt "$home/run/started" ]; then
    result=$(( ($(date +%s%N) - start) / 1000000 ))
    touch "$home/Documents/folder-1/file-1.txt"
    : > "$home/Documents/folder-1/saved-$start.txt"
    sleep "$((RANDOM % 2000))e-3"
    break
  fi
  if ! kill -0 "$pid" 2>/dev/null; then result=exited; break; fi
  sleep 0.05
done
kill -TERM "$pid" 2>/dev/null || true
ended=no
for _ in $(seq 1 $((QUIT * 20))); do
  if ! kill -0 "$pid" 2>/dev/null; then ended=yes; break; fi
  sleep 0.05
done
[ "$ended" = no ] && kill -KILL "$pid" 2>/dev/null
status=0
wait "$pid" 2>/dev/null || status=$?
echo "$result $ended $status"
ONE
chmod +x "$work/one.sh"

# The sanitizers' reports and glibc's heap checks ("malloc_consolidate(): unaligned fastbin chunk detected").
reports='ERROR: (Address|Leak)Sanitizer|runtime error:|WARNING: ThreadSanitizer'
reports+='|(malloc|free|malloc_consolidate|realloc)\(\): |double free or corruption'
reports+='|corrupted (size|double-linked|top size)'
# Valgrind's tools (memcheck's errors, DRD's or Helgrind's races) and the debug allocator of gperftools
# (LD_PRELOAD=libtcmalloc_debug.so.4), which sees a freed block written to by any library at full speed.
reports+='|ERROR SUMMARY: [1-9]|Memory was written to after being freed|corrupted memory buffer'

# One loop: starts number k, k + loops, ... and appends a line per start to the results.
run_loop() {
  local k=$1 i n=0 home=
  for ((i = k; i <= starts; i += loops)); do
    local load out result ended status fault=none
    if ((n++ % 4 == 0)); then
      [ -n "$home" ] && rm -rf "$home"
      home=$(mktemp -d /tmp/quorlin-start.XXXXXX)
      cp -r "$work/home/." "$home/"
    fi
    load=$(cut -d' ' -f1 /proc/loadavg)
    out="$work/start-$i.log"
    read -r result ended status < <(HOME_DIR="$home" OUT="$out" QUORLIN="$quorlin" BUS="$bus" LIMIT=$limit QUIT=$quit \
      TOOL="$tool" dbus-run-session -- "$root/scripts/with-xvfb" "$work/one.sh" 2>/dev/null | tail -n1) || true
    [ -n "${result:-}" ] || result=unknown
    if [ "$result" = exited ] || [ "${status:-x}" != 0 ] || grep -Eq "$reports" "$out" 2>/dev/null; then
      fault=$(grep -Em1 "$reports" "$out" 2>/dev/null | tr -s ' ' | cut -c1-160 || true)
      fault="status ${status:-?}${fault:+: $fault}"
      cp "$out" "$work/faults/start-$i.log" 2>/dev/null || true
      for core in "$home"/run/core*; do [ -f "$core" ] && mv "$core" "$work/faults/start-$i.core"; done
    fi
    rm -f "$out"
    printf '%s\t%s\t%s\t%s\t%s\n' "$i" "$load" "$result" "$ended" "$fault" >>"$work/results"
  done
  [ -n "$home" ] && rm -rf "$home"
}

: >"$work/results"
pids=()
for k in $(seq 1 "$loops"); do
  run_loop "$k" &
  pids+=($!)
done
trap 'kill "${pids[@]}" 2>/dev/null || true' INT TERM
wait "${pids[@]}"

awk -F'\t' -v bus="$bus" -v loops="$loops" -v a11y="${QT_LINUX_ACCESSIBILITY_ALWAYS_ON:-0}" '
  { n++; load += $2; if (n == 1 || $2 < lmin) lmin = $2; if ($2 > lmax) lmax = $2 }
  $3 == "hang" { hangs++ } $3 == "exited" { exited++ } $4 != "yes" { unended++ }
  $3 ~ /^[0-9]+$/ { if ($3 > slowest) slowest = $3; if ($3 > 1000) slow++ }
  $5 != "none" { faults++; print "fault: start " $1 " (load " $2 "): " $5 }
  END {
    printf "%d starts (%s bus, %d loops, accessibility %s): %d faults, %d hangs, %d ended by themselves, ", n, bus,
      loops, a11y == "1" ? "on" : "off", faults, hangs, exited
    printf "%d still running after SIGTERM\n", unended
    printf "load average (1 min) at the starts: %.1f mean, %.1f to %.1f; %d slower than 1 s; slowest start %d ms\n",
      n ? load / n : 0, lmin, lmax, slow, slowest
  }' "$work/results"
if [ -n "$(ls -A "$work/faults")" ]; then echo "outputs of the faults: $work/faults"; else rm -rf "$work"; fi
