// The choice dialog and the call to a girl in the headless driver: rows, the
// highlight under the mouse, the click that chooses, and the phone events a call runs.
#include "StoryTestSupport.h"
#include "data/NpcData.h"

namespace {

using storytest::As;

class ChooseDialog : public storytest::StoryWorld {
 protected:
  void SetUp() override {
    StoryWorld::SetUp();
    WriteDialogFrames();
  }
};

TEST_F(ChooseDialog, RowsShareTheAreaAndAClickOnARowChoosesIt) {
  // The rows share 87 pixels by whole division: 87 / 3 = 29, 87 / 2 = 43 and 87 / 4 = 21, and a
  // remainder is given to no row. The third of three rows starts at 484 + 2 * 29 = 542.
  const struct {
    std::vector<std::string> choices;
    int rowHeight;
  } cases[] = {{{"a", "b", "c"}, 29}, {{"a", "b"}, 43}, {{"a", "b", "c", "d"}, 21}};
  for (const auto& c : cases) {
    const int pick = static_cast<int>(c.choices.size()) - 1;
    // Choose does not return until a row is chosen, so the click has to come from this script,
    // which runs while the dialog is on top.
    m_Script = [&](C_BaseWnd* top, int) {
      if (top == &g_ChooseDialog) ClickChoice(pick);
    };
    EXPECT_EQ(g_ChooseDialog.Choose(c.choices), pick);
    const auto& labels = g_ChooseDialog.GetLabels();
    ASSERT_EQ(labels.size(), c.choices.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i]->GetX(), 135);
      EXPECT_EQ(labels[i]->GetY(), 484 + static_cast<int>(i) * c.rowHeight);
      EXPECT_EQ(labels[i]->m_nWidth, 621);
      EXPECT_EQ(labels[i]->m_nHeight, c.rowHeight);
    }
  }
  // An empty list returns without a click and must also drop the labels of the four-row call
  // before it.
  EXPECT_EQ(g_ChooseDialog.Choose({}), -1) << "nothing to choose";
  EXPECT_TRUE(g_ChooseDialog.GetLabels().empty());
}

TEST_F(ChooseDialog, TheHighlightFollowsTheMouseAndKeysAndOtherClicksDoNothing) {
  // A move reaches the dialog at the frame after the poll that reads it.
  std::vector<int> highlights;
  std::vector<COLORREF> secondRow;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (top != &g_ChooseDialog) return;
    highlights.push_back(g_ChooseDialog.GetHighlight());
    COLORREF text = 0;
    g_ChooseDialog.GetLabels()[1]->GetColors(&text, nullptr, nullptr);
    secondRow.push_back(text);
    // Each event comes some frames before its check: the move at age 1 shows in highlights[3], the
    // one at 4 in [6] and the one at 7 in [9]. If Enter, or the click at x = 100 left of the rows'
    // edge at 135, chose something, the dialog would end early and the list would be too short.
    // The last click, at y = 545, lies in the third row, 542 to 570, hence the result 2.
    switch (age) {
      case 1: m_pDevices->Move(300, 484 + 29 + 5); break;  // over the second row
      case 4: m_pDevices->Move(300, 484 + 5); break;       // the first
      case 7: m_pDevices->Move(300, 300); break;           // off every row
      case 10: m_pDevices->PressKey(28); break;            // Enter chooses nothing
      case 11: m_pDevices->ReleaseKey(28); break;
      case 13: m_pDevices->Click(100, 500); break;         // left of the rows
      case 17: m_pDevices->Click(700, 484 + 58 + 3); break;
    }
  };
  EXPECT_EQ(g_ChooseDialog.Choose({"one", "two", "three"}), 2);
  ASSERT_GE(highlights.size(), 18u);
  EXPECT_EQ(highlights[1], -1);
  EXPECT_EQ(highlights[3], 1);
  EXPECT_EQ(secondRow[3], g_ChooseDialog.GetHighlightColor());
  EXPECT_EQ(highlights[6], 0);
  EXPECT_EQ(secondRow[6], g_ChooseDialog.GetNormalColor());
  EXPECT_EQ(highlights[9], -1);
  EXPECT_EQ(highlights[16], -1);
}

class CallGirl : public ChooseDialog {
 protected:
  void SetUp() override {
    ChooseDialog::SetUp();
    auto girl = std::make_unique<CNpcData>();
    girl->m_strBackground = "her.bmp";
    // Girl ids are positions in this table, so the blank entry makes her number 1.
    g_apNpcData.push_back(std::make_unique<CNpcData>());
    g_apNpcData.push_back(std::move(girl));
    WriteBmp("Data/event/data/beijing/her.bmp", 800, 600, RGB(0, 90, 0));
    // Her phone events: each sets a switch of its own.
    auto phone = std::make_unique<CPhoneData>();
    phone->m_nGirlId = 1;
    for (int e : {0, 3, 4, 5}) {
      auto command = std::make_unique<CChange_Switch>();
      command->m_nIndex = 10 + e;
      command->m_nValue = 1;
      // The action holds the command's raw address. Moving the unique_ptr into m_apCommand leaves
      // the object where it is and keeps it alive for the calls.
      phone->m_Event[e].m_aAction.emplace_back(RunPlayerCommand, reinterpret_cast<LPARAM>(command.get()));
      m_apCommand.push_back(std::move(command));
    }
    g_AllEventPool.m_PhoneBook.m_apPhoneData.push_back(std::move(phone));
    m_Screen.SetNotifyWnd(&m_Board);
  }
  std::vector<std::string> ChoicesOfCall(int pick) {
    std::vector<std::string> offered;
    m_Script = [&](C_BaseWnd* top, int) {
      if (top != &g_ChooseDialog) return;
      // The script runs again at each frame, so the list is rebuilt instead of growing.
      offered.clear();
      for (const auto& l : g_ChooseDialog.GetLabels()) offered.push_back(l->GetText());
      boardShown = m_Board.IsVisible();
      ClickChoice(pick);
    };
    // Each call gets a new object, so the memory of a spent apology has to lie outside it.
    CCallGril call;
    EXPECT_EQ(call.SetGirl(1), 1);
    EXPECT_EQ(call.Call(&m_Screen), 0);
    return offered;
  }
  // Reports which events ran since the last look and clears the switches, so each check stands
  // alone. The loop fixes the order of the result, which says nothing about the order in which the
  // events ran.
  static std::vector<int> Switches() {
    std::vector<int> set;
    for (int e : {0, 3, 4, 5})
      if (g_Switch[10 + e]) set.push_back(e);
    std::fill(std::begin(g_Switch), std::end(g_Switch), 0);
    return set;
  }

  std::vector<std::unique_ptr<CChange_Switch>> m_apCommand;
  C_DXDialog m_Screen;  // the room screen that calls, reporting to the board
  // Starts as true, so the false expected later proves that the script looked at the board.
  bool boardShown = true;
};

TEST_F(CallGirl, TheApologyIsOfferedOnceInARunAndEachChoiceRunsItsAnswer) {
  // Event 0 runs in each call; then greet runs 4, apologise 5 and date 3. Pick 1 is the apology in
  // this list of three, but the date once the apology is gone.
  EXPECT_EQ(ChoicesOfCall(1), (std::vector<std::string>{CCallGril::kGreet, CCallGril::kApologise, CCallGril::kDate}));
  EXPECT_EQ(Switches(), (std::vector<int>{0, 5})) << "the greeting, then the apology's answer";
  EXPECT_FALSE(boardShown) << "the screen and the board are hidden meanwhile";
  EXPECT_TRUE(m_Screen.IsVisible());
  EXPECT_TRUE(m_Board.IsVisible());
  EXPECT_EQ(g_pEventWnd, &m_Screen);
  ASSERT_TRUE(g_pEventBackground);
  EXPECT_EQ(std::string(g_pEventBackground->GetFileName()).find("her.bmp") != std::string::npos, true);

  // The second call of the run: greet and date only; a date runs event 3.
  EXPECT_EQ(ChoicesOfCall(1), (std::vector<std::string>{CCallGril::kGreet, CCallGril::kDate}));
  EXPECT_EQ(Switches(), (std::vector<int>{0, 3}));
  ChoicesOfCall(0);
  EXPECT_EQ(Switches(), (std::vector<int>{0, 4}));
}

TEST_F(CallGirl, AGirlWithoutPhoneEventsShowsNothingAndTheWindowsComeBack) {
  g_AllEventPool.m_PhoneBook.m_apPhoneData.clear();
  bool chose = false;
  m_Script = [&](C_BaseWnd* top, int) { chose |= top == &g_ChooseDialog; };
  CCallGril call;
  call.SetGirl(0);
  call.Call(&m_Screen);
  EXPECT_FALSE(chose);
  EXPECT_TRUE(m_Screen.IsVisible());
  EXPECT_TRUE(m_Board.IsVisible());
  // A girl outside the table has no background picture to show.
  CCallGril nobody;
  EXPECT_EQ(nobody.SetGirl(7), 1);
}

}  // namespace
