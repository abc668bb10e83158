"""The machine a run measured on, and the versions of what it measured against."""

import os
import platform
import subprocess


def _first(path, prefix):
    try:
        with open(path, encoding="utf-8", errors="replace") as text:
            for line in text:
                if line.startswith(prefix):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return ""


def _output(*command):
    try:
        return subprocess.run(command, capture_output=True, text=True, timeout=30).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return ""


def _package(name):
    return _output("dpkg-query", "-W", "-f=${Version}", name)


def describe():
    memory_kib = int(_first("/proc/meminfo", "MemTotal").split()[0] or 0)
    try:
        with open("/etc/debian_version", encoding="utf-8") as version:
            debian = version.read().strip()
    except OSError:
        debian = ""
    hypervisor = next((line.split(":", 1)[1].strip() for line in _output("lscpu").splitlines()
                       if line.startswith("Hypervisor vendor")), "")
    return {
        "cpu": _first("/proc/cpuinfo", "model name"),
        "hypervisor": hypervisor,
        "cores": os.cpu_count(),
        "memory_gib": round(memory_kib / 1024 / 1024, 1),
        "kernel": platform.release(),
        "debian": debian,
        "webkitgtk": _package("libwebkit2gtk-4.1-0"),
        "gtk": _package("libgtk-3-0"),
        "chromium": _package("chromium"),
        "wine": _package("wine"),
        "xvfb": _package("xvfb"),
    }
