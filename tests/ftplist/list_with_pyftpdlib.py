"""Serves a folder with pyftpdlib on 127.0.0.1, fetches the reply of LIST
with ftplib and writes its bytes, untouched, to a file.

usage: /usr/bin/python3 list_with_pyftpdlib.py FOLDER OUTPUT_FILE

The server runs in a child process that binds a port the system chooses,
reports it on its standard output once it listens, and is stopped by its
process id. It lists local times (pyftpdlib lists UTC by default), so the
caller can compare the listing with the local modification times of the
files it made.
"""

import ftplib
import subprocess
import sys

SERVER = """
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

authorizer = DummyAuthorizer()
authorizer.add_anonymous(sys.argv[1])
FTPHandler.authorizer = authorizer
FTPHandler.use_gmt_times = False
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
"""


def main():
    folder, output = sys.argv[1], sys.argv[2]
    server = subprocess.Popen([sys.executable, "-c", SERVER, folder],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        line = server.stdout.readline()
        if not line.strip():
            raise SystemExit("FTP server did not start")
        port = int(line)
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
