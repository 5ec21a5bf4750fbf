#!/usr/bin/python3
"""End-to-end tests of `dbprobe -config` over real TDS connections.

Copies the dbprobe binary into a fresh folder beside a `servers` folder,
sets up a throw-away Kerberos realm on 127.0.0.1 and starts, at once: a TDS
test server that logs in with Kerberos, one that refuses the login, a
listener that accepts and never answers, and a port where nothing listens.
The configured servers reach them by address, by a name whose service
principal the realm lacks, and by a name that an alias file given to this
test only sends to another address. Checks the table, the summary, the JSON
document, the exit status, the findings of the load and each explanation;
then a missing servers folder, a report that cannot be written, and an
interrupt while a probe still waits on the silent server. Nothing here
depends on how long a run takes: the silent server's time-out is judged by
the summary, and the interrupt comes once the silent listener holds the
probe's connection. Every process and socket started here is stopped.

usage: dbprobe_estate_wire_test.py path/to/dbprobe
"""

import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kdc  # noqa: E402
from tds_process import TdsServer  # noqa: E402

STAMP = re.compile(r"^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} ")
TIME_CELL = re.compile(r"\d+\.\d{3}s$")
TIMEOUT = 2
RUN_LIMIT = 60
HEADER = ["KEY", "SERVER", "RESULT", "AUTH", "ENCRYPT", "INTERFACE", "SERVER NAME", "TIME"]
REALM = kdc.REALM


class Server(TdsServer):
    """A TDS test server, stopped on every way out."""

    def __init__(self, port, options, env, log):
        super().__init__(port, options, env, log, lifetime=120)


class Silent:
    """Accepts connections and never answers them."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.sock.settimeout(0.2)
        self.port = self.sock.getsockname()[1]
        self.held = []
        self.accepted = threading.Event()
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while not self.done.is_set():
            try:
                conn, _ = self.sock.accept()
                self.held.append(conn)
                self.accepted.set()
            except socket.timeout:
                continue
            except OSError:
                return

    def stop(self):
        self.done.set()
        self.thread.join(timeout=5)
        for c in self.held:
            c.close()
        self.sock.close()


def table(rows):
    """The table as dbprobe lays it out: columns two blanks apart, padded
    to the widest cell, the last column not padded."""
    rows = [HEADER] + rows
    widths = [max(len(r[i]) for r in rows) for i in range(len(HEADER))]
    return ["  ".join(c.ljust(widths[i]) if i + 1 < len(HEADER) else c for i, c in enumerate(r)) + "\n"
            for r in rows]


def expectations(p):
    """(rows of the table with the time column as "T", explanation blocks, JSON servers)"""
    kerb, refuse, silent, closed = p["kerb"], p["refuse"], p["silent"], p["closed"]
    svc = "MSSQLSvc/%s:%d"
    refused_spn = svc % ("127.0.0.1", refuse)
    missing = svc % ("localhost", kerb)
    moved = svc % ("127.0.0.2", kerb)
    tgt = "ticket-granting ticket: krbtgt/%s@%s, valid until " % (REALM, REALM)
    cache = "ticket cache: FILE:%s, for prober@%s" % (p["ccache"], REALM)
    refused_err = ("42000: [FreeTDS][SQL Server]Login failed for user 'prober@%s'. (18456); "
                   "08001: [FreeTDS][SQL Server]Unable to connect to data source" % REALM)
    missing_err = ("08001: [FreeTDS][SQL Server]Unable to connect to data source; "
                   "01000: [FreeTDS][SQL Server]Adaptive Server connection failed (20002)")
    moved_err = ("08001: [FreeTDS][SQL Server]Unable to connect to data source; "
                 "01000: [FreeTDS][SQL Server]Unknown host machine name. (20013)")
    closed_err = ("08S01: [FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or "
                  "does not exist (20009); 08001: [FreeTDS][SQL Server]Unable to connect to data source")
    refused_brief = "a ticket for %s was issued; the connection failed for another reason" % refused_spn
    missing_brief = "KDC: Server %s@%s not found in Kerberos database" % (missing, REALM)
    moved_brief = "sqlmoved is an alias of 127.0.0.2; KDC: Server %s@%s not found in Kerberos database" % (
        moved, REALM)
    rows = [
        ["closed", "127.0.0.1,%d" % closed, closed_err, "-", "-", "-", "-", "T"],
        ["kerberos", "127.0.0.1,%d" % kerb, "ok", "KERBEROS", "FALSE", "-", "TESTSRV\\SQL2022", "T"],
        ["moved", "sqlmoved,%d" % kerb, moved_err + "; not Kerberos: " + moved_brief, "-", "-", "-", "-", "T"],
        ["no-spn", "localhost,%d" % kerb, missing_err + "; not Kerberos: " + missing_brief,
         "-", "-", "-", "-", "T"],
        ["refused", "127.0.0.1,%d" % refuse, refused_err + "; not Kerberos: " + refused_brief,
         "-", "-", "-", "-", "T"],
        ["silent", "127.0.0.1,%d" % silent, "TIMEOUT", "-", "-", "-", "-", "T"],
    ]
    explanations = {
        "moved": ["service principal asked for: " + moved,
                  "name: sqlmoved is an alias of 127.0.0.2",
                  "forward: 127.0.0.2 resolves to 127.0.0.2 (canonical name 127.0.0.2)",
                  "reverse: 127.0.0.2 has no name",
                  cache, tgt + "EXPIRY",
                  "KDC: no service ticket for %s@%s: Server %s@%s not found in Kerberos database" % (
                      moved, REALM, moved, REALM)],
        "no-spn": ["service principal asked for: " + missing,
                   "forward: localhost resolves to 127.0.0.1 (canonical name localhost)",
                   "reverse: 127.0.0.1 is named REVERSE",
                   cache, tgt + "EXPIRY",
                   "KDC: no service ticket for %s@%s: Server %s@%s not found in Kerberos database" % (
                       missing, REALM, missing, REALM)],
        "refused": ["service principal asked for: " + refused_spn,
                    "forward: 127.0.0.1 resolves to 127.0.0.1 (canonical name 127.0.0.1)",
                    "reverse: 127.0.0.1 is named REVERSE",
                    cache, tgt + "EXPIRY",
                    "KDC: issued a service ticket for %s@%s" % (refused_spn, REALM)],
    }
    briefs = {"moved": moved_brief, "no-spn": missing_brief, "refused": refused_brief}
    return rows, explanations, briefs


EXPIRY = re.compile(r"valid until \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} UTC")
REVERSE = re.compile(r"^(reverse: 127\.0\.0\.1 is named )\S+(, not 127\.0\.0\.1)?$")


def mask_line(line):
    """Masks what depends on the machine: the expiry time and the reverse
    name of 127.0.0.1 (the system's own hosts file names it)."""
    line = EXPIRY.sub("valid until EXPIRY", line)
    return REVERSE.sub(r"\1REVERSE", line)


def mask_indented(line):
    """An indented explanation line of the output, masked."""
    return "  " + mask_line(line[2:].rstrip("\n")) + "\n" if line.startswith("  ") else line


def run(binary, work, env, args):
    return subprocess.run([binary] + args, cwd=work, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=RUN_LIMIT)


def stripped(err):
    out = []
    for line in err.splitlines(keepends=True):
        out.append(STAMP.sub("", line, count=1) if STAMP.match(line) else "<no date and time> " + line)
    return out


def check_table(proc, rows, explanations, problems):
    lines = proc.stdout.splitlines(keepends=True)
    head = rows
    n = len(head) + 1
    # The silent server's cell is whatever the client says on its time-out;
    # the summary counts it as timed out, which is what the test holds on to.
    got_rows = []
    for line in lines[:n]:
        cells = re.split(r"  +", line.rstrip("\n"))
        got_rows.append(cells)
    silent = [r for r in got_rows if r and r[0] == "silent"]
    timeout_text = silent[0][2] if silent else "?"
    want_rows = [[c if c != "TIMEOUT" else timeout_text for c in r] for r in head]
    # Lay the wanted rows out with the real time cells, then compare whole lines.
    times = {r[0]: r[-1] for r in got_rows[1:] if r}
    laid = table([r[:-1] + [times.get(r[0], "?")] for r in want_rows])
    if lines[:n] != laid:
        problems.append("table:\n  got  %r\n  want %r" % (lines[:n], laid))
    for r in got_rows[1:]:
        if not TIME_CELL.match(r[-1]):
            problems.append("time cell %r" % r[-1])
    want_summary = "probed 6: 1 ok, 4 failed, 1 timed out; 1 KERBEROS\n"
    if lines[n:n + 1] != [want_summary]:
        problems.append("summary: got %r, want %r" % (lines[n:n + 1], want_summary))
    want_rest = []
    for key in sorted(explanations):
        want_rest += ["\n", "why not Kerberos for %s:\n" % key] + ["  %s\n" % l for l in explanations[key]]
    got_rest = [mask_indented(l) for l in lines[n + 1:]]
    if got_rest != want_rest:
        problems.append("explanations:\n  got  %r\n  want %r" % (got_rest, want_rest))


def check_json(proc, rows, explanations, briefs, problems):
    try:
        doc = json.loads(proc.stdout)
    except ValueError as e:
        problems.append("not JSON: %s: %r" % (e, proc.stdout[:200]))
        return
    servers = doc.get("servers", [])
    if [s.get("key") for s in servers] != [r[0] for r in rows]:
        problems.append("JSON keys %r" % [s.get("key") for s in servers])
        return
    for s, r in zip(servers, rows):
        ms = s.pop("milliseconds", None)
        if not isinstance(ms, int) or ms < 0:
            problems.append("%s: milliseconds %r" % (r[0], ms))
        if "explanation" in s:
            s["explanation"] = [mask_line(l) for l in s["explanation"]]
        want = {"key": r[0], "server": r[1], "ok": r[2] == "ok", "timedOut": r[0] == "silent"}
        if r[2] == "ok":
            want.update({"result": "ok", "auth": "KERBEROS", "encrypt": "FALSE", "interface": "",
                         "serverName": "TESTSRV\\SQL2022", "clientVersion": 7})
        elif r[0] == "silent":
            want.update({"result": s.get("error"), "error": s.get("error")})
        else:
            error = r[2].split("; not Kerberos: ")[0]
            want.update({"result": r[2], "error": error})
        if r[0] in briefs:
            want.update({"notKerberos": briefs[r[0]], "explanation": explanations[r[0]]})
        if s != want:
            problems.append("JSON %s:\n  got  %r\n  want %r" % (r[0], s, want))
    want_summary = {"probed": 6, "ok": 1, "failed": 4, "timedOut": 1, "auth": {"KERBEROS": 1}}
    if doc.get("summary") != want_summary:
        problems.append("JSON summary %r" % doc.get("summary"))
    want_findings = ["invalid key: 'bad key'", "duplicate key: 'kerberos'"]
    if doc.get("findings") != want_findings:
        problems.append("JSON findings %r" % doc.get("findings"))


def write_servers(work, p):
    folder = os.path.join(work, "servers")
    os.mkdir(folder)
    with open(os.path.join(folder, "estate.hcl"), "w") as f:
        f.write('server "kerberos" {\n  server = "127.0.0.1,%d"\n}\n' % p["kerb"])
        f.write('server "refused" {\n  server = "127.0.0.1,%d"\n}\n' % p["refuse"])
        f.write('server "silent" {\n  server = "127.0.0.1,%d"\n}\n' % p["silent"])
        f.write('server "closed" {\n  server = "127.0.0.1,%d"\n}\n' % p["closed"])
        f.write('server "no-spn" {\n  server = "localhost,%d"\n}\n' % p["kerb"])
        f.write('server "moved" {\n  server = "sqlmoved,%d"\n}\n' % p["kerb"])
        f.write('server "bad key" {}\n')
    with open(os.path.join(folder, "z.hcl"), "w") as f:
        f.write('server "KERBEROS" {\n  server = "elsewhere"\n}\n')


def check_no_servers_folder(binary, work, env):
    """-config with no servers folder is a failed load: status 1, the load's
    line on standard error, and with -format=json a document holding it."""
    problems = []
    folder = os.path.join(work, "servers")
    want_line = "findhclfiles: stat %s: no such file or directory\n" % folder
    proc = run(binary, work, env, ["-config"])
    if proc.returncode != 1 or proc.stdout or stripped(proc.stderr) != [want_line]:
        problems.append("table: status %d, out %r, err %r; want 1, nothing, %r" % (
            proc.returncode, proc.stdout, stripped(proc.stderr), want_line))
    proc = run(binary, work, env, ["-config", "-format=json"])
    want_doc = {"servers": [], "summary": {"probed": 0, "ok": 0, "failed": 0, "timedOut": 0, "auth": {}},
                "error": want_line[:-1], "findings": [want_line[:-1]]}
    try:
        doc = json.loads(proc.stdout)
    except ValueError:
        doc = proc.stdout
    if proc.returncode != 1 or doc != want_doc or stripped(proc.stderr) != [want_line]:
        problems.append("JSON: status %d, out %r, err %r; want 1, %r, %r" % (
            proc.returncode, doc, stripped(proc.stderr), want_doc, want_line))
    return problems


def check_failed_writes(binary, work, env):
    """A report that cannot be written: one line naming the write and the
    reason, status 1; on a full device and with standard output closed."""
    problems = []
    cases = [(["-config"], "/dev/full", "write the table to standard output: no space left on device\n"),
             (["-config", "-format=json"], "/dev/full",
              "write the JSON document to standard output: no space left on device\n"),
             (["-config"], None, "write the table to standard output: bad file descriptor\n")]
    for args, target, want_line in cases:
        if target:
            with open(target, "w") as out:
                proc = subprocess.run([binary] + args, cwd=work, env=env, stdin=subprocess.DEVNULL,
                                      stdout=out, stderr=subprocess.PIPE, text=True, timeout=RUN_LIMIT)
        else:
            # Standard output closed in the child before it starts.
            proc = subprocess.run(["/bin/sh", "-c", 'exec "$0" "$@" >&-', binary] + args, cwd=work, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  text=True, timeout=RUN_LIMIT)
        if proc.returncode != 1 or stripped(proc.stderr) != [want_line]:
            problems.append("%s to %s: status %d, err %r; want 1, %r" % (
                " ".join(args), target or "a closed standard output", proc.returncode, stripped(proc.stderr),
                want_line))
    return problems


def check_interrupt(binary, work, env, p, silent, args, want):
    """Ctrl+C while the silent server holds the second probe: the first
    row, the summary marked as interrupted, status 1. `want` checks the
    output and returns its problems."""
    silent.accepted.clear()
    proc = subprocess.Popen([binary] + args, cwd=work, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        # With one probe at a time the silent server's comes second, after
        # the closed port's has finished; its connection marks the moment.
        if not silent.accepted.wait(RUN_LIMIT):
            return ["the silent server was never reached"]
        proc.send_signal(signal.SIGINT)
        out, err = proc.communicate(timeout=RUN_LIMIT)
    except subprocess.TimeoutExpired:
        return ["still running after %d s (stopped)" % RUN_LIMIT]
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.communicate()
    problems = want(out)
    if proc.returncode != 1 or stripped(err):
        problems.append("status %d, err %r; want 1, nothing" % (proc.returncode, stripped(err)))
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1])
        return 2
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    failed = 0
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="dbprobe-estate-") as work:
        binary = os.path.join(work, "dbprobe")
        shutil.copy2(sys.argv[1], binary)
        os.mkdir(os.path.join(work, "krb"))
        closed = kdc.ClosedPort()
        p = {"kerb": kdc.free_port(), "refuse": kdc.free_port(), "closed": closed.port}
        realm = kdc.Realm(os.path.join(work, "krb"), p["kerb"])
        p["ccache"] = realm.path("ccache")
        env = dict(realm.env)
        env.pop("KRB5_KDC_PROFILE")
        aliases = os.path.join(work, "aliases")
        with open(aliases, "w") as f:
            f.write("sqlmoved 127.0.0.2\n")
        env["HOSTALIASES"] = aliases
        servers = []
        silent = None
        try:
            realm.start()
            # The refusing server's principal exists, so that its refusal
            # comes after a Kerberos login that worked.
            spn = "MSSQLSvc/127.0.0.1:%d" % p["refuse"]
            realm.run("kadmin.local", "-r", REALM, "-q", "addprinc -randkey " + spn)
            realm.run("kadmin.local", "-r", REALM, "-q", "ktadd -k %s %s" % (realm.path("service.keytab"), spn))
            log = os.path.join(work, "server.log")
            servers.append(Server(p["kerb"], [], env, log))
            servers.append(Server(p["refuse"], ["--refuse-login"], env, log))
            silent = Silent()
            p["silent"] = silent.port
            write_servers(work, p)
            rows, explanations, briefs = expectations(p)

            cases = []
            proc = run(binary, work, env, ["-config", "-explain", "-timeout=%d" % TIMEOUT])
            problems = []
            if proc.returncode != 1:
                problems.append("exit status %d, want 1" % proc.returncode)
            want_err = ["invalid key: 'bad key'\n", "duplicate key: 'kerberos'\n"]
            if stripped(proc.stderr) != want_err:
                problems.append("standard error: got %r, want %r" % (stripped(proc.stderr), want_err))
            check_table(proc, rows, explanations, problems)
            cases.append(("table, summary, explanations, findings, status 1", problems))

            proc = run(binary, work, env,
                             ["-format=json", "-config", "-explain", "-parallel=2", "-timeout=%d" % TIMEOUT])
            problems = []
            if proc.returncode != 1:
                problems.append("exit status %d, want 1" % proc.returncode)
            check_json(proc, rows, explanations, briefs, problems)
            cases.append(("JSON document, two probes at a time", problems))

            # Only the server that answers: status 0, and the short form
            # without -explain has no explanation blocks.
            shutil.rmtree(os.path.join(work, "servers"))
            os.mkdir(os.path.join(work, "servers"))
            with open(os.path.join(work, "servers", "one.hcl"), "w") as f:
                f.write('server "kerberos" {\n  server = "127.0.0.1,%d"\n}\n' % p["kerb"])
            proc = run(binary, work, env, ["-config"])
            problems = []
            want = table([["kerberos", "127.0.0.1,%d" % p["kerb"], "ok", "KERBEROS", "FALSE", "-",
                           "TESTSRV\\SQL2022", "T"]])
            got = proc.stdout.splitlines(keepends=True)
            got = [TIME_CELL.sub("T", l.rstrip("\n")) + "\n" for l in got]
            want += ["probed 1: 1 ok, 0 failed, 0 timed out; 1 KERBEROS\n"]
            if proc.returncode != 0 or got != want or proc.stderr:
                problems.append("status %d, out %r, err %r; want 0, %r" % (proc.returncode, got, proc.stderr, want))
            cases.append(("every server answers: status 0", problems))

            # The single form with -explain: the old lines, then the account.
            proc = run(binary, work, env, ["-explain", "localhost,%d" % p["kerb"]])
            problems = []
            want = ["fqdn: localhost,%d\n" % p["kerb"],
                    "connection string: sqlserver://localhost:%d?app+name=dbprobe.exe\n" % p["kerb"],
                    rows[3][2].split("; not Kerberos: ")[0] + "\n",
                    "not Kerberos: " + briefs["no-spn"] + "\n"] + ["  %s\n" % l for l in explanations["no-spn"]]
            got = [mask_indented(l) for l in stripped(proc.stderr)]
            if proc.returncode != 1 or got != want or proc.stdout:
                problems.append("status %d, err %r; want 1, %r" % (proc.returncode, got, want))
            cases.append(("-explain with one server name", problems))

            cases.append(("a report that cannot be written: one line, status 1",
                          check_failed_writes(binary, work, env)))

            # Options in any order; the silent server waits longer than the
            # test, so only the interrupt ends the run.
            with open(os.path.join(work, "servers", "one.hcl"), "w") as f:
                f.write('server "a-closed" {\n  server = "127.0.0.1,%d"\n}\n' % p["closed"])
                f.write('server "b-silent" {\n  server = "127.0.0.1,%d"\n}\n' % p["silent"])
            closed_row = ["a-closed", "127.0.0.1,%d" % p["closed"], rows[0][2], "-", "-", "-", "-", "T"]

            def want_table(out):
                got = [TIME_CELL.sub("T", l.rstrip("\n")) + "\n" for l in out.splitlines(keepends=True)]
                want = table([closed_row]) + ["probed 1 of 2 (interrupted): 0 ok, 1 failed, 0 timed out\n"]
                return [] if got == want else ["out %r, want %r" % (got, want)]

            def want_json(out):
                try:
                    doc = json.loads(out)
                except ValueError:
                    return ["not JSON: %r" % out]
                for s in doc.get("servers", []):
                    s.pop("milliseconds", None)
                want = {"servers": [{"key": "a-closed", "server": closed_row[1], "ok": False, "timedOut": False,
                                     "result": rows[0][2], "error": rows[0][2]}],
                        "summary": {"probed": 1, "ok": 0, "failed": 1, "timedOut": 0, "auth": {}},
                        "interrupted": True, "unfinished": ["b-silent"], "findings": []}
                return [] if doc == want else ["document %r, want %r" % (doc, want)]

            cases.append(("Ctrl+C during -config: the rows so far, an interrupted summary, status 1",
                          check_interrupt(binary, work, env, p, silent,
                                          ["-timeout=%d" % RUN_LIMIT, "-parallel=1", "-config"], want_table)))
            cases.append(("Ctrl+C during -config -format=json: an interrupted document, status 1",
                          check_interrupt(binary, work, env, p, silent,
                                          ["-format=json", "-timeout=%d" % RUN_LIMIT, "-parallel=1", "-config"],
                                          want_json)))

            shutil.rmtree(os.path.join(work, "servers"))
            cases.append(("no servers folder: a failed load, status 1, a JSON document still",
                          check_no_servers_folder(binary, work, env)))

            for title, problems in cases:
                print("%s: %s" % ("ok  " if not problems else "FAIL", title))
                for line in problems:
                    print("      " + line)
                failed += bool(problems)
        finally:
            for s in servers:
                s.stop()
            if silent:
                silent.stop()
            closed.close()
            realm.stop()
    print("%s: %d case(s) failed, %.1f s" % ("FAIL" if failed else "PASS", failed, time.monotonic() - started))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
