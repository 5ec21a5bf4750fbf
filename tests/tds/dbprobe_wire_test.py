#!/usr/bin/python3
"""End-to-end tests of dbprobe over a real TDS connection.

Copies the dbprobe binary into a fresh folder, sets up a throw-away Kerberos
realm on 127.0.0.1 (so that the integrated login works), and runs the
binary against the TDS test server in every case of the table below. Prints
one line per case and exits non-zero when any case fails.

With --wine the binary is the Windows build, run under wine (WINEPREFIX
from the environment, a throw-away prefix): the Windows ODBC driver manager
of wine hands the connection to the host's unixODBC, where a test
odbcinst.ini registers the FreeTDS driver under a name that the driver
choice ranks, and the registry of the prefix lists that name for as long as
the test runs. Only the main rows run that way.

usage: dbprobe_wire_test.py [--wine] path/to/dbprobe
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kdc  # noqa: E402
from tds_process import TdsServer  # noqa: E402

import glob  # noqa: E402

STAMP = re.compile(r"^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} ")
RUN_LIMIT = 30
UNREACHABLE = ("08S01: [FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or "
               "does not exist (20009); 08001: [FreeTDS][SQL Server]Unable to connect to data source")

UNKNOWN_HOST = ("08001: [FreeTDS][SQL Server]Unable to connect to data source; 01000: [FreeTDS][SQL "
                "Server]Unknown host machine name. (20013)")


def cases(port, closed):
    fqdn = "127.0.0.1,%d" % port
    head = ["fqdn: %s\n" % fqdn,
            "connection string: sqlserver://127.0.0.1:%d?app+name=dbprobe.exe\n" % port]
    # A port held closed for the whole run, so no other test can open it.
    closed_fqdn = "127.0.0.1,%d" % closed
    closed_head = ["fqdn: %s\n" % closed_fqdn,
                   "connection string: sqlserver://127.0.0.1:%d?app+name=dbprobe.exe\n" % closed]
    name = "@@SERVERNAME: TESTSRV\\SQL2022\n"
    # (name, server options or None for no server, arguments, status, lines);
    # a name starting with "no route" runs in a private network namespace.
    return [
        ("normal run, extra argument ignored", [], [fqdn, "extra"], 0,
         head + [name, "auth: 'KERBEROS';  encrypt: 'FALSE';  interface: '';  version: 7\n"]),
        ("no argument", None, [], 2, ["usage: dbprobe.exe fqdn\n"]),
        ("empty argument", None, ["", "db01"], 2, ["usage: dbprobe.exe fqdn\n"]),
        ("a bad option value is a usage error", None, ["-parallel=x", "-config"], 2,
         ["-parallel=x: want 1 to 256\n"]),
        ("-timeout goes with -config", None, ["-timeout=5", fqdn], 2, ["-timeout=S goes with -config\n"]),
        # Names that would connect somewhere else: refused before any
        # connection.
        ("a port out of range is refused", None, ["127.0.0.1,99999"], 1,
         ["fqdn: 127.0.0.1,99999\n",
          "connection string: sqlserver://127.0.0.1:99999?app+name=dbprobe.exe\n",
          "server name \"127.0.0.1,99999\": invalid port \"99999\": want 1 to 65535\n"]),
        ("no computer name is refused", None, [",%d" % port], 1,
         ["fqdn: ,%d\n" % port,
          "connection string: sqlserver://%d?app+name=dbprobe.exe\n" % port,
          "server name \",%d\": no computer name before \",\"\n" % port]),
        ("an address with colons is refused", None, ["::1,%d" % port], 1,
         ["fqdn: ::1,%d\n" % port,
          "connection string: sqlserver://1:%d?app+name=dbprobe.exe\n" % port,
          "server name \"::1,%d\": no computer name before \":\"\n" % port]),
        ("two ports are refused", None, ["127.0.0.1,%d,5" % port], 1,
         ["fqdn: 127.0.0.1,%d,5\n" % port,
          "connection string: sqlserver://127.0.0.1:5/%d?app+name=dbprobe.exe\n" % port,
          "server name \"127.0.0.1,%d,5\": the instance \"%d\" is a number; the port comes once, last\n" % (
              port, port)]),
        ("open refuses a value the driver cannot take", None, ["127.0.0.1\\a}b"], 1,
         ["fqdn: 127.0.0.1\\a}b\n",
          "connection string: sqlserver://127.0.0.1/a%7Db?app+name=dbprobe.exe\n",
          "sql.open: the instance holds \"}\", which the FreeTDS driver cannot take\n"]),
        ("nothing listening", None, [closed_fqdn], 1, closed_head + [UNREACHABLE + "\n"]),
        ("server name outside ASCII", None, ["s\u00e9rveur\\\u00c9T\u00c9"], 1,
         ["fqdn: s\u00e9rveur\\\u00c9T\u00c9\n",
          "connection string: sqlserver://s%C3%A9rveur/%C3%89T%C3%89?app+name=dbprobe.exe\n",
          UNKNOWN_HOST + "\n"]),
        ("no route to the server", None, [fqdn], 1,
         head + ["connect 127.0.0.1:%d: network is unreachable\n" % port]),
        ("server drops the connection after PRELOGIN", ["--drop-after-prelogin"], [fqdn], 1,
         head + ["08001: [FreeTDS][SQL Server]Unable to connect to data source; 01000: [FreeTDS][SQL "
                 "Server]Adaptive Server connection failed (20002)\n"]),
        ("login refused", ["--refuse-login"], [fqdn], 1,
         head + ["42000: [FreeTDS][SQL Server]Login failed for user 'prober@TARNWICK.TEST'. (18456); "
                 "08001: [FreeTDS][SQL Server]Unable to connect to data source\n"]),
        ("first query fails", ["--query-error", "first"], [fqdn], 1,
         head + ["42000: [FreeTDS][SQL Server]The first query fails on this test server. (50000)\n"]),
        ("first query finds no row", ["--no-row", "first"], [fqdn], 1,
         head + ["the query returned no row\n"]),
        ("server name is NULL", ["--null", "servername"], [fqdn], 1,
         head + ["column 0 is NULL and cannot be read into text\n"]),
        ("second query fails", ["--query-error", "second"], [fqdn], 1,
         head + [name, "42000: [FreeTDS][SQL Server]The second query fails on this test server. (50000)\n"]),
        ("second query finds no row", ["--no-row", "second"], [fqdn], 1,
         head + [name, "the query returned no row\n"]),
        ("auth_scheme is NULL", ["--null", "auth_scheme"], [fqdn], 1,
         head + [name, "column 0 (\"auth_scheme\") is NULL and cannot be read into text\n"]),
        ("client_version is NULL", ["--null", "client_version"], [fqdn], 1,
         head + [name, "column 1 (\"client_version\") is NULL and cannot be read into a 64-bit integer\n"]),
        ("client_interface_name is NULL", ["--null", "client_interface_name"], [fqdn], 1,
         head + [name, "column 2 (\"client_interface_name\") is NULL and cannot be read into text\n"]),
        ("encrypt_option is NULL", ["--null", "encrypt_option"], [fqdn], 1,
         head + [name, "column 3 (\"encrypt_option\") is NULL and cannot be read into text\n"]),
    ]


def wine_cases(rows):
    """The main rows, as the Windows build under wine gives them."""
    out = []
    for title, options, args, status, lines in rows:
        if title not in WINE_ROWS:
            continue
        if title == "nothing listening":
            # The connection string of the Windows drivers names no TDS
            # version; left to choose, FreeTDS tries a second one and reports
            # the refused connection twice.
            lines = lines[:2] + [UNREACHABLE.replace("; ", "; " + UNREACHABLE.split("; ")[0] + "; ", 1) + "\n"]
        elif title == "server name outside ASCII":
            lines = lines[:2] + [UNREACHABLE.split("; ")[0] + "; " + UNKNOWN_HOST + "\n"]
        elif title == "no route to the server":
            # Wine answers the routing-table query in its device service, which
            # lives in the network namespace of the wineserver. With a
            # wineserver already running outside the test's namespace the check
            # sees the host's routes, and the driver's own connect, refused at
            # once inside the namespace, ends the run; without one, the check
            # itself ends it. Either way the run ends at once with status 1.
            refused = UNREACHABLE.replace("; ", "; " + UNREACHABLE.split("; ")[0] + "; ", 1)
            lines = (lines, lines[:2] + [refused + "\n"])
        out.append((title, options, args, status, lines))
    return out


class Server(TdsServer):
    """The TDS test server on a fixed port, stopped on every way out."""


def split_lines(text):
    """The lines of standard error, each checked for and stripped of its date and time."""
    out = []
    for line in text.splitlines(keepends=True):
        if not STAMP.match(line):
            out.append("<no date and time> " + line)
        else:
            out.append(STAMP.sub("", line, count=1))
    return out


# The rows that also run against the Windows build under wine.
WINE_ROWS = ["normal run, extra argument ignored", "client_version is NULL", "login refused",
             "nothing listening", "no route to the server", "server name outside ASCII"]
# The name under which the test registers the FreeTDS driver for wine.
WINE_DRIVER = "ODBC Driver 17 for SQL Server"
WINE_DRIVERS_KEY = r"HKLM\Software\ODBC\ODBCINST.INI\ODBC Drivers"


def wine_setup(work, env):
    """Registers FreeTDS for the Windows build; returns an error text or None."""
    libs = sorted(glob.glob("/usr/lib/*/odbc/libtdsodbc.so") + glob.glob("/usr/lib/odbc/libtdsodbc.so"))
    if not libs:
        return "the FreeTDS ODBC driver (libtdsodbc.so) is not installed"
    folder = os.path.join(work, "odbc")
    os.mkdir(folder)
    with open(os.path.join(folder, "odbcinst.ini"), "w") as f:
        f.write("[%s]\nDescription=FreeTDS, for the wire tests only\nDriver=%s\n" % (WINE_DRIVER, libs[0]))
    env["ODBCSYSINI"] = folder
    env.pop("ODBCINSTINI", None)
    proc = subprocess.run(["wine", "reg", "add", WINE_DRIVERS_KEY, "/v", WINE_DRIVER, "/d", "Installed",
                           "/f"], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=RUN_LIMIT)
    if proc.returncode != 0:
        return "wine reg add failed: %s" % proc.stderr.strip()
    return None


def wine_cleanup(env):
    subprocess.run(["wine", "reg", "delete", WINE_DRIVERS_KEY, "/v", WINE_DRIVER, "/f"], env=env,
                   stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_LIMIT)


def run_case(work, launcher, binary, port, env, case):
    title, options, args, want_status, want_lines = case
    command = launcher + [binary] + args
    if title.startswith("no route"):
        # Only a loopback that is down: connecting finds no route at once.
        if not shutil.which("unshare") or subprocess.run(
                ["unshare", "-n", "true"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL).returncode != 0:
            return title + " (skipped: no private network namespace can be made here)", []
        command = ["unshare", "-n"] + command
    server = Server(port, options, env, os.path.join(work, "server.log")) if options is not None else None
    try:
        proc = subprocess.run(command, cwd=work, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=RUN_LIMIT)
    except subprocess.TimeoutExpired:
        return title, ["still running after %d s (stopped)" % RUN_LIMIT]
    finally:
        if server:
            server.stop()
    problems = []
    if proc.returncode != want_status:
        problems.append("exit status %d, want %d" % (proc.returncode, want_status))
    if proc.stdout:
        problems.append("standard output not empty: %r" % proc.stdout)
    got = split_lines(proc.stderr)
    # A tuple holds the outputs that are each right (see wine_cases).
    if got not in (want_lines if isinstance(want_lines, tuple) else (want_lines,)):
        problems.append("standard error:\n  got  %r\n  want %r" % (got, want_lines))
    return title, problems


def check_default_login_timeout(work, binary, port, env):
    """With no time-out in the connection string the client still bounds the
    login: the driver manager's trace shows the attribute it was given (the
    run itself meets nothing listening and ends at once)."""
    libs = sorted(glob.glob("/usr/lib/*/odbc/libtdsodbc.so") + glob.glob("/usr/lib/odbc/libtdsodbc.so"))
    if not libs:
        return ["the FreeTDS ODBC driver (libtdsodbc.so) is not installed"]
    folder = os.path.join(work, "traced")
    os.mkdir(folder)
    trace = os.path.join(folder, "trace.log")
    with open(os.path.join(folder, "odbcinst.ini"), "w") as f:
        f.write("[ODBC]\nTrace=Yes\nTraceFile=%s\n\n[FreeTDS]\nDriver=%s\n" % (trace, libs[0]))
    traced = dict(env, ODBCSYSINI=folder)
    traced.pop("ODBCINSTINI", None)
    try:
        proc = subprocess.run([binary, "127.0.0.1,%d" % port], cwd=work, env=traced,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=RUN_LIMIT)
    except subprocess.TimeoutExpired:
        return ["still running after %d s (stopped)" % RUN_LIMIT]
    problems = []
    if proc.returncode != 1:
        problems.append("exit status %d, want 1" % proc.returncode)
    try:
        with open(trace, encoding="utf-8", errors="replace") as f:
            lines = [line.strip() for line in f]
    except OSError as e:
        return problems + ["no driver manager trace: %s" % e]
    given = [lines[i + 1] for i in range(len(lines) - 1)
             if lines[i] == "Attribute = SQL_ATTR_LOGIN_TIMEOUT"]
    if given != ["Value = 0xf"]:
        problems.append("login time-out attributes given: %r, want ['Value = 0xf'] (15 s)" % given)
    return problems


def main():
    args = sys.argv[1:]
    wine = bool(args) and args[0] == "--wine"
    if wine:
        args = args[1:]
    if len(args) != 1:
        print(__doc__.strip().splitlines()[-1])
        return 2
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    failed = 0
    with tempfile.TemporaryDirectory(prefix="dbprobe-wire-") as work:
        binary = os.path.join(work, "dbprobe.exe" if wine else "dbprobe")
        shutil.copy2(args[0], binary)
        os.mkdir(os.path.join(work, "krb"))
        port = kdc.free_port()
        closed = kdc.ClosedPort()
        realm = kdc.Realm(os.path.join(work, "krb"), port)
        env = dict(realm.env)
        env.pop("KRB5_KDC_PROFILE")
        started = time.monotonic()
        launcher, rows = [], cases(port, closed.port)
        if wine:
            problem = wine_setup(work, env)
            if problem:
                print("FAIL: %s" % problem)
                return 1
            launcher = ["wine"]
            rows = wine_cases(rows)
        try:
            realm.start()
            for case in rows:
                title, problems = run_case(work, launcher, binary, port, env, case)
                print("%s: %s" % ("ok  " if not problems else "FAIL", title))
                for p in problems:
                    print("      " + p)
                failed += bool(problems)
            if not wine:
                problems = check_default_login_timeout(work, binary, port, env)
                print("%s: %s" % ("ok  " if not problems else "FAIL",
                                  "a login time-out of 15 s when none is named"))
                for p in problems:
                    print("      " + p)
                failed += bool(problems)
        finally:
            realm.stop()
            closed.close()
            if wine:
                wine_cleanup(env)
        print("%s: %d case(s) failed, %.1f s" % ("FAIL" if failed else "PASS", failed,
                                                 time.monotonic() - started))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
