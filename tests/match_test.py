#!/usr/bin/env python3
"""bench/match.py's referee: check, the ends of a game under each rule set, and a
match resumed from its log. Run by CTest with the kivo-engine binary as argument."""

import os
import subprocess
import sys
import tempfile
import unittest

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench")
sys.path.insert(0, BENCH)

import match  # noqa: E402

ENGINE = None


def board_of(fen):
    """The board of a FEN's first field, as match.py keeps it."""
    board = {}
    for r, row in enumerate(fen.split()[0].split("/")):
        c = 0
        for letter in row:
            if letter.isdigit():
                c += int(letter)
            else:
                board[(c, 10 - r)] = letter
                c += 1
    return board


def played(fen, moves):
    """keys and checks of a game from fen, white to move, as play_moves keeps them."""
    board = board_of(fen)
    keys = [match.position_key(board, True)]
    checks = []
    for n, move in enumerate(moves, 1):
        match.apply_move(board, move)
        keys.append(match.position_key(board, n % 2 == 0))
        checks.append(match.general_attacked(board, n % 2 == 0))
    return keys, checks


CHECKER = "3k5/9/9/9/9/9/9/9/9/R4K3 w - - 0 1"


class Sides(unittest.TestCase):
    def test_a_strength_in_elo_only_for_fairy_stockfish_in_its_range(self):
        for text in ("kivo:level=3:elo=1500", "fs:movetime=100:elo=1349", "fs:movetime=100:elo=2851",
                     "fs:movetime=100:elo=", "fs:movetime=100:elo=15x0", "fs:elo=1500"):
            with self.subTest(text=text), self.assertRaises(SystemExit):
                match.Side(text, ENGINE, "xiangqi", None)

    def test_threads_only_for_kivo_and_at_least_one(self):
        for text in ("fs:movetime=100:threads=2", "kivo:nodes=100:threads=0",
                     "kivo:nodes=100:threads=", "kivo:nodes=100:threads=two"):
            with self.subTest(text=text), self.assertRaises(SystemExit):
                match.Side(text, ENGINE, "xiangqi", None)

    def assertPlaysFirstMove(self, text, rules):
        side = match.Side(text, ENGINE, rules, None)
        try:
            side.new_game()
            move, _ = side.move([])
            self.assertRegex(move, r"^[a-i]\d+[a-i]\d+$")
        finally:
            side.engine.quit()

    def test_a_side_with_threads_plays(self):
        self.assertPlaysFirstMove("kivo:nodes=3000:threads=2", "xqgame")

    def test_processors_as_numbers_ranges_and_lists(self):
        for text, cores in (("3", {3}), ("2-5", {2, 3, 4, 5}), ("1,4-5", {1, 4, 5})):
            self.assertEqual(match.processors(text), cores)
        for text in ("", "a", "2-", "-3", "1,,2"):
            with self.subTest(text=text), self.assertRaises(match.argparse.ArgumentTypeError):
                match.processors(text)

    @unittest.skipUnless(os.path.exists(match.FAIRY_STOCKFISH), "no Fairy-Stockfish")
    def test_fairy_stockfish_plays_at_an_elo(self):
        self.assertPlaysFirstMove("fs:nodes=2000:elo=1350", "xiangqi")


class Check(unittest.TestCase):
    def test_each_way_of_giving_check(self):
        cases = [
            ("3k5/9/2N6/9/9/9/9/9/9/4K4 b", False, True),     # a horse
            ("3k5/2n6/2N6/9/9/9/9/9/9/4K4 b", False, False),  # the horse's leg held
            ("4k4/9/4n4/9/9/9/9/4C4/9/3K5 b", False, True),   # a cannon over a screen
            ("4k4/9/9/9/9/9/9/4C4/9/3K5 b", False, False),    # a cannon without one
            ("3k5/9/9/9/9/9/9/9/3R5/4K4 b", False, True),     # a chariot
            ("4k4/9/9/9/9/9/9/9/9/4K4 w", True, True),        # the generals facing
            ("4k4/9/9/9/4n4/9/9/9/9/4K4 w", True, False),     # a man between them
            ("3k5/3P5/9/9/9/9/9/9/9/4K4 b", False, True),     # a soldier ahead
            ("3kP4/9/9/9/9/9/9/9/9/4K4 b", False, True),      # a soldier beside
            ("3k5/9/9/9/9/9/9/9/4p4/4K4 w", True, True),      # the other side's soldier
        ]
        for fen, white, expected in cases:
            with self.subTest(fen=fen):
                self.assertEqual(match.general_attacked(board_of(fen), white), expected)


class Ending(unittest.TestCase):
    def ending(self, rules, moves, since_capture=0, legal=("x",)):
        keys, checks = played(CHECKER, moves)
        return match.ending(rules, list(legal), keys, checks, since_capture)

    def test_perpetual_check_loses_under_xiangqi_only(self):
        checks = ["a1a10", "d10d9", "a10a9", "d9d10", "a9a10", "d10d9", "a10a9", "d9d10",
                  "a9a10"]
        self.assertIsNone(self.ending("xiangqi", checks[:5]), "the second time goes on")
        self.assertEqual(self.ending("xiangqi", checks), (-1, "perpetual check"))
        self.assertEqual(self.ending("xqgame", checks), (0, "third repetition"))
        self.assertIsNone(self.ending("kivo", checks))

    def test_a_round_without_check_since_the_first_time_draws(self):
        moves = ["a1a10", "d10d9", "a10a8", "d9d10", "a8a10", "d10d9", "a10a9", "d9d10", "a9a10"]
        self.assertEqual(self.ending("xiangqi", moves), (0, "third repetition"))

    def test_no_move_and_the_plies_without_a_capture(self):
        self.assertEqual(self.ending("kivo", ["a1a2"], legal=()), (1, "no move"))
        self.assertEqual(self.ending("xiangqi", ["a1a2"], legal=(), since_capture=120),
                         (1, "no move"))
        self.assertEqual(self.ending("xiangqi", ["a1a2"], since_capture=120),
                         (0, "120 plies without a capture"))
        self.assertIsNone(self.ending("xiangqi", ["a1a2"], since_capture=119))
        self.assertIsNone(self.ending("xqgame", ["a1a2"], since_capture=500))


class Resume(unittest.TestCase):
    def run_match(self, log, games):
        command = [sys.executable, os.path.join(BENCH, "match.py"), "--kivo", ENGINE,
                   "--a", "kivo:nodes=300", "--b", "kivo:nodes=200", "--rules", "xiangqi",
                   "--games", str(games), "--cap", "40", "--log", log]
        return subprocess.run(command, capture_output=True, text=True, timeout=300)

    def test_a_match_goes_on_from_its_log(self):
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "match.log")
            first = self.run_match(log, 2)
            self.assertEqual(first.returncode, 0, first.stderr)
            with open(log) as text:
                lines = text.read().splitlines()
            self.assertTrue(lines[0].startswith("# match "))
            self.assertEqual([line.split(":")[0] for line in lines[1:] if line.startswith("game")],
                             ["game 0", "game 1"])
            again = self.run_match(log, 4)
            self.assertEqual(again.returncode, 0, again.stderr)
            self.assertIn("resuming from 2 games", again.stdout)
            self.assertIn(": 4 games,", again.stdout)
            with open(log) as text:
                games = [line for line in text.read().splitlines() if line.startswith("game")]
            self.assertEqual(games[:2], [line for line in lines if line.startswith("game")])
            self.assertEqual(len(games), 4)
            # The games of another match are not mixed in.
            other = subprocess.run(
                [sys.executable, os.path.join(BENCH, "match.py"), "--kivo", ENGINE, "--a",
                 "kivo:nodes=301", "--b", "kivo:nodes=200", "--rules", "xiangqi", "--log", log],
                capture_output=True, text=True, timeout=60)
            self.assertNotEqual(other.returncode, 0)
            self.assertIn("logs another match", other.stderr)


class Openings(unittest.TestCase):
    class Referee:
        """Two moves at each ply, but none after "a" then "a", nor after "b" three times."""

        def perft(self, moves, depth):
            if moves[:2] == ["a", "a"] or moves == ["b", "b", "b"]:
                return [], 0
            return ["a", "b"], 2

    def test_an_opening_that_ends_the_game_is_drawn_again(self):
        for seed in range(30):
            opening = match.random_opening(self.Referee(), match.random.Random(seed), 3)
            self.assertEqual(len(opening), 3)
            self.assertNotEqual(opening[:2], ["a", "a"])
            self.assertNotEqual(opening, ["b", "b", "b"])


class Tally(unittest.TestCase):
    def test_the_logs_of_a_match_played_on_two_cores_add_up(self):
        lines = [['# match {"a": "kivo:nodes=301", "b": "kivo:nodes=200"}',
                  "game 0: kivo:nodes=301 - kivo:nodes=200: +1 (general taken, 40 plies): a1a2",
                  "game 1: kivo:nodes=200 - kivo:nodes=301: +1 (general taken, 41 plies): a1a2"],
                 ['# match {"a": "kivo:nodes=301", "b": "kivo:nodes=200"}',
                  "game 0: kivo:nodes=301 - kivo:nodes=200: +0 (third repetition, 60 plies): a1a2",
                  "disputed game 1: after ply 50 (e9d8) this referee says the game goes on, "
                  "Fairy-Stockfish a draw",
                  "game 1: kivo:nodes=200 - kivo:nodes=301: -1 (general taken, 51 plies): a1a2"]]
        with tempfile.TemporaryDirectory() as folder:
            logs = []
            for n, text in enumerate(lines):
                logs.append(os.path.join(folder, f"m{n}.log"))
                with open(logs[-1], "w") as log:
                    log.write("\n".join(text) + "\n")
            tally = subprocess.run(
                [sys.executable, os.path.join(BENCH, "tally.py"), "--a", "kivo:nodes=301",
                 "--sprt", "0,10"] + logs, capture_output=True, text=True, timeout=60)
        self.assertEqual(tally.returncode, 0, tally.stderr)
        self.assertIn("4 games, +2 =1 -1", tally.stdout)
        self.assertIn("SPRT [+0, +10]", tally.stdout)


class Positions(unittest.TestCase):
    def engine_fen(self, moves):
        """The engine's own FEN of the position after moves, its counters left off."""
        shown = subprocess.run([ENGINE], input=f"position startpos moves {' '.join(moves)}\nd\nquit\n",
                               capture_output=True, text=True, timeout=60)
        fen = next(line for line in shown.stdout.splitlines() if line.startswith("Fen: "))
        return " ".join(fen.split()[1:3])

    def test_the_quiet_positions_of_each_game_once_with_its_result(self):
        # Two plies of opening; a cannon takes on e7 and a horse takes it back.
        moves = "h3e3 h10g8 b1c3 b10c8 e3e7 c8e7 a1a2 a10a9 a2a3".split()
        header = '# match {"rules": "xqgame", "plies": 2}'
        won = f"game 0: kivo:nodes=301 - kivo:nodes=200: +1 (general taken, 9 plies): {' '.join(moves)}"
        with tempfile.TemporaryDirectory() as folder:
            logs = [os.path.join(folder, name) for name in ("a.log", "b.log")]
            with open(logs[0], "w") as log:
                log.write("\n".join([header, won,
                                     "game 1: kivo:nodes=200 - kivo:nodes=301: -1 (kivo:nodes=200 "
                                     "answered a1a1, 3 plies): h3e3 h10g8 b1c3"]) + "\n")
            with open(logs[1], "w") as log:
                log.write("\n".join([header, won.replace("game 0", "game 5"),
                                     '# match {"rules": "xiangqi", "plies": 2}',
                                     won.replace("+1", "-1")]) + "\n")
            made = subprocess.run(
                [sys.executable, os.path.join(BENCH, "positions.py"), "--rules", "xqgame"] + logs,
                capture_output=True, text=True, timeout=60)
        self.assertEqual(made.returncode, 0, made.stderr)
        # Before b1c3, b10c8 and a10a9 (a1a2 follows a capture), each the bottom side's win.
        expected = [f"{self.engine_fen(moves[:n])} - - 0 1;1.0" for n in (2, 3, 7, 8)]
        self.assertEqual(made.stdout.splitlines(), expected)
        self.assertIn("1 games, 4 positions", made.stderr)


class EloFit(unittest.TestCase):
    def fitted(self, lines):
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "elo.log")
            with open(log, "w") as out:
                out.write("\n".join(['# match {}'] + lines) + "\n")
            fit = subprocess.run([sys.executable, os.path.join(BENCH, "elo_fit.py"), log],
                                 capture_output=True, text=True, timeout=60)
        self.assertEqual(fit.returncode, 0, fit.stderr)
        return fit.stdout

    def test_an_even_score_puts_a_level_at_the_strength_it_met_either_colour(self):
        games = []
        for n in range(10):
            games.append(f"game {2 * n}: kivo:level=3 - fs:movetime=100:elo=1500: +1 (x, 9 plies): a")
            games.append(f"game {2 * n + 1}: kivo:level=3 - fs:movetime=100:elo=1500: -1 (x, 9 plies): a")
        games.append("game 20: fs:movetime=100:elo=1900 - kivo:level=3: +0 (x, 9 plies): a")
        games.append("game 21: fs:movetime=100:elo=1100 - kivo:level=3: +0 (x, 9 plies): a")
        self.assertIn("level 3: 22 games, 11 points, against 1100, 1500, 1900: 1500 [", self.fitted(games))

    def test_a_level_that_won_every_game_has_no_figure(self):
        self.assertIn("level 8: 2 games, 2 points, against 2850: no finite figure", self.fitted(
            ["game 0: kivo:level=8 - fs:movetime=100:elo=2850: +1 (x, 9 plies): a",
             "game 1: fs:movetime=100:elo=2850 - kivo:level=8: -1 (x, 9 plies): a"]))


if __name__ == "__main__":
    ENGINE = sys.argv.pop(1)
    unittest.main()
