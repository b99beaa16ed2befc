#!/usr/bin/python3
"""A real FTP server for tests and benchmarks (pyftpdlib), on 127.0.0.1 only.

usage: ftp_server.py PORT FOLDER USER PASSWORD PASSIVE_LOW-PASSIVE_HIGH [localtime] [log] [port-file=FILE]
                     [throttle=BYTES]

Serves FOLDER read-only to USER/PASSWORD. Listings give GMT times, or local
times with "localtime" (as the maker's Windows server does). Runs until it is
terminated.
PORT 0 lets the system choose the port; with port-file=FILE the port the
server got is written to FILE (complete once the file exists), so a test needs
no guessed free port. PASSIVE_LOW 0 lets the system choose passive ports too.
With "log" every session, login and transfer is logged on standard error
(the demo reads there which files the updater fetched and when it left).
With throttle=BYTES every download is sent at about BYTES per second (a slow
line, so that a test can act while a transfer is under way).
Run it with /usr/bin/python3, the interpreter that has Debian's pyftpdlib.
"""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    options = sys.argv[6:]
    local_times = "localtime" in options
    log = "log" in options
    port_file = None
    throttle = 0
    for option in options:
        if option.startswith("port-file="):
            port_file = option[len("port-file="):]
        elif option.startswith("throttle="):
            throttle = int(option[len("throttle="):])
        elif option not in ("localtime", "log"):
            sys.exit(__doc__)
    port = int(sys.argv[1])
    folder, user, password = sys.argv[2], sys.argv[3], sys.argv[4]
    low, _, high = sys.argv[5].partition("-")
    low = int(low)
    high = int(high or low)

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, folder, perm="elr")

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    if low:
        Handler.passive_ports = range(low, high + 1)
    Handler.permit_foreign_addresses = False
    Handler.use_gmt_times = not local_times
    if throttle:
        class Throttled(ThrottledDTPHandler):
            write_limit = throttle

        Handler.dtp_handler = Throttled
    logging.basicConfig(level=logging.INFO if log else logging.WARNING, format="%(asctime)s %(message)s")
    server = FTPServer(("127.0.0.1", port), Handler)
    if port_file:
        with open(port_file + ".tmp", "w") as f:
            f.write(str(server.address[1]))
        os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
