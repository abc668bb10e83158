#!/usr/bin/env python3
"""Tests of the RPM package of the Linux client.

    rpm_test.py contents --folder BUILD --version V
    rpm_test.py install --folder BUILD --version V

The packages are BUILD/orvanekf-V-1.ARCH.rpm and, beside it, the Debian package that the same
install rules make (deb_test.py).

contents  what rpm shows of the package: the same files as the .deb (but Debian's lintian
          overrides) with the same modes, owner and link, the settings example and the
          autostart entry as %config(noreplace) and nothing else as a config file, the
          libraries found in the binary and the Fedora packages named for what is not.
install   installs the package into a scratch root with `rpm --root` (never into /; --nodeps,
          since that root has no other packages), checks the installed files against the
          package and rpm's own verification, and erases it again: an edited config file is
          kept as .rpmsave, everything else goes. It needs root (rpm changes root for its
          work) and is skipped otherwise.

Exit status: 0 passed, 1 failed, 77 skipped.
"""
import argparse
import os
import pathlib
import shutil
import sys
import tempfile

import deb_test
from deb_test import CONFFILES, run
from orvanekf_test.checks import SKIPPED, Failure, check

PACKAGE = "orvanekf"
# Debian's alone: lintian reads it, and no RPM-based system has lintian.
DEBIAN_ONLY = {"usr/share/lintian/overrides/orvanekf"}
# Folders the package owns; every other folder on its paths belongs to the file system, the
# icon theme or the manual.
OWNED_FOLDERS = {"etc/orvanekf", "opt/orvanekf", "opt/orvanekf/web-process",
                 "usr/share/doc/orvanekf"}
# The sonames rpmbuild must have found in the binary: the libraries the .deb depends on.
LINKED_LIBRARIES = ("libc.so.6", "libstdc++.so.6", "libgtk-3.so.0", "libwebkit2gtk-4.1.so.0",
                    "libcurl.so.4", "libpulse.so.0", "libpulse-mainloop-glib.so.0",
                    "libglib-2.0.so.0",
                    "libsystemd.so.0", "libX11.so.6")
# Fedora's names for what rpmbuild cannot see: the icon theme that owns the icons' folders, and
# the spell checking's English dictionary (found at run time, hence only recommended; openSUSE
# names it myspell-en_US).
REQUIRED_PACKAGES = ("hicolor-icon-theme",)
RECOMMENDED_PACKAGES = ("(hunspell-en-US or myspell-en_US)",)
FIELDS = "[%{FILENAMES}\t%{FILEMODES:perms}\t%{FILEFLAGS:fflags}\t%{FILELINKTOS}\t" \
         "%{FILEUSERNAME}/%{FILEGROUPNAME}\n]"


def rpm_entries(rpm):
    """{path: (kind, mode or link target)} and {path: flags} of the package's files."""
    entries, flags = {}, {}
    for line in run("rpm", "-qp", "--qf", FIELDS, rpm).stdout.splitlines():
        name, mode, fflags, target, owner = line.split("\t")
        name = name.lstrip("/")
        check(owner == "root/root", f"{name} belongs to {owner}, not root/root")
        if mode[0] == "l":
            entries[name] = ("l", target)
        elif mode[0] == "d":
            entries[name + "/"] = ("d", mode[1:])
        else:
            entries[name] = (mode[0], mode[1:])
        flags[name] = fflags
    return entries, flags


def expected_entries():
    """The .deb's entries without Debian's files and without the folders others own."""
    return {path: entry for path, entry in deb_test.expected_entries().items()
            if path not in DEBIAN_ONLY
            and (entry[0] != "d" or path.rstrip("/") in OWNED_FOLDERS)}


def check_contents(args):
    entries, flags = rpm_entries(args.rpm)
    expected = expected_entries()
    differences = [f"  {path}: {entries.get(path)} in the package, {expected.get(path)} expected"
                   for path in sorted(set(entries) | set(expected))
                   if entries.get(path) != expected.get(path)]
    check(not differences, "the package's files differ:\n" + "\n".join(differences))

    # The .deb that the same rules made holds the same files, with the same bytes.
    deb_files = {name for name in deb_test.listed_entries(args.deb)
                 if not name.endswith("/")} - DEBIAN_ONLY
    rpm_files = {name for name in entries if not name.endswith("/")}
    check(deb_files == rpm_files, f"the .deb and the .rpm differ: only in the .deb "
                                  f"{sorted(deb_files - rpm_files)}, only in the .rpm "
                                  f"{sorted(rpm_files - deb_files)}")

    configs = sorted(name for name, fflags in flags.items() if "c" in fflags)
    check(configs == sorted(c[1:] for c in CONFFILES),
          f"the config files are {configs}, not {CONFFILES}")
    for name in configs:
        check("n" in flags[name], f"{name} is a config file but not noreplace ({flags[name]})")
    listed_configs = run("rpm", "-qpc", args.rpm).stdout.split()
    check(sorted(listed_configs) == sorted(CONFFILES), f"rpm -qpc lists {listed_configs}")

    requires = run("rpm", "-qp", "--requires", args.rpm).stdout.split("\n")
    for library in LINKED_LIBRARIES:
        check(any(line.startswith(f"{library}()") for line in requires),
              f"the package does not require {library}: {requires}")
    for package in REQUIRED_PACKAGES:
        check(package in requires, f"the package does not require {package}")
    recommends = run("rpm", "-qp", "--recommends", args.rpm).stdout.splitlines()
    check(sorted(recommends) == sorted(RECOMMENDED_PACKAGES),
          f"the package recommends {recommends}, not {RECOMMENDED_PACKAGES}")
    info = run("rpm", "-qp", "--qf", "%{NAME} %{VERSION} %{DESCRIPTION}", args.rpm).stdout
    check(info.startswith(f"{PACKAGE} {args.version} "), f"name and version: {info[:60]!r}")
    check(deb_test.LOGIN_CAPTION in info, "the description does not name the client")
    print(f"{args.rpm}: {os.path.getsize(args.rpm)} bytes, {len(entries)} entries")
    return 0


def check_install(args):
    if os.geteuid() != 0:
        print("rpm --root changes root, which needs root: skipped")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="orvanekf-rpm-root.") as root, \
            tempfile.TemporaryDirectory(prefix="orvanekf-deb.") as unpacked:
        # The database inside the scratch root (Debian's rpm keeps its own under ~/.rpmdb).
        rpm = ("rpm", "--root", root, "--dbpath", "/var/lib/rpm")
        run(*rpm, "--initdb")
        run(*rpm, "--nodeps", "-i", os.path.abspath(args.rpm))
        check(run(*rpm, "-q", PACKAGE).stdout.strip() == f"{PACKAGE}-{args.version}-1."
              f"{run('rpm', '-qp', '--qf', '%{ARCH}', args.rpm).stdout}",
              f"{PACKAGE} is not installed in the scratch root")
        verify = run(*rpm, "-V", "--nodeps", PACKAGE, check=False)
        check(verify.returncode == 0 and not verify.stdout.strip(),
              f"rpm -V finds the installed files changed:\n{verify.stdout}{verify.stderr}")
        installed_configs = run(*rpm, "-qc", PACKAGE).stdout.split()
        check(sorted(installed_configs) == sorted(CONFFILES),
              f"the installed config files are {installed_configs}")

        # The installed files are the .deb's, byte for byte, and the link points into the root.
        run("dpkg-deb", "-x", args.deb, unpacked)
        root_path, unpacked_path = pathlib.Path(root), pathlib.Path(unpacked)
        for name, (kind, _) in expected_entries().items():
            if kind == "-":
                check((root_path / name).read_bytes() == (unpacked_path / name).read_bytes(),
                      f"the installed {name} is not the .deb's")
        check(os.readlink(root_path / "usr/bin/orvanekf") == "/opt/orvanekf/Orvanekf",
              "the installed /usr/bin/orvanekf does not link to the client")

        # An administrator's edit outlives the package, as rpm does with a changed config file;
        # an unchanged one goes with the rest.
        settings = root_path / CONFFILES[0][1:]
        edited = settings.read_text(encoding="utf-8").replace(";Address=", "Address=")
        settings.write_text(edited, encoding="utf-8")
        run(*rpm, "-e", PACKAGE)
        check(run(*rpm, "-q", PACKAGE, check=False).returncode != 0,
              f"{PACKAGE} is still installed after rpm -e")
        saved = settings.with_name(settings.name + ".rpmsave")
        check(saved.exists() and saved.read_text(encoding="utf-8") == edited,
              f"the edited {CONFFILES[0]} was not kept as {saved.name}")
        left = sorted(str(path.relative_to(root_path)) for path in root_path.rglob("*")
                      if path.is_file() and path != saved
                      and not str(path.relative_to(root_path)).startswith("var/lib/rpm/"))
        check(not left, f"rpm -e left files behind: {left}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("check", choices=("contents", "install"))
    parser.add_argument("--folder", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    if not shutil.which("rpm"):
        print("rpm is not installed (scripts/install-deps.sh package): skipped")
        return SKIPPED
    machine = run("rpm", "--eval", "%{_arch}").stdout.strip()
    architecture = run("dpkg", "--print-architecture").stdout.strip()
    args.rpm = os.path.join(args.folder, f"{PACKAGE}-{args.version}-1.{machine}.rpm")
    args.deb = os.path.join(args.folder, f"{PACKAGE}_{args.version}_{architecture}.deb")
    for package in (args.rpm, args.deb):
        if not os.path.exists(package):
            print(f"{package} is missing: the package was not built", file=sys.stderr)
            return 1
    try:
        if args.check == "contents":
            return check_contents(args)
        return check_install(args)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
