// The real program started in this test process: a scope that sets up a headless
// run on the virtual clock and puts back what a run changes, and the fixture of
// runs on the test world (written once for the test suite into a temporary
// folder, the program's options for a headless run of a few frames there).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/BasicApp.h"
#include "engine/DialogList.h"
#include "map/FloatSprite.h"
#include "support/ScriptedPlayer.h"
#include "support/TempDir.h"

class CDXDirChooseDlg;
class CTestDlg;
class C_Common_WorkSkill_UI_1;

namespace support {

// The scan code of F2 (the title screen's new game), for scripted runs.
constexpr int kScanF2 = 60;
// The click that closes an event game (the fair's quiz or clothes choice) once
// its result shows.
constexpr POINT kEventGameCloseClick{400, 30};

// The screen on top of the stack when it is of the kind T.
template <class T>
T* Top() {
  return dynamic_cast<T*>(g_DialogList.GetTop());
}
// The main board on top, taking input: the piece stands (its arrival reported) and
// the die rests.
bool BoardWaits();
// A room map of the kind Room on top and taking input (its map active, the piece
// standing), shown for a few frames.
template <class Room>
bool RoomUp(ScriptedPlayer& p) {
  Room* room = Top<Room>();
  return room && room->m_bMapActive && !g_bPieceBusy && p.TopAge() >= 4;
}
// The middle of a rectangle: where a click on it lands.
inline POINT RectMiddle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// The middle of a window: where a click on it lands.
POINT WindowMiddle(const C_BaseWnd& w);
// The middle of the main board's die button.
POINT DieButtonMiddle();
// A seed whose first throw of the die shows the count (1 to 8).
unsigned ThrowSeed(int count);
// The index of the board's node that the player's piece stands on; -1 when none.
int PieceSquare();
// The squares from the start to the piece's, counted round the ring the way given
// (1 the way of the ring's order, -1 the other).
int SquaresAhead(int way);
// The way along the ring (to the square next to the piece's in the ring's order,
// not across the short cut) that the fork chooser on top offers; -1 when no
// chooser is on top or it offers no such way.
int RingWayAtFork();
// A standing rule: at a fork the player keeps to the ring (WorldRun::StartPlaying
// sets it unless told not to), so that a walk counts its squares round the ring.
void KeepToTheRing(ScriptedPlayer& p);
// The size of a way's arrow around the fork chooser's square.
constexpr SIZE kForkArrowSize{45, 25};
// Whether the fork chooser's arrows show on the screen where it places them: each
// way it offers in that way's colour, and no other way.
::testing::AssertionResult ForkWaysShown(const CDXDirChooseDlg& chooser);
// A count that walks the piece from where it stands round the ring to a square of
// the type: one that does so either way round if there is one (a new piece may set
// off either way), else one that does so one way; 0 when none is within a throw.
int CountToSquareOfType(int type);
// Whether the player's piece shows on the square the game holds it on: the lowest
// row of the figure's colour drawn in the map's view lies inside that square's
// diamond, every pixel of it (a figure drawn a square low stands on the next one).
::testing::AssertionResult PieceFigureOnItsSquare();
// Whether the player's piece wears the band of the colour (a work type's,
// fixtures::PieceBandArgb) where its figure's top stands over its square.
bool PieceBandShows(std::uint32_t argb);
// Whether the work-skill pop-up shows, in the frame on the screen, the skill's
// picture and the player's portrait (each in its colour where it stands).
::testing::AssertionResult SkillPopupShown(const C_Common_WorkSkill_UI_1& popup, int skill);
// Where a person of the room map stands on the screen (the middle of its look);
// (-1, -1) when the room map has no such person.
POINT PersonOnScreen(int person);

// Where a click answers the exam's question on show right, or wrong: the middle of
// the hit rectangle of the first answer its bank marks so.
POINT ExamAnswerPoint(const CTestDlg& exam, bool right);

// A standing rule for the player: the stage information and the help viewer that
// a new or loaded game shows first are closed once each, Enter the one and Escape
// the other.
void CloseEnteredScreens(ScriptedPlayer& p);
// The standing rules of a run on the board: the help viewer ends with Escape, the
// stage information and the message boxes with Enter; any other pop-up but the
// title, the board and the screens under test (what the walk brings: a notice, a
// money roll, a picture) with a click on nothing or Escape by turns, now and then,
// until it goes (with `rightClickToo`, a right click on nothing among them: it
// leaves the job list).
void ClosePopups(ScriptedPlayer& p, std::function<bool(C_BaseWnd*)> underTest, bool rightClickToo = false);
// Standing rules: the help viewer closes with Escape, the information and the
// board's boxes with Enter.
void CloseHelpAndBoxes(ScriptedPlayer& p);

// The test world's story of the fair (fixtures/FairStoryWorld.h), played as a
// player plays it. Its standing rules: those of ClosePopups (without the right
// click), the talk boxes ended with a click (but the mother's words on where the
// chosen attraction waits, left to the steps), and the story's own screens (the
// shop walk, the mother's question, the trader's board) and the screens under test
// left to the steps.
void FairStoryRules(ScriptedPlayer& p, std::function<bool(C_BaseWnd*)> underTest);
// The steps from the new game's board to the mother's choice of `attraction`: a
// throw onto the next shop walk square; there a click on the figure that says
// "Mother", her talk closed, the attraction chosen, her words that it waits on the
// board at the next throw read and closed, and the walk left by its door; the
// trader's board, should it open on the way, fails the run. `throwDie` throws the
// die for a count (seeded for it); `onTheBoard` acts on the board after the shop
// (the throw whose square opens the attraction).
void ChooseAtTheFair(ScriptedPlayer& p, int attraction, std::function<void(int count)> throwDie,
                     std::function<void()> onTheBoard);
// The steps of the clothes choice the fair opens: one of the clothes, then the
// closing click.
void MakeTheClothesChoice(ScriptedPlayer& p);

// Keeps a picture of the first screen of each kind that comes on top during the
// run, for a person to look at: the frame shown after it has been on top for a
// few frames (and again later while it stays), as <kind>.bmp in the picture folder
// (support/ScreenShot.h); each kind once a process. Called before each frame
// (WorldRun::StartPlaying does).
class ScreenKeeper {
 public:
  void BeforeFrame();
  // The name a screen's picture takes: its kind.
  static std::string KindOf(const C_BaseWnd& screen);
  // Whether this process kept a picture of a screen of the kind, and it is there.
  static bool Kept(const std::string& kind);

 private:
  const C_BaseWnd* m_pTop = nullptr;
  int m_nAge = 0;
  bool m_bKeeping = false;  // the screen on top is the one kept of its kind
};

// Run-log lines that tell of a file the game could not find or read (in the
// spellings of the game's own lines).
std::vector<std::string> FileFailures(const std::string& log);

// Headless on the virtual clock from a fresh engine state for its lifetime; at
// its end the current and program folders, the run log, the engine's state, the
// clock and the choice of display are as they were, and the mouse cursor and the
// event log's block are gone as at the end of a process.
class InProcessRun {
 public:
  InProcessRun();
  ~InProcessRun();
  InProcessRun(const InProcessRun&) = delete;
  InProcessRun& operator=(const InProcessRun&) = delete;

 private:
  std::filesystem::path m_oldCwd;
  std::string m_oldProgramDir;
};

class WorldRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  WorldRun();
  ~WorldRun() override;
  // Every run fails on a run-log line of a file the game could not find or read,
  // or of a text it could not find, but for the lines naming a file the test took
  // away itself.
  void TearDown() override;
  // Takes a file (a game path) away from the world for this test: the suite's
  // world is links, so the file of the shared world stays.
  void RemoveWorldFile(const std::string& file);

  std::string RunLog() const;
  // The program runs until its window closes or the player ends it, not for a count
  // of frames.
  void RunUntilClosed();
  // The program ends as its process ends and starts again on the same world, what
  // it saved kept: from a fresh engine state, with the same options. A player starts
  // playing it anew (StartPlaying).
  ::testing::AssertionResult RestartProgram();
  // How a run seeds the generator and moves the clock (none of it by default).
  struct PlayOptions {
    // The seed of every frame before the board is made (the new game's draws); 0
    // for none.
    unsigned startSeed = 0;
    // A throw's seed is set anew each frame from the throw until the board takes
    // it (so that what else draws numbers in those frames, their count following
    // the pictures' background loading, leaves the throw alone); with these, also
    // while the die rolls until the walk starts, and while the piece walks (the
    // draws of the square it stops on).
    bool seedWhileRolling = false;
    bool seedWhileWalking = false;
    // Of those frames, only the ones with the board on top or the piece walking.
    bool seedOnTheBoardOnly = false;
    // Instead: whenever the board waits for a throw, the last throw's seed is set
    // anew (after its turn too, until the next throw).
    bool seedWhileTheBoardWaits = false;
    // While fasterWhile holds, each frame moves the clock clockStepMs further.
    std::function<bool()> fasterWhile;
    DWORD clockStepMs = 0;
    // Called each frame before the player's step.
    std::function<void()> eachFrame;
    // At a fork the player keeps to the ring (the first standing rule).
    bool keepToTheRing = true;
  };
  // The options of a walk round the board: the new game's draws seeded (startSeed
  // 1), a throw's seed kept while the die rolls, on the board only, and each frame
  // moving the clock frameMs further once the board is made.
  static PlayOptions BoardWalkOptions(DWORD frameMs);
  // Each frame of the started program seeds the draws as the options say, moves
  // the clock, and runs the player's step; a failure when the program has no
  // headless screen.
  ::testing::AssertionResult StartPlaying(ScriptedPlayer& player, PlayOptions options);
  // The die seeded for a throw of the count (1 to 8), the frames after seeded as
  // StartPlaying's options say; the caller makes the throw.
  void SeedThrow(int count);
  // On the board: the die seeded for the count and its button clicked.
  void Throw(int count);
  // Starts the program with the new game's draws and the walks seeded (startSeed 1,
  // seedWhileWalking) and the player's patience (frames a step may wait, a failure
  // when out); steps: the new game from the title, a throw of one onto the shop
  // street and there a click on the person (of the room map).
  void StartToTheShopStreetPerson(ScriptedPlayer& player, int patience, int person);
  // A seeded throw the board has not taken yet.
  bool ThrowAwaited() const;

  inline static testutil::TempDir* s_pWorld = nullptr;
  std::vector<std::string> m_astrRemoved;  // the files RemoveWorldFile took away
  InProcessRun m_run;
  CBasicApp m_app;

 private:
  // Each frame of the started program calls eachFrame; a failure when the program
  // has no headless screen.
  static ::testing::AssertionResult EachFrame(std::function<void()> eachFrame);

  // The seeded throw: its seed (0 for none), the turn it was made in, and whether
  // the board has taken it.
  struct SeededThrow {
    unsigned seed = 0;
    int bout = 0;
    bool taken = false;
  };
  SeededThrow m_throw;
  ScriptedPlayer* m_pPlayer = nullptr;  // the player StartPlaying runs
};

}  // namespace support
