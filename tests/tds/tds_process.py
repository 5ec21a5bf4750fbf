"""The TDS test server as a child process of a test, stopped on every way out."""
import os
import subprocess
import sys

import kdc

HERE = os.path.dirname(os.path.abspath(__file__))


class TdsServer:
    """Starts tds_server.py on `port` with its `options` and waits until it
    listens; it ends by itself after `lifetime` seconds at the latest."""

    def __init__(self, port, options, env, log, lifetime=60):
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "tds_server.py"), "--port", str(port),
             "--log", log, "--lifetime", str(lifetime)] + options,
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True,
            preexec_fn=kdc.die_with_parent)
        line = self.proc.stdout.readline()
        if not line.startswith("listening "):
            self.stop()
            raise RuntimeError("the TDS test server did not start")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=10)
        self.proc.stdout.close()
