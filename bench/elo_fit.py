#!/usr/bin/env python3
"""Each level's strength on Fairy-Stockfish's UCI_Elo scale, from match.py logs of
levels against Fairy-Stockfish at a strength (kivo:level=L against
fs:movetime=MS:elo=E): the UCI_Elo that makes a level's results most likely on the
logistic curve, a draw half a win, with the 95% interval where that likelihood falls
by 1.92. A level with every game won or every game lost has no finite figure.

  bench/elo_fit.py matches/elo-*.log
"""

import argparse
import math
import re
from collections import defaultdict

LEVEL = re.compile(r"^kivo(?:@[^:]*)?:level=(\d+)$")
STRENGTH = re.compile(r"^fs:[a-z]+=\d+:elo=(\d+)$")
LOWEST, HIGHEST = 0, 4500


def games(logs):
    """{level: [(fs_elo, points for the level)]}, from every game of every log."""
    found = defaultdict(list)
    for name in logs:
        with open(name) as log:
            for line in log:
                if not line.startswith("game "):
                    continue
                sides, _, rest = line.partition(": ")[2].partition(": ")
                first, _, second = sides.partition(" - ")
                result = int(rest.split()[0])
                for me, other, sign in ((first, second, 1), (second, first, -1)):
                    level, strength = LEVEL.match(me), STRENGTH.match(other)
                    if level and strength:
                        found[int(level.group(1))].append(
                            (int(strength.group(1)), (sign * result + 1) / 2))
    return found


def log_likelihood(rating, played):
    total = 0.0
    for elo, points in played:
        p = 1 / (1 + 10 ** ((elo - rating) / 400))
        p = min(max(p, 1e-12), 1 - 1e-12)
        total += points * math.log(p) + (1 - points) * math.log(1 - p)
    return total


def fit(played):
    """The likeliest rating and its interval, to the nearest point of the scale."""
    curve = [(r, log_likelihood(r, played)) for r in range(LOWEST, HIGHEST + 1)]
    best, top = max(curve, key=lambda point: point[1])
    inside = [r for r, value in curve if value >= top - 1.92]
    return best, inside[0], inside[-1]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("logs", nargs="+")
    args = parser.parse_args()
    found = games(args.logs)
    if not found:
        raise SystemExit("no games of a level against Fairy-Stockfish at a strength")
    for level in sorted(found):
        played = found[level]
        settings = sorted({elo for elo, _ in played})
        points = sum(p for _, p in played)
        best, low, high = fit(played)
        edge = best in (LOWEST, HIGHEST)
        figure = "no finite figure" if edge else f"{best} [{low}, {high}]"
        print(f"level {level}: {len(played)} games, {points:g} points, against "
              f"{', '.join(map(str, settings))}: {figure}")


if __name__ == "__main__":
    main()
