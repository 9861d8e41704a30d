#!/usr/bin/env bash
# The terminal back end through a real pseudo-terminal (tmux, 80 x 25, tmux-256color):
# glyphs, colours, keys and the terminal given back after SIGTERM.
# Usage: terminal_e2e.sh path/to/terminal_demo
set -uo pipefail
demo=$1
command -v tmux >/dev/null || { echo "tmux missing: skipped"; exit 77; }
work=$(mktemp -d)
export LC_ALL=C.UTF-8
tm() { tmux -L "blax-e2e-$$" -f /dev/null "$@"; }
cleanup() { tm kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- screen:"; tm capture-pane -p -t demo 2>/dev/null; exit 1; }

tm new-session -d -s demo -x 80 -y 25 "sleep 600" || fail "tmux would not start"
tm set -g escape-time 0
tm set -g default-terminal tmux-256color
tm respawn-pane -k -t demo "TERM=tmux-256color '$demo' '$work/keys.log'; echo \"exit=\$?\" > '$work/status'; exec sleep 600"

wait_for() {  # wait_for DESCRIPTION COMMAND...
  local what=$1; shift
  for _ in $(seq 1 100); do "$@" && return 0; sleep 0.05; done
  fail "timed out waiting for $what"
}
wait_for "the demo screen" bash -c "tmux -L blax-e2e-$$ -f /dev/null capture-pane -p -t demo | grep -q 'BLAX terminal demo'"

screen=$(tm capture-pane -p -t demo)
row() { sed -n "${1}p" <<<"$screen"; }
[[ "$(row 3)" == '☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !"#$%&'"'"'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNO' ]] ||
  fail "row 3 glyphs: $(row 3)"
[[ "$(row 4)" == 'PQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧' ]] ||
  fail "row 4 glyphs: $(row 4)"
[[ "$(row 5)" == 'ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φ' ]] ||
  fail "row 5 glyphs: $(row 5)"
[[ "$(row 6)" == 'ε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■'* ]] || fail "row 6 glyphs: $(row 6)"

colours=$(tm capture-pane -p -e -t demo | sed -n 8,9p)
# The PC colours as fixed entries of the 256-colour palette: blue 19, brown 130, light grey
# 248, yellow 227, white 231; backgrounds likewise.
for sgr in '38;5;19m' '38;5;130m' '38;5;248m' '38;5;227m' '38;5;231m' '48;5;19m' '48;5;124m' '48;5;248m'; do
  grep -q -- "$sgr" <<<"$colours" || fail "colour $sgr not used: $(cat -v <<<"$colours")"
done
tm capture-pane -p -e -t demo | sed -n 10p | grep -q $'\e\\[[0-9;]*5[;m]' || fail "blink not used"

# Keys, as a person types them; the demo logs scan and character codes.
for key in i I F1 M-1 M-0 Enter BSpace DC End Up PPage a C-Up S-Home; do
  tm send-keys -t demo "$key"
  sleep 0.05
done
expected='23 105
23 73
59 0
59 0
68 0
28 13
14 8
83 0
79 0
72 0
73 0
30 97
72 0
71 0'
wait_for "the keys" bash -c "[[ \$(grep -vc ready '$work/keys.log') -ge 14 ]]"
actual=$(grep -v ready "$work/keys.log")
[[ "$actual" == "$expected" ]] || fail "keys: got $(tr '\n' ' ' <<<"$actual")"

# The clock ticks on its own while the demo waits.
wait_for "the timer" bash -c "tmux -L blax-e2e-$$ -f /dev/null capture-pane -p -t demo | grep -q 'ticks [1-9]'"

# Graphics mode shows the frame buffer in place of the text; text mode brings the text
# screen back whole.
tm send-keys -t demo g
wait_for "the frame buffer in place of every bit of text" bash -c "! tmux -L blax-e2e-$$ -f /dev/null capture-pane -p -t demo | grep -q -e BLAX -e Press"
[[ -n "$(tm capture-pane -p -t demo | tr -d ' \n')" ]] || fail "nothing shown in graphics mode"
tm send-keys -t demo t
wait_for "the text screen after graphics" bash -c "tmux -L blax-e2e-$$ -f /dev/null capture-pane -p -t demo | grep -q 'BLAX terminal demo'"
[[ "$(tm capture-pane -p -t demo | sed -n 6p)" == 'ε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■'* ]] || fail "text screen not whole after graphics"

# Too small a terminal shows a notice until it is large enough again.
tm resize-window -t demo -x 60 -y 20
wait_for "the size notice" bash -c "tmux -L blax-e2e-$$ -f /dev/null capture-pane -p -t demo | grep -q 'Please enlarge the terminal to at least 80 × 25'"
tm resize-window -t demo -x 80 -y 25
wait_for "the screen after enlarging" bash -c "tmux -L blax-e2e-$$ -f /dev/null capture-pane -p -t demo | grep -q 'BLAX terminal demo'"
[[ "$(tm capture-pane -p -t demo | sed -n 6p)" == 'ε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■'* ]] || fail "screen not redrawn whole after enlarging"

# SIGTERM: the terminal is given back (main screen, cursor shown), exit code 128 + 15.
pid=$(sed -n 's/^ready //p' "$work/keys.log")
kill -TERM "$pid"
wait_for "the demo to end" test -s "$work/status"
[[ "$(cat "$work/status")" == "exit=143" ]] || fail "status after SIGTERM: $(cat "$work/status")"
state=$(tm display -p -t demo '#{alternate_on} #{cursor_flag}')
[[ "$state" == "0 1" ]] || fail "terminal not restored (alternate screen, cursor): $state"

# Esc alone (no Alt), and a normal end; then a crash (abort): both give the terminal back.
rerun() {
  rm -f "$work/status" "$work/keys.log"
  tm respawn-pane -k -t demo "TERM=tmux-256color '$demo' '$work/keys.log'; echo \"exit=\$?\" > '$work/status'; exec sleep 600"
  wait_for "the demo screen" bash -c "grep -q ready '$work/keys.log' 2>/dev/null"
  wait_for "the alternate screen with the cursor hidden" bash -c "[[ \$(tmux -L blax-e2e-$$ -f /dev/null display -p -t demo '#{alternate_on} #{cursor_flag}') == '1 0' ]]"
}
rerun
tm send-keys -t demo Escape
wait_for "the demo to end" test -s "$work/status"
[[ "$(grep -v ready "$work/keys.log")" == "1 27" ]] || fail "Esc: $(cat "$work/keys.log")"
[[ "$(cat "$work/status")" == "exit=0" ]] || fail "status after Esc: $(cat "$work/status")"
[[ "$(tm display -p -t demo '#{alternate_on} #{cursor_flag}')" == "0 1" ]] || fail "terminal not restored after the normal end"

rerun
tm send-keys -t demo '!'
wait_for "the demo to end" test -s "$work/status"
[[ "$(cat "$work/status")" == "exit=134" ]] || fail "status after abort: $(cat "$work/status")"
[[ "$(tm display -p -t demo '#{alternate_on} #{cursor_flag}')" == "0 1" ]] || fail "terminal not restored after a crash"
# A terminal without colours is a monochrome display: light grey backgrounds reversed,
# bright foregrounds bold, no colour sequences at all.
rm -f "$work/status" "$work/keys.log"
tm respawn-pane -k -t demo "TERM=vt100 '$demo' '$work/keys.log'; echo \"exit=\$?\" > '$work/status'; exec sleep 600"
wait_for "the monochrome demo" bash -c "grep -q ready '$work/keys.log' 2>/dev/null"
mono=$(tm capture-pane -p -e -t demo)
grep -q $'\e\\[[0-9;]*7[;m] bg' <<<"$mono" || fail "no reverse video on monochrome: $(sed -n 9p <<<"$mono" | cat -v)"
! grep -q '38;5;' <<<"$mono" || fail "colours sent to a monochrome terminal"
tm send-keys -t demo Escape
wait_for "the demo to end" test -s "$work/status"

echo "terminal back end: glyphs, colours, keys, timer, size notice, restore after SIGTERM, Esc and abort, monochrome all fine"
