"""Serves a folder with pyftpdlib on a free 127.0.0.1 port, fetches the
reply of LIST with ftplib and writes its bytes, untouched, to a file.

usage: /usr/bin/python3 list_with_pyftpdlib.py FOLDER OUTPUT_FILE

The server runs in a child process that is stopped by its process id. It
lists local times (pyftpdlib lists UTC by default), so the caller can compare
the listing with the local modification times of the files it made.
"""

import ftplib
import socket
import subprocess
import sys
import time

SERVER = """
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

authorizer = DummyAuthorizer()
authorizer.add_anonymous(sys.argv[1])
FTPHandler.authorizer = authorizer
FTPHandler.use_gmt_times = False
FTPServer(("127.0.0.1", int(sys.argv[2])), FTPHandler).serve_forever()
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(port, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise SystemExit("FTP server did not start on port %d" % port)


def main():
    folder, output = sys.argv[1], sys.argv[2]
    port = free_port()
    server = subprocess.Popen([sys.executable, "-c", SERVER, folder, str(port)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(port, 10)
        data = bytearray()
        ftp = ftplib.FTP()
        ftp.connect("127.0.0.1", port, timeout=10)
        ftp.login()
        ftp.retrbinary("LIST", data.extend)
        ftp.quit()
    finally:
        server.terminate()
        try:
            server.wait(5)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
    with open(output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
