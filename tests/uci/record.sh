#!/usr/bin/env bash
# Records what Fairy-Stockfish itself prints for a few positions, the notation that
# kivo-engine must match: the FEN of its "d" and the listing of "go perft 1".
#   tests/uci/record.sh >tests/uci/fairy_stockfish.out
set -euo pipefail
fs=${FAIRY_STOCKFISH:-/usr/games/fairy-stockfish}
while read -r position; do
  echo "position $position"
  printf 'setoption name UCI_Variant value xiangqi\nposition %s\nd\ngo perft 1\nisready\n' "$position" |
    "$fs" | sed -n -e 's/^Fen: /Fen: /p' -e '/^[a-i][0-9]*[a-i][0-9]*: /p' -e '/^Nodes searched/p'
done <<'POSITIONS'
startpos
startpos moves h3h10 i10h10 b3e3 a10a9 h1g3 a9d9
fen r3kab2/4a4/1c2b1c2/p3p4/P1p2np1p/9/n1PCP3P/2N1B4/4A4/2R1KABN1 w - - 0 16
fen 2bak4/4a4/4b4/p3c3p/9/2p3R2/P3P3P/4B4/4A4/3AK1B2 b - - 3 40
POSITIONS
