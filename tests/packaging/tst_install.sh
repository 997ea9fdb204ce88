#!/bin/sh
# Installs the build into a temporary prefix, checks the file list and
# validates the desktop entry and the metainfo there, then makes the Debian
# package and checks its contents and dependencies.
# Usage: tst_install.sh BUILD_DIR
set -eu
BUILD=$1
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

ID=org.vynmanager.VynManager
EXPECTED="bin/vynmanager
bin/vynctl
bin/vyn-devsim
share/applications/$ID.desktop
share/metainfo/$ID.metainfo.xml
share/icons/hicolor/scalable/apps/$ID.svg
share/man/man1/vynctl.1
share/man/man1/vyn-devsim.1"
for size in 16 24 32 48 64 128 256 512; do
    EXPECTED="$EXPECTED
share/icons/hicolor/${size}x${size}/apps/$ID.png"
done

cmake --install "$BUILD" --prefix "$TMP/usr" > "$TMP/install.log"
echo "$EXPECTED" | while read -r f; do
    [ -f "$TMP/usr/$f" ] || { echo "FAIL: not installed: $f"; echo x >> "$TMP/missing"; }
done
[ -f "$TMP/missing" ] && failures=$((failures + 1))

for size in 16 48 256; do
    file "$TMP/usr/share/icons/hicolor/${size}x${size}/apps/$ID.png" | grep -q "$size x $size" ||
        fail "icon at ${size}px has another size"
done
desktop-file-validate "$TMP/usr/share/applications/$ID.desktop" || fail "desktop entry"
appstreamcli validate --no-net --explain "$TMP/usr/share/metainfo/$ID.metainfo.xml" ||
    fail "metainfo"
for tool in vynctl vyn-devsim; do
    page="$TMP/usr/share/man/man1/$tool.1"
    grep -q '^\.SH "\?OPTIONS' "$page" || grep -q '^\.SH DESCRIPTION' "$page" || fail "$tool.1 has no sections"
    # Every long option of the help text is in the manual page.
    for opt in $(QT_QPA_PLATFORM=offscreen "$TMP/usr/bin/$tool" --help 2>&1 |
                 grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$(echo "$opt" | sed 's/-/\\\\-/g')" "$page" || grep -q -- "$opt" "$page" ||
            fail "$tool.1 lacks $opt"
    done
done

# The package, made from the same install rules.
(cd "$TMP" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$TMP/pkg" > "$TMP/cpack.log" 2>&1) ||
    { cat "$TMP/cpack.log"; fail "cpack"; }
DEB=$(ls "$TMP"/pkg/*.deb 2>/dev/null | head -n 1)
if [ -z "$DEB" ]; then
    fail "no package made"
else
    dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's|^\./usr/||' > "$TMP/contents"
    echo "$EXPECTED" | while read -r f; do
        grep -qx "$f" "$TMP/contents" || { echo "FAIL: not in the package: $f"; echo x >> "$TMP/pmissing"; }
    done
    [ -f "$TMP/pmissing" ] && failures=$((failures + 1))
    depends=$(dpkg-deb -f "$DEB" Depends)
    echo "Depends: $depends"
    for dep in libqt5quick5 libqt5widgets5 libuv1 libsqlite3-0 libicu72 libtag1v5 qml-module-qtquick-controls; do
        echo "$depends" | grep -q "$dep" || fail "package does not depend on $dep"
    done
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "install tree and package as expected"
