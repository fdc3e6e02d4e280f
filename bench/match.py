#!/usr/bin/env python3
"""A match of kivo-engine against Fairy-Stockfish, or of two settings of kivo-engine.

Against Fairy-Stockfish both sides play the referee's rules: Fairy-Stockfish with
the variant file xqgame.ini beside this script, kivo-engine with UCI_Variant
xqgame. A third engine, Fairy-Stockfish, referees: its `go perft 1` lists the legal
moves of every position, and a move outside the list forfeits the game. Between two
settings of kivo-engine both play this game's rules, refereed by a third
kivo-engine's `go perft 1`; no Fairy-Stockfish is needed. The script ends the
games: a captured general wins, a side with no move loses, the ply cap is a draw;
with --resign CP,PLIES a game is also won once the last PLIES searches of both
sides agree that one side is CP or more ahead, and with --draw FROM,PLIES,CP drawn
once, from ply FROM, the last PLIES searches all score within CP of even, as
testers adjudicate long games.
Games come in colour-swapped pairs from openings of a few seeded random plies.

  bench/match.py --a kivo:level=10 --b fs:nodes=64000 --games 50
  bench/match.py --a kivo:movetime=100 --b fs:movetime=100 --games 200 --core 0
  bench/match.py --a kivo@build/kivo-engine:nodes=10000 --b kivo@old/kivo-engine:nodes=10000 \\
      --games 2000 --sprt 0,10 --core 1

A side is ENGINE[@BINARY]:LIMIT=VALUE, ENGINE kivo or fs, BINARY a kivo-engine
other than --kivo, LIMIT level (kivo only), nodes, depth or movetime. Both sides get
Hash 16. Each move's processor time is logged; a match at movetime MS counts as one
at equal time only where both sides' median processor time a move is at least 90%
of MS, which the report says. A node-limited match, kivo-engine's nodes being
Fairy-Stockfish's times the speed ratio that speed.py measures, cross-checks it
without depending on the load. --core pins the match's engines to one processor,
so that two matches can run at once, one a core.
"""

import argparse
import math
import os
import random
import statistics

from uci import FAIRY_STOCKFISH, Engine, EngineError, fairy_stockfish_xqgame

HERE = os.path.dirname(os.path.abspath(__file__))
VARIANT = os.path.join(HERE, "xqgame.ini")
HASH_MB = 16


class Side:
    def __init__(self, text, kivo, xqgame, cores):
        engine, _, limit = text.partition(":")
        engine, _, binary = engine.partition("@")
        key, _, value = limit.partition("=")
        if engine not in ("kivo", "fs") or key not in ("level", "nodes", "depth", "movetime") \
                or not value.isdigit() or (key == "level" and engine != "kivo") \
                or (binary and engine != "kivo"):
            raise SystemExit(f"bad side '{text}': kivo:level=N, kivo@BINARY:nodes=N, fs:nodes=N, ...")
        self.label = text
        self.movetime = int(value) if key == "movetime" else None
        options = [("Hash", HASH_MB)]
        if engine == "kivo":
            self.engine = Engine([binary or kivo], text, cores)
            if xqgame:
                options.append(("UCI_Variant", "xqgame"))
            if key == "level":
                options.append(("Level", value))
            self.engine.start(options)
            self.limits = "" if key == "level" else f"{key} {value}"
        else:
            self.engine = fairy_stockfish_xqgame(VARIANT, options, cores)
            self.limits = f"{key} {value}"
        self.processor = []

    def new_game(self):
        self.engine.send("ucinewgame")
        self.engine.ready()

    def move(self, moves):
        """The move and its score from the mover's view (None when not given)."""
        self.engine.position(moves)
        before = self.engine.cpu_seconds()
        move, info, _ = self.engine.go(self.limits)
        self.processor.append(self.engine.cpu_seconds() - before)
        return move, info.get("score")


def squares(move):
    """a1-i10 squares: the file, then a rank of one or two digits."""
    second = 2 if move[2].isalpha() else 3
    return (ord(move[0]) - 97, int(move[1:second])), (ord(move[second]) - 97, int(move[second + 1:]))


def board_from_start():
    rows = ["rnbakabnr", ".........", ".c.....c.", "p.p.p.p.p", ".........",
            ".........", "P.P.P.P.P", ".C.....C.", ".........", "RNBAKABNR"]
    board = {}
    for r, row in enumerate(rows):
        for c, letter in enumerate(row):
            if letter != ".":
                board[(c, 10 - r)] = letter
    return board


def apply_move(board, move):
    start, end = squares(move)
    taken = board.get(end)
    board[end] = board.pop(start)
    return taken


def play(first, second, opening, referee, cap, resign, draw, log):
    """+1 when first (bottom, moving first) wins, 0 for a draw, -1 when it loses."""
    result, why, moves = play_moves(first, second, opening, referee, cap, resign, draw)
    if log:
        print(f"{first.label} - {second.label}: {result:+d} ({why}, {len(moves)} plies): "
              + " ".join(moves), file=log, flush=True)
    return result


def play_moves(first, second, opening, referee, cap, resign, draw):
    """resign: (CP, PLIES) ends a game once the last PLIES searches, both sides',
    agree that one side is CP or more ahead; draw: (FROM, PLIES, CP) draws it once,
    from ply FROM, the last PLIES searches all score within CP of even. None plays
    every game out."""
    for side in (first, second):
        side.new_game()
    board = board_from_start()
    moves = []
    seen = []  # each search's score, from first's view
    for move in opening:
        apply_move(board, move)
        moves.append(move)
    while len(moves) < cap:
        mover = first if len(moves) % 2 == 0 else second
        sign = 1 if mover is first else -1
        legal, _ = referee.perft(moves, 1)
        if not legal:
            return -sign, "no move", moves
        move, score = mover.move(moves)
        if move not in legal:
            return -sign, f"{mover.label} answered {move}", moves
        taken = apply_move(board, move)
        moves.append(move)
        if taken in ("k", "K"):
            return sign, "general taken", moves
        seen.append(None if score is None else sign * score)
        for winner in (1, -1):
            if resign and last_agree(seen, resign[1], lambda s: winner * s >= resign[0]):
                return winner, f"adjudicated: {resign[1]} searches agreed on {resign[0]} cp", moves
        if draw and len(moves) >= draw[0] and last_agree(seen, draw[1], lambda s: abs(s) <= draw[2]):
            return 0, f"adjudicated: {draw[1]} searches within {draw[2]} cp of even", moves
    return 0, "ply cap", moves


def last_agree(seen, plies, holds):
    """Whether the last PLIES searches all gave a score, and each one holds."""
    return len(seen) >= plies and all(s is not None and holds(s) for s in seen[-plies:])


def elo(score):
    if score <= 0 or score >= 1:
        return math.copysign(math.inf, score - 0.5)
    return -400 * math.log10(1 / score - 1) + 0.0


def expected(elo_difference):
    return 1 / (1 + 10 ** (-elo_difference / 400))


def llr(results, elo0, elo1):
    """The log-likelihood ratio of elo1 against elo0, by the normal approximation."""
    points = [(r + 1) / 2 for r in results]
    mean = sum(points) / len(points)
    variance = sum((p - mean) ** 2 for p in points) / len(points)
    if variance == 0:
        return 0.0
    s0, s1 = expected(elo0), expected(elo1)
    return len(points) * (s1 - s0) * (2 * mean - s0 - s1) / (2 * variance)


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
          f"score {mean:.3f}, Elo {elo(mean):+.0f} [{low:+.0f}, {high:+.0f}]", flush=True)


def print_times(*sides):
    print("  " + "; ".join(
        f"{side.label}: median {1000 * statistics.median(side.processor):.1f} ms of processor "
        f"time a move over {len(side.processor)}" for side in sides if side.processor), flush=True)
    timed = [side for side in sides if side.movetime]
    if timed:
        equal = all(side.processor and statistics.median(side.processor) * 1000 >= 0.9 * side.movetime
                    for side in timed)
        print(f"  equal time: {'yes' if equal else 'NO'}: every side at movetime has a median "
              f"processor time a move of at least 90% of it", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kivo", default="build/kivo-engine", help="the kivo-engine binary")
    parser.add_argument("--a", required=True, help="the side whose result is reported")
    parser.add_argument("--b", required=True, help="its opponent")
    parser.add_argument("--games", type=int, default=50, help="games at most, rounded up to pairs")
    parser.add_argument("--plies", type=int, default=4, help="random plies of each opening")
    parser.add_argument("--cap", type=int, default=300, help="plies after which a game is drawn")
    parser.add_argument("--resign", help="CP,PLIES: a game is won once the last PLIES searches, "
                                         "both sides', put the same side CP or more ahead")
    parser.add_argument("--draw", help="FROM,PLIES,CP: a game is drawn once, from ply FROM, the "
                                       "last PLIES searches all score within CP of even")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--core", type=int, help="the one processor for every engine of the match")
    parser.add_argument("--sprt", help="ELO0,ELO1: stop once a sequential probability ratio "
                                       "test (5%% errors each way) decides between them")
    parser.add_argument("--log", help="a file for each game's result, its end and its moves")
    args = parser.parse_args()

    cores = {args.core} if args.core is not None else None
    with_fs = args.a.startswith("fs") or args.b.startswith("fs")
    if with_fs and not os.access(FAIRY_STOCKFISH, os.X_OK):
        raise SystemExit(f"{FAIRY_STOCKFISH} is missing: apt-get install fairy-stockfish")
    a = Side(args.a, args.kivo, with_fs, cores)
    b = Side(args.b, args.kivo, with_fs, cores)
    if with_fs:
        referee = fairy_stockfish_xqgame(VARIANT, (), cores)
    else:
        referee = Engine([args.kivo], "referee", cores)
        referee.start()
    bounds = None
    if args.sprt:
        elo0, elo1 = (float(x) for x in args.sprt.split(","))
        bounds = (math.log(0.05 / 0.95), math.log(0.95 / 0.05))
    resign = None
    if args.resign:
        cp, plies = (int(x) for x in args.resign.split(","))
        if cp <= 0 or plies < 2:
            raise SystemExit("--resign CP,PLIES: CP above 0 and PLIES 2 or more, so both sides agree")
        resign = (cp, plies)
    draw = None
    if args.draw:
        start, plies, cp = (int(x) for x in args.draw.split(","))
        if start < 0 or cp < 0 or plies < 2:
            raise SystemExit("--draw FROM,PLIES,CP: PLIES 2 or more, so both sides agree")
        draw = (start, plies, cp)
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
            results.append(play(a, b, opening, referee, args.cap, resign, draw, log))
            results.append(-play(b, a, opening, referee, args.cap, resign, draw, log))
            # A running account, so that a match cut short still says where it stood.
            report(a.label, b.label, results)
            print_times(a, b)
            if bounds:
                ratio = llr(results, elo0, elo1)
                print(f"  SPRT [{elo0:+.0f}, {elo1:+.0f}]: LLR {ratio:+.2f} "
                      f"(bounds {bounds[0]:+.2f}, {bounds[1]:+.2f})", flush=True)
                if not bounds[0] < ratio < bounds[1]:
                    print(f"  SPRT: {'H1 accepted' if ratio >= bounds[1] else 'H0 accepted'}",
                          flush=True)
                    break
    finally:
        for engine in (a.engine, b.engine, referee):
            engine.quit()


if __name__ == "__main__":
    try:
        main()
    except EngineError as error:
        raise SystemExit(f"match.py: {error}")
