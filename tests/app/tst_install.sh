#!/usr/bin/env bash
# Installs the build into a scratch folder and builds the Debian package from
# it: the programs, the menu entry and every icon size are where a desktop
# looks for them, the package names what it needs, and the programs taken
# out of the package start and create a café.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'; }

check_tree() {
  local root=$1
  for f in bin/quillmark bin/quillmark-admin share/applications/quillmark.desktop \
           share/icons/hicolor/scalable/apps/quillmark.svg; do
    [ -e "$root/$f" ] || fail "$f is not installed under $root"
  done
  for size in 16 24 32 48 64 128 256; do
    local png="$root/share/icons/hicolor/${size}x${size}/apps/quillmark.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    [ "$(png_size "$png")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(png_size "$png")"
  done
  [ -f "$root/share/doc/quillmark/copyright" ] || fail "no copyright file"
  gzip -t "$root/share/doc/quillmark/changelog.gz" || fail "no changelog"
  for page in quillmark quillmark-admin; do
    zcat "$root/share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} 1" || fail "no manual page for $page"
  done
  desktop-file-validate "$root/share/applications/quillmark.desktop" || fail "the menu entry is not valid"
  grep -qx 'Exec=quillmark' "$root/share/applications/quillmark.desktop" || fail "the menu entry does not start quillmark"
  grep -qx 'Icon=quillmark' "$root/share/applications/quillmark.desktop" || fail "the menu entry has not the icon"
  # Answered without a display.
  [ "$(env -u DISPLAY -u QT_QPA_PLATFORM "$root/bin/quillmark" --version)" = "quillmark $version" ] || fail "quillmark --version"
  [ "$("$root/bin/quillmark-admin" --version)" = "quillmark-admin $version" ] || fail "quillmark-admin --version"
}

cmake --install "$build" --prefix "$work/usr" >/dev/null
check_tree "$work/usr"

(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null) || fail "cpack could not build the package"
deb=$(ls "$work"/pkg/quillmark_"$version"_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6sql6-sqlite libqt6sql6-psql libqt6widgets6 libqt6charts6 libsodium23 libxlsxwriter; do
  [[ "$depends" == *"$need"* ]] || fail "the package does not depend on $need: $depends"
done
[[ "$(dpkg-deb -f "$deb" Recommends)" == *postgresql-client* ]] || fail "the package does not recommend postgresql-client"
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root/usr"
for program in quillmark quillmark-admin; do
  ! readelf -S "$work/root/usr/bin/$program" | grep -q '\.symtab' || fail "$program is not stripped"
done

QUILLMARK_HOME="$work/home" "$work/root/usr/bin/quillmark-admin" create --data-source "$work/cafe.sqlite" \
  --user-password till --admin-password boss --demo >/dev/null || fail "the packaged quillmark-admin cannot create a cafe"
echo "PASS: installed tree and package"
