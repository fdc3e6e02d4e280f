// Tunes the evaluation's values by Texel's method: positions from the engine's own
// games under this game's rules, each with the game's result, and the values that
// best predict those results through a logistic curve of the evaluation.
//
//   kivo_tune games GAMES NODES SEED [RULES] > positions.txt   plays and writes quiet positions
//   kivo_tune fit positions.txt [EPOCHS] [RULES]                prints the fitted values
//   kivo_tune fit-worths positions.txt [EPOCHS] [RULES]         the same, keeping the places
//
// RULES is kivo, this game's (the default), xqgame, the referee's, or xiangqi, the
// usual rules: each has values of its own.
//
// The evaluation is linear in its values: a value for each kind on each point (the
// kind's worth and its place together, the same on mirrored columns), the points a
// chariot sees, the free legs of a horse, the pressure on each general, and the
// move. The fit starts from the engine's own values and checks that its model gives
// the engine's evaluation on every position before it changes anything.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Evaluate.h"
#include "engine/MoveGen.h"
#include "engine/Position.h"
#include "engine/Search.h"
#include "engine/TranspositionTable.h"
#include "engine/Uci.h"

namespace {

using namespace engine;

constexpr int ROWS = 10;
constexpr int HALF_COLS = 5;
constexpr int KIND_PLACES = ROWS * HALF_COLS;
constexpr int PLACES = KINDS * KIND_PLACES;
constexpr int LINE_TERM = PLACES;
constexpr int LEG_TERM = PLACES + 1;
constexpr int TEMPO_TERM = PLACES + 2;
// The pressure's counts, in the order of Pressure's members.
constexpr int PRESSURE_TERM = PLACES + 3;
constexpr int PRESSURE_TERMS = 7;
constexpr int PARAMS = PRESSURE_TERM + PRESSURE_TERMS;

constexpr int MIN_SEEN = 1000;
constexpr double PULL = 2e-9;

// ---- Playing ----

constexpr int OPENING_PLIES = 8;
constexpr int MAX_PLIES = 300;
constexpr int CHOICE_MARGIN = 10;
// A game that reaches the cap goes to the side this far ahead by its last search: most
// such games are long wins that a small budget does not finish, and scoring them as
// draws teaches that material matters little.
constexpr int CAP_WIN_MARGIN = 300;

// One game from a few random plies; its quiet positions, and the result for the
// bottom side: 1 won, 0.5 drawn, 0 lost.
void PlayGame(std::mt19937_64& random, std::uint64_t nodes, Rules rules, TranspositionTable& table,
              std::FILE* out) {
  Position pos;
  pos.SetStart();
  pos.SetRules(rules);
  table.Clear();
  for (int ply = 0; ply < OPENING_PLIES; ++ply) {
    MoveList list;
    GenerateAll(pos, list);
    if (list.size == 0) return;
    pos.Do(list.moves[random() % static_cast<unsigned>(list.size)]);
    if (pos.GameOver()) return;
  }
  std::vector<std::string> quiet;
  double result = 0.5;
  bool lastWasCapture = false;
  for (int ply = OPENING_PLIES; ply < MAX_PLIES; ++ply) {
    const Side us = pos.SideToMove();
    Limits limits;
    limits.nodes = nodes;
    const Outcome outcome = Search(pos, table, limits, {}, {}, Choice{CHOICE_MARGIN, random()});
    const double usWin = us == Side::Bottom ? 1.0 : 0.0;
    if (!outcome.best) {
      result = 1.0 - usWin;
      break;
    }
    // The last search's verdict stands if the cap ends the game; a general in sight
    // ends it now.
    result = std::abs(outcome.score) < CAP_WIN_MARGIN ? 0.5
             : outcome.score > 0                      ? usWin
                                                      : 1.0 - usWin;
    if (outcome.score >= WIN_BOUND || outcome.score <= -WIN_BOUND) break;
    const MoveCode move = CodeOf(*outcome.best);
    const bool capture = pos.At(ToOf(move)) != NO_MAN;
    if (!capture && !lastWasCapture && !GeneralAttacked(pos, us))
      quiet.push_back(FenText(SetupOf(pos)));
    pos.Do(move);
    lastWasCapture = capture;
    if (pos.GameOver()) {
      result = usWin;
      break;
    }
  }
  for (const std::string& fen : quiet) std::fprintf(out, "%s;%.1f\n", fen.c_str(), result);
  std::fflush(out);
}

int Games(int games, std::uint64_t nodes, std::uint64_t seed, Rules rules) {
  std::mt19937_64 random(seed);
  TranspositionTable table(4);
  for (int i = 0; i < games; ++i) PlayGame(random, nodes, rules, table, stdout);
  return 0;
}

// ---- Fitting ----

struct Term {
  int index;
  int weight;
};

struct Sample {
  std::vector<Term> terms;
  double result;
};

// The value of a kind on a row of the bottom side's table and a column, which
// shares its value with the mirrored one.
int PlaceIndex(int kind, int row, int col) {
  const int half = col <= HALF_COLS ? col : 10 - col;
  return kind * KIND_PLACES + (row - 1) * HALF_COLS + half - 1;
}

int PlaceIndex(Kind kind, Side side, Point p) {
  return PlaceIndex(IndexOf(kind), side == Side::Bottom ? RowOf(p) : 11 - RowOf(p), ColOf(p));
}

// The terms of the bottom side's evaluation.
std::vector<Term> TermsOf(const Position& pos) {
  std::vector<Term> terms;
  int lines = 0;
  int legs = 0;
  for (const Side side : {Side::Bottom, Side::Top}) {
    const int sign = side == Side::Bottom ? 1 : -1;
    for (int i = 0; i < pos.MenCount(side); ++i) {
      const Point from = pos.Men(side)[i];
      const Kind kind = KindOf(pos.At(from));
      terms.push_back({PlaceIndex(kind, side, from), sign});
      for (const int d : {UP, DOWN, LEFT, RIGHT}) {
        if (kind == Kind::Chariot)
          for (Point to = from + d; pos.At(to) == NO_MAN; to += d) lines += sign;
        if (kind == Kind::Horse && pos.At(from + d) == NO_MAN) legs += sign;
      }
    }
  }
  terms.push_back({LINE_TERM, lines});
  terms.push_back({LEG_TERM, legs});
  terms.push_back({TEMPO_TERM, pos.SideToMove() == Side::Bottom ? 1 : -1});
  const Pressure bottom = PressureOf(pos, Side::Bottom);
  const Pressure top = PressureOf(pos, Side::Top);
  const int counts[PRESSURE_TERMS] = {
      bottom.attackers - top.attackers,
      bottom.attackersSquared - top.attackersSquared,
      bottom.attackersByLostGuards - top.attackersByLostGuards,
      bottom.chariotsByLostAdvisors - top.chariotsByLostAdvisors,
      bottom.cannonsBehindTwo - top.cannonsBehindTwo,
      bottom.emptyHeadCannons - top.emptyHeadCannons,
      bottom.soldiersByLostAdvisors - top.soldiersByLostAdvisors,
  };
  for (int i = 0; i < PRESSURE_TERMS; ++i) terms.push_back({PRESSURE_TERM + i, counts[i]});
  return terms;
}

double Eval(const std::vector<double>& params, const Sample& sample) {
  double e = 0;
  for (const Term& t : sample.terms) e += params[t.index] * t.weight;
  return e;
}

double Sigmoid(double k, double e) { return 1.0 / (1.0 + std::pow(10.0, -k * e / 400.0)); }

double Error(const std::vector<double>& params, const std::vector<Sample>& samples, double k) {
  double sum = 0;
  for (const Sample& s : samples) {
    const double d = s.result - Sigmoid(k, Eval(params, s));
    sum += d * d;
  }
  return sum / static_cast<double>(samples.size());
}

// The engine's values as the model's: it needs the tables to be the same on mirrored
// columns, which the check of every sample's evaluation confirms.
std::vector<double> EngineValues(Rules rules) {
  std::vector<double> params(PARAMS, 0.0);
  for (int k = 0; k < KINDS; ++k)
    for (int row = 1; row <= ROWS; ++row)
      for (int col = 1; col <= HALF_COLS; ++col)
        params[PlaceIndex(k, row, col)] =
            ManValue(rules, ManOf(Side::Bottom, static_cast<Kind>(k)), PointAt(row, col));
  const Weights& weights = WeightsOf(rules);
  params[LINE_TERM] = weights.chariotLinePoint;
  params[LEG_TERM] = weights.horseFreeLeg;
  params[TEMPO_TERM] = weights.tempo;
  const int pressure[PRESSURE_TERMS] = {weights.attacker,
                                        weights.attackerSquared,
                                        weights.attackerByLostGuard,
                                        weights.chariotByLostAdvisor,
                                        weights.cannonBehindTwo,
                                        weights.emptyHeadCannon,
                                        weights.soldierByLostAdvisor};
  for (int i = 0; i < PRESSURE_TERMS; ++i) params[PRESSURE_TERM + i] = pressure[i];
  return params;
}

// The values as the evaluation's source writes them: each kind's worth, its mean over
// the points it was seen on (none for the general, whose worth cancels out), and its
// place on each point besides; a point never seen gets no place.
void Print(const std::vector<double>& params, const std::vector<int>& seen) {
  const char* const TABLE_NAMES[KINDS] = {"CHARIOT", "HORSE",  "ELEPHANT", "ADVISOR",
                                          "GENERAL", "CANNON", "SOLDIER"};
  long worth[KINDS] = {};
  for (int k = 0; k < KINDS; ++k) {
    double sum = 0;
    long count = 0;
    for (int i = k * KIND_PLACES; i < (k + 1) * KIND_PLACES; ++i) {
      sum += params[i] * seen[i];
      count += seen[i];
    }
    if (count > 0) worth[k] = std::lround(sum / static_cast<double>(count));
  }
  std::printf(
      "constexpr int MATERIAL[KINDS] = {\n    // chariot, horse, elephant, advisor, "
      "general, cannon, soldier\n    ");
  for (int k = 0; k < KINDS; ++k)
    std::printf("%ld,%s", k == IndexOf(Kind::General) ? 0 : worth[k], k + 1 < KINDS ? " " : "\n");
  std::printf("};\n");
  for (int k = 0; k < KINDS; ++k) {
    std::printf("constexpr Table %s = {\n", TABLE_NAMES[k]);
    for (int row = 1; row <= ROWS; ++row) {
      std::printf("    {");
      for (int col = 1; col <= 9; ++col) {
        const int i = PlaceIndex(k, row, col);
        std::printf("%4ld%s", seen[i] > 0 ? std::lround(params[i]) - worth[k] : 0,
                    col < 9 ? ", " : "");
      }
      std::printf("},\n");
    }
    std::printf("};\n");
  }
  std::printf(
      "constexpr int TEMPO = %ld;\nconstexpr int CHARIOT_LINE_POINT = %ld;\n"
      "constexpr int HORSE_FREE_LEG = %ld;\n",
      std::lround(params[TEMPO_TERM]), std::lround(params[LINE_TERM]),
      std::lround(params[LEG_TERM]));
  std::printf("// the pressure's weights, as in Weights:");
  for (int i = 0; i < PRESSURE_TERMS; ++i)
    std::printf(" %ld%s", std::lround(params[PRESSURE_TERM + i]),
                i + 1 < PRESSURE_TERMS ? "," : "\n");
}

int Fit(const char* path, int epochs, bool worthsOnly, Rules rules) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "kivo_tune: cannot read %s\n", path);
    return 1;
  }
  std::vector<double> params = EngineValues(rules);
  std::vector<Sample> samples;
  std::vector<int> seen(PARAMS, 0);
  std::string line;
  long mismatches = 0;
  while (std::getline(in, line)) {
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    std::string fault;
    const std::optional<Setup> setup = ParseFen(line.substr(0, semicolon), fault);
    if (!setup) continue;
    Position pos = PositionOf(*setup);
    pos.SetRules(rules);
    Sample sample{TermsOf(pos), std::atof(line.c_str() + semicolon + 1)};
    const int engineEval = Evaluate(pos) * (pos.SideToMove() == Side::Bottom ? 1 : -1);
    if (std::lround(Eval(params, sample)) != engineEval) ++mismatches;
    for (const Term& t : sample.terms)
      if (t.index < PLACES) ++seen[t.index];
    samples.push_back(std::move(sample));
  }
  std::fprintf(stderr, "%zu positions, %ld evaluations unlike the engine's\n", samples.size(),
               mismatches);
  if (samples.empty() || mismatches > 0) return 1;

  // The curve's steepness that fits the engine's values best, then kept.
  double k = 1.0;
  for (double step = 0.5; step > 0.001; step /= 2) {
    const double here = Error(params, samples, k);
    if (Error(params, samples, k + step) < here) k += step;
    else if (k - step > 0 && Error(params, samples, k - step) < here) k -= step;
  }
  std::fprintf(stderr, "k %.3f, error %.6f\n", k, Error(params, samples, k));

  // Adam over the mean squared error, with a small pull towards the engine's values
  // so that a value seen in few positions stays near where it was; one seen too
  // rarely is not moved at all.
  const std::vector<double> start = params;
  std::vector<double> m(PARAMS, 0.0), v(PARAMS, 0.0), gradient(PARAMS);
  const double rate = 1.0;
  const double ln10 = std::log(10.0);
  for (int epoch = 1; epoch <= epochs; ++epoch) {
    std::fill(gradient.begin(), gradient.end(), 0.0);
    for (const Sample& s : samples) {
      const double p = Sigmoid(k, Eval(params, s));
      const double g = -2.0 * (s.result - p) * p * (1 - p) * k * ln10 / 400.0;
      for (const Term& t : s.terms) gradient[t.index] += g * t.weight;
    }
    const double n = static_cast<double>(samples.size());
    // Adam's step for value i, whose gradient is g.
    auto step = [&](int i, double g) {
      m[i] = 0.9 * m[i] + 0.1 * g;
      v[i] = 0.999 * v[i] + 0.001 * g * g;
      const double mHat = m[i] / (1 - std::pow(0.9, epoch));
      const double vHat = v[i] / (1 - std::pow(0.999, epoch));
      return rate * mHat / (std::sqrt(vHat) + 1e-9);
    };
    for (int i = worthsOnly ? PLACES : 0; i < PARAMS; ++i) {
      if (i < PLACES && seen[i] < MIN_SEEN) continue;
      params[i] -= step(i, gradient[i] / n + 2 * PULL * (params[i] - start[i]));
    }
    // Each kind's places moved together: its worth alone.
    for (int kind = 0; worthsOnly && kind < KINDS; ++kind) {
      const int first = kind * KIND_PLACES;
      double g = 0;
      for (int i = first; i < first + KIND_PLACES; ++i) g += gradient[i] / n;
      const double delta = step(first, g);
      for (int i = first; i < first + KIND_PLACES; ++i) params[i] -= delta;
    }
    if (epoch % 100 == 0)
      std::fprintf(stderr, "epoch %d error %.6f\n", epoch, Error(params, samples, k));
  }
  Print(params, seen);
  return 0;
}

}  // namespace

// kivo, xqgame or xiangqi; nothing for another word.
std::optional<Rules> RulesNamed(const std::string& name) {
  if (name == "kivo") return Rules::Kivo;
  if (name == "xqgame") return Rules::XqGame;
  if (name == "xiangqi") return Rules::Xiangqi;
  return std::nullopt;
}

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const auto rulesAt = [&](int at) { return argc > at ? RulesNamed(argv[at]) : Rules::Kivo; };
  if (mode == "games" && (argc == 5 || argc == 6) && rulesAt(5))
    return Games(std::atoi(argv[2]), std::strtoull(argv[3], nullptr, 10),
                 std::strtoull(argv[4], nullptr, 10), *rulesAt(5));
  if ((mode == "fit" || mode == "fit-worths") && argc >= 3 && argc <= 5 && rulesAt(4))
    return Fit(argv[2], argc >= 4 ? std::atoi(argv[3]) : 1000, mode == "fit-worths", *rulesAt(4));
  std::fprintf(stderr,
               "usage: kivo_tune games GAMES NODES SEED [kivo|xqgame|xiangqi] > positions.txt\n"
               "       kivo_tune fit|fit-worths positions.txt [EPOCHS] [kivo|xqgame|xiangqi]\n");
  return 2;
}
