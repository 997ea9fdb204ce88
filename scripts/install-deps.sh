#!/bin/sh
# Installs the Debian 12 packages needed to build, run and test VYN Manager.
# Only missing packages are installed, so a prepared machine pays nothing.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
qtbase5-dev qtdeclarative5-dev qttools5-dev qttools5-dev-tools
qml-module-qtquick-controls qml-module-qtquick-dialogs
qml-module-qtquick-layouts qml-module-qtquick-localstorage qml-module-qttest
qml-module-qtquick-window2 qml-module-qt-labs-settings
libqt5sql5-sqlite libuv1-dev libsqlite3-dev libtag1-dev libicu-dev
xvfb xauth iproute2 util-linux sqlite3 xdotool x11-utils libxcb1-dev
librsvg2-bin help2man desktop-file-utils appstream dpkg-dev file
libcpp-httplib-dev libqrencode-dev chromium chromium-driver python3-selenium
poppler-utils fonts-dejavu-core"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
