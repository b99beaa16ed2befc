#!/usr/bin/python3
"""A real FTP server for tests and benchmarks (pyftpdlib), on 127.0.0.1 only.

usage: ftp_server.py FOLDER USER PASSWORD

Serves FOLDER read-only to USER/PASSWORD on a port the system chooses, and
writes that port as the first line of its standard output once it accepts
connections. Passive data connections also use ports the system chooses.
Runs until it is terminated. Run it with /usr/bin/python3, the interpreter
that has Debian's pyftpdlib.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    folder, user, password = sys.argv[1], sys.argv[2], sys.argv[3]

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, folder, perm="elr")

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    # No passive port range: each passive listener binds port 0.
    Handler.passive_ports = None
    Handler.permit_foreign_addresses = False
    logging.basicConfig(level=logging.WARNING)
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
