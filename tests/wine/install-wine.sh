#!/bin/sh
# Installs what the Wine tests need: Debian's wine with its 32-bit half (i386 multiarch), a
# display server and a Chinese locale. Wine's ANSI code page follows the Unix locale, and the
# agents' own code page, 936, needs zh_CN. Safe to run again: it only installs what is missing.
set -eu

APT="apt-get -o DPkg::Lock::Timeout=600"
export DEBIAN_FRONTEND=noninteractive

have_all() {
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || return 1
    done
}

PACKAGES="wine wine32:i386 wine64 xvfb locales python3"
if ! have_all $PACKAGES; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    $APT update
    $APT install -y --no-install-recommends $PACKAGES
fi

if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    if ! grep -qx 'zh_CN.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
    fi
    locale-gen
fi
