#!/usr/bin/env bash
# The interactive tree on a real terminal: arbro runs inside a tmux pane of
# a private tmux server; the test types keys and reads the screen.
#   interactive_test.sh <arbro> <file.hie> <listing>
set -u
arbro=$1 hie=$2 listing=$3
sock="arbro-test-$$"
failed=0 passed=0
t() { tmux -L "$sock" "$@"; }
screen() { t capture-pane -p -t view; }
# The screen is read until the text shows (a loaded machine draws late).
expect() {  # expect <what> <text that must be on the screen>
  for _ in $(seq 50); do
    if screen | grep -qF -- "$2"; then passed=$((passed + 1)); echo "ok: $1"; return; fi
    sleep 0.1
  done
  failed=$((failed + 1)); echo "FAILED: $1 (no '$2' on the screen)"; screen
}
expect_not() {
  sleep 0.5
  if screen | grep -qF -- "$2"; then failed=$((failed + 1)); echo "FAILED: $1 ('$2' on the screen)"; screen
  else passed=$((passed + 1)); echo "ok: $1"; fi
}
trap 't kill-server 2>/dev/null' EXIT
t -f /dev/null new-session -d -s view -x 100 -y 24 \
  "env TERM=xterm-256color '$arbro' --root main --listing '$listing' '$hie'; echo arbro-ended-\$?; sleep 30"

expect "the root opens expanded" "- main()  function  main.c:5"
expect "its callees below it" "+ helper()  function  main.c:10"
expect "details of the selected symbol" "function  main.c:5  int(void)  (references 3, referenced by 1)"
t send-keys -t view Down Right
expect "helper expanded" "- helper()  function  main.c:10"
expect "the cycle back to main is marked" "main()  function  main.c:5  (recursive)"
t send-keys -t view Left
expect_not "helper collapsed" "(recursive)"
t send-keys -t view c
expect "callers of helper" "[callers]"
expect "main calls helper" "+ main()  function  main.c:5"
t send-keys -t view r / o r p Enter
expect "search makes the match the root" "orphan()  function  main.c:20"
t send-keys -t view / n o b o d y Enter
expect "a search without match says so" "No symbol named like 'nobody'"
t send-keys -t view r Down l
expect "the listing at helper's entry" "helper(void), returns int"
t send-keys -t view q q
expect "q quits with status 0" "arbro-ended-0"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
