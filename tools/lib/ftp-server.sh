# shellcheck shell=bash
# Sourced by the tools that serve a folder over FTP (the benchmarks, the demo).
#
# serve_ftp WORKDIR FOLDER USER PASSWORD [OPTION...]
#   Starts tests/support/ftp_server.py (pyftpdlib) in the background, serving
#   FOLDER to USER/PASSWORD on 127.0.0.1 with a port of the system's choosing
#   (passive ports likewise), and waits until it listens. OPTIONs go to the
#   server ("localtime", "log"). Sets ftp_port and ftp_server_pid; the server's
#   standard error goes to WORKDIR/ftp-server.log. Returns 1 with a message on
#   standard error when the server does not start; the caller stops it by
#   $ftp_server_pid.
serve_ftp() {
  local work=$1 folder=$2 user=$3 password=$4
  shift 4
  local port_file="$work/ftp-server.port" script
  script="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tests/support/ftp_server.py"
  rm -f "$port_file"
  /usr/bin/python3 "$script" 0 "$folder" "$user" "$password" 0 "$@" "port-file=$port_file" \
    >/dev/null 2>"$work/ftp-server.log" &
  ftp_server_pid=$!
  # The port file appears, complete, once the server listens.
  local _
  for _ in $(seq 1 200); do
    [[ -s "$port_file" ]] && break
    if ! kill -0 "$ftp_server_pid" 2>/dev/null; then
      echo "the FTP server did not start: $(cat "$work/ftp-server.log")" >&2
      return 1
    fi
    sleep 0.1
  done
  if [[ ! -s "$port_file" ]]; then
    echo "the FTP server did not report its port within 20 s" >&2
    return 1
  fi
  # shellcheck disable=SC2034  # read by the tool that sourced this file
  ftp_port=$(<"$port_file")
}
