#!/usr/bin/env bash
# The built program on a real (virtual) X server, driven by keystrokes:
#   1. leaving the confirmation window with Alt+S ends the process by itself,
#      with exit code 0 and no message box;
#   2. with a SCRIPT_ERRO file in the folder the notice appears, and closing it
#      with Alt+C ends the process.
# Usage: entry_under_x.sh PROGRAM. Exit 77 (skipped) without Xvfb or xdotool.
set -uo pipefail
program=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77

work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
    wait "${pids[i]}" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [[ -f "$work/program.log" ]] && sed 's/^/  program: /' "$work/program.log" >&2
  exit 1
}

# Xvfb picks a free display itself and writes its number once it accepts
# connections; on a fresh machine its first start (font caches) can take a while.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
display=""
for _ in $(seq 1 600); do
  display=$(head -n 1 "$work/display" 2>/dev/null)
  [[ -n "$display" ]] && break
  kill -0 "${pids[0]}" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[[ -n "$display" ]] || fail "Xvfb did not become ready in 60 s"
display=":$display"
export DISPLAY="$display" QT_QPA_PLATFORM=xcb
# The program under test carries no sanitizer settings of its own: the same
# ones as the test programs' (tests/support/SanitizerOptions.cpp) come from
# here, with the X libraries' suppressions added.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan_x11.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

mkdir -p "$work/system" "$work/site"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\r\n"ProgramFilesDir"="C:\\\\Program Files"\r\n' \
  >"$work/system/system.reg"
export CORVOUPDATE_SYSTEM_ROOT="$work/system"

# Starts the program in the site folder and waits for a window named $1.
start_and_wait_for() {
  (cd "$work/site" && exec "$program") >"$work/program.log" 2>&1 &
  updater=$!
  pids+=("$updater")
  window=""
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [[ -n "$window" ]] && return 0
    kill -0 "$updater" 2>/dev/null || fail "program ended before showing \"$1\""
    sleep 0.2
  done
  fail "no window \"$1\" appeared"
}

# Sends keys to the window, then expects the program to end with code 0.
keys_end_program() {
  xdotool windowfocus --sync "$window" key "$1"
  for _ in $(seq 1 100); do
    kill -0 "$updater" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$updater" 2>/dev/null && fail "program still running after $1"
  wait "$updater"
  local status=$?
  [[ $status -eq 0 ]] || fail "program ended with code $status after $1"
}

# The pattern stays ASCII: xdotool matches names by the C library's regular
# expressions, which read "ç" and "ã" as single characters only in a UTF-8
# locale; "[^ ]*" matches them either way and not "Atualização de Sistema".
start_and_wait_for '^Atualiza[^ ]*$'
keys_end_program alt+s
echo "ok: Alt+S on the confirmation window ends the program"

touch "$work/site/SCRIPT_ERRO_x.txt"
start_and_wait_for '^Erro$'
keys_end_program alt+c
echo "ok: the leftover-script notice is shown and closing it ends the program"
