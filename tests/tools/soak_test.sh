#!/usr/bin/env bash
# A short soak (tools/soak/run runs the long one): 30 update runs in one
# process against pyftpdlib, in this build (sanitized under tools/test, so
# LeakSanitizer checks the process at exit). The open descriptors must stay
# exactly as they were after the first run; memory is not judged here.
# Usage: soak_test.sh SOAK_PROGRAM SOURCE_DIR
set -euo pipefail
soak=$1
root=$2
work=$(mktemp -d)
server_pid=""
cleanup() {
  if [[ -n "$server_pid" ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=tools/lib/ftp-server.sh
. "$root/tools/lib/ftp-server.sh"
mkdir -p "$work/served"
serve_ftp "$work" "$work/served" tavrel soak localtime || exit 1
server_pid=$ftp_server_pid
"$soak" "$work/served" "$work/site" "$ftp_port" soak 30 0
