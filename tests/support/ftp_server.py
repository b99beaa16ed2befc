#!/usr/bin/python3
"""A real FTP server for tests and benchmarks (pyftpdlib), on 127.0.0.1 only.

usage: ftp_server.py PORT FOLDER USER PASSWORD PASSIVE_LOW-PASSIVE_HIGH [localtime]

Serves FOLDER read-only to USER/PASSWORD. Listings give GMT times, or local
times with "localtime" (as the maker's Windows server does). Runs until it is
terminated.
Run it with /usr/bin/python3, the interpreter that has Debian's pyftpdlib.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    if len(sys.argv) not in (6, 7) or sys.argv[6:] not in ([], ["localtime"]):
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
    Handler.use_gmt_times = sys.argv[6:] != ["localtime"]
    logging.basicConfig(level=logging.WARNING)
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
