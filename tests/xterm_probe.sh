#!/usr/bin/env bash
# Kivo in a real xterm under Xvfb, which answers the width probe itself: once as a
# plain xterm, which draws the board's lines and labels one column wide, and once
# with -cjk_width, which draws them two columns wide. script(1) records exactly what
# kivo writes; keys are typed with xdotool. Each log must show the probe, one menu
# whose choice is read (no game starting by itself), the board padded or not as
# that xterm draws it, and the alternate screen entered and left.
#   tests/xterm_probe.sh KIVO [FOLDER]
# FOLDER (a new temporary one by default) keeps the logs, plain.log and cjk.log.
name=xterm_probe
source "$(dirname "$0")/xterm_common.sh"

play() {
  local name=$1 log="$folder/$1.log" xterm_pid window
  shift
  rm -f "$log"
  (cd "$folder" && exec env LC_ALL=C.UTF-8 xterm -u8 "$@" -geometry 100x45 \
    -xrm 'XTerm*allowSendEvents: true' -title "kivo-$name" \
    -e script -qf -c "env LC_ALL=C.UTF-8 TERM=xterm $kivo --color=never" "$log") &
  xterm_pid=$!
  wait_for "$log" "您的选择：" || return 1
  window=$(timeout 10 xdotool search --sync --name "kivo-$name" 2>/dev/null | head -n 1)
  [ -n "$window" ] || { echo "xterm_probe: no window kivo-$name"; kill "$xterm_pid"; return 1; }
  keys() { xdotool "$@" 2>/dev/null; }
  keys type --window "$window" "1"
  keys key --window "$window" Return
  wait_for "$log" "(按任意键继续)..." || return 1
  keys key --window "$window" Return
  wait_for "$log" "Your getting chess(行/列): " || return 1
  # The end of the input ends the game and the program.
  keys key --window "$window" ctrl+d
  for _ in $(seq 100); do kill -0 "$xterm_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$xterm_pid" 2>/dev/null
  return 0
}

count() { written "$folder/$1.log" | grep -oF -- "$2" | wc -l; }

padded_edge="┌───┬───┬───┬───┬───┬───┬───┬───┬───┬───┬───┐"
unpadded_edge="┌─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┐"

for name in plain cjk; do
  if [ "$name" = plain ]; then play plain; else play cjk -cjk_width; fi
  check "$name: kivo ran in xterm" test -s "$folder/$name.log"
  check "$name: the probe was written" test "$(count "$name" $'\e7\e[6n')" -eq 1
  check "$name: one menu, the first screen's" test "$(count "$name" "您的选择：")" -eq 1
  check "$name: the menu's 1 started the game" test "$(count "$name" "Your getting chess")" -eq 1
  check "$name: no pause, no refusal" test "$(count "$name" "按任意键继续...")$(count "$name" "not number")" = 00
  check "$name: the alternate screen entered once" test "$(count "$name" $'\e[?1049h')" -eq 1
  check "$name: and left at the end" \
    test "$(written "$folder/$name.log" | tr -d '\r\n' | tail -c 8 | od -An -c | tr -d ' ')" = '033[?1049l'
  if [ "$name" = plain ]; then
    check "plain: the board padded" test "$(count plain "$padded_edge")" -eq 1
  else
    check "cjk: the board unpadded" test "$(count cjk "$unpadded_edge")$(count cjk "$padded_edge")" = 10
  fi
done

# Excerpts, with ESC shown as \e and the tty's CR left out: the end of the probe and
# the first screen, the board's first lines, and the end.
for name in plain cjk; do
  echo "--- $name.log:"
  written "$folder/$name.log" | tr -d '\r' | sed 's/\x1b/\\e/g' >"$folder/$name.txt"
  grep -o '\\e8\\e\[K.*' "$folder/$name.txt" | head -n 1
  sed -n '2,7p' "$folder/$name.txt"
  grep -m 1 -A 3 '　┌' "$folder/$name.txt"
  tail -n 3 "$folder/$name.txt"
done
[ "$failures" -eq 0 ]
