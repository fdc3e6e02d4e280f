#!/usr/bin/env python3
"""A match of kivo-engine against Fairy-Stockfish, or of two settings of kivo-engine.

--rules names the rules both sides play (engine/README.md says each): xqgame, the
default against Fairy-Stockfish, which plays it with the variant file xqgame.ini
beside this script; xiangqi, the usual rules, which Fairy-Stockfish knows; kivo, this
game's, the default between two settings of kivo-engine. A third engine referees:
its `go perft 1` lists the legal moves of every position (Fairy-Stockfish's where
the rules are xqgame, and under xiangqi when it is installed, else a third
kivo-engine's), and a move outside the list forfeits the game. The script ends the
games: a captured general wins, a side with no move loses, the ply cap is a draw;
under xqgame a position that comes a third time draws; under xiangqi, a third time
draws unless one side gave check with every move since the position first stood,
which loses, and 120 plies without a capture draw. Under xiangqi Fairy-Stockfish is
asked at each repetition and late in a quiet stretch whether the game would end by
its rules, and a game where its verdict and this referee's differ is logged as
disputed. With --resign CP,PLIES a game is also won once the last PLIES searches
of both sides agree that one side is CP or more ahead, and with --draw
FROM,PLIES,CP drawn once, from ply FROM, the last PLIES searches all score within CP
of even, as testers adjudicate long games.
Games come in colour-swapped pairs from openings of a few seeded random plies.

  bench/match.py --a kivo:level=10 --b fs:nodes=64000 --games 50
  bench/match.py --a kivo:movetime=100 --b fs:movetime=100 --games 200 --core 0
  bench/match.py --a kivo:movetime=200 --b fs:movetime=200 --rules xiangqi --games 40 \\
      --core 12 --log xiangqi-200.log
  bench/match.py --a kivo@build/kivo-engine:nodes=10000 --b kivo@old/kivo-engine:nodes=10000 \\
      --games 2000 --sprt 0,10 --core 1 --log sprt.log

A side is ENGINE[@BINARY]:LIMIT=VALUE, ENGINE kivo or fs, BINARY a kivo-engine
other than --kivo, LIMIT level (kivo only), nodes, depth or movetime; an fs side may
add :elo=E, Fairy-Stockfish's UCI_LimitStrength at UCI_Elo E (1350 to 2850), as in
fs:movetime=100:elo=1800; a kivo side may add :threads=N, as in
kivo:movetime=200:threads=4. Both sides get
Hash 16, a level side too (after its Level, which would set the level's own table).
Each move's processor time is logged; a match at movetime MS counts as one at equal
time only where both sides' median processor time a move is at least 90% of MS,
which the report says. A node-limited match, kivo-engine's nodes being
Fairy-Stockfish's times the speed ratio that speed.py measures, cross-checks it
without depending on the load. --core pins the match's engines to one processor,
so that two matches can run at once, one a core, or to a set of them (--core 2-5)
for a side with threads.

--log writes each game to the file as it ends, after a first line that names the
match; run the same command again and the match goes on from the games logged,
so that it survives the end of a session.
"""

import argparse
import json
import math
import os
import random
import re
import statistics

from uci import (FAIRY_STOCKFISH, Engine, EngineError, fairy_stockfish_xiangqi,
                 fairy_stockfish_xqgame)

HERE = os.path.dirname(os.path.abspath(__file__))
VARIANT = os.path.join(HERE, "xqgame.ini")
HASH_MB = 16


class Side:
    def __init__(self, text, kivo, rules, cores):
        engine, _, limit = text.partition(":")
        engine, _, binary = engine.partition("@")
        limit, threaded, threads = limit.partition(":threads=")
        limit, strength, elo = limit.partition(":elo=")
        key, _, value = limit.partition("=")
        if engine not in ("kivo", "fs") or key not in ("level", "nodes", "depth", "movetime") \
                or not value.isdigit() or (key == "level" and engine != "kivo") \
                or (binary and engine != "kivo") \
                or (strength and (engine != "fs" or not elo.isdigit() or not 1350 <= int(elo) <= 2850)) \
                or (threaded and (engine != "kivo" or not threads.isdigit() or int(threads) < 1)):
            raise SystemExit(f"bad side '{text}': kivo:level=N, kivo@BINARY:nodes=N, fs:nodes=N, "
                             "fs:movetime=MS:elo=E, kivo:movetime=MS:threads=N, ...")
        self.label = text
        self.movetime = int(value) if key == "movetime" else None
        if engine == "kivo":
            self.engine = Engine([binary or kivo], text, cores)
            options = []
            if rules != "kivo":
                options.append(("UCI_Variant", rules))
            if key == "level":
                options.append(("Level", value))
            if threaded:
                options.append(("Threads", threads))
            # Last: a Level sets its own table's size.
            options.append(("Hash", HASH_MB))
            self.engine.start(options)
            self.limits = "" if key == "level" else f"{key} {value}"
        else:
            options = [("Hash", HASH_MB)]
            if strength:
                options += [("UCI_LimitStrength", "true"), ("UCI_Elo", elo)]
            if rules == "xiangqi":
                self.engine = fairy_stockfish_xiangqi(options, cores)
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


def random_opening(referee, rng, plies):
    """PLIES random moves from the start, drawn again where they leave a side without a
    move (a general taken, or mate), which would have no game to play."""
    while True:
        opening = []
        for _ in range(plies):
            legal, _ = referee.perft(opening, 1)
            if not legal:
                break
            opening.append(rng.choice(sorted(legal)))
        else:
            if referee.perft(opening, 1)[0]:
                return opening


def processors(text):
    """N, A-B or A,B,C: a set of processor numbers."""
    cores = set()
    for part in text.split(","):
        first, dash, last = part.partition("-")
        if not first.isdigit() or (dash and not last.isdigit()):
            raise argparse.ArgumentTypeError(f"bad processors '{text}': N, A-B or A,B")
        cores.update(range(int(first), int(last or first) + 1))
    return cores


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


def general_attacked(board, white):
    """Whether the general of white (the capitals) or of black stands in check under
    the usual rules, the other general facing it on an open file included."""
    general = "K" if white else "k"
    at = next((square for square, man in board.items() if man == general), None)
    if at is None:
        return False
    enemy = str.lower if white else str.upper
    f, r = at
    for df, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        screens = 0
        x, y = f + df, r + dr
        while 0 <= x <= 8 and 1 <= y <= 10:
            man = board.get((x, y))
            if man:
                if screens == 0 and (man == enemy("r") or (df == 0 and man == enemy("k"))):
                    return True
                if screens == 1:
                    if man == enemy("c"):
                        return True
                    break
                screens += 1
            x, y = x + df, y + dr
    for dx, dy in ((1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)):
        # The horse's leg is beside it, towards the general along the longer step.
        leg = (f + dx - (dx // 2 if abs(dx) == 2 else 0), r + dy - (dy // 2 if abs(dy) == 2 else 0))
        if board.get((f + dx, r + dy)) == enemy("n") and leg not in board:
            return True
    soldier = enemy("p")
    ahead = 1 if white else -1  # where the other side's soldiers come from
    if board.get((f, r + ahead)) == soldier:
        return True
    # Soldiers step sideways beside a general only on its side of the river.
    return any(board.get((f + d, r)) == soldier for d in (-1, 1))


def repetition_verdict(keys, checks):
    """The verdict on the last position of keys (one a ply, the start first) as the
    usual rules judge it, from the view of the side that made the last move: None
    when it did not stand before, +1 when only the other side gave check with
    every one of its moves since it first stood, -1 when only this side did, 0
    otherwise. checks[i] says whether move i gave check."""
    n = len(keys) - 1
    earlier = [i for i in range(n - 2, -1, -2) if keys[i] == keys[n]]
    if not earlier:
        return None
    since = earlier[-1]
    ours = all(checks[i] for i in range(n - 1, since - 1, -2))
    theirs = all(checks[i] for i in range(n - 2, since - 1, -2))
    return 0 if ours == theirs else (-1 if ours else 1)


XIANGQI_PLIES_TO_DRAW = 120


def ending(rules, legal, keys, checks, since_capture):
    """How the game ends at its last position, from the view of the side that made
    the last move (+1 it wins), with the reason; None while it goes on."""
    if not legal:
        return 1, "no move"
    if rules == "kivo":
        return None
    if keys.count(keys[-1]) >= 3:
        if rules == "xqgame":
            return 0, "third repetition"
        verdict = repetition_verdict(keys, checks)
        return verdict, {0: "third repetition", 1: "perpetual check by the side to move",
                         -1: "perpetual check"}[verdict]
    if rules == "xiangqi" and since_capture >= XIANGQI_PLIES_TO_DRAW:
        return 0, f"{XIANGQI_PLIES_TO_DRAW} plies without a capture"
    return None


def fairy_stockfish_verdict(judge, moves):
    """Whether, by Fairy-Stockfish's rules, the last move ends the game, from its
    mover's view (+1 it wins), or None: asked by a two-ply search of that move alone,
    which scores a mate or stalemate in one ply as mate 1 and a draw that it sees at
    once, without looking further, as 0 in two nodes (the root's and the move's)."""
    judge.position(moves[:-1])
    judge.send(f"go depth 2 searchmoves {moves[-1]}")
    lines = judge.read_until("bestmove")
    words = next((line.split() for line in reversed(lines) if " score " in line), [])
    at = words.index("score") if "score" in words else len(words)
    score = words[at + 1:at + 3]
    nodes = words[words.index("nodes") + 1] if "nodes" in words else ""
    if score in (["mate", "1"], ["mate", "-1"]):
        return int(score[1])
    return 0 if score == ["cp", "0"] and nodes in ("1", "2") else None


def play(first, second, opening, referee, judge, rules, cap, resign, draw, log, number):
    """+1 when first (bottom, moving first) wins, 0 for a draw, -1 when it loses."""
    result, why, moves, dispute = play_moves(first, second, opening, referee, judge, rules, cap,
                                             resign, draw)
    if log:
        print(f"game {number}: {first.label} - {second.label}: {result:+d} ({why}, {len(moves)} "
              "plies): " + " ".join(moves), file=log, flush=True)
        if dispute:
            print(f"disputed game {number}: {dispute}", file=log, flush=True)
    if dispute:
        print(f"disputed game {number}: {dispute}", flush=True)
    return result


def play_moves(first, second, opening, referee, judge, rules, cap, resign, draw):
    """resign: (CP, PLIES) ends a game once the last PLIES searches, both sides',
    agree that one side is CP or more ahead; draw: (FROM, PLIES, CP) draws it once,
    from ply FROM, the last PLIES searches all score within CP of even. None plays
    every game out. The game, its end, its moves and the first point where
    Fairy-Stockfish would judge its end otherwise (None if none)."""
    for side in (first, second):
        side.new_game()
    board = board_from_start()
    moves = []
    keys = [position_key(board, True)]
    checks = []
    since_capture = 0
    seen = []  # each search's score, from first's view
    dispute = None
    for move in opening:
        taken = apply_move(board, move)
        moves.append(move)
        since_capture = 0 if taken else since_capture + 1
        keys.append(position_key(board, len(moves) % 2 == 0))
        checks.append(rules == "xiangqi" and general_attacked(board, len(moves) % 2 == 0))
    while len(moves) < cap:
        mover = first if len(moves) % 2 == 0 else second
        sign = 1 if mover is first else -1
        legal, _ = referee.perft(moves, 1)
        ended = ending(rules, legal, keys, checks, since_capture)
        if judge and len(moves) > len(opening) and \
                (ended or keys.count(keys[-1]) > 1 or since_capture >= XIANGQI_PLIES_TO_DRAW // 2):
            theirs = fairy_stockfish_verdict(judge, moves)
            ours = None if ended is None else ended[0]
            if theirs != ours and dispute is None:
                name = {None: "the game goes on", 0: "a draw", 1: "the mover of it wins",
                        -1: "the mover of it loses"}
                dispute = (f"after ply {len(moves)} ({moves[-1]}) this referee says "
                           f"{name[ours]}, Fairy-Stockfish {name[theirs]}")
        if ended:
            result, why = ended
            return -sign * result, why, moves, dispute
        move, score = mover.move(moves)
        if move not in legal:
            return -sign, f"{mover.label} answered {move}", moves, dispute
        taken = apply_move(board, move)
        moves.append(move)
        if taken in ("k", "K"):
            return sign, "general taken", moves, dispute
        since_capture = 0 if taken else since_capture + 1
        keys.append(position_key(board, len(moves) % 2 == 0))
        checks.append(rules == "xiangqi" and general_attacked(board, len(moves) % 2 == 0))
        seen.append(None if score is None else sign * score)
        for winner in (1, -1):
            if resign and last_agree(seen, resign[1], lambda s: winner * s >= resign[0]):
                return winner, f"adjudicated: {resign[1]} searches agreed on {resign[0]} cp", \
                    moves, dispute
        if draw and len(moves) >= draw[0] and last_agree(seen, draw[1], lambda s: abs(s) <= draw[2]):
            return 0, f"adjudicated: {draw[1]} searches within {draw[2]} cp of even", moves, dispute
    return 0, "ply cap", moves, dispute


def position_key(board, white_to_move):
    return frozenset(board.items()), white_to_move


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


def logged_games(path, match):
    """The results of the games a log holds, from first's view, in the order played;
    a log of another match is refused rather than mixed with this one."""
    if not os.path.exists(path) or os.path.getsize(path) == 0:
        return []
    with open(path) as log:
        lines = log.read().splitlines()
    if not lines[0].startswith("# match ") or json.loads(lines[0][8:]) != match:
        raise SystemExit(f"{path} logs another match: {lines[0][:200]}")
    games = []
    for line in lines[1:]:
        found = re.match(r"game (\d+): .*?: ([+-]\d) \(", line)
        if found:
            if int(found.group(1)) != len(games):
                raise SystemExit(f"{path}: game {found.group(1)} where game {len(games)} was next")
            games.append(int(found.group(2)))
    return games


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kivo", default="build/kivo-engine", help="the kivo-engine binary")
    parser.add_argument("--a", required=True, help="the side whose result is reported")
    parser.add_argument("--b", required=True, help="its opponent")
    parser.add_argument("--rules", choices=("kivo", "xqgame", "xiangqi"),
                        help="xqgame by default against Fairy-Stockfish, else kivo")
    parser.add_argument("--games", type=int, default=50, help="games at most, rounded up to pairs")
    parser.add_argument("--plies", type=int, default=4, help="random plies of each opening")
    parser.add_argument("--cap", type=int, default=300, help="plies after which a game is drawn")
    parser.add_argument("--resign", help="CP,PLIES: a game is won once the last PLIES searches, "
                                         "both sides', put the same side CP or more ahead")
    parser.add_argument("--draw", help="FROM,PLIES,CP: a game is drawn once, from ply FROM, the "
                                       "last PLIES searches all score within CP of even")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--core", type=processors,
                        help="the processor for every engine of the match, or a set of them "
                             "(2-5 or 2,3) for a side with threads")
    parser.add_argument("--sprt", help="ELO0,ELO1: stop once a sequential probability ratio "
                                       "test (5%% errors each way) decides between them")
    parser.add_argument("--log", help="a file for each game's result, its end and its moves, "
                                      "from which the same command resumes the match")
    args = parser.parse_args()

    cores = args.core
    with_fs = args.a.startswith("fs") or args.b.startswith("fs")
    rules = args.rules or ("xqgame" if with_fs else "kivo")
    if with_fs and rules == "kivo":
        raise SystemExit("Fairy-Stockfish does not know this game's rules: --rules xqgame or xiangqi")
    have_fs = os.access(FAIRY_STOCKFISH, os.X_OK)
    if (with_fs or rules == "xqgame") and not have_fs:
        raise SystemExit(f"{FAIRY_STOCKFISH} is missing: apt-get install fairy-stockfish")
    match = {"a": args.a, "b": args.b, "rules": rules, "plies": args.plies, "cap": args.cap,
             "resign": args.resign, "draw": args.draw, "seed": args.seed}
    logged = logged_games(args.log, match) if args.log else []
    a = Side(args.a, args.kivo, rules, cores)
    b = Side(args.b, args.kivo, rules, cores)
    judge = None
    if rules == "xqgame":
        referee = fairy_stockfish_xqgame(VARIANT, (), cores)
    elif rules == "xiangqi" and have_fs:
        referee = judge = fairy_stockfish_xiangqi((), cores)
    else:
        referee = Engine([args.kivo], "referee", cores)
        referee.start([("UCI_Variant", rules)])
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
    log = None
    if args.log:
        log = open(args.log, "a")
        if not logged:
            print("# match " + json.dumps(match), file=log, flush=True)
        else:
            print(f"resuming from {len(logged)} games in {args.log}", flush=True)
    try:
        while len(results) < args.games:
            opening = random_opening(referee, rng, args.plies)
            # The same opening with each side moving first; a game logged is not played again.
            for first, second, sign in ((a, b, 1), (b, a, -1)):
                number = len(results)
                if number < len(logged):
                    results.append(sign * logged[number])
                else:
                    results.append(sign * play(first, second, opening, referee, judge, rules,
                                               args.cap, resign, draw, log, number))
            if len(results) <= len(logged):
                continue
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
        if results and len(results) <= len(logged):
            report(a.label, b.label, results)
    finally:
        for engine in (a.engine, b.engine, referee):
            engine.quit()


if __name__ == "__main__":
    try:
        main()
    except EngineError as error:
        raise SystemExit(f"match.py: {error}")
