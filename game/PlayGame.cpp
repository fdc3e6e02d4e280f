#include "game/PlayGame.h"

#include "board/ChessBoard.h"
#include "board/Indent.h"
#include "console/Console.h"
#include "game/Texts.h"
#include "players/Computer.h"
#include "players/Player.h"
#include "scores/ScoreTable.h"

namespace {

// A prompt starts with the side's name, which takes the colour of its pieces.
void PrintPrompt(std::string_view prompt, console::Ink ink) {
  const std::size_t name = prompt.find(' ');
  PrintIndented(console::Inked(prompt.substr(0, name), ink));
  console::Print(prompt.substr(name));
}

void EndLines(int count) {
  for (int i = 0; i < count; ++i) console::EndLine();
}

using Operation = bool (Player::*)(int row, int col);

// Asks for a square until the operation accepts one; a refusal has printed its own
// message. False when the input ended.
bool RunPhase(Player& player, Operation operation, std::string_view longPrompt,
              std::string_view shortPrompt, std::string_view notNumber, console::Ink ink) {
  PrintPrompt(longPrompt, ink);
  bool refused = false;
  for (;;) {
    int row = 0;
    int col = 0;
    const console::ReadStatus status = console::ReadRowCol(row, col);
    if (status == console::ReadStatus::Ended) return false;
    if (status == console::ReadStatus::NotNumber) {
      console::Recover();
      PrintIndented(notNumber);
      EndLines(2);
      PrintPrompt(refused ? shortPrompt : longPrompt, ink);
      continue;
    }
    if ((player.*operation)(row, col)) return true;
    refused = true;
    console::EndLine();
    PrintPrompt(longPrompt, ink);
  }
}

// keepAbove leaves what the screen shows, which the next drawing pushes up.
void ClearForBoard(bool keepAbove = false) {
  if (!keepAbove) console::ClearScreen();
  if (!theBoard.FitToWindow()) EndLines(6);
}

// False when the input ended.
bool HalfMove(Player& player, const SideTexts& texts, console::Ink ink, bool keepAbove = false) {
  console::DrawScreen([keepAbove] {
    ClearForBoard(keepAbove);
    theBoard.Display();
  });
  const console::MovePrompt prompt;
  if (!RunPhase(player, &Player::GetChess, texts.getLong, texts.getShort, texts.notNumber, ink))
    return false;
  console::EndLine();
  console::DropRestOfLine();
  // Where a fresh drawing stands alone and colours can set squares apart, the player
  // sees what is in hand and where it may go. Anywhere else the dialogue goes on
  // as it always has, so that a pipe or a plain terminal gets the same bytes.
  if (console::UsesColor() && console::ClearsScreen()) {
    console::DrawScreen([&player] {
      ClearForBoard();
      theBoard.Display(player.Hand());
    });
  }
  if (!RunPhase(player, &Player::SetChess, texts.setLong, texts.setShort, texts.notNumber, ink))
    return false;
  console::DropRestOfLine();
  return !console::InputEnded();
}

// An answer of the computer, as a person's would be echoed.
void PrintAnswer(const engine::Square& square) {
  console::PrintNumber(square.row);
  console::Print(" ");
  console::PrintNumber(square.col);
  console::EndLine();
}

// The computer's half-move, through the same pick-up and set-down as a typed one;
// nothing of the input is read. False when none of its pieces can move.
bool ComputerHalfMove(Player& player, Computer& computer) {
  ClearForBoard();
  theBoard.Display();
  PrintPrompt(AI_TEXTS.getLong, console::Ink::Black);
  std::optional<engine::Move> move;
  {
    console::Thinking thinking;
    move = computer.Choose(player, [&thinking] { thinking.Tick(); });
  }
  if (!move) {
    console::EndLine();
    return false;
  }
  PrintAnswer(move->from);
  player.GetChess(move->from.row, move->from.col);
  console::EndLine();
  if (console::UsesColor() && console::ClearsScreen()) {
    ClearForBoard();
    theBoard.Display(player.Hand());
  }
  PrintPrompt(AI_TEXTS.setLong, console::Ink::Black);
  PrintAnswer(move->to);
  player.SetChess(move->to.row, move->to.col);
  return true;
}

}  // namespace

bool PlayGame(Computer* computer) {
  // The pieces compute their first maps from the board, so it is reset first.
  theBoard.Reset();
  Player ai{std::string(SIDE_TRAD)};
  Player your{std::string(SIDE_SIMP)};

  console::ClearScreen();
  EndLines(7);
  PrintIndented(RUNNING_SCORE);
  console::PrintNumber(theScores.current);
  EndLines(2);
  PrintIndented(START_TEXT);
  console::WaitForEnter();
  if (computer != nullptr) computer->NewGame();

  // Without colours to mark its move, the computer's answers stay on the screen
  // above the next board.
  bool keepAbove = false;
  bool computerStuck = false;
  while (!console::InputEnded() && !ai.HasWon() && !your.HasWon()) {
    if (!HalfMove(your, YOUR_TEXTS, console::Ink::Red, keepAbove)) return false;
    ai.Refresh();
    if (your.HasWon()) break;
    if (computer == nullptr) {
      if (!HalfMove(ai, AI_TEXTS, console::Ink::Black)) return false;
    } else if (!ComputerHalfMove(ai, *computer)) {
      computerStuck = true;
      break;
    }
    keepAbove = computer != nullptr && !console::UsesColor();
    your.Refresh();
  }
  if (console::InputEnded()) return false;

  // Where each drawing stands alone, the capture that ended the game is seen too.
  if (console::ClearsScreen() && !computerStuck) {
    ClearForBoard(keepAbove);
    theBoard.Display();
  }
  // A computer that cannot move has lost.
  if (your.HasWon() || computerStuck) {
    PrintIndented(YOUR_WIN);
    console::EndLine();
    theScores.current += 5;
  } else if (ai.HasWon()) {
    PrintIndented(AI_WIN);
    console::EndLine();
    theScores.current -= 5;
  }
  console::EndLine();
  PrintIndented(CONTINUE_QUESTION);
  char answer;
  return console::ReadChar(answer) && (answer == 'y' || answer == 'Y');
}
