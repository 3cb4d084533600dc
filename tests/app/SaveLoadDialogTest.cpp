// The save and load dialogs: the slots' texts from the headers on disk (the time
// with one format or the other by the minute), choosing slots, the overwrite
// question, what the player is told after a save that worked and one that did
// not, and the ways each dialog ends.
#include <gtest/gtest.h>

#include "app/FirstUI.h"
#include "app/SaveLoadDialog.h"
#include "support/ScreenWorld.h"
#include "data/MainNpcData.h"
#include "platform/System.h"
#include "support/ResourceTexts.h"

namespace {

using screentest::Action;
using screentest::ClickAt;
using screentest::DoubleAt;
using screentest::KeyPress;
using screentest::RightClick;
using screentest::Wait;
using screentest::As;

// The middle of slot i's frame.
POINT SlotCentre(int i) { return POINT{263 + i % 3 * 141, 267 + i / 3 * 68}; }
constexpr POINT kOK{377, 454};
constexpr POINT kBack{486, 454};

class SlotDialogs : public screentest::ScreenWorld {
 protected:
  SlotDialogs() {
    plat::SetFixedTime(CTime(2004, 5, 6, 7, 8, 0).GetTime());
    g_MainNpc.SetName("Traveller");
  }
  ~SlotDialogs() override { plat::SetFixedTime(0); }

  int Run(CSlotDialog& dlg, std::vector<Action> actions, std::vector<int> answers = {}) {
    dlg.Create(0, &screen, 0, 0);
    return RunModal(dlg, std::move(actions), std::move(answers));
  }

};

TEST_F(SlotDialogs, TheSlotsShowTheirHeadersWithTheTimeFormatOfTheMinute) {
  WriteSlot(0, "Ann", "Baker", "Harbour", 18, 14, 5);
  WriteSlot(4, "Bob", "Smith", "Hill", 7, 14, 15);
  plat::WriteFileAtomic(CGameDoc::GetSlotPath(2), std::vector<std::uint8_t>{1, 0});  // damaged
  CLoadDialog dlg;
  dlg.Create(0, &screen, 50, 50);
  EXPECT_EQ(dlg.GetX(), 171) << "the dialog has its own place";
  EXPECT_EQ(dlg.GetY(), 181);
  EXPECT_EQ(dlg.m_aSlot[0].m_aText[0].GetText(), "Name") << "placeholders until it is activated";
  dlg.OnActivate();
  const auto texts = [&](int i) {
    std::vector<std::string> out;
    for (C_DXStaticText& t : dlg.m_aSlot[i].m_aText) out.push_back(t.GetText());
    return out;
  };
  EXPECT_EQ(texts(0), (std::vector<std::string>{"Ann", "Baker", "Harbour", "Turn 18", "2004-2-3 14:05"}));
  EXPECT_EQ(texts(4), (std::vector<std::string>{"Bob", "Smith", "Hill", "Turn 7", "2004-2-3 14:15"}));
  for (int i = 0; i < CSlotDialog::kSlots; ++i) {
    EXPECT_EQ(dlg.m_aSlot[i].m_bHasSave, i == 0 || i == 4) << "a damaged slot is an empty one " << i;
    EXPECT_EQ(dlg.m_aSlot[i].m_aText[2].IsVisible(), i == 0 || i == 4) << "the load dialog hides empty slots " << i;
  }
  // Slot 4's frame stands at column 1, row 1 of the grid.
  EXPECT_EQ(dlg.m_aSlot[4].m_Frame.GetX(), 195 + 141);
  EXPECT_EQ(dlg.m_aSlot[4].m_Frame.GetY(), 241 + 68);
  EXPECT_EQ(dlg.m_aSlot[4].m_aText[4].GetX(), 197 + 141);
}

TEST_F(SlotDialogs, TheLoadDialogChoosesOnlySlotsWithASave) {
  WriteSlot(1, "Ann", "Baker", "Harbour", 18, 14, 5);
  WriteSlot(5, "Bob", "Smith", "Hill", 7, 14, 15);
  plat::WriteFileAtomic(CGameDoc::GetSlotPath(2), std::vector<std::uint8_t>{1, 0});  // damaged
  CLoadDialog dlg;
  // OK with nothing chosen, a click on an empty slot: the dialog stays open.
  EXPECT_EQ(Run(dlg, {ClickAt(kOK), ClickAt(SlotCentre(0)), ClickAt(kOK)}), -7);
  EXPECT_EQ(dlg.m_nSelected, -1);
  // Slot 1, then slot 5, then slot 5 again: the colours follow the selection.
  EXPECT_EQ(Run(dlg, {ClickAt(SlotCentre(1)), ClickAt(SlotCentre(5)), Wait(), Wait(), Wait(), ClickAt(SlotCentre(5))}),
            -7);
  EXPECT_EQ(dlg.m_nSelected, 5);
  COLORREF colour = 0;
  dlg.m_aSlot[5].m_aText[0].GetColors(&colour, nullptr, nullptr);
  EXPECT_EQ(colour, CSlotDialog::kSelectedColour);
  dlg.m_aSlot[1].m_aText[0].GetColors(&colour, nullptr, nullptr);
  EXPECT_EQ(colour, CSlotDialog::kTextColour);
  // Choosing: OK after a click, or a double click.
  EXPECT_EQ(Run(dlg, {ClickAt(SlotCentre(5)), ClickAt(kOK)}), 1);
  EXPECT_EQ(dlg.m_nSelected, 5);
  dlg.m_aSlot[5].m_aText[0].GetColors(&colour, nullptr, nullptr);
  EXPECT_EQ(colour, CSlotDialog::kTextColour) << "back to normal when chosen";
  EXPECT_EQ(Run(dlg, {DoubleAt(SlotCentre(1))}), 1);
  EXPECT_EQ(dlg.m_nSelected, 1);
  EXPECT_EQ(Run(dlg, {DoubleAt(SlotCentre(2)), ClickAt(SlotCentre(2)), ClickAt(kOK)}), -7)
      << "a damaged slot cannot be chosen";
  EXPECT_EQ(dlg.m_nSelected, -1);
  EXPECT_EQ(Run(dlg, {DoubleAt(SlotCentre(4))}), -7) << "an empty slot cannot be chosen";
  // The ways out without a choice.
  EXPECT_EQ(Run(dlg, {ClickAt(kBack)}), 101);
  EXPECT_EQ(Run(dlg, {KeyPress(1)}), 0);
  EXPECT_EQ(Run(dlg, {RightClick()}), 0);
  EXPECT_TRUE(ShownMessages().empty());
}

TEST_F(SlotDialogs, SavingIntoAUsedSlotAsksFirstAndCancelKeepsTheOldSave) {
  WriteSlot(3, "Ann", "Baker", "Harbour", 18, 14, 5);
  plat::WriteFileAtomic(CGameDoc::GetSlotPath(6), std::vector<std::uint8_t>{1, 0});  // damaged
  CSaveDialog dlg;
  // An empty slot and a damaged one are saved into without a question.
  CSaveHeader h;
  for (int slot : {0, 6}) {
    ShownMessages().clear();
    EXPECT_EQ(Run(dlg, {ClickAt(SlotCentre(slot)), ClickAt(kOK)}), 100) << slot;
    EXPECT_EQ(Shown(), std::vector<std::string>{"Saved"}) << slot;
    ASSERT_EQ(g_docGame.ReadSaveHeader(slot, &h), 1);
    EXPECT_EQ(h.m_strName, "Traveller");
    EXPECT_EQ(h.m_nHour, 7);
  }
  // A used slot asks; Cancel keeps the save and the dialog.
  ShownMessages().clear();
  EXPECT_EQ(Run(dlg, {ClickAt(SlotCentre(3)), ClickAt(kOK)}, {7}), -7);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Overwrite this save?"});
  ASSERT_EQ(g_docGame.ReadSaveHeader(3, &h), 1);
  EXPECT_EQ(h.m_strName, "Ann");
  // OK overwrites it (a double click confirms as well).
  ShownMessages().clear();
  EXPECT_EQ(Run(dlg, {DoubleAt(SlotCentre(3))}, {6, 6}), 100);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Overwrite this save?", "Saved"}));
  ASSERT_EQ(g_docGame.ReadSaveHeader(3, &h), 1);
  EXPECT_EQ(h.m_strName, "Traveller");
  // OK without a choice does nothing; back, Escape and the right button give 101.
  ShownMessages().clear();
  EXPECT_EQ(Run(dlg, {ClickAt(kOK)}), -7);
  EXPECT_EQ(Run(dlg, {ClickAt(kBack)}), 101);
  EXPECT_EQ(Run(dlg, {KeyPress(1)}), 101);
  EXPECT_EQ(Run(dlg, {RightClick()}), 101);
  EXPECT_TRUE(ShownMessages().empty());
}

// A save that could not be written (here the save folder cannot be made) is not
// reported as saved: the player reads why, and the dialog stays open.
TEST_F(SlotDialogs, ASaveThatFailedTellsThePlayerAndKeepsTheDialogOpen) {
  plat::WriteFileAtomic("save", std::vector<std::uint8_t>{0});  // a file where the folder should be
  CSaveDialog dlg;
  EXPECT_EQ(Run(dlg, {ClickAt(SlotCentre(2)), ClickAt(kOK), ClickAt(kBack)}), 101);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"The game could not be saved or loaded.",
                                               "See RunLog.txt about .\\save\\sav2.sav"}));
  EXPECT_EQ(dlg.m_nSelected, -1);
}

// The time of a save: the text for minutes from 10 on, and the one that writes the
// leading zero for minutes below 10, in the save and load dialogs and on the title's
// load panel alike.
TEST(SlotTimes, TheMinuteChoosesTheTimeText) {
  support::SetResStrings({{64, "%d-%d-%d %d:%d"},
                          {588, "%d-%d-%d %d:0%d"},
                          {121, "%d/"},
                          {120, "%d/%d"},
                          {119, "%d:%d"},
                          {587, "%d:0%d"}});
  struct Case {
    int hour, minute;
    const char* dialog;
    const char* title;
  };
  const Case cases[] = {
      {9, 0, "2004-2-3 9:00", "2004/2/3\n9:00"},    {9, 1, "2004-2-3 9:01", "2004/2/3\n9:01"},
      {9, 9, "2004-2-3 9:09", "2004/2/3\n9:09"},    {9, 10, "2004-2-3 9:10", "2004/2/3\n9:10"},
      {23, 11, "2004-2-3 23:11", "2004/2/3\n23:11"}, {0, 59, "2004-2-3 0:59", "2004/2/3\n0:59"},
  };
  for (const Case& c : cases) {
    CSaveHeader h;
    h.m_nYear = 2004;
    h.m_nMonth = 2;
    h.m_nDay = 3;
    h.m_nHour = c.hour;
    h.m_nMinute = c.minute;
    EXPECT_EQ(CSlotDialog::FormatSaveTime(h), c.dialog) << c.hour << ":" << c.minute;
    EXPECT_EQ(C_First_UI::FormatSlotDate(h), c.title) << c.hour << ":" << c.minute;
  }
  support::ClearResStrings();
}

}  // namespace
