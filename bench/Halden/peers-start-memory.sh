#!/usr/bin/env bash
# Quorlin against CopyQ, side by side in one run: start to tray icon, and the idle resident set (RSS and PSS of
# the process and its children) 8 s after the icon docked. Rounds alternate the two; the first start of each
# (a new home folder) is not counted. Prints each round, then medians, with the load average.
#   bench/Halden/peers-start-memory.sh [rounds] [build folder]
set -euo pipefail
rounds=${1:-7}
build=${2:-build}
root="$(cd "$(dirname "$0")/../.." && pwd)"
"$root/bench/install-peers"
build="$(cd "$build" && pwd)"
export QUORLIN="$build/Sources/Quorlin/Quorlin" TRAYWATCH="$build/bench/Halden/TrayWatch" ROUNDS="$rounds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
work=$(dirname "$0")
"$TRAYWATCH" > "$work/tray.log" &
tray=$!
for _ in $(seq 1 100); do grep -q ready "$work/tray.log" && break; sleep 0.05; done

# Sum of a field of smaps_rollup over a process and its descendants, in KiB.
sum_kib() {
  local field=$1 pid=$2 total=0 p
  for p in $pid $(pgrep -P "$pid" 2>/dev/null; for c in $(pgrep -P "$pid" 2>/dev/null); do pgrep -P "$c"; done); do
    v=$(awk -v f="$field:" '$1 == f { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
    total=$((total + ${v:-0}))
  done
  echo $total
}

# One start of "$@" with HOME=$home: prints "<ms to dock> <rss KiB> <pss KiB>".
one() {
  local home=$1; shift
  local before start pid at=""
  before=$(grep -c '^dock' "$work/tray.log" || true)
  start=$(date +%s%N)
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run" "$@" >"$home/out.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 4000); do
    line=$(grep '^dock' "$work/tray.log" | tail -n +$((before + 1)) | head -n1)
    if [ -n "$line" ]; then at=$(echo "$line" | awk '{ print $2 }'); break; fi
    sleep 0.005
  done
  sleep 8
  local rss pss
  rss=$(sum_kib Rss $pid); pss=$(sum_kib Pss $pid)
  kill -TERM $pid 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  kill -KILL $pid 2>/dev/null || true
  pkill -KILL -P $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  if [ -z "$at" ]; then echo "none $rss $pss"; return; fi
  awk -v a="$at" -v s="$start" -v r="$rss" -v p="$pss" 'BEGIN { printf "%.0f %d %d\n", a - s / 1e6, r, p }'
}

prepare_home() {
  mkdir -p "$1/run" && chmod 700 "$1/run"
}
qhome=$work/quorlin-home; chome=$work/copyq-home
prepare_home "$qhome"; prepare_home "$chome"
printf 'quorlin-bench' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1 || true
one "$qhome" "$QUORLIN" >/dev/null
one "$chome" copyq >/dev/null
for i in $(seq 1 "$ROUNDS"); do
  echo "quorlin $(one "$qhome" "$QUORLIN") load $(cut -d' ' -f1 /proc/loadavg)"
  echo "copyq $(one "$chome" copyq) load $(cut -d' ' -f1 /proc/loadavg)"
done
kill $tray
SESSION
chmod +x "$work/session.sh"
dbus-run-session -- "$root/scripts/with-xvfb" "$work/session.sh" 2>/dev/null | tee "$work/rounds.txt"
awk '
  function median(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
                                     return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  $2 != "none" { n[$1]++; ms[$1, n[$1]] = $2; rss[$1, n[$1]] = $3; pss[$1, n[$1]] = $4; load[$1, n[$1]] = $6 }
  END { for (app in n) { delete a; delete b; delete c; delete d
          for (i = 1; i <= n[app]; i++) { a[i] = ms[app, i]; b[i] = rss[app, i]; c[i] = pss[app, i]; d[i] = load[app, i] }
          printf "%s: start_to_tray_ms median=%d; idle_rss_mb median=%.1f; idle_pss_mb median=%.1f (%d rounds, load median %.1f)\n",
                 app, median(a, n[app]), median(b, n[app]) / 1024, median(c, n[app]) / 1024, n[app], median(d, n[app]) }
  }' "$work/rounds.txt"
