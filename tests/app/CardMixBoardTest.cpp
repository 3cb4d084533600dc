// The card mixing and new-card screens over the main board: an event gives the
// player a card the player holds; the mixing plays with the player's clicks
// ignored in its first steps, then the new card appears and ignores clicks until it
// has been shown for a while.
#include "BoardTestSupport.h"
#include "event/CommandRunner.h"
#include "data/PlayerCommand.h"
#include "platform/KeyCodes.h"
#include "screens/character/cards/MixCard.h"

namespace {

using boardtest::BoardWorld;

class CardMixOnBoard : public BoardWorld {
 protected:
  CMainProc& Board() {
    CMainProc& board = NewGame();
    for (int i = 0; i < 100 && g_bPieceBusy; ++i) Frames(1);
    EXPECT_FALSE(g_bPieceBusy);
    boardtest::ClearLogs();
    CardScreenLog().clear();
    return board;
  }
  static int RunCommand(GAMEMSG_PLAYERCOMMAND& command) { return RunPlayerCommand(reinterpret_cast<LPARAM>(&command)); }
};

TEST_F(CardMixOnBoard, AnEventGivingAHeldCardPlaysTheMixingThenTheNewCard) {
  CMainProc& board = Board();
  constexpr int kCard = 6;
  ASSERT_NE(g_MainNpc.FindCard(kCard), nullptr) << "the player starts with the card";
  // Clicks while the mixing has not passed 36 (each click takes two frames more).
  m_pCardClicks = std::make_unique<support::CardScreenScript>(*m_pDevices, 36);
  int keyPhase = 0;
  std::vector<C_BaseWnd*> owners;
  m_pDriver->SetBeforeFrame([&](int) {
    C_BaseWnd* top = g_DialogList.GetTop();
    if (dynamic_cast<CDXMessageBox*>(top)) {
      // Any key closes the message of the card gained.
      if (keyPhase++ % 2 == 0)
        m_pDevices->PressKey(DIK_SPACE);
      else
        m_pDevices->ReleaseKey(DIK_SPACE);
    }
    if (auto* mix = dynamic_cast<C_MixCard_UI*>(top); mix && owners.empty()) owners.push_back(mix->GetNotifyWnd());
    m_pCardClicks->Step();
  });
  CGet_Card give;
  give.m_byIndex = kCard;
  give.m_byCount = 1;
  give.m_byLevel = 2;
  EXPECT_EQ(RunCommand(give), 1);
  m_pDevices->ReleaseKey(DIK_SPACE);
  AnswerPopups();

  EXPECT_EQ(CardScreenLog(), (std::vector<std::string>{"mix:6", "appear:6"}));
  EXPECT_EQ(owners, std::vector<C_BaseWnd*>{&board}) << "the top screen owns the mixing";
  // Clicks in the first steps of the mixing changed nothing: it played on to the
  // meeting of the cards (they pass each other in step 39) and opened the new card.
  const std::vector<int>& mixClicks = m_pCardClicks->MixClicks();
  ASSERT_GE(mixClicks.size(), 5u);
  EXPECT_GE(mixClicks.back(), 30);
  EXPECT_EQ(m_pCardClicks->LastMixProgress(), 38);
  // The new card ignored every click until its progress passed 1600, and the first
  // click after that ended it.
  const std::vector<int>& appearClicks = m_pCardClicks->AppearClicks();
  ASSERT_GE(appearClicks.size(), 10u);
  EXPECT_LE(appearClicks.front(), 200);
  const int last = m_pCardClicks->LastAppearProgress();
  EXPECT_GT(last, 1600 - 2 * 44);
  EXPECT_LE(last, 1600 + 3 * 44);
  EXPECT_EQ(g_DialogList.GetTop(), &board);
  ASSERT_NE(g_MainNpc.FindCard(kCard), nullptr);
  EXPECT_GT(g_MainNpc.FindCard(kCard)->GetExp(), 0) << "the experience given was added";
}

}  // namespace
