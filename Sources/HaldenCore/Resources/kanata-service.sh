#!/bin/bash
# Quorlin's privileged helper for kanata's background service. Run as root through pkexec:
#   kanata-service.sh <verb> <arguments>... [";" <verb> <arguments>...]...
# Verbs:
#   install <kanata> <config> <port> <user>   copy kanata to its protected place and (re)start the service
#   uninstall                                 stop and remove the service
#   restart                                   restart the service's kanata
#   install-driver                            let the group "uinput" use /dev/uinput
# The verbs run in order; the first that fails ends the script with a short explanation as its last lines.
# Tools are found on PATH. QUORLIN_ROOT (tests only) puts every file below that folder and skips ownership changes.
set -euo pipefail

ROOT="${QUORLIN_ROOT:-}"
UNIT=quorlin-kanata.service
RESTART_PATH_UNIT=quorlin-kanata-restart.path
RESTART_UNIT=quorlin-kanata-restart.service
UNIT_DIR="$ROOT/etc/systemd/system"
LIBEXEC_DIR="$ROOT/usr/local/libexec/quorlin"
PROTECTED_KANATA="/usr/local/libexec/quorlin/kanata"
SUPPORT_DIR="$ROOT/var/lib/quorlin/kanata"
LOG_DIR="$ROOT/var/log/quorlin"
UDEV_RULE="$ROOT/etc/udev/rules.d/99-quorlin-uinput.rules"
MODULES_CONF="$ROOT/etc/modules-load.d/quorlin-uinput.conf"

fail() {
  echo "$*" >&2
  exit 1
}

as_owner() { # as_owner <owner> <path>: ownership changes only on a real system
  if [ -z "$ROOT" ]; then chown "$1" "$2"; fi
}

has_control_characters() {
  [[ "$1" =~ [[:cntrl:]] ]]
}

# A word for a unit file's command line: quoted, with backslashes, quotes, "%" and "$" escaped for systemd.
systemd_word() {
  local word="$1"
  word="${word//\\/\\\\}"
  word="${word//\"/\\\"}"
  word="${word//%/%%}"
  word="${word//\$/\$\$}"
  printf '"%s"' "$word"
}

ensure_group() {
  if ! getent group uinput >/dev/null; then
    groupadd --system uinput || fail "Could not create the group uinput."
  fi
}

install_service() {
  [ $# -eq 4 ] || fail "install needs the kanata program, the config, the port and the user."
  local kanata="$1" config="$2" port="$3" user="$4"
  local word
  for word in "$kanata" "$config" "$port" "$user"; do
    has_control_characters "$word" && fail "A path or name holds a control character."
  done
  [ -f "$kanata" ] && [ -x "$kanata" ] || fail "Kanata was not found at $kanata."
  [[ "$config" == /* ]] || fail "The config path must be absolute: $config"
  [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || fail "The port must be a number from 1 to 65535."
  [[ "$user" =~ ^[A-Za-z_][A-Za-z0-9_.-]*\$?$ ]] || fail "The user name $user is not valid."
  id -u "$user" >/dev/null 2>&1 || fail "There is no user named $user."
  local group
  group="$(id -gn "$user")"

  ensure_group
  mkdir -p "$UNIT_DIR" "$LIBEXEC_DIR" "$SUPPORT_DIR" "$LOG_DIR"
  cp -f "$kanata" "$LIBEXEC_DIR/kanata.new"
  chmod 0755 "$LIBEXEC_DIR/kanata.new"
  as_owner root:root "$LIBEXEC_DIR/kanata.new"
  mv -f "$LIBEXEC_DIR/kanata.new" "$LIBEXEC_DIR/kanata"

  touch "$SUPPORT_DIR/restart-request" "$LOG_DIR/kanata.log"
  as_owner "$user:$group" "$SUPPORT_DIR/restart-request"
  chmod 0644 "$SUPPORT_DIR/restart-request" "$LOG_DIR/kanata.log"

  cat >"$UNIT_DIR/$UNIT.new" <<UNIT_TEXT
[Unit]
Description=Quorlin keyboard remapping (kanata)

[Service]
ExecStart=$(systemd_word "$PROTECTED_KANATA") --cfg $(systemd_word "$config") --port $port
User=$user
SupplementaryGroups=input uinput
Restart=always
RestartSec=2
StandardOutput=append:/var/log/quorlin/kanata.log
StandardError=append:/var/log/quorlin/kanata.log

[Install]
WantedBy=multi-user.target
UNIT_TEXT
  mv -f "$UNIT_DIR/$UNIT.new" "$UNIT_DIR/$UNIT"

  cat >"$UNIT_DIR/$RESTART_PATH_UNIT" <<UNIT_TEXT
[Unit]
Description=Restart Quorlin's kanata when asked

[Path]
PathModified=/var/lib/quorlin/kanata/restart-request
Unit=$RESTART_UNIT

[Install]
WantedBy=multi-user.target
UNIT_TEXT
  cat >"$UNIT_DIR/$RESTART_UNIT" <<UNIT_TEXT
[Unit]
Description=Restart Quorlin's kanata

[Service]
Type=oneshot
ExecStart=systemctl restart $UNIT
UNIT_TEXT

  systemctl daemon-reload || fail "systemd could not read the service."
  systemctl enable "$UNIT" "$RESTART_PATH_UNIT" || fail "The service could not be enabled."
  systemctl restart "$UNIT" || fail "The service could not be started."
  systemctl restart "$RESTART_PATH_UNIT" || fail "The restart watch could not be started."
}

uninstall_service() {
  [ $# -eq 0 ] || fail "uninstall takes no arguments."
  systemctl disable --now "$UNIT" "$RESTART_PATH_UNIT" >/dev/null 2>&1 || true
  rm -f "$UNIT_DIR/$UNIT" "$UNIT_DIR/$RESTART_PATH_UNIT" "$UNIT_DIR/$RESTART_UNIT"
  rm -f "$LIBEXEC_DIR/kanata" "$SUPPORT_DIR/restart-request"
  systemctl daemon-reload || fail "systemd could not forget the service."
}

restart_service() {
  [ $# -eq 0 ] || fail "restart takes no arguments."
  systemctl restart "$UNIT" || fail "The service could not be restarted."
}

install_driver() {
  [ $# -eq 0 ] || fail "install-driver takes no arguments."
  ensure_group
  mkdir -p "$(dirname "$UDEV_RULE")" "$(dirname "$MODULES_CONF")"
  echo 'KERNEL=="uinput", SUBSYSTEM=="misc", MODE="0660", GROUP="uinput", OPTIONS+="static_node=uinput"' >"$UDEV_RULE"
  echo uinput >"$MODULES_CONF"
  modprobe uinput || fail "The uinput module could not be loaded."
  udevadm control --reload-rules || fail "udev could not reload its rules."
  udevadm trigger --sysname-match=uinput || fail "udev could not apply the rule to /dev/uinput."
}

run_verb() {
  local verb="$1"
  shift
  case "$verb" in
    install) install_service "$@" ;;
    uninstall) uninstall_service "$@" ;;
    restart) restart_service "$@" ;;
    install-driver) install_driver "$@" ;;
    *) fail "Unknown request: $verb" ;;
  esac
}

[ $# -gt 0 ] || fail "Nothing to do."
invocation=()
for argument in "$@"; do
  if [ "$argument" = ";" ]; then
    [ ${#invocation[@]} -gt 0 ] || fail "Empty request."
    run_verb "${invocation[@]}"
    invocation=()
  else
    invocation+=("$argument")
  fi
done
[ ${#invocation[@]} -gt 0 ] || fail "Empty request."
run_verb "${invocation[@]}"
