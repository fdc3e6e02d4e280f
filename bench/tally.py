#!/usr/bin/env python3
"""The sum of several match.py logs of the same two sides, played at once on several
cores: games, wins, draws, losses and Elo with its interval for the side named by
--a, and the sequential test's log-likelihood ratio for --sprt ELO0,ELO1.

  bench/tally.py --a kivo:movetime=200 --sprt 0,10 matches/cand-*.games
"""

import argparse
import math

from match import llr, report


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--a", required=True, help="the side whose result is reported")
    parser.add_argument("--sprt", help="ELO0,ELO1")
    parser.add_argument("logs", nargs="+")
    args = parser.parse_args()
    results = []
    other = "?"
    for name in args.logs:
        with open(name) as log:
            for line in log:
                # match.py's log: a first line naming the match, then "game N: A - B: R ...".
                if line.startswith("#"):
                    continue
                if line.startswith("game "):
                    line = line.partition(": ")[2]
                sides, _, rest = line.partition(": ")
                first, _, second = sides.partition(" - ")
                result = int(rest.split()[0])
                if first == args.a:
                    results.append(result)
                    other = second
                elif second == args.a:
                    results.append(-result)
                    other = first
    if not results:
        raise SystemExit("no games")
    report(args.a, other, results)
    if args.sprt:
        elo0, elo1 = (float(x) for x in args.sprt.split(","))
        low, high = math.log(0.05 / 0.95), math.log(0.95 / 0.05)
        ratio = llr(results, elo0, elo1)
        verdict = "H1 accepted" if ratio >= high else "H0 accepted" if ratio <= low else "undecided"
        print(f"  SPRT [{elo0:+.0f}, {elo1:+.0f}]: LLR {ratio:+.2f} (bounds {low:+.2f}, "
              f"{high:+.2f}): {verdict}")


if __name__ == "__main__":
    main()
