#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a built package on this machine, tries it, and removes it again:
# pemvora-cli --version and man pemvora-cli work from the installed files; the
# installed pemvora's first start with an empty HOME (on a virtual screen,
# driven by tests/app/first_start_x11.sh) makes its data in
# ~/.local/share/pemvora and leads to the login and the cheque window; dpkg -r
# then removes every file the package installed. Needs root, xvfb-run and
# xdotool; not part of the suite, as it changes the machine. Refuses to run
# when pemvora is installed already.
#
#   sudo tests/packaging/install_remove.sh build/pemvora_0.1.0_amd64.deb build/tests/app/screen_grab
set -euo pipefail

deb=$(realpath "$1")
grab=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
installed=0
fail() { echo "FAIL: $*" >&2; exit 1; }
cleanup() {
  [ "$installed" = 1 ] && dpkg -r pemvora >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

if dpkg-query -W -f='${Status}' pemvora 2>/dev/null | grep -q 'install ok installed'; then
  fail "pemvora is installed already; this check installs and removes it itself"
fi
version=$(dpkg-deb -f "$deb" Version)

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }
installed=1
dpkg -L pemvora >"$work/files"
echo "installed $(wc -l <"$work/files") paths"

[ "$(command -v pemvora-cli)" = /usr/bin/pemvora-cli ] || fail "pemvora-cli is not /usr/bin/pemvora-cli"
[ "$(pemvora-cli --version)" = "pemvora-cli $version" ] || fail "pemvora-cli --version: $(pemvora-cli --version)"
echo "$(pemvora-cli --version); $(pemvora-cli capitals 120034.56)"
MANWIDTH=80 MANPAGER=cat man pemvora-cli 2>/dev/null | grep -q "pemvora-cli - Pemvora's cheque database" ||
  fail "man pemvora-cli does not show the page"
MANWIDTH=80 MANPAGER=cat man pemvora 2>/dev/null | grep -q -- "--data-dir" || fail "man pemvora does not show the page"
echo "man pemvora-cli and man pemvora show their pages"

# The installed program's first start, driven as tests/app/first_start_x11.sh
# drives the build's: the templates come from /usr/share/pemvora/templates and
# the desktop shortcut starts /usr/bin/pemvora.
xvfb-run -a -s "-screen 0 1280x1024x24" "$here/../app/first_start_x11.sh" /usr/bin/pemvora /usr/bin/pemvora-cli "$grab" ||
  fail "the installed pemvora's first start"

dpkg -r pemvora >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -r failed"; }
installed=0
left=()
while read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  elif [ -d "$path" ] && [ -z "$(dpkg -S "$path" 2>/dev/null)" ]; then
    left+=("$path")   # a folder of ours alone (folders other packages hold stay)
  fi
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "dpkg -r left: ${left[*]}"
dpkg-query -W -f='${Status}' pemvora 2>/dev/null | grep -q 'install ok installed' && fail "pemvora is still installed"
echo "dpkg -r removed every file it installed"
