"""A real FTP server on 127.0.0.1 for the FTP program's tests and benchmark (pyftpdlib).

Usage: ftp_server.py ROOT USER PASSWORD [--variant NAME] [--limit BYTES_PER_SECOND] [--passive FIRST]

Listens on a port chosen by the system and prints "PORT <n>" on its first line; ends when its standard input
closes. Passive data connections come from 20 ports starting at FIRST (default 60500). A failed login is
answered at once. The folder ROOT/locked may be listed and read but not written, by the server's own
permissions (so this holds when the tests run as root, too).

Variants: "dos" lists in the DOS form; "throttle" limits both data directions to --limit bytes a second;
"cut" sends only the first half of every file it is asked for, then ends the transfer as complete.
"""
import argparse
import logging
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer


class DosFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        for name in listing:
            path = os.path.join(basedir, name)
            try:
                st = self.lstat(path)
            except OSError:
                if ignore_err:
                    continue
                raise
            when = time.localtime(st.st_mtime)
            stamp = time.strftime("%m-%d-%y  %I:%M%p", when)
            size = "<DIR>         " if self.isdir(path) else "%14d" % st.st_size
            yield ("%s %s %s\r\n" % (stamp, size, name)).encode("utf8", self.cmd_channel.unicode_errors)


class HalfFile:
    """A file that ends after the first half of its bytes."""

    def __init__(self, real):
        self._real = real
        self._left = os.fstat(real.fileno()).st_size // 2
        self.name = real.name

    def read(self, size=-1):
        if self._left <= 0:
            return b""
        if size < 0 or size > self._left:
            size = self._left
        data = self._real.read(size)
        self._left -= len(data)
        return data

    def seek(self, *args):
        return self._real.seek(*args)

    def close(self):
        self._real.close()

    @property
    def closed(self):
        return self._real.closed


class CutFS(AbstractedFS):
    def open(self, filename, mode):
        real = super().open(filename, mode)
        return HalfFile(real) if "r" in mode else real


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("--variant", default="")
    parser.add_argument("--limit", type=int, default=65536)
    parser.add_argument("--passive", type=int, default=60500)
    args = parser.parse_args()

    locked = os.path.join(args.root, "locked")
    os.makedirs(locked, exist_ok=True)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    authorizer.override_perm(args.user, locked, perm="elr", recursive=True)

    handler = type("Handler", (FTPHandler,), {})
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0
    handler.passive_ports = range(args.passive, args.passive + 20)
    handler.permit_foreign_addresses = False
    handler.banner = "test server ready"
    if args.variant == "dos":
        handler.abstracted_fs = DosFS
    elif args.variant == "cut":
        handler.abstracted_fs = CutFS
        handler.use_sendfile = False
    elif args.variant == "throttle":
        dtp = type("Dtp", (ThrottledDTPHandler,), {})
        dtp.read_limit = args.limit
        dtp.write_limit = args.limit
        handler.dtp_handler = dtp
        handler.use_sendfile = False

    config_logging(level=logging.WARNING)
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)

    def stop_when_stdin_closes():
        sys.stdin.read()
        server.close_all()
        os._exit(0)

    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
