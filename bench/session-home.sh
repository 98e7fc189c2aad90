# Sourced by a bench's X session: a private home under $WORK/home with the XDG folders in it, the application's
# data folder made, so that the bench never reads or writes the user's own.
home=$WORK/home
mkdir -p "$home/run" "$home/data/Quorlin" && chmod 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/run
