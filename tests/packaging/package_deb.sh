#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as ./package writes it, made by cpack from this build
# tree into a temporary folder and inspected: its name and fields, the
# dependencies read from the programs, every file a desktop install needs and
# nothing beyond /usr, stripped programs that run, manual pages that man
# shows, and lintian without errors (when lintian is installed).
#
#   package_deb.sh BUILD_DIR VERSION
set -euo pipefail

build=$(realpath "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

arch=$(dpkg --print-architecture)
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$work/out/pemvora_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $deb: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pemvora ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
depends=$(field Depends)
# Read from the programs by dpkg-shlibdeps, and the run-time parts named by hand.
for needed in libqt6widgets6 libqt6printsupport6 libsqlcipher libfontconfig1 libc6 qt6-qpa-plugins fonts-noto-cjk; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's,^\./,/,; s,/$,,' | sort >"$work/files"
expected=(
  /usr/bin/pemvora /usr/bin/pemvora-cli
  /usr/share/applications/pemvora.desktop
  /usr/share/icons/hicolor/scalable/apps/pemvora.svg
  /usr/share/man/man1/pemvora.1.gz /usr/share/man/man1/pemvora-cli.1.gz
  /usr/share/doc/pemvora/copyright /usr/share/doc/pemvora/changelog.gz
  /usr/share/pemvora/fonts.conf
)
for size in 16 22 24 32 48 64 128 256; do expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/pemvora.png"); done
for family in carry acarry cash deposit; do
  for number in "" 1 2 3 4; do expected+=("/usr/share/pemvora/templates/$family$number.frf"); done
done
expected+=(/usr/share/pemvora/templates/register.frf)
for f in "${expected[@]}"; do grep -qxF "$f" "$work/files" || fail "the package lacks $f"; done
outside=$(grep -v -e '^/usr$' -e '^/usr/bin' -e '^/usr/share/' -e '^/usr/share$' -e '^/$' "$work/files" || true)
[ -z "$outside" ] || fail "files outside /usr/bin and /usr/share: $outside"
[ "$(grep -c '\.frf$' "$work/files")" -eq 21 ] || fail "not the fifteen cheque templates, the five deposit slips and the register's"

dpkg-deb -x "$deb" "$work/root"
root=$work/root
for program in pemvora pemvora-cli; do
  file "$root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done
[ "$("$root/usr/bin/pemvora-cli" --version)" = "pemvora-cli $version" ] || fail "pemvora-cli --version"
[ "$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/pemvora" --version)" = "Pemvora $version" ] || fail "pemvora --version"
# The shipped templates are those make-templates writes.
"$root/usr/bin/pemvora-cli" dump "$root/usr/share/pemvora/templates/acarry1.frf" | grep -q '"objects"' ||
  fail "the shipped acarry1.frf does not read back"
"$root/usr/bin/pemvora-cli" dump "$root/usr/share/pemvora/templates/register.frf" | grep -q 'RegisterRows' ||
  fail "the shipped register.frf does not read back"
for page in pemvora pemvora-cli; do
  MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 | grep -q "^NAME" || fail "man $page shows nothing"
done
desktop=$root/usr/share/applications/pemvora.desktop
for line in 'Exec=pemvora' 'Icon=pemvora' 'Categories=Office;Finance;' 'Name[zh_CN]=Pemvora 支票打印' \
            'Comment[zh_CN]=填写、保存并打印银行支票'; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
grep -q '^Comment=[A-Za-z]' "$desktop" || fail "the desktop entry has no English comment"

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian found errors"; }
fi
echo "package: all checks passed ($(basename "$deb"), $(wc -l <"$work/files") entries)"
