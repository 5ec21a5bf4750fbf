#!/usr/bin/python3
"""Tests of what scripts/release.sh put in the dist folder, one case per run:

  artefacts_test.py CASE --dist DIR --source DIR --work DIR --version V

CASE is one of checksums, windows-zip, windows-resources, linux-archive, deb.
Each case unpacks what it tests into a fresh folder below --work, runs what
it unpacked with bounded waits, compares whole texts and exits 0 when all
held; every difference is printed."""

import argparse
import hashlib
import os
import re
import shutil
import stat
import subprocess
import sys
import tarfile
import tempfile
import xml.etree.ElementTree as ET
import zipfile

PROGRAMS = ["linter", "hclexport", "dbprobe", "hclfmt"]
DESCRIPTIONS = {
    "linter": "tarnwick server configuration linter",
    "hclexport": "tarnwick legacy configuration exporter",
    "dbprobe": "tarnwick SQL Server connection probe",
    "hclfmt": "tarnwick server configuration formatter",
}
WINDOWS_LICENCES = ["gcc-runtime", "mingw-w64-runtime", "nlohmann-json", "utf8proc"]
LINUX_LICENCES = ["gcc-runtime", "nlohmann-json", "utf8proc"]
# The DLLs of every Windows installation; anything else would have to travel
# with the programs.
SYSTEM_DLLS = {"advapi32.dll", "bcrypt.dll", "crypt32.dll", "dnsapi.dll", "gdi32.dll", "iphlpapi.dll",
               "kernel32.dll", "msvcrt.dll", "ntdll.dll", "odbc32.dll", "ole32.dll", "oleaut32.dll",
               "rpcrt4.dll", "secur32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "userenv.dll",
               "version.dll", "ws2_32.dll", "wsock32.dll"}
# Windows 7, 8, 8.1 and 10 (11 and the server releases share these).
SUPPORTED_OS = ["{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"]
WAIT = 120  # seconds any one run may take

ESC = "\x1b"
CLOCK = re.compile(r"\[\d\d:\d\d:\d\d\]")


class Case:
    def __init__(self, args):
        self.dist = os.path.abspath(args.dist)
        self.source = os.path.abspath(args.source)
        self.version = args.version
        self.name = "tarnwick-" + args.version
        os.makedirs(args.work, exist_ok=True)
        self.work = tempfile.mkdtemp(prefix=args.case + ".", dir=os.path.abspath(args.work))
        self.failures = []

    def check(self, what, want, got):
        if want != got:
            self.failures.append(f"{what}:\n  want {want!r}\n  got  {got!r}")

    def artefact(self, suffix):
        return os.path.join(self.dist, self.name + suffix)

    def example_files(self):
        """Every file and folder of the example servers and config folders,
        relative to the archive's top folder, folders ending in "/"."""
        names = []
        for top in ("servers", "config"):
            root = os.path.join(self.source, "examples", top)
            names.append(top + "/")
            for folder, dirs, files in os.walk(root):
                rel = os.path.relpath(folder, os.path.join(self.source, "examples"))
                names += [f"{rel}/{d}/" for d in dirs]
                names += [f"{rel}/{f}" for f in files]
        return names

    def expected_entries(self, programs, licences):
        names = programs + ["README.txt", "licences/"] + [f"licences/{n}.txt" for n in licences]
        names += self.example_files()
        return sorted([self.name + "/"] + [f"{self.name}/{n}" for n in names])

    def same_examples(self, top):
        for rel in self.example_files():
            if rel.endswith("/"):
                continue
            with open(os.path.join(self.source, "examples", rel), "rb") as f:
                want = f.read()
            path = os.path.join(top, rel)
            got = open(path, "rb").read() if os.path.exists(path) else None
            self.check(f"{rel} as in examples/", want, got)

    def run(self, argv, cwd, env=None):
        """Runs argv with a bounded wait; (status, stdout, stderr) as text."""
        try:
            p = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                               timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.failures.append(f"{argv} did not end within {WAIT} s")
            return None, "", ""
        return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")

    def programs_run(self, top, command, newline, env=None):
        """In the unpacked folder `top`: -version of each program that has
        it, linter -once and hclfmt -check on the example servers folder,
        then hclexport on the example config folder and linter -once again."""
        for p in ["linter", "dbprobe", "hclfmt"]:
            # dbprobe writes standard output as the C runtime does: in text
            # mode on Windows, "\n" as "\r\n".
            end = newline if p == "dbprobe" else "\n"
            got = self.run(command(p) + ["-version"], top, env)
            self.check(f"{p} -version", (0, f"{p} {self.version}{end}", ""), got)
        line = lambda colour, tag, msg: f"{ESC}[{colour}m{tag}{ESC}[0m[TT:TT:TT] {msg:<44} \n"
        duplicate = line(31, "ERRO", "duplicate key: 'sql01-prod'")

        def lint(what, counts):
            status, out, err = self.run(command("linter") + ["-once"], top, env)
            self.check(f"linter -once {what}", (1, duplicate + line(36, "INFO", counts), ""),
                       (status, CLOCK.sub("[TT:TT:TT]", out), err))

        lint("on the example servers", "instances: 5  ag: 2  (files: 3)")
        self.check("hclfmt -check servers", (0, "", ""), self.run(command("hclfmt") + ["-check", "servers"], top, env))
        # hclexport takes no options and ignores its arguments: it converts.
        status, _, _ = self.run(command("hclexport") + ["-version"], top, env)
        self.check("hclexport -version converts the example config", 0, status)
        exported = [f for f in ("ag_names.hcl", "servers.tarnwick.hcl") if os.path.isfile(os.path.join(top, "servers", f))]
        self.check("files hclexport wrote", ["ag_names.hcl", "servers.tarnwick.hcl"], exported)
        lint("after hclexport", "instances: 9  ag: 4  (files: 5)")

    def finish(self):
        shutil.rmtree(self.work, ignore_errors=True)
        for f in self.failures:
            print("FAIL " + f)
        return 1 if self.failures else 0


def checksums(c):
    names = sorted(os.listdir(c.dist))
    wanted = sorted([f"{c.name}-windows-x64.zip", f"{c.name}-linux-x86_64.tar.gz",
                     f"libtarnwick-hcl-dev_{c.version}_amd64.deb", "SHA256SUMS"])
    c.check("the dist folder", wanted, names)
    lines = ""
    for n in [w for w in wanted if w != "SHA256SUMS"]:
        path = os.path.join(c.dist, n)
        digest = hashlib.sha256(open(path, "rb").read()).hexdigest() if os.path.exists(path) else "(missing)"
        lines += f"{digest}  {n}\n"
    sums = os.path.join(c.dist, "SHA256SUMS")
    c.check("SHA256SUMS", lines, open(sums).read() if os.path.exists(sums) else None)


def wine_env(c):
    env = dict(os.environ)
    env.setdefault("WINEPREFIX", os.path.join(c.work, "wineprefix"))
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    return env


def windows_zip(c):
    zip_path = c.artefact("-windows-x64.zip")
    with zipfile.ZipFile(zip_path) as z:
        entries = sorted(z.namelist())
        z.extractall(c.work)
    c.check("the zip's entries", c.expected_entries([p + ".exe" for p in PROGRAMS], WINDOWS_LICENCES), entries)
    top = os.path.join(c.work, c.name)
    c.same_examples(top)
    readme = open(os.path.join(top, "README.txt"), "rb").read()
    c.check("README.txt's first line", f"tarnwick configuration tools {c.version} for Windows (64-bit)\r\n".encode(),
            readme[:readme.find(b"\n") + 1])
    c.check("README.txt has CRLF line ends only", readme.count(b"\n"), readme.count(b"\r\n"))
    env = wine_env(c)
    # wine's server and background processes are started first with no
    # output attached: started by a run, they would hold its pipes open after
    # it ended, and a new prefix's notes would mix with its output.
    try:
        for ready in (["wineserver", "-p"], ["wine", "wineboot", "-i"]):
            subprocess.run(ready, cwd=c.work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=WAIT)
        c.programs_run(top, lambda p: ["wine", p + ".exe"], "\r\n", env)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=WAIT)


def windows_resources(c):
    import pefile  # python3-pefile

    numbers = [int(n) for n in re.match(r"(\d+)\.(\d+)\.(\d+)", c.version).groups()]
    with zipfile.ZipFile(c.artefact("-windows-x64.zip")) as z:
        for p in PROGRAMS:
            pe = pefile.PE(data=z.read(f"{c.name}/{p}.exe"))
            strings = {}
            for group in getattr(pe, "FileInfo", []):
                for info in group:
                    for table in getattr(info, "StringTable", []):
                        strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
            c.check(f"{p}.exe version strings", {
                "FileDescription": DESCRIPTIONS[p], "FileVersion": c.version, "InternalName": p,
                "OriginalFilename": p + ".exe", "ProductName": "tarnwick", "ProductVersion": c.version}, strings)
            fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
            want_ms, want_ls = (numbers[0] << 16) | numbers[1], numbers[2] << 16
            c.check(f"{p}.exe fixed file and product version",
                    (want_ms, want_ls, want_ms, want_ls, 0x40004, 1),
                    (fixed.FileVersionMS, fixed.FileVersionLS, fixed.ProductVersionMS, fixed.ProductVersionLS,
                     fixed.FileOS, fixed.FileType) if fixed else None)
            c.check(f"{p}.exe manifest", (p, "UTF-8", "true", SUPPORTED_OS), manifest_settings(pe))
            imports = sorted(e.dll.decode().lower() for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
            c.check(f"{p}.exe imports only system DLLs", [], [d for d in imports if d not in SYSTEM_DLLS])
            c.check(f"{p}.exe imports the C runtime and kernel32", True,
                    {"kernel32.dll", "msvcrt.dll"} <= set(imports))


def manifest_settings(pe):
    """(program, active code page, long path awareness, supported OS ids) of
    the manifest resource, or None when there is none."""
    import pefile

    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in resources.entries if resources else []:
        if kind.id != pefile.RESOURCE_TYPE["RT_MANIFEST"]:
            continue
        data = kind.directory.entries[0].directory.entries[0].data.struct
        xml = pe.get_data(data.OffsetToData, data.Size)
        root = ET.fromstring(xml)
        ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
              "c": "urn:schemas-microsoft-com:compatibility.v1",
              "s16": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
              "s19": "http://schemas.microsoft.com/SMI/2019/WindowsSettings"}
        name = root.find("v1:assemblyIdentity", ns).get("name").removeprefix("tarnwick.")
        settings = root.find("v3:application/v3:windowsSettings", ns)
        return (name, settings.findtext("s19:activeCodePage", None, ns), settings.findtext("s16:longPathAware", None, ns),
                [o.get("Id") for o in root.findall("c:compatibility/c:application/c:supportedOS", ns)])
    return None


def linux_archive(c):
    with tarfile.open(c.artefact("-linux-x86_64.tar.gz")) as t:
        members = t.getmembers()
        t.extractall(c.work)
    entries = sorted(m.name + ("/" if m.isdir() else "") for m in members)
    c.check("the archive's entries", c.expected_entries(PROGRAMS, LINUX_LICENCES), entries)
    c.check("owners", {(0, 0)}, {(m.uid, m.gid) for m in members})
    c.check("one date for every entry", 1, len({m.mtime for m in members}))
    c.check("executable modes", {p: 0o755 for p in PROGRAMS},
            {m.name.split("/")[-1]: stat.S_IMODE(m.mode) for m in members if m.name.split("/")[-1] in PROGRAMS})
    top = os.path.join(c.work, c.name)
    c.same_examples(top)
    readme = open(os.path.join(top, "README.txt")).read()
    c.check("README.txt's first line", f"tarnwick configuration tools {c.version} for Linux (x86-64)",
            readme.split("\n")[0])
    # Every shared library a program needs is named in the README.
    listed = set(re.findall(r"^  (\S+\.so\S*) +Debian package \S+$", readme, re.M))
    needed = set()
    for p in PROGRAMS:
        dump = subprocess.run(["objdump", "-p", os.path.join(top, p)], capture_output=True, text=True,
                              timeout=WAIT).stdout
        needed |= set(re.findall(r"^\s*NEEDED\s+(\S+)$", dump, re.M))
    c.check("shared libraries listed in README.txt", sorted(needed), sorted(listed))
    c.programs_run(top, lambda p: ["./" + p], "\n")


def deb(c):
    path = os.path.join(c.dist, f"libtarnwick-hcl-dev_{c.version}_amd64.deb")
    fields = subprocess.run(["dpkg-deb", "-f", path, "Package", "Version", "Architecture", "Section"],
                            capture_output=True, text=True, timeout=WAIT).stdout
    c.check("package fields",
            f"Package: libtarnwick-hcl-dev\nVersion: {c.version}\nArchitecture: amd64\nSection: libdevel\n", fields)
    root = os.path.join(c.work, "root")
    subprocess.run(["dpkg-deb", "-x", path, root], check=True, timeout=WAIT)
    tops = sorted(os.listdir(root))
    c.check("the package installs below /usr alone", ["usr"], tops)
    for rel in ["usr/lib/cmake/tarnwick_hcl/tarnwick_hclConfig.cmake",
                "usr/lib/cmake/tarnwick_hcl/tarnwick_hclConfigVersion.cmake",
                "usr/lib/libtw_hcl_syntax.a", "usr/include/hcl/parse.h", "usr/include/hcl/result.h"]:
        c.check(f"/{rel} in the package", True, os.path.isfile(os.path.join(root, rel)))
    c.check("the package's headers are the library's folder alone", ["hcl"],
            sorted(os.listdir(os.path.join(root, "usr", "include"))))
    # The consumer example, built against the unpacked package alone.
    got = c.run(["cmake", "-DPREFIX=" + os.path.join(root, "usr"),
                 "-DEXAMPLE_DIR=" + os.path.join(c.source, "examples", "hcl-consumer"),
                 "-DWORK_DIR=" + os.path.join(c.work, "consumer"), "-DGENERATOR=Ninja",
                 "-DCXX=" + shutil.which("c++"), "-DPROGRAM=hcl_consumer",
                 "-P", os.path.join(c.source, "src", "hcl", "consumer_test.cmake")], c.work)
    if got[0] != 0:
        c.failures.append("examples/hcl-consumer against the package:\n" + got[1] + got[2])


CASES = {"checksums": checksums, "windows-zip": windows_zip, "windows-resources": windows_resources,
         "linux-archive": linux_archive, "deb": deb}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--dist", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    c = Case(args)
    try:
        CASES[args.case](c)
    except Exception as e:  # an artefact that is missing or malformed
        c.failures.append(f"{type(e).__name__}: {e}")
    return c.finish()


if __name__ == "__main__":
    sys.exit(main())
