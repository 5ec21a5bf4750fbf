#!/usr/bin/env python3
"""A small TDS 7.4 server for wire tests of the SQL Server client.

It answers PRELOGIN (no encryption), LOGIN7 (a SQL login, or integrated
security with a Kerberos GSSAPI token), and SQL batches with the two probe
queries. It listens on 127.0.0.1 only, prints "listening <port>" once ready,
and stops on SIGTERM or after --lifetime seconds.
"""

import argparse
import os
import signal
import socket
import struct
import sys
import threading
import time

SERVERNAME_QUERY = "SELECT @@SERVERNAME"
SESSION_QUERY = (
    "\n\t\tSELECT\tc.auth_scheme, s.client_version, s.client_interface_name, c.encrypt_option"
    "\n\t\tFROM\tsys.dm_exec_sessions s"
    "\n\t\tJOIN\tsys.dm_exec_connections c ON c.session_id = s.session_id"
    "\n\t\tWHERE \ts.session_id = @@SPID;\n\t"
)

PKT_SQLBATCH, PKT_REPLY, PKT_ATTENTION, PKT_LOGIN7, PKT_SSPI, PKT_PRELOGIN = 1, 4, 6, 16, 17, 18
MAX_MESSAGE = 1 << 20
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])  # Latin1_General_CI_AS


def ucs2(s):
    return s.encode("utf-16-le")


def b_varchar(s):
    return bytes([len(s)]) + ucs2(s)


def us_varchar(s):
    return struct.pack("<H", len(s)) + ucs2(s)


class Options:
    def __init__(self, args):
        self.servername = args.servername
        self.user = args.user
        self.password = args.password
        self.refuse_login = args.refuse_login
        self.null = set(args.null or [])
        self.no_row = set(args.no_row or [])
        self.query_error = set(args.query_error or [])
        self.log = args.log
        self.silent = args.silent
        self.drop_after_prelogin = args.drop_after_prelogin


def packets(payload, ptype, size=4096):
    """Splits a message into packets of at most `size` bytes."""
    out = b""
    chunk = size - 8
    parts = [payload[i:i + chunk] for i in range(0, len(payload), chunk)] or [b""]
    for n, part in enumerate(parts):
        status = 1 if n == len(parts) - 1 else 0
        out += struct.pack(">BBHHBB", ptype, status, len(part) + 8, 0, (n + 1) % 256, 0) + part
    return out


def recv_exact(sock, n):
    buf = b""
    while len(buf) < n:
        got = sock.recv(n - len(buf))
        if not got:
            raise EOFError
        buf += got
    return buf


def read_message(sock):
    """Returns (type, payload) of one whole message."""
    payload = b""
    while True:
        ptype, status, length = struct.unpack(">BBH", recv_exact(sock, 4))
        recv_exact(sock, 4)
        if length < 8 or len(payload) + length > MAX_MESSAGE:
            raise EOFError
        payload += recv_exact(sock, length - 8)
        if status & 1:
            return ptype, payload


def prelogin_reply(client_payload):
    options = [
        (0, bytes([16, 0, 0x10, 0x00, 0, 0])),  # version 16.0.4096
        (1, bytes([2])),                         # encryption not supported
        (2, b"\x00"),                            # instance: the default one
        (3, b""),
        (4, b"\x00"),                            # no MARS
    ]
    head_len = 5 * len(options) + 1
    head, body = b"", b""
    for token, data in options:
        head += struct.pack(">BHH", token, head_len + len(body), len(data))
        body += data
    return head + b"\xff" + body


def prelogin_encryption(payload):
    i = 0
    while i < len(payload) and payload[i] != 0xFF:
        token, off, ln = struct.unpack(">BHH", payload[i:i + 5])
        if token == 1 and ln >= 1:
            return payload[off]
        i += 5
    return None


def decode_password(raw):
    out = bytearray()
    for b in raw:
        b ^= 0xA5
        out.append(((b & 0x0F) << 4) | (b >> 4))
    return out.decode("utf-16-le", "replace")


def parse_login7(p):
    (length, version, _psize, _cver, _pid, _cid, f1, f2, _tf, _f3, _tz, _lcid) = struct.unpack(
        "<IIIIIIBBBBiI", p[:36])
    fields = {}
    names = ["host", "user", "password", "app", "server", "ext", "library", "language", "database"]
    for n, name in enumerate(names):
        off, ln = struct.unpack("<HH", p[36 + 4 * n:40 + 4 * n])
        raw = p[off:off + 2 * ln]
        if name == "ext":
            continue  # a byte offset to the feature extension, not a text
        fields[name] = decode_password(raw) if name == "password" else raw.decode("utf-16-le", "replace")
    sspi_off, sspi_len = struct.unpack("<HH", p[78:82])
    fields["sspi"] = p[sspi_off:sspi_off + sspi_len]
    fields["integrated"] = bool(f2 & 0x80)
    fields["version"] = version
    return fields


def token_error(number, message, state=1, cls=16):
    body = struct.pack("<iBB", number, state, cls) + us_varchar(message) + b_varchar("testsrv") + \
        b_varchar("") + struct.pack("<i", 1)
    return b"\xaa" + struct.pack("<H", len(body)) + body


def token_done(status, count=0):
    return b"\xfd" + struct.pack("<HHQ", status, 0xC1, count)


def token_envchange(kind, new, old):
    body = bytes([kind]) + b_varchar(new) + b_varchar(old)
    return b"\xe3" + struct.pack("<H", len(body)) + body


def token_loginack():
    body = bytes([1]) + struct.pack(">I", 0x74000004) + b_varchar("Microsoft SQL Server") + \
        bytes([16, 0, 0x10, 0x00])
    return b"\xad" + struct.pack("<H", len(body)) + body


def colmetadata(columns):
    out = b"\x81" + struct.pack("<H", len(columns))
    for name, kind in columns:
        out += struct.pack("<IH", 0, 0x0001)  # user type, nullable
        if kind == "int":
            out += bytes([0x26, 4])
        else:
            out += bytes([0xE7]) + struct.pack("<H", 256) + COLLATION
        out += b_varchar(name)
    return out


def row(columns, values):
    out = b"\xd1"
    for (_name, kind), v in zip(columns, values):
        if kind == "int":
            out += b"\x00" if v is None else bytes([4]) + struct.pack("<i", v)
        else:
            out += b"\xff\xff" if v is None else struct.pack("<H", len(ucs2(v))) + ucs2(v)
    return out


class Session:
    def __init__(self, sock, opts, log):
        self.sock = sock
        self.opts = opts
        self.log = log
        self.auth = None
        self.login = None

    def send(self, payload):
        self.sock.sendall(packets(payload, PKT_REPLY))

    def run(self):
        while True:
            ptype, payload = read_message(self.sock)
            if self.opts.silent:
                self.log("silent: ignored packet type %d" % ptype)
                continue
            if ptype == PKT_PRELOGIN:
                self.log("prelogin encryption=%s" % prelogin_encryption(payload))
                self.send(prelogin_reply(payload))
                if self.opts.drop_after_prelogin:
                    self.log("dropped the connection after prelogin")
                    return
            elif ptype == PKT_LOGIN7:
                if not self.handle_login(payload):
                    return
            elif ptype == PKT_SQLBATCH:
                self.handle_batch(payload)
            elif ptype == PKT_ATTENTION:
                self.send(token_done(0x0020))
            else:
                self.log("unexpected packet type %d" % ptype)
                return

    def refuse(self, user):
        self.send(token_error(18456, "Login failed for user '%s'." % user, 1, 14) + token_done(0x0002))

    def handle_login(self, payload):
        login = parse_login7(payload)
        self.login = login
        self.log("login user=%r app=%r library=%r database=%r server=%r integrated=%s" % (
            login["user"], login["app"], login["library"], login["database"], login["server"],
            login["integrated"]))
        reply = b""
        if login["integrated"]:
            ok, token, principal = self.accept_gssapi(login["sspi"])
            if not ok:
                self.refuse("")
                return False
            self.log("kerberos principal=%s" % principal)
            if self.opts.refuse_login:
                self.refuse(principal)
                return False
            if token:
                reply += b"\xed" + struct.pack("<H", len(token)) + token
            self.auth = "KERBEROS"
        else:
            if self.opts.refuse_login or login["user"] != self.opts.user or \
                    login["password"] != self.opts.password:
                self.refuse(login["user"])
                return False
            self.auth = "SQL"
        database = login["database"] or "master"
        reply += token_envchange(1, database, "master") + token_loginack() + \
            token_envchange(4, "4096", "4096") + token_done(0)
        self.send(reply)
        return True

    def accept_gssapi(self, token):
        try:
            import gssapi
        except ImportError as e:
            self.log("gssapi missing: %s" % e)
            return False, b"", ""
        try:
            ctx = gssapi.SecurityContext(usage="accept")
            out = ctx.step(token)
            if not ctx.complete:
                self.log("gssapi context not complete after one token")
                return False, b"", ""
            return True, out or b"", str(ctx.initiator_name)
        except Exception as e:  # any GSSAPI failure is a refused login
            self.log("gssapi failure: %s" % e)
            return False, b"", ""

    def handle_batch(self, payload):
        total = struct.unpack("<I", payload[:4])[0] if len(payload) >= 4 else 0
        text = payload[total:].decode("utf-16-le", "replace")
        self.log("batch %r" % text)
        if text == SERVERNAME_QUERY:
            which, columns, values = "first", [("", "nvarchar")], [self.opts.servername]
            if "servername" in self.opts.null:
                values = [None]
        elif text == SESSION_QUERY:
            which = "second"
            columns = [("auth_scheme", "nvarchar"), ("client_version", "int"),
                       ("client_interface_name", "nvarchar"), ("encrypt_option", "nvarchar")]
            values = [self.auth, (self.login["version"] >> 28) & 0xF, self.login["library"], "FALSE"]
            for n, name in enumerate(["auth_scheme", "client_version", "client_interface_name",
                                      "encrypt_option"]):
                if name in self.opts.null:
                    values[n] = None
        else:
            self.send(token_error(2812, "Unexpected batch for this test server.", 62, 16) +
                      token_done(0x0002))
            return
        if which in self.opts.query_error:
            self.send(token_error(50000, "The %s query fails on this test server." % which, 1, 16) +
                      token_done(0x0002))
            return
        reply = colmetadata(columns)
        count = 0
        if which not in self.opts.no_row:
            reply += row(columns, values)
            count = 1
        self.send(reply + token_done(0x0010, count))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--servername", default="TESTSRV\\SQL2022")
    ap.add_argument("--user", default="probe")
    ap.add_argument("--password", default="")
    ap.add_argument("--refuse-login", action="store_true")
    ap.add_argument("--null", action="append", help="column to answer as NULL")
    ap.add_argument("--no-row", action="append", choices=["first", "second"])
    ap.add_argument("--query-error", action="append", choices=["first", "second"])
    ap.add_argument("--silent", action="store_true",
                    help="accept connections, read what comes and never answer")
    ap.add_argument("--drop-after-prelogin", action="store_true",
                    help="close the connection after answering PRELOGIN")
    ap.add_argument("--lifetime", type=float, default=120.0)
    ap.add_argument("--log", default="")
    args = ap.parse_args()
    opts = Options(args)

    lock = threading.Lock()
    logfile = open(args.log, "a", encoding="utf-8") if args.log else None

    def log(line):
        if logfile:
            with lock:
                logfile.write(line + "\n")
                logfile.flush()

    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", args.port))
    srv.listen(8)
    srv.settimeout(0.5)
    print("listening %d" % srv.getsockname()[1], flush=True)
    deadline = time.monotonic() + args.lifetime

    def serve(conn):
        conn.settimeout(args.lifetime if args.silent else 30)
        try:
            Session(conn, opts, log).run()
        except (EOFError, OSError, struct.error):
            pass
        finally:
            conn.close()

    while time.monotonic() < deadline:
        try:
            conn, _ = srv.accept()
        except socket.timeout:
            continue
        threading.Thread(target=serve, args=(conn,), daemon=True).start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
