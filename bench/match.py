#!/usr/bin/env python3
"""A match of kivo-engine against Fairy-Stockfish, or of two settings of either.

Fairy-Stockfish plays with this game's end rule (xqgame.ini beside this script) and
also referees: its `go perft 1` lists the legal moves of every position, and
kivo-engine's moves are restricted to them with searchmoves, since that variant
cannot express the cannon passing its own pieces nor the generals' capture along an
open column. The script ends the games: a captured general wins, a side with no
move loses, the ply cap is a draw. Games come in colour-swapped pairs from openings
of a few seeded random plies.

  bench/match.py --kivo build/kivo-engine --a kivo:level=10 --b fs:nodes=64000 --games 50
A side is ENGINE:LIMIT=VALUE, ENGINE kivo or fs, LIMIT level (kivo only), nodes,
depth or movetime.
"""

import argparse
import math
import os
import random
import statistics
import sys

from uci import FAIRY_STOCKFISH, Engine, EngineError, fairy_stockfish_xqgame

HERE = os.path.dirname(os.path.abspath(__file__))
VARIANT = os.path.join(HERE, "xqgame.ini")


class Side:
    def __init__(self, text, kivo):
        engine, _, limit = text.partition(":")
        key, _, value = limit.partition("=")
        if engine not in ("kivo", "fs") or key not in ("level", "nodes", "depth", "movetime") \
                or not value.isdigit() or (key == "level" and engine != "kivo"):
            raise SystemExit(f"bad side '{text}': kivo:level=N, kivo:nodes=N, fs:nodes=N, ...")
        self.label = text
        self.is_kivo = engine == "kivo"
        if self.is_kivo:
            self.engine = Engine([kivo], text)
            options = [("Level", value)] if key == "level" else []
            self.engine.start(options)
            self.limits = "" if key == "level" else f"{key} {value}"
        else:
            self.engine = fairy_stockfish_xqgame(VARIANT)
            self.limits = f"{key} {value}"
        self.seconds = []

    def new_game(self):
        self.engine.send("ucinewgame")
        self.engine.ready()

    def move(self, moves, legal):
        self.engine.position(moves)
        # Fairy-Stockfish plays the variant's moves already; kivo-engine is held to them.
        move, _, taken = self.engine.go(self.limits, legal if self.is_kivo else None)
        self.seconds.append(taken)
        return move


def board_from_start():
    rows = ["rnbakabnr", ".........", ".c.....c.", "p.p.p.p.p", ".........",
            ".........", "P.P.P.P.P", ".C.....C.", ".........", "RNBAKABNR"]
    board = {}
    for r, row in enumerate(rows):
        for c, letter in enumerate(row):
            if letter != ".":
                board[(c, 10 - r)] = letter
    return board


def squares(move):
    """a1-i10 squares: the file, then a rank of one or two digits."""
    second = 2 if move[2].isalpha() else 3
    return (ord(move[0]) - 97, int(move[1:second])), (ord(move[second]) - 97, int(move[second + 1:]))


def play(first, second, opening, referee, cap, log):
    """+1 when first (bottom, moving first) wins, 0 for a draw, -1 when it loses."""
    result, why, moves = play_moves(first, second, opening, referee, cap)
    if log:
        print(f"{first.label} - {second.label}: {result:+d} ({why}, {len(moves)} plies): "
              + " ".join(moves), file=log, flush=True)
    return result


def play_moves(first, second, opening, referee, cap):
    for side in (first, second):
        side.new_game()
    board = board_from_start()
    moves = []
    for move in opening:
        apply_move(board, move)
        moves.append(move)
    while len(moves) < cap:
        mover = first if len(moves) % 2 == 0 else second
        sign = 1 if mover is first else -1
        legal, _ = referee.perft(moves, 1)
        if not legal:
            return -sign, "no move", moves
        move = mover.move(moves, sorted(legal))
        if move not in legal:
            return -sign, f"{mover.label} answered {move}", moves
        taken = apply_move(board, move)
        moves.append(move)
        if taken in ("k", "K"):
            return sign, "general taken", moves
    return 0, "ply cap", moves


def apply_move(board, move):
    start, end = squares(move)
    taken = board.get(end)
    board[end] = board.pop(start)
    return taken


def elo(score):
    if score <= 0 or score >= 1:
        return math.copysign(math.inf, score - 0.5)
    return -400 * math.log10(1 / score - 1) + 0.0


def report(label_a, label_b, results):
    games = len(results)
    wins = results.count(1)
    draws = results.count(0)
    losses = results.count(-1)
    points = [(r + 1) / 2 for r in results]
    mean = sum(points) / games
    spread = statistics.pstdev(points) / math.sqrt(games)
    low, high = elo(mean - 1.96 * spread), elo(mean + 1.96 * spread)
    if spread == 0:
        # Every game alike: the score's interval as Wilson's for that many games.
        z = 1.96
        centre = (mean + z * z / (2 * games)) / (1 + z * z / games)
        half = z * math.sqrt(z * z / (4 * games * games)) / (1 + z * z / games)
        low, high = elo(centre - half), elo(centre + half)
        low, high = (low, math.inf) if mean == 1 else (-math.inf, high) if mean == 0 else (low, high)
    print(f"{label_a} vs {label_b}: {games} games, +{wins} ={draws} -{losses}, "
          f"score {mean:.3f}, Elo {elo(mean):+.0f} [{low:+.0f}, {high:+.0f}]")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kivo", default="build/kivo-engine", help="the kivo-engine binary")
    parser.add_argument("--a", required=True, help="the side whose result is reported")
    parser.add_argument("--b", required=True, help="its opponent")
    parser.add_argument("--games", type=int, default=50, help="games, rounded up to pairs")
    parser.add_argument("--plies", type=int, default=4, help="random plies of each opening")
    parser.add_argument("--cap", type=int, default=300, help="plies after which a game is drawn")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--log", help="a file for each game's result, its end and its moves")
    args = parser.parse_args()
    if not os.access(FAIRY_STOCKFISH, os.X_OK):
        raise SystemExit(f"{FAIRY_STOCKFISH} is missing: apt-get install fairy-stockfish")

    a = Side(args.a, args.kivo)
    b = Side(args.b, args.kivo)
    referee = fairy_stockfish_xqgame(VARIANT)
    rng = random.Random(args.seed)
    results = []
    log = open(args.log, "a") if args.log else None
    try:
        while len(results) < args.games:
            opening = []
            for _ in range(args.plies):
                legal, _ = referee.perft(opening, 1)
                opening.append(rng.choice(sorted(legal)))
            # The same opening with each side moving first.
            results.append(play(a, b, opening, referee, args.cap, log))
            results.append(-play(b, a, opening, referee, args.cap, log))
            # A running account, so that a match cut short still says where it stood.
            report(a.label, b.label, results)
            print_times(a, b)
    finally:
        for engine in (a.engine, b.engine, referee):
            engine.quit()


def print_times(*sides):
    print("  " + "; ".join(f"{side.label}: median {1000 * statistics.median(side.seconds):.1f} ms "
                           f"a move over {len(side.seconds)}" for side in sides), flush=True)


if __name__ == "__main__":
    try:
        main()
    except EngineError as error:
        raise SystemExit(f"match.py: {error}")
