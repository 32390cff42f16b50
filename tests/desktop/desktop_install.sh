#!/usr/bin/env bash
# Installs the editor into a scratch prefix and checks its desktop files:
# the entry validates, and with the XDG folders pointing into the prefix a
# .brick file is of type application/x-tovani-project, which opens in Tovani.
#   desktop_install.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
share=$scratch/prefix/share

desktop-file-validate "$share/applications/tovani.desktop"
test -s "$share/icons/hicolor/scalable/apps/tovani.svg"

update-mime-database "$share/mime"
update-desktop-database "$share/applications"
grep -q '^application/x-tovani-project=.*tovani.desktop' "$share/applications/mimeinfo.cache"
grep -q 'application/x-tovani-project' "$share/mime/globs2"

export XDG_DATA_HOME=$share XDG_DATA_DIRS=$share XDG_CONFIG_HOME=$scratch/config XDG_CONFIG_DIRS=$scratch/config
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
default=$(xdg-mime query default application/x-tovani-project)
if [ "$default" != "tovani.desktop" ]; then
  echo "xdg-mime names '$default' for application/x-tovani-project, not tovani.desktop" >&2
  exit 1
fi
echo "desktop files: valid, .brick opens in $default"
