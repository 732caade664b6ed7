#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The Debian package of the build folder ($1), unpacked with dpkg-deb into a
# temporary root: it holds what a desktop needs, the licence, the changelog
# and the version ($2) wherever they show, and its lindrel-cli lists the
# unpacked samples and cuts a line of the unpacked data. lintian, where
# installed, finds no error and no warning in it, and hardening-check, where
# installed, passes on its programs. Skips (77) when the package has not been
# built (scripts/package.sh builds it).
set -euo pipefail
build=$1
version=$2
shopt -s nullglob
debs=("$build"/lindrel_*.deb)
if [ ${#debs[@]} -eq 0 ]; then
    echo "no package in $build: scripts/package.sh builds it"
    exit 77
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "${debs[0]}" "$root"

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in usr/bin/lindrel usr/bin/lindrel-cli usr/libexec/lindrel/lindrel \
         usr/libexec/lindrel/bank-statement.ldf usr/libexec/lindrel/payroll.ldf \
         usr/share/lindrel/samples/bank-statement.txt usr/share/lindrel/samples/payroll.txt \
         usr/libexec/lindrel/accounts.ldf usr/share/lindrel/samples/accounts.dat \
         usr/share/lindrel/samples/accounts.cpy \
         usr/share/applications/lindrel.desktop \
         usr/share/icons/hicolor/scalable/apps/lindrel.svg \
         usr/share/icons/hicolor/48x48/apps/lindrel.png \
         usr/share/icons/hicolor/256x256/apps/lindrel.png \
         usr/share/metainfo/example.lindrel.Lindrel.metainfo.xml \
         usr/share/man/man1/lindrel.1.gz usr/share/man/man1/lindrel-cli.1.gz \
         usr/share/doc/lindrel/manual/index.html usr/share/doc/lindrel/manual/screenshot.png \
         usr/share/doc/lindrel/copyright usr/share/doc/lindrel/changelog.gz; do
    [ -e "$root/$f" ] || fail "the package lacks /$f"
done
[ "$(readlink "$root/usr/bin/lindrel-cli")" = ../libexec/lindrel/lindrel-cli ] ||
    fail "/usr/bin/lindrel-cli does not link to the program's folder"
dpkg-deb -f "${debs[0]}" Section | grep -qx utils || fail "section is not utils"
dpkg-deb -f "${debs[0]}" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks Qt"
# Workbooks are deflated by zlib.
dpkg-deb -f "${debs[0]}" Depends | grep -q 'zlib1g' || fail "Depends lacks zlib"

cli=$root/usr/libexec/lindrel/lindrel-cli
# The version, from the one place that the build has it.
[ "$(dpkg-deb -f "${debs[0]}" Version)" = "$version" ] || fail "package version"
[ "$("$cli" --version)" = "lindrel-cli $version" ] || fail "lindrel-cli --version"
zcat "$root/usr/share/doc/lindrel/changelog.gz" | sed -n 1p |
    grep -qxF "lindrel ($version) unstable; urgency=medium" || fail "changelog's first entry"
grep -q "<release version=\"$version\" date=" \
    "$root/usr/share/metainfo/example.lindrel.Lindrel.metainfo.xml" || fail "AppStream release"
zcat "$root/usr/share/man/man1/lindrel-cli.1.gz" | sed -n 1p | grep -qF "\"Lindrel $version\"" ||
    fail "manual page's version"
grep -qx 'License: Apache-2.0' "$root/usr/share/doc/lindrel/copyright" || fail "copyright"
export XDG_DATA_HOME=$root/xdg
list=$("$cli" list)
expected="Bank statement	$root/usr/libexec/lindrel/bank-statement.ldf"
grep -qxF "$expected" <<<"$list" || fail "list: $list"
grep -q "^Payroll	$root/usr/libexec/lindrel/payroll.ldf\$" <<<"$list" || fail "list: $list"

show=$("$cli" show "$root/usr/libexec/lindrel/payroll.ldf" \
    "$root/usr/share/lindrel/samples/payroll.txt" --line 1)
grep -qx 'Record Type: Employee' <<<"$show" || fail "show: $show"
grep -q 'Name:	Ana Souza  ' <<<"$show" || fail "show: $show"
# The installed bank layout names its data where the package puts it.
grep -q '^DefaultDataFile=/usr/share/lindrel/samples/bank-statement.txt' \
    "$root/usr/libexec/lindrel/bank-statement.ldf" || fail "bank layout's data file"
# lintian: no error and no warning (info and pedantic tags are listed).
if command -v lintian >/dev/null; then
    lintian --info --display-info --pedantic --fail-on error,warning "${debs[0]}" ||
        fail "lintian"
else
    echo "lintian is not installed: the package is not checked by it"
fi
# hardening-check: every program of the package is built with the stack
# protector, fortified functions, PIE, relro, immediate binding and control
# flow protection (stack clash protection shows only in functions with large
# frames, and is reported as unknown otherwise).
if command -v hardening-check >/dev/null; then
    programs=()
    while IFS= read -r -d '' f; do
        [ "$(head -c 4 "$f")" = $'\x7fELF' ] && programs+=("$f")
    done < <(find "$root/usr" -type f -perm -u+x -print0)
    [ ${#programs[@]} -ge 2 ] || fail "the package holds ${#programs[@]} programs"
    hardening-check --quiet "${programs[@]}" || fail "hardening-check"
else
    echo "hardening-check (devscripts) is not installed: the programs are not checked by it"
fi
echo "package ${debs[0]##*/}: contents, version, list, show, lintian and hardening pass"
