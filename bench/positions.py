#!/usr/bin/env python3
"""The quiet positions of the games in match.py logs under one rule set, each with its
game's result for the bottom side (1 won, 0.5 drawn, 0 lost), as kivo_tune fit reads
them: FEN;result. A position is quiet when neither the move to it nor the move from it
takes a man and the side to move is not in check; the random opening is left out, and
a game logged twice, or lost by a move the referee refused, is read once or not at all.

  bench/positions.py --rules xqgame matches/*.games > positions.txt
"""

import argparse
import json
import re
import sys

from match import apply_move, board_from_start, general_attacked, squares

GAME = re.compile(r"game \d+: .* - .*: ([+-]\d) \((.*)\): (.*)$")
RESULT = {"+1": 1.0, "+0": 0.5, "-1": 0.0}


def fen_of(board, white_to_move):
    rows = []
    for rank in range(10, 0, -1):
        row, empty = "", 0
        for file in range(9):
            letter = board.get((file, rank))
            if letter is None:
                empty += 1
                continue
            if empty:
                row += str(empty)
                empty = 0
            row += letter
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + (" w" if white_to_move else " b") + " - - 0 1"


def quiet_positions(moves, opening):
    """The FEN of each quiet position of a game, in order."""
    board = board_from_start()
    last_took = True
    for ply, move in enumerate(moves):
        white = ply % 2 == 0
        takes = squares(move)[1] in board
        if ply >= opening and not takes and not last_took and not general_attacked(board, white):
            yield fen_of(board, white)
        apply_move(board, move)
        last_took = takes


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rules", required=True, choices=["kivo", "xqgame", "xiangqi"])
    parser.add_argument("logs", nargs="+")
    args = parser.parse_args()
    seen = set()
    games = positions = 0
    for name in args.logs:
        match = None
        with open(name, errors="replace") as log:
            for line in log:
                if line.startswith("# match "):
                    match = json.loads(line[len("# match "):])
                    continue
                found = GAME.match(line.rstrip("\n"))
                if not match or match.get("rules") != args.rules or not found:
                    continue
                result, why, moves = found.group(1), found.group(2), found.group(3).split()
                if "answered" in why or tuple(moves) in seen:
                    continue
                seen.add(tuple(moves))
                games += 1
                for fen in quiet_positions(moves, match.get("plies", 0)):
                    print(f"{fen};{RESULT[result]:.1f}")
                    positions += 1
    print(f"{games} games, {positions} positions", file=sys.stderr)


if __name__ == "__main__":
    main()
