#!/usr/bin/env bash
# Kivo in a real xterm under Xvfb, played with the mouse: xdotool clicks on two
# squares make the first move, and the log that script(1) keeps shows the clicks
# echoed as typed answers, the board drawn for the other side, and the mouse
# reporting turned on at the prompt and off again at the end. It prints how long
# each click took to reach the screen.
#   tests/xterm_clicks.sh KIVO [FOLDER]
# FOLDER (a new temporary one by default) keeps the log, clicks.log.
name=xterm_clicks
source "$(dirname "$0")/xterm_common.sh"
log="$folder/clicks.log"

columns=100
lines=45
(cd "$folder" && exec env LC_ALL=C.UTF-8 xterm -u8 -geometry "${columns}x${lines}" -title kivo-clicks \
  -e script -qf -c "env LC_ALL=C.UTF-8 TERM=xterm $kivo --color=never" "$log") &
xterm_pid=$!
wait_for "$log" "您的选择：" || exit 1
window=$(timeout 10 xdotool search --sync --name kivo-clicks 2>/dev/null | head -n 1)
[ -n "$window" ] || { echo "$name: no window"; exit 1; }
# Keys and clicks go in as the X server's own events (XTEST), to the window under the
# pointer: xterm that takes sent events (allowSendEvents) takes no clicks.
xdotool mousemove --window "$window" 10 10 2>/dev/null
xdotool type "1" 2>/dev/null
xdotool key Return 2>/dev/null
wait_for "$log" "(按任意键继续)..." || exit 1
xdotool key Return 2>/dev/null
wait_for "$log" "Your getting chess(行/列): " || exit 1

# The size of a character cell, from the window's size less xterm's border of 2.
eval "$(xdotool getwindowgeometry --shell "$window")"
cell_w=$(((WIDTH - 4) / columns))
cell_h=$(((HEIGHT - 4) / lines))
echo "window ${WIDTH}x${HEIGHT} px, cells of ${cell_w}x${cell_h} px"

# Clicks the middle of a square's cell: the full board starts after six empty
# lines; the cell of column 1 starts after the indent (14 columns) and three
# characters of the frame; rows 1 to 5 are every other line from the drawing's
# line 3, rows 6 to 10 from its line 17.
click() {
  local row=$1 col=$2 line x y
  if [ "$row" -le 5 ]; then line=$((6 + 1 + 2 * row)); else line=$((6 + 5 + 2 * row)); fi
  x=$((2 + (20 + 4 * (col - 1)) * cell_w + cell_w))
  y=$((2 + line * cell_h + cell_h / 2))
  xdotool mousemove --window "$window" "$x" "$y" click 1 2>/dev/null
}

# Milliseconds from the click to the log showing the text, and what xdotool takes to
# move the pointer alone, which is part of it.
timed_click() {
  local row=$1 col=$2 text=$3 start end moved
  start=$(date +%s%N)
  xdotool mousemove --window "$window" 1 1 2>/dev/null
  moved=$(date +%s%N)
  click "$row" "$col"
  wait_for "$log" "$text" || return 1
  end=$(date +%s%N)
  echo "click on $row $col: \"$text\" after $(((end - moved) / 1000000)) ms;" \
    "xdotool alone takes $(((moved - start) / 1000000)) ms"
}

timed_click 7 5 "Your setting chess(行/列): "
timed_click 6 5 "AI getting chess(行/列): "
# The end of the input ends the game and the program.
xdotool key ctrl+d 2>/dev/null
for _ in $(seq 100); do kill -0 "$xterm_pid" 2>/dev/null || break; sleep 0.1; done

count() { written "$log" | grep -oF -- "$1" | wc -l; }
check "clicks asked for at each prompt" test "$(count $'\e[?1000h\e[?1006h')" -ge 1
check "the first click echoed as typed" test "$(count $'7 5\r\n')" -eq 1
check "the second click echoed as typed" test "$(count $'6 5\r\n')" -eq 1
check "no refusal" test "$(count "not number")$(count "Error")" = 00
check "the soldier moved: the top side is asked" test "$(count "AI getting chess")" -eq 1
check "mouse reporting off at the end" \
  test "$(written "$log" | tr -d '\r\n' | grep -o $'\e\\[?100[06][hl]' | tail -n 2 | tr -d '\n')" \
  = $'\e[?1006l\e[?1000l'

echo "--- clicks.log, ESC shown as \\e: the prompts with their answers, then rows 6 and 7"
echo "    of the board drawn after the second click"
written "$log" | tr -d '\r' | sed 's/\x1b/\\e/g' >"$folder/clicks.txt"
grep -a 'chess(' "$folder/clicks.txt"
grep -a -e '^　*│ ⒍ │' -e '^　*│ ⒎ │' "$folder/clicks.txt" | tail -n 2
[ "$failures" -eq 0 ]
