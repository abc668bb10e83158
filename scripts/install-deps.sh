#!/usr/bin/env bash
# Installs the Debian packages that a part of the build needs, and nothing when they are there.
# Usage: scripts/install-deps.sh sim|linux|e2e|win32|bench|package|fuzz ...
set -euo pipefail

packages=()
for part in "$@"; do
    case "$part" in
    sim) packages+=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
                    clang-format python3) ;;
    # The GTK tests' spell checking needs the English dictionary that the packages recommend.
    linux) packages+=(build-essential cmake pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev
                      libcurl4-openssl-dev libssl-dev libgstreamer1.0-dev gstreamer1.0-plugins-base
                      gstreamer1.0-plugins-good libsystemd-dev libcpp-httplib-dev libsqlite3-dev
                      libsodium-dev libgtest-dev libgmock-dev hunspell-en-us) ;;
    # The proxy scenario's desktop settings: GNOME's proxy schema and glib-networking's GNOME
    # proxy resolver, which the client's browsers and poll ask.
    e2e) packages+=(xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick dbus-x11
                    dbus-daemon jwm fonts-wqy-microhei pulseaudio pulseaudio-utils
                    gstreamer1.0-pulseaudio python3 python3-gi curl xfce4-panel xfconf
                    gsettings-desktop-schemas glib-networking) ;;
    win32) packages+=(g++-mingw-w64-i686 cmake zip) ;;
    # The fuzz harnesses: clang with libFuzzer's runtime (libclang-rt-14-dev holds it, with the
    # sanitizers' runtimes).
    fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    # The packages: dpkg-shlibdeps and lintian for the .deb, desktop-file-validate for its
    # desktop entries, rpm for CPack's RPM generator and the .rpm's checks, wmctrl to close the
    # installed client's window as its close box does, NSIS for the Windows installer, wixl
    # and msitools (msiinfo, msibuild) for the MSI.
    package) packages+=(dpkg-dev lintian desktop-file-utils rpm wmctrl nsis wixl msitools) ;;
    # The benchmarks' references (Chromium), their eyes on the X server (python3-xlib), the
    # loopback capture of the polls (tcpdump), the plots (python3-matplotlib), and objdump for
    # the Win32 executable's imports.
    bench) packages+=(chromium python3-xlib python3-matplotlib tcpdump binutils-mingw-w64-i686) ;;
    *) echo "install-deps: unknown part '$part'" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
