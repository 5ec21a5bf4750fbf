#!/usr/bin/python3
"""Benchmark of `dbprobe -config` over an estate that partly does not answer.

Configures 200 servers, of which 150 reach the TDS test server (Kerberos
login) and 50 a listener that accepts and never answers, runs
`dbprobe -config -timeout=T -parallel=N` for each N given and prints the
wall time beside the goal of 2 x T + 1 s. Not a test: it asserts nothing
about time. Every process and socket it starts is stopped.

usage: dbprobe_estate_bench.py path/to/dbprobe [timeout [parallel ...]]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kdc  # noqa: E402
from dbprobe_estate_wire_test import Server, Silent  # noqa: E402


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1])
        return 2
    timeout = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    pools = [int(a) for a in sys.argv[3:]] or [8, 32]
    with tempfile.TemporaryDirectory(prefix="dbprobe-bench-") as work:
        binary = os.path.join(work, "dbprobe")
        shutil.copy2(sys.argv[1], binary)
        os.mkdir(os.path.join(work, "krb"))
        port = kdc.free_port()
        realm = kdc.Realm(os.path.join(work, "krb"), port)
        env = dict(realm.env)
        env.pop("KRB5_KDC_PROFILE")
        server = silent = None
        try:
            realm.start()
            server = Server(port, [], env, os.path.join(work, "server.log"))
            silent = Silent()
            os.mkdir(os.path.join(work, "servers"))
            with open(os.path.join(work, "servers", "estate.hcl"), "w") as f:
                for i in range(200):
                    target = silent.port if i % 4 == 0 else port
                    f.write('server "srv%03d" {\n  server = "127.0.0.1,%d"\n}\n' % (i, target))
            for parallel in pools:
                started = time.monotonic()
                proc = subprocess.run([binary, "-config", "-timeout=%d" % timeout, "-parallel=%d" % parallel],
                                      cwd=work, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                      text=True, timeout=600)
                took = time.monotonic() - started
                summary = proc.stdout.splitlines()[-1] if proc.stdout else proc.stderr.strip()
                print("parallel=%d timeout=%ds: %.2f s (goal %d s), status %d, %s" % (
                    parallel, timeout, took, 2 * timeout + 1, proc.returncode, summary))
        finally:
            if server:
                server.stop()
            if silent:
                silent.stop()
            realm.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
