#!/usr/bin/env bash
# A Debian package of a build folder's install rules (prefix /usr), with the control data, checksums,
# copyright and changelog Debian asks for. Prints the package's path.
#   make-deb.sh BUILD_DIR OUT_DIR
# SK_DEB_FAST=1 compresses quickly rather than well (the tests' large sanitizer builds).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR OUT_DIR" >&2; exit 2; }
build="$(cd "$1" && pwd)"
out="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || { echo "skerryrun: no project version in $build" >&2; exit 2; }
arch="$(dpkg --print-architecture)"
maintainer="Skerryrun maintainers <maintainers@skerryrun.org>"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
root="$stage/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >/dev/null
# Debian keeps games in /usr/games; from there the assets are the same ../share/skerryrun/assets.
mv "$root/usr/bin" "$root/usr/games"
launcher="$root/usr/share/applications/org.skerryrun.Skerryrun.desktop"
sed -i 's|^Exec=/usr/bin/|Exec=/usr/games/|' "$launcher"

doc="$root/usr/share/doc/skerryrun"
mkdir -p "$doc"
cp "$here/copyright" "$doc/copyright"
when="$(date -R ${SOURCE_DATE_EPOCH:+-d "@$SOURCE_DATE_EPOCH"})"
printf 'skerryrun (%s) unstable; urgency=medium\n\n  * Built from the Skerryrun source tree.\n\n -- %s  %s\n' \
  "$version" "$maintainer" "$when" | gzip -9n > "$doc/changelog.gz"

# Ownership is root's in the package (dpkg-deb --root-owner-group); modes are set here, whatever the
# builder's umask.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root"/usr/games/*
strip --remove-section=.comment "$root"/usr/games/*  # the compiler's name, of no use installed

# The libraries the binaries link, as dpkg-shlibdeps reads them; it wants a debian/control beside it.
mkdir -p "$stage/debian"
printf 'Source: skerryrun\n\nPackage: skerryrun\nArchitecture: any\n' > "$stage/debian/control"
shlibs="$(cd "$stage" && dpkg-shlibdeps -O "${root#"$stage/"}"/usr/games/* 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"

mkdir -p "$root/DEBIAN"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/md5sums"
cat > "$root/DEBIAN/control" <<TXT
Package: skerryrun
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: ${shlibs:+$shlibs, }fonts-dejavu-core
Section: games
Priority: optional
Description: 3D arcade chase game
 Your car always drives forward over an endless plain; steer it left and
 right while police cars, helicopters and homing missiles chase and ram it.
 Pursuers that ram each other are wrecked, and wrecks during a combo pay a
 bonus. Collect coins, climb the challenge ladder and unlock cars in the
 garage.
 .
 skerryrun-sim runs the same game headless, for tests, balancing and bug
 reports.
TXT
chmod 0644 "$root/DEBIAN/control"

mkdir -p "$out"
deb="$(cd "$out" && pwd)/skerryrun_${version}_${arch}.deb"
compress=(-Zxz)
[ -z "${SK_DEB_FAST:-}" ] || compress=(-Zgzip -z1)
dpkg-deb --root-owner-group "${compress[@]}" --build "$root" "$deb" >/dev/null
echo "$deb"
