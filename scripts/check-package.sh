#!/usr/bin/env bash
# Installs the Debian package on this machine as an administrator would, starts
# the installed program as a user who never ran it (a new, empty home folder, no
# window system) up to the signed-in main window of the demonstration set, checks
# that its log holds the sign-in, then purges the package and checks that none
# of its files is left. Needs root (or sudo). The package is made first with
# scripts/package.sh unless its file is given as the argument.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
# The tools that make and check the package, installed when missing.
tools=(dpkg-dev lintian desktop-file-utils appstream man-db)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
    || { $SUDO apt-get update -qq && $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
           --no-install-recommends "${missing[@]}" >/dev/null; }
fi

work=$(mktemp -d /tmp/temvora-package.XXXXXX)
cleanup() {
  rm -rf "$work"
}
trap cleanup EXIT

deb=${1:-}
if [ -z "$deb" ]; then
  scripts/package.sh "$work" | tee "$work/package.txt"
  deb=$(ls "$work"/temvora_*.deb)
fi
deb=$(realpath "$deb")
if dpkg-query -W -f='${Status}' temvora 2>/dev/null | grep -q "install ok installed"; then
  echo "temvora is installed already; purge it first" >&2
  exit 1
fi

echo "installing $deb"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
dpkg-query -L temvora | sort > "$work/files.txt"
purge() {
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq temvora >/dev/null
}
fail() {
  echo "package check: $*" >&2
  purge || true
  exit 1
}

[ "$(/usr/bin/Temvora --version)" = "Temvora $(dpkg-deb --field "$deb" Version)" ] || fail "Temvora --version"
man -w Temvora >/dev/null || fail "no man page for Temvora"
desktop-file-validate /usr/share/applications/example.ardentis.*.desktop || fail "desktop entries"
appstreamcli validate --no-net /usr/share/metainfo/example.ardentis.Temvora.metainfo.xml >/dev/null \
  || fail "AppStream metadata"

# A user who never ran the program: an empty home, nothing of ours in the environment.
user_home="$work/user"
mkdir -m 700 "$user_home"
set +e
(cd / && env -i HOME="$user_home" PATH=/usr/bin:/bin LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  TEMVORA_TEST_DRIVE=demo,admin,admin timeout 300 /usr/bin/Temvora) > "$work/run.txt" 2>&1
status=$?
set -e
if [ $status -ne 0 ] || ! grep -q "test drive: signed in" "$work/run.txt"; then
  cat "$work/run.txt" >&2
  fail "the installed program did not reach the signed-in main window (status $status)"
fi
log="$user_home/.local/state/temvora/temvora.log"
grep -q "signed in: user admin" "$log" || fail "the log $log holds no sign-in"
[ "$(stat -c %a "$user_home/.local/share/temvora")" = 700 ] || fail "the user's home is not owner-only"
[ "$(stat -c %a "$log")" = 600 ] || fail "the log is not owner-only"
echo "the installed program signed in on a new user's home; the log holds it"

purge
left=()
while read -r path; do
  if [ -e "$path" ] && [ ! -d "$path" ]; then
    left+=("$path")
  fi
done < "$work/files.txt"
for folder in /usr/share/temvora /usr/lib/*/temvora /usr/share/doc/temvora; do
  [ -e "$folder" ] && left+=("$folder")
done
if [ ${#left[@]} -gt 0 ]; then
  printf 'left after the purge: %s\n' "${left[@]}" >&2
  exit 1
fi
echo "purged: nothing of the package is left under /usr"
