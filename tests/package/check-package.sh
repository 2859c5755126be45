#!/usr/bin/env bash
# Builds the Debian package from a finished build folder and reads it back:
# every file an installation needs is in it, the desktop entry starts a
# program the package holds, the icons are PNGs of their sizes, the
# AppStream metainfo validates, and the dependencies were computed from the
# programs' libraries. Usage: check-package.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "check-package: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
shopt -s nullglob
debs=("$work"/out/kelo_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one kelo_*.deb, found: ${debs[*]:-none}"
deb=${debs[0]}
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"

dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
expected=(
  /usr/bin/kelo
  /usr/bin/kelo-cli
  /usr/bin/sitesim
  /usr/share/applications/kelo.desktop
  /usr/share/icons/hicolor/scalable/apps/kelo.svg
  /usr/share/metainfo/app.kelo.Kelo.metainfo.xml
  /usr/share/man/man1/kelo-cli.1.gz
  /usr/share/man/man1/sitesim.1.gz
  /usr/share/kelo/welcome.htm
  # Kelo's systemd user units (/usr/lib/systemd/user/*.service) go here too.
)
sizes=(16 22 24 32 48 64 128 256)
for side in "${sizes[@]}"; do expected+=("/usr/share/icons/hicolor/${side}x${side}/apps/kelo.png"); done
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/contents" || fail "$path is not in the package"
done
# Only what an installation needs: no build or test programs.
if grep -E '^/usr/bin/.' "$work/contents" | grep -vxE '/usr/bin/(kelo|kelo-cli|sitesim)'; then
  fail "programs beyond kelo, kelo-cli and sitesim are in the package"
fi

control() { dpkg-deb --field "$deb" "$1"; }
[ "$(control Package)" = kelo ] || fail "package name is $(control Package)"
[ "$(control Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture is $(control Architecture)"
depends=$(control Depends)
echo "depends: $depends"
# The package names among the dependencies, versions left off.
has_dependency() { tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qxF "$1"; }
# Computed from the programs' libraries, not written by hand.
for library in libqt6webenginecore6 libqt6widgets6 libcurl4 libc6 libstdc++6; do
  has_dependency "$library" || fail "$library is not among the dependencies"
done
# Loaded by Qt at run time, which no linking shows.
for runtime in libqt6svg6 libqt6webenginecore6-bin fonts-ipafont-gothic; do
  has_dependency "$runtime" || fail "$runtime is not among the dependencies"
done

dpkg-deb --extract "$deb" "$work/root"
root=$work/root
[ -x "$root/usr/bin/kelo" ] || fail "kelo is not executable"

# The desktop entry starts a program of the package, with the package's icon.
entry=$root/usr/share/applications/kelo.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
program=${exec_line%% *}
[ -x "$root/usr/bin/$program" ] || fail "the desktop entry's Exec=$exec_line names no program of the package"
[ "$(sed -n 's/^Icon=//p' "$entry")" = kelo ] || fail "the desktop entry's icon is not kelo"
desktop-file-validate "$entry"

# Each PNG is square at its folder's size (the width and height of the
# header's IHDR chunk, big-endian, at bytes 16 to 23).
for side in "${sizes[@]}"; do
  png=$root/usr/share/icons/hicolor/${side}x${side}/apps/kelo.png
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$width" = "$side" ] && [ "$height" = "$side" ] || fail "$png is ${width}x${height}"
done

appstreamcli validate --no-net "$root/usr/share/metainfo/app.kelo.Kelo.metainfo.xml"

for page in kelo-cli sitesim; do
  gzip -t "$root/usr/share/man/man1/$page.1.gz" || fail "$page.1.gz is not gzip"
  zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} 1" ||
    fail "$page.1.gz is not a section 1 manual page"
done
echo "check-package: the package holds what an installation needs"
