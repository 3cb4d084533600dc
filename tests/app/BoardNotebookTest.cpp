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

namespace {


std::vector<std::string> g_BoardNotebookTalks;

int RecordBoardNotebookTalk(GAMEMSG_PLAYERCOMMAND& c) {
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
  g_MainNpc.m_aReplayEvent[0] = {{"Seen talk", 1}};
  CTrigPartEvent part = fixtures::MakeTrgPart(0, -1, "Seen talk", 1);
  part.m_strGroup = "Seen talk";
  part.AddAction(fixtures::WithValues(fixtures::KeywordFunction(286, {}, "Ann", {}, "Hello again"), 1, -1));
  g_MainNpc.m_aReplayPool[0].AddEvent({fixtures::MakeTrgEvent({part})});
  g_BoardNotebookTalks.clear();
  const PlayerCommandHook previous = SetPlayerCommandHook(RecordBoardNotebookTalk);

  const auto centre = [](int x, int y, int w, int h) { return POINT{x + w / 2, y + h / 2}; };
  const int nbX = 4, nbY = CPlayer_Information::kStartY;
  const int w = fixtures::kNotebookButtonW, h = fixtures::kNotebookButtonH;
  struct Step {
    std::function<bool(C_BaseWnd*)> ready;
    POINT at;
    int button;  // 0 left, 1 right, -1 the Escape key
  };
  std::vector<int> pages;
  bool arrangementSeen = false;
  const POINT skill16 = C_Regulate_ListSkill_UI::EntryPosition(5);
  const auto notebookOpen = [](C_BaseWnd* top) {
    auto* n = dynamic_cast<CPlayer_Information*>(top);
    return n && n->m_bOpen;
  };
  const std::vector<Step> steps = {
      {notebookOpen, centre(nbX + 565, 322, w, h), 0},  // the notebook tab
      {notebookOpen, centre(nbX + 565, 273, w, h), 0},  // the goods tab
      {notebookOpen, centre(nbX + 565, 224, w, h), 0},  // the character tab
      {notebookOpen, centre(nbX + 92, 407, w, h), 0},   // the first skill button
      {[&](C_BaseWnd* top) { return arrangementSeen = dynamic_cast<C_Regulate_ListSkill_UI*>(top) != nullptr; },
       centre(skill16.x, skill16.y, fixtures::kListSkillButtonW, fixtures::kListSkillButtonH), 0},
      {[](C_BaseWnd* top) { return dynamic_cast<C_Regulate_ListSkill_UI*>(top) != nullptr; }, {}, -1},
      {notebookOpen, centre(nbX + 565, 322, w, h), 0},  // the notebook tab, the event map of pass 0
      {notebookOpen, centre(nbX + 64, nbY + 226, fixtures::kNotebookNodeSize, fixtures::kNotebookNodeSize), 0},
      {notebookOpen, {400, 300}, 1},
  };
  std::size_t next = 0;
  int phase = 0;
  m_pDriver->SetBeforeFrame([&](int) {
    C_BaseWnd* top = GetTopDialog();
    if (auto* n = dynamic_cast<CPlayer_Information*>(top); n && (pages.empty() || pages.back() != n->m_nPage))
      pages.push_back(n->m_nPage);
    if (next >= steps.size()) return;
    const Step& s = steps[next];
    if (phase == 0) {
      if (!s.ready(top)) return;
      if (s.button < 0) {
        m_pDevices->PressKey(boardtest::kKeyEscape);
      } else {
        m_pDevices->Move(s.at.x, s.at.y);
      }
      phase = 1;
    } else if (phase == 1) {
      if (s.button >= 0) m_pDevices->Press(s.button);
      phase = 2;
    } else if (phase == 2) {
      if (s.button < 0)
        m_pDevices->ReleaseKey(boardtest::kKeyEscape);
      else
        m_pDevices->Release(s.button);
      phase = 3;
    } else if (++phase > 6) {
      phase = 0;
      ++next;
    }
  });
  WPARAM wp = CMainProc::IDC_INFO;
  LPARAM lp = 0;
  board.OnCommand(&wp, &lp);
  SetPlayerCommandHook(previous);
  m_pDriver->SetBeforeFrame(nullptr);

  EXPECT_EQ(next, steps.size());
  EXPECT_EQ(pages, (std::vector<int>{0, 3, 2, 0, 3}));
  EXPECT_TRUE(arrangementSeen);
  EXPECT_EQ(SkillCurrent(*g_MainNpc.m_aWorkSkillData[16]), 1) << "the click and Escape applied";
  EXPECT_EQ(g_BoardNotebookTalks, std::vector<std::string>{"Hello again (replay)"});
  EXPECT_EQ(g_bEventReplay, 0);
  EXPECT_EQ(GetTopDialog(), &board) << "the board is back";
  EXPECT_TRUE(board.IsVisible());
}

}  // namespace
