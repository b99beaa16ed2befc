#!/usr/bin/python3
"""A real FTP server for tests, benchmarks and the demo (pyftpdlib), on 127.0.0.1 only.

usage: ftp_server.py [--local-times] [--verbose] PORT FOLDER USER PASSWORD PASSIVE_LOW[-PASSIVE_HIGH] [PORT_FILE]

Serves FOLDER read-only to USER/PASSWORD. Runs until it is terminated.
PORT 0 lets the system choose the port, and PASSIVE_LOW 0 lets it choose the
passive ports too. Once the server listens, the port it got is printed as
"port N" on its own line on standard output and, with PORT_FILE, written
there (complete once the file exists), so a caller needs no guessed free port.
--local-times lists modification times in local time, as the maker's Windows
server does (pyftpdlib lists GMT by default); --verbose logs each session and
transfer on standard error.
Run it with /usr/bin/python3, the interpreter that has Debian's pyftpdlib.
"""
import argparse
import logging
import os

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--local-times", action="store_true")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("port", type=int)
    parser.add_argument("folder")
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("passive")
    parser.add_argument("port_file", nargs="?")
    args = parser.parse_args()
    low, _, high = args.passive.partition("-")
    low = int(low)
    high = int(high or low)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.folder, perm="elr")

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    if low:
        Handler.passive_ports = range(low, high + 1)
    Handler.permit_foreign_addresses = False
    Handler.use_gmt_times = not args.local_times
    logging.basicConfig(level=logging.INFO if args.verbose else logging.WARNING,
                        format="%(asctime)s %(message)s")
    server = FTPServer(("127.0.0.1", args.port), Handler)
    port = server.address[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(str(port))
        os.rename(args.port_file + ".tmp", args.port_file)
    print(f"port {port}", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
