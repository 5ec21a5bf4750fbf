"""A throw-away MIT Kerberos realm on 127.0.0.1 for wire tests.

Everything lives in one temporary folder: its own krb5.conf and kdc.conf,
the database, a user with a credentials cache, and a service key for the
test server. Only the environment handed to child processes points at it.
"""

import ctypes
import os
import random
import signal
import socket
import subprocess
import time

REALM = "TARNWICK.TEST"
USER = "prober"


def die_with_parent():
    """For preexec_fn: the child gets SIGTERM when the test process dies, so a
    killed test leaves no server behind (Linux)."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def _handed_out_from():
    """The lowest port the system hands out by itself (to a socket bound to
    port 0 and to an outgoing connection)."""
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


_given = set()  # by free_port in this process, so that none is given twice


def free_port():
    """A port that was free a moment ago, for a server to listen on. It lies
    below the ports the system hands out by itself, so that no socket of a
    test running beside this one is given it before the server listens (a
    port from bind(0) was, now and then), and is drawn at random, so that two
    tests seldom draw the same. Not for a port that must stay closed: another
    test may take it (ClosedPort)."""
    top = _handed_out_from()
    draw = random.SystemRandom()
    if top > 4096:
        for _ in range(200):
            port = draw.randrange(top // 2, top)
            if port in _given:
                continue
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
                try:
                    s.bind(("127.0.0.1", port))
                except OSError:
                    continue
                _given.add(port)
                return port
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class ClosedPort:
    """A port on 127.0.0.1 where a connection is refused for as long as this
    object holds it: the socket is bound, so no other test can take the
    port, and never listens, so the system refuses every connection."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]

    def close(self):
        self.sock.close()


def wait_for_port(port, proc, limit=10.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return True
        except OSError:
            time.sleep(0.05)
    return False


class Realm:
    def __init__(self, folder, service_port):
        self.folder = folder
        self.service = "MSSQLSvc/127.0.0.1:%d" % service_port
        self.kdc = None
        self.kdc_port = free_port()
        self.env = dict(os.environ)
        self.env.update({
            "KRB5_CONFIG": self.path("krb5.conf"),
            "KRB5_KDC_PROFILE": self.path("kdc.conf"),
            "KRB5CCNAME": "FILE:" + self.path("ccache"),
            "KRB5_KTNAME": "FILE:" + self.path("service.keytab"),
            "KRB5RCACHETYPE": "none",
        })

    def path(self, name):
        return os.path.join(self.folder, name)

    def run(self, *args):
        subprocess.run(args, env=self.env, check=True, timeout=30,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

    def start(self):
        port = self.kdc_port
        with open(self.path("krb5.conf"), "w") as f:
            f.write(f"""[libdefaults]
    default_realm = {REALM}
    dns_lookup_kdc = false
    dns_lookup_realm = false
    dns_canonicalize_hostname = false
    rdns = false
    udp_preference_limit = 1
[realms]
    {REALM} = {{
        kdc = 127.0.0.1:{port}
    }}
[domain_realm]
    127.0.0.1 = {REALM}
""")
        with open(self.path("kdc.conf"), "w") as f:
            f.write(f"""[kdcdefaults]
    kdc_ports = {port}
    kdc_tcp_ports = {port}
[realms]
    {REALM} = {{
        database_name = {self.path("principal")}
        key_stash_file = {self.path("stash")}
        acl_file = {self.path("kadm5.acl")}
        kdc_listen = 127.0.0.1:{port}
        kdc_tcp_listen = 127.0.0.1:{port}
    }}
[logging]
    kdc = FILE:{self.path("kdc.log")}
""")
        open(self.path("kadm5.acl"), "w").close()
        self.run("kdb5_util", "-r", REALM, "create", "-s", "-P", "throwaway-master")
        self.run("kadmin.local", "-r", REALM, "-q", "addprinc -randkey %s" % USER)
        self.run("kadmin.local", "-r", REALM, "-q", "ktadd -k %s %s" % (self.path("user.keytab"), USER))
        self.run("kadmin.local", "-r", REALM, "-q", "addprinc -randkey %s" % self.service)
        self.run("kadmin.local", "-r", REALM, "-q",
                 "ktadd -k %s %s" % (self.path("service.keytab"), self.service))
        self.kdc = subprocess.Popen(["krb5kdc", "-n", "-r", REALM, "-P", self.path("kdc.pid")],
                                    env=self.env, stdin=subprocess.DEVNULL, preexec_fn=die_with_parent,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for_port(port, self.kdc):
            raise RuntimeError("the KDC did not start; see " + self.path("kdc.log"))
        self.run("kinit", "-k", "-t", self.path("user.keytab"), USER + "@" + REALM)

    def stop(self):
        if self.kdc is not None and self.kdc.poll() is None:
            self.kdc.terminate()
            try:
                self.kdc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.kdc.kill()
                self.kdc.wait(timeout=10)
        self.kdc = None
