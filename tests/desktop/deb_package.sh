#!/usr/bin/env bash
# Builds the Debian package into a scratch folder and checks what apt would
# install: exactly the expected files, with the programs and their helpers in
# one private folder; control fields whose Depends came from dpkg-shlibdeps;
# valid AppStream metainfo; no lintian errors (unstripped programs, a library
# search path, wrong modes, missing documents); a changelog that names the
# package's version.
#   deb_package.sh CPACK BUILD_DIR VERSION PRIVATE_DIR
# PRIVATE_DIR is the programs' folder under /usr, such as lib/x86_64-linux-gnu/tovani.
set -euo pipefail
cpack=$1 build=$2 version=$3 private=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "$*" >&2; failed=1; }

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  exit 1
fi
deb=$scratch/out/tovani_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
  echo "cpack made no $(basename "$deb"), only: $(ls "$scratch/out")" >&2
  exit 1
fi

# Every file and link of the package, with its mode and owner.
expected_files=$(sort <<LIST
lrwxrwxrwx root/root ./usr/bin/tovani -> ../$private/tovani
lrwxrwxrwx root/root ./usr/bin/tovani-render -> ../$private/tovani-render
-rwxr-xr-x root/root ./usr/$private/tovani
-rwxr-xr-x root/root ./usr/$private/stall_notice
-rwxr-xr-x root/root ./usr/$private/tovani-extension-host
-rwxr-xr-x root/root ./usr/$private/tovani-render
-rw-r--r-- root/root ./usr/$private/libtovani_preview_engine.so
-rw-r--r-- root/root ./usr/share/applications/tovani.desktop
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/tovani.svg
-rw-r--r-- root/root ./usr/share/mime/packages/tovani-project.xml
-rw-r--r-- root/root ./usr/share/metainfo/studio.wendle.tovani.metainfo.xml
-rw-r--r-- root/root ./usr/share/doc/tovani/copyright
-rw-r--r-- root/root ./usr/share/doc/tovani/changelog.gz
-rw-r--r-- root/root ./usr/share/man/man1/tovani.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/tovani-render.1.gz
LIST
)
actual_files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { line = $1 " " $2; for (i = 6; i <= NF; i++) line = line " " $i; print line }' | sort)
if [ "$actual_files" != "$expected_files" ]; then
  fail "the package's files differ from the expected ones (< expected, > packaged):"
  diff <(echo "$expected_files") <(echo "$actual_files") >&2 || true
fi

# Control fields: the field and a pattern its whole value must match.
while IFS='|' read -r field pattern; do
  value=$(dpkg-deb -f "$deb" "$field")
  [[ $value =~ $pattern ]] || fail "control field $field is '$value', not /$pattern/"
done <<FIELDS
Package|^tovani$
Version|^${version}$
Architecture|^$(dpkg --print-architecture)$
Maintainer|^[^<]+ <[^@>]+@[^>]+>$
Section|^editors$
Priority|^optional$
Description|^block-based web page editor for beginners[[:space:]]+Tovani lets beginners
Recommends|fonts-noto-color-emoji
FIELDS

# Depends: libraries that only dpkg-shlibdeps names (of the editor, the
# preview module and the extension host) and what the editor loads by name.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/ //g')
for name in libqt6core6 libqt6widgets6 libqt6webenginewidgets6 libpython3.11 libseccomp2 \
            qt6-qpa-plugins fonts-wqy-microhei; do
  grep -qx "$name" <<<"$depends" || fail "Depends lacks $name: $(dpkg-deb -f "$deb" Depends)"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
# The link in /usr/bin leads to a working program.
grep -q '<html' <<<"$("$root/usr/bin/tovani-render" --demo)" || fail "the packaged tovani-render makes no page"

appstreamcli validate --no-net "$root/usr/share/metainfo/studio.wendle.tovani.metainfo.xml" >"$scratch/appstream.log" ||
  { cat "$scratch/appstream.log" >&2; fail "the AppStream metainfo does not validate"; }

# Lintian's errors are faults Debian's tools or users would meet; its
# warnings and notes are left to whoever reads them.
if ! lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1; then
  cat "$scratch/lintian.log" >&2
  fail "lintian finds errors in the package"
fi

changelog_version=$(zcat "$root/usr/share/doc/tovani/changelog.gz" | sed -n '1s/^tovani (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] ||
  fail "the changelog's latest entry is '$changelog_version', the package $version: add an entry to packaging/changelog"

if [ "$failed" -ne 0 ]; then exit 1; fi
echo "$(basename "$deb"): files, control fields, metainfo and changelog as expected"
