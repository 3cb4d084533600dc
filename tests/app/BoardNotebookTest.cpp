// The information notebook and the skill arrangement opened from the main board on
// the fixture world, with scripted input: the tabs, a skill button that opens the
// arrangement, a node of the event map that replays its talk, and the right click
// that slides the notebook out.
#include "BoardTestSupport.h"

#include "fixtures/EventScripts.h"
#include "fixtures/NotebookArt.h"
#include "fixtures/SceneFiles.h"
#include "screens/character/jobs/RegulateListSkill.h"
#include "screens/character/notebook/PlayerInformation.h"
#include "support/ScriptedPlayer.h"

namespace {

// Drives one long modal run of the notebook from a script queued beforehand, and checks what it
// left behind. Talk commands reach a recording hook that fills this list, while a before-frame
// callback notes page changes and feeds the next click or key. The board's command returns only
// after the script has closed the notebook, so the expectations come last.
std::vector<std::string> g_BoardNotebookTalks;

int RecordBoardNotebookTalk(GAMEMSG_PLAYERCOMMAND& c) {
  // Commands of other kinds pass unrecorded. The suffix is taken from the replay flag at the
  // moment the command runs, so a talk run outside a replay would fail the final comparison.
  if (const auto* t = dynamic_cast<const CPeople_Talk*>(&c))
    g_BoardNotebookTalks.push_back(t->m_strText + (g_bEventReplay ? " (replay)" : ""));
  return 1;
}

class BoardNotebook : public boardtest::BoardWorld {};

TEST_F(BoardNotebook, TheInformationCommandOpensTheNotebookWithItsPagesSkillsAndReplays) {
  CMainProc& board = NewGame();
  for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
  boardtest::ClearLogs();
  if (g_MainNpc.m_aStartFlag.size() > 2) g_MainNpc.m_aStartFlag[2] = 0;
  for (auto& s : g_MainNpc.m_aWorkSkillData) *s = CWorkSkillData{0, 1, 1};
  g_MainNpc.m_nPassType = 0;
  g_MainNpc.SetIndex(10);  // a work with slots (a beginner's first round has none)
  // The replay entry, the part and its group share one name, and both the entry and the pool use
  // index 0, the pass whose map is clicked later.
  g_MainNpc.m_aReplayEvent[0] = {{"Seen talk", 1}};
  CTrigPartEvent part = fixtures::MakeTrgPart(0, -1, "Seen talk", 1);
  part.m_strGroup = "Seen talk";
  part.AddAction(fixtures::WithValues(fixtures::KeywordFunction(286, {}, "Ann", {}, "Hello again"), 1, -1));
  g_MainNpc.m_aReplayPool[0].AddEvent({fixtures::MakeTrgEvent({part})});
  g_BoardNotebookTalks.clear();
  // The hook is global, so the previous one is kept and put back after the run.
  const PlayerCommandHook previous = SetPlayerCommandHook(RecordBoardNotebookTalk);

  const auto centre = [](int x, int y, int w, int h) { return POINT{x + w / 2, y + h / 2}; };
  const int nbX = 4, nbY = CPlayer_Information::kStartY;
  const int w = fixtures::kNotebookButtonW, h = fixtures::kNotebookButtonH;
  std::vector<int> pages;
  bool arrangementSeen = false;
  const POINT skill16 = C_Regulate_ListSkill_UI::EntryPosition(5);
  // Being on top is not enough: m_bOpen must be set too, so no click is sent before the notebook
  // is ready or while another screen covers it.
  const auto notebookOpen = [] {
    auto* n = dynamic_cast<CPlayer_Information*>(GetTopDialog());
    return n && n->m_bOpen;
  };
  const auto arrangement = [] { return dynamic_cast<C_Regulate_ListSkill_UI*>(GetTopDialog()) != nullptr; };
  support::ScriptedPlayer player;
  const auto clickWhen = [&player](std::string what, std::function<bool()> ready, POINT at) {
    player.Then(std::move(what), std::move(ready), [&player, at] { player.Click(at); });
  };
  clickWhen("the notebook tab", notebookOpen, centre(nbX + 565, 322, w, h));
  clickWhen("the goods tab", notebookOpen, centre(nbX + 565, 273, w, h));
  clickWhen("the character tab", notebookOpen, centre(nbX + 565, 224, w, h));
  clickWhen("the first skill button", notebookOpen, centre(nbX + 92, 407, fixtures::kNotebookSkillButtonW, h));
  // The single = is intended: it records that the arrangement appeared and also gives the step its
  // ready answer.
  clickWhen("a skill of the arrangement", [&] { return arrangementSeen = arrangement(); },
            centre(skill16.x, skill16.y, fixtures::kListSkillButtonW, fixtures::kListSkillButtonH));
  player.Then("Escape", arrangement, [&player] { player.Key(boardtest::kKeyEscape); });
  clickWhen("the notebook tab, the event map of pass 0", notebookOpen, centre(nbX + 565, 322, w, h));
  clickWhen("a node of the map", notebookOpen,
            centre(nbX + 64, nbY + 226, fixtures::kNotebookNodeSize, fixtures::kNotebookNodeSize));
  player.Then("the right button", notebookOpen, [&player] { player.RightClick({400, 300}); });
  // This replaces the fixture's popup-answering callback; the standing hook stays in place.
  m_pDriver->SetBeforeFrame([&](int) {
    // Only changes are stored, and frames with another screen on top are skipped. Returning from
    // the arrangement to page 0 therefore adds no second 0, giving 0, 3, 2, 0, 3.
    if (auto* n = dynamic_cast<CPlayer_Information*>(GetTopDialog());
        n && (pages.empty() || pages.back() != n->m_nPage))
      pages.push_back(n->m_nPage);
    player.RunWhileBusy();
  });
  WPARAM wp = CMainProc::IDC_INFO;
  LPARAM lp = 0;
  board.OnCommand(&wp, &lp);
  SetPlayerCommandHook(previous);
  m_pDriver->SetBeforeFrame(nullptr);

  EXPECT_TRUE(player.Finished() && player.WaitedInVain().empty()) << "every step taken";
  EXPECT_EQ(pages, (std::vector<int>{0, 3, 2, 0, 3}));
  EXPECT_TRUE(arrangementSeen);
  EXPECT_EQ(SkillCurrent(*g_MainNpc.m_aWorkSkillData[16]), 1) << "the click and Escape applied";
  EXPECT_EQ(g_BoardNotebookTalks, std::vector<std::string>{"Hello again (replay)"});
  // The flag must be down again, or later talks would count as replays.
  EXPECT_EQ(g_bEventReplay, 0);
  EXPECT_EQ(GetTopDialog(), &board) << "the board is back";
  EXPECT_TRUE(board.IsVisible());
}

}  // namespace
