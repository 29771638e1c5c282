# Sourced by wine-run and wine64-run: runs a Windows program with Wine's error messages kept
# apart from the program's own standard error, so that tests comparing that stream still can,
# and a failed run still says what Wine said.
#
# Wine prints its own messages (a DLL it could not load, an unhandled exception, a wineserver it
# could not reach) on the program's standard error. With WINEDEBUG unset they are asked for
# (-all,err+all: errors of every channel, nothing else), taken out of the stream, and:
#   - with KELPA_WINE_LOG naming a file, appended there for the caller to read (the Python test
#     harness does this for every run and prints them when a check fails);
#   - otherwise printed after the run with its exit status, when that status is neither 0 nor the
#     skip code: a failed ctest entry then explains itself.

# Whether a line of standard error is Wine's: "0024:err:module:...", "err:virtual:..." or "wine: ...".
wine_message_filter() {
  local kept=$1 line
  # Signals meant for the program (a test's SIGINT or SIGTERM to the group) must not end the filter
  # before the program's last words have passed through it.
  trap '' INT TERM HUP
  # Line by line as the lines come (the shell's read takes no more than a line from a pipe), so
  # that a test waiting for a note sees it when the program writes it.
  while IFS= read -r line || [ -n "$line" ]; do
    # With a thread's number in front, or without one (before the first thread is set up).
    if [[ $line =~ ^([0-9a-f]+:)?(err|fixme|warn|trace): || $line == "wine: "* || $line == "wine client error"* ]]; then
      printf '%s\n' "$line" >>"$kept"
    else
      printf '%s\n' "$line"
    fi
  done
}

# The command that starts Wine: with the address space laid out without randomisation where the
# system allows it. Debian's wine64 has no preloader to reserve the addresses Windows programs
# expect before the kernel places its own mappings, so now and then one lands where Wine maps the
# shared user data (0x7ffe0000) and the program ends at its start ("failed to map the shared user
# data: c0000018"), with exit status 1 and, under WINEDEBUG=-all, not a word. Fixed addresses
# leave that range free every time.
wine_command() {
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    echo setarch "$(uname -m)" -R
  fi
}

# Runs "$@" under Wine (the program named by $wine_program), then exits with its status.
run_with_wine_messages() {
  export WINEDEBUG=${WINEDEBUG:--all,err+all}
  local kept=${KELPA_WINE_LOG:-} own=no status=0
  if [ -z "$kept" ]; then
    kept=$(mktemp "${TMPDIR:-/tmp}/wine-messages.XXXXXX")
    own=yes
  fi
  # The program runs in the foreground, so that it keeps standard input and the default signal
  # dispositions; its standard error reaches the filter through a FIFO, so that the filter can be
  # waited for and has passed on the program's last line before this exits.
  local fifo
  fifo=$(mktemp -d "${TMPDIR:-/tmp}/wine-stderr.XXXXXX")
  mkfifo "$fifo/stderr"
  wine_message_filter "$kept" <"$fifo/stderr" >&2 &
  local filter=$!
  local start
  start=$(wine_command)
  $start "$wine_program" "$@" 2>"$fifo/stderr" || status=$?
  wait "$filter" || true
  rm -rf "$fifo"
  if [ "$own" = yes ]; then
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
      echo "$(basename "$0"): $1 ended with exit status $status" >&2
      if [ -s "$kept" ]; then
        echo "$(basename "$0"): Wine said:" >&2
        sed 's/^/  /' "$kept" >&2
      fi
    fi
    rm -f "$kept"
  fi
  exit "$status"
}
