#!/bin/sh
# Runs the given command on a private session bus with its own Secret Service: a
# gnome-keyring daemon whose login keyring lives in a temporary folder and is unlocked.
set -eu
keyring_home=$(mktemp -d)
trap 'rm -rf "$keyring_home"' EXIT
export KEYRING_HOME="$keyring_home"
dbus-run-session -- sh -c '
  mkdir -p "$KEYRING_HOME/data"
  printf "test" | HOME="$KEYRING_HOME" XDG_DATA_HOME="$KEYRING_HOME/data" \
    gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' sh "$@"
