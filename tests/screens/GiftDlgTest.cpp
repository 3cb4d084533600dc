// The gift screen: an empty bag, the strip's scrolling, the tip and animation of a
// hovered item, giving the last piece of an entry, and a cancelled gift.
#include <gtest/gtest.h>

#include "HeroineTestUtil.h"
#include "services/BackgroundLoader.h"
#include "screens/activity/GiftDlg.h"
#include "support/ScreenPlaces.h"

// Bag entries compare by item and count, and print so.
static bool operator==(const CUnitEntry& a, const CUnitEntry& b) { return a.m_nId == b.m_nId && a.m_nCount == b.m_nCount; }
static std::ostream& operator<<(std::ostream& o, const CUnitEntry& e) {
  return o << "{" << e.m_nId << " x " << e.m_nCount << "}";
}

namespace {

using screentest::Action;
using screentest::ClickAt;
using screentest::DoubleAt;
using screentest::KeyPress;
using screentest::Wait;

constexpr POINT kGiftButton{679 + fixtures::kButtonWidth / 2, 497 + fixtures::kButtonStrip / 2};
constexpr POINT kPrev{186 + 8, 279 + 15};
constexpr POINT kNext{597 + 8, 279 + 15};
POINT Slot(int k) { return POINT{205 + 82 * k + 33, 265 + 34}; }

class GiftScreen : public heroinetest::HeroineWorld {
 protected:
  GiftScreen() { g_BackgroundLoader.Start(); }
  ~GiftScreen() override { g_BackgroundLoader.Stop(); }

  // The gift bag: item 40 + i with counts[i] pieces.
  void FillBag(const std::vector<int>& counts) {
    std::vector<int> ids;
    CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND1];
    bag.m_nCount = static_cast<int>(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
      ids.push_back(40 + static_cast<int>(i));
      bag.m_aEntry[i] = CUnitEntry{40 + static_cast<int>(i), counts[i], 0};
    }
    fixtures::MakeGiftItems(g_ZR5Data, ids, folder.Path().string());
  }
  static void WaitForAnimations(CGiftDlg& dlg) {
    for (int i = 0; i < dlg.GetItemCount(); ++i) g_BackgroundLoader.WaitForWindow(&dlg.GetItem(i).ani);
  }
  static std::vector<CUnitEntry> Bag() {
    const CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND1];
    return std::vector<CUnitEntry>(bag.m_aEntry, bag.m_aEntry + bag.m_nCount);
  }
};

TEST_F(GiftScreen, AnEmptyBagShowsItsMessageAndGivesNothingWithoutARun) {
  CGiftDlg dlg;
  m_Script = [this](C_BaseWnd* top, int age) { AnswerBox(top, age, CDXMessageBox::ID_OK); };
  EXPECT_EQ(dlg.Create(0, &screen, 0, 0), 0);
  m_Script = nullptr;
  EXPECT_EQ(Shown(), (std::vector<std::string>{"You have no gifts"}));
  const int frames = driver.FramesRun();
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(driver.FramesRun(), frames) << "no run";
}

// Seven items: the next button moves the window up to items 2 to 6 and stops; the
// previous button stops at 0. The arrows do nothing before gift mode.
TEST_F(GiftScreen, SevenItemsScrollUpToTheLastFiveAndBack) {
  FillBag({1, 1, 1, 1, 1, 1, 1});
  CGiftDlg dlg;
  ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
  std::vector<int> firsts;
  int giftButtonState = -1;
  const std::vector<Action> actions = {ClickAt(kNext), ClickAt(kGiftButton), ClickAt(kNext), Wait(),
                                       ClickAt(kNext), Wait(), ClickAt(kNext), ClickAt(kPrev),
                                       Wait(), ClickAt(kPrev), Wait(), ClickAt(kPrev), KeyPress(1)};
  EXPECT_EQ(RunModal(dlg, actions, {}, [&](std::size_t done) {
              firsts.push_back(dlg.GetFirst());
              if (done == 2) giftButtonState = dlg.GetButton(CGiftDlg::ID_GIFT).GetState();
            }),
            -1);
  EXPECT_EQ(firsts, (std::vector<int>{0, 0, 1, 1, 2, 2, 2, 1, 1, 0, 0, 0}));
  EXPECT_EQ(giftButtonState, C_DXButton::STATE_DISABLED) << "gift mode";
  EXPECT_EQ(Bag().size(), 7u) << "nothing given";
}

// Every piece of the gift screen stands where its layout puts it; the slots'
// rectangles are where the hover test above points.
TEST_F(GiftScreen, EachPieceStandsWhereItsLayoutPutsIt) {
  FillBag({1, 2, 3, 4, 5, 6});
  CGiftDlg dlg;
  ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
  using screentest::Box;
  using screentest::Corner;
  std::vector<screentest::Place> places = {
      {"strip frame", &dlg.m_StripFrame, Corner(183, 224)},
      // The count label is stamped into the strip frame: only its size is fixed.
      {"count label", &dlg.m_CountLabel, Box(dlg.m_CountLabel.GetX(), dlg.m_CountLabel.GetY(), 51, 11)},
      {"previous", &dlg.GetButton(CGiftDlg::ID_PREV), Corner(186, 279), CGiftDlg::ID_PREV},
      {"next", &dlg.GetButton(CGiftDlg::ID_NEXT), Corner(597, 279), CGiftDlg::ID_NEXT},
      {"gift", &dlg.GetButton(CGiftDlg::ID_GIFT), Corner(679, 497), CGiftDlg::ID_GIFT},
      {"chat", &dlg.GetButton(CGiftDlg::ID_CHAT), Corner(682, 524), CGiftDlg::ID_CHAT},
      {"back", &dlg.GetButton(CGiftDlg::ID_BACK), Corner(682, 551), CGiftDlg::ID_BACK},
      {"dialogue", &dlg.m_Dialogue, Box(144, 499, 440, 70)},
      {"speech frame", &dlg.m_SpeechFrame, Corner(19, 443)},
      {"button frame", &dlg.m_ButtonFrame, Corner(648, 472)},
  };
  for (int k = 0; k < CGiftDlg::kSlots; ++k) {
    const std::string n = " " + std::to_string(k);
    EXPECT_EQ(dlg.m_rcSlot[k], (RECT{205 + 82 * k, 265, 271 + 82 * k, 333})) << "slot" << n;
    places.push_back({"item" + n, &dlg.GetItem(k).pic, Corner(205 + 82 * k, 265)});
    places.push_back({"count" + n, &dlg.GetItem(k).count, Box(205 + 83 * k, 260, 30, 12)});
  }
  screentest::ExpectPlaces(places);
  EXPECT_EQ(dlg.m_Dialogue.GetTextInfo().GetFontHeight(), 12);
  EXPECT_EQ(dlg.GetItem(0).count.GetTextInfo().GetFontHeight(), 12);
}

// After one scroll the third slot holds item 3: hovering it shows its own tip and
// plays its own animation.
TEST_F(GiftScreen, HoveringAnItemShowsItsOwnTipAndAnimation) {
  FillBag({1, 1, 1, 1, 1, 1});
  CGiftDlg dlg;
  dlg.Create(0, &screen, 0, 0);
  WaitForAnimations(dlg);
  int hovered = -2, playState = 0;
  std::string tip;
  RunModal(dlg, {ClickAt(kGiftButton), ClickAt(kNext), Action{Action::CLICK, Slot(2)}, KeyPress(1)}, {},
           [&](std::size_t done) {
             if (done != 3) return;
             hovered = dlg.GetHovered();
             tip = dlg.GetTip().GetText();
             playState = dlg.GetItem(3).ani.GetPlayState();
           });
  EXPECT_EQ(hovered, 3);
  EXPECT_EQ(tip, "Tip 43");
  EXPECT_EQ(playState, 4);
  EXPECT_EQ(dlg.GetItem(3).ani.GetX(), Slot(2).x - 33) << "in its slot";
}

// Giving the last piece of an entry in the middle of the bag moves the bag's last
// entry into its place; the run answers the item given.
TEST_F(GiftScreen, GivingTheLastPieceOfAMiddleEntryMovesTheLastEntryThere) {
  FillBag({2, 1, 3, 4});
  CGiftDlg dlg;
  dlg.Create(0, &screen, 0, 0);
  EXPECT_EQ(RunModal(dlg, {ClickAt(kGiftButton), Wait(), DoubleAt(Slot(1))}, {CDXMessageBox::ID_OK}), 41);
  EXPECT_EQ(Bag(), (std::vector<CUnitEntry>{{40, 2, 0}, {43, 4, 0}, {42, 3, 0}}));
  EXPECT_EQ(g_BackgroundLoader.GetQueueSize(), 0);
}

TEST_F(GiftScreen, AGiftOfAnEntryWithMorePiecesTakesOne) {
  FillBag({2, 1});
  CGiftDlg dlg;
  dlg.Create(0, &screen, 0, 0);
  EXPECT_EQ(RunModal(dlg, {ClickAt(kGiftButton), Wait(), DoubleAt(Slot(0))}, {CDXMessageBox::ID_OK}), 40);
  EXPECT_EQ(Bag(), (std::vector<CUnitEntry>{{40, 1, 0}, {41, 1, 0}}));
}

// An item whose table names files that could leave the program folder shows
// without them; the names are refused with a run-log line.
TEST_F(GiftScreen, ItemFilesThatCouldLeaveTheFolderAreRefused) {
  FillBag({1, 1});
  g_ZR5Data.m_apUint[41]->m_astrExtra[0] = "..\\outside.bmp";
  g_ZR5Data.m_apUint[41]->m_astrExtra[1] = "\\outside.flk";
  CGiftDlg dlg;
  ASSERT_EQ(dlg.Create(0, &screen, 0, 0), 1);
  WaitForAnimations(dlg);
  EXPECT_TRUE(dlg.GetItem(0).pic.m_bCreated);
  EXPECT_FALSE(dlg.GetItem(1).pic.m_bCreated);
  EXPECT_FALSE(dlg.GetItem(1).ani.m_bCreated);
  const std::string log = RunLog();
  EXPECT_NE(log.find("Refused the file name ..\\outside.bmp"), std::string::npos);
  EXPECT_NE(log.find("Refused the file name \\outside.flk"), std::string::npos);
}

// Cancelling the question changes nothing: the screen stays until Escape.
TEST_F(GiftScreen, CancellingTheQuestionChangesNothing) {
  FillBag({2, 1, 3});
  CGiftDlg dlg;
  dlg.Create(0, &screen, 0, 0);
  EXPECT_EQ(RunModal(dlg, {ClickAt(kGiftButton), Wait(), DoubleAt(Slot(1)), Wait(), KeyPress(1)},
                     {CDXMessageBox::ID_CANCEL}),
            -1);
  EXPECT_EQ(Bag(), (std::vector<CUnitEntry>{{40, 2, 0}, {41, 1, 0}, {42, 3, 0}}));
}

}  // namespace
