#!/bin/sh
# Fresh processes that make their first keyring search and first settings read at the same moment, with and
# without the GLib type preparation done first: prints starts and hangs for each.
#   bench/Halden/glib-start-race.sh [starts] [build folder]
# Runs on a private session bus with a throwaway HOME (the keyring it starts is the bus's own).
set -eu
starts=${1:-200}
build=${2:-build}
tests="$(cd "$build" && pwd)/Tests/ServicesTests/ServicesTests"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

cat > "$home/loop.sh" <<LOOP
#!/bin/sh
for role in glib-race-unprepared glib-race; do
  hangs=0; failed=0; i=0
  while [ \$i -lt $starts ]; do
    rc=0
    QUORLIN_CHILD_TEST_ROLE=\$role QT_QPA_PLATFORM=offscreen timeout -s KILL 10 "$tests" \
      --gtest_filter='GLibStartRaceChild.*' >/dev/null 2>&1 || rc=\$?
    if [ \$rc -eq 137 ]; then hangs=\$((hangs + 1)); elif [ \$rc -ne 0 ]; then failed=\$((failed + 1)); fi
    i=\$((i + 1))
  done
  echo "\$role: $starts starts, \$hangs hangs, \$failed failed"
done
LOOP
chmod +x "$home/loop.sh"
HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
  dbus-run-session -- "$home/loop.sh" 2>/dev/null
