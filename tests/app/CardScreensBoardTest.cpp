// The card screens the main board opens, on the test world with the mouse as a
// player moves it: the deck arrangement of the board's command 12 (a reserve card
// dragged into a free deck slot, then OK, is written into the player's deck) and
// the card upgrade of tool 5 (a card clicked in the grid, then the upgrade button,
// raises it a stage and uses the tool up).
#include "BoardTestSupport.h"

#include "services/BackgroundLoader.h"
#include "data/LanguageText.h"
#include "fixtures/TestWorld.h"
#include "platform/KeyCodes.h"
#include "support/WorldRun.h"
#include "screens/character/cards/RegulateUI.h"
#include "screens/character/cards/UpdataCard.h"
#include "ui/DXMessageBox.h"

namespace {

// A card of kind 1 in the world's tables: it goes to the deck's reserve, not to
// the strip of kind-0 cards.
constexpr int kCardWorldKind1Card = 7;
// Frames a card screen may take before the test gives it up.
constexpr int kCardWorldPatience = 200;

int CardWorldToolCount(int kind) {
  const CUnitBag& bag = g_MainNpc.m_aBag[CMainNpcData::BAG_TOOL];
  for (int i = 0; i < std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES); ++i)
    if (bag.m_aEntry[i].m_nId == kind) return bag.m_aEntry[i].m_nCount;
  return 0;
}

POINT CardWorldMiddle(C_BaseWnd& w) {
  const SIZE size = w.GetSize();
  return POINT{w.GetX() + size.cx / 2, w.GetY() + size.cy / 2};
}

class CardScreensOnTestWorld : public boardtest::SuiteTestWorld {
 protected:
  // The card screens keep the picture loader's worker busy: it is stopped with the
  // test rather than left to the end of the process.
  void TearDown() override {
    boardtest::SuiteTestWorld::TearDown();
    g_BackgroundLoader.Stop();
  }
  static void Command(CMainProc& board, int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    board.OnCommand(&w, &l);
  }
  // Runs before each frame: the answers of the board's pop-ups, a message box
  // closed with Return, then the step of the card screen on top.
  void Script(std::function<void(C_BaseWnd* top)> step) {
    m_pDriver->SetBeforeFrame([this, step](int) {
      SeeTop();
      m_pActivities->Step();
      if (m_bReturnDown) {
        m_pDevices->ReleaseKey(DIK_RETURN);
        m_bReturnDown = false;
      } else if (dynamic_cast<CDXMessageBox*>(g_DialogList.GetTop())) {
        m_pDevices->PressKey(DIK_RETURN);
        m_bReturnDown = true;
        return;
      }
      step(g_DialogList.GetTop());
    });
  }
  bool m_bReturnDown = false;
};

TEST_F(CardScreensOnTestWorld, TheDeckTakesADraggedCardAndTheUpgradeRaisesAClickedOne) {
  Script([](C_BaseWnd*) {});
  CMainProc& board = NewGame();
  for (int i = 0; i < 100 && (g_bPieceBusy || !support::BoardWaits()); ++i) Frames(1);
  ASSERT_TRUE(support::BoardWaits());
  g_MainNpc.m_aCard.push_back(CCardCalcData());
  g_MainNpc.m_aCard.back().SetCard(kCardWorldKind1Card, 0);
  const int added = static_cast<int>(g_MainNpc.m_aCard.size()) - 1;
  ASSERT_EQ(g_MainNpc.m_aCard[static_cast<std::size_t>(added)].GetKind(), 1);

  // Command 12: the deck screen; the new card is dragged from the reserve to the
  // first free usable deck slot and OK is clicked.
  int deckFrames = 0, phase = 0, slot = -1;
  POINT from{}, to{};
  std::vector<int> reserveBefore;
  Script([&](C_BaseWnd* top) {
    auto* deck = dynamic_cast<C_Regulate_UI*>(top);
    if (!deck || deck->m_bEndModal) return;
    if (++deckFrames > kCardWorldPatience) {
      deck->EndDialog(0);
      return;
    }
    switch (phase++) {
      case 0: {
        reserveBefore = deck->m_aReserve;
        const auto at = std::find(deck->m_aReserve.begin(), deck->m_aReserve.end(), added);
        const int d = static_cast<int>(at - deck->m_aReserve.begin()) - deck->m_nOffset;
        for (int k = 0; k < deck->m_nCapacity && slot < 0; ++k)
          if (k >= static_cast<int>(deck->m_aDeck.size()) || deck->m_aDeck[static_cast<std::size_t>(k)] < 0) slot = k;
        if (at == deck->m_aReserve.end() || d < 0 || d >= C_Regulate_UI::kReserveView || slot < 0) {
          ADD_FAILURE() << "the card is not in view in the reserve, or no slot is free";
          deck->EndDialog(0);
          return;
        }
        const RECT& r = deck->m_aReserveRect[static_cast<std::size_t>(d)];
        const RECT& s = deck->m_aDeckRect[static_cast<std::size_t>(slot)];
        from = POINT{r.left + 20, r.top + 20};
        to = POINT{from.x + s.left - r.left, from.y + s.top - r.top};
        m_pDevices->Move(from.x, from.y);
        return;
      }
      case 1:
        m_pDevices->Press();
        return;
      case 2:
        m_pDevices->Move((from.x + to.x) / 2, (from.y + to.y) / 2);
        return;
      case 3:
        EXPECT_EQ(deck->m_Drag.flag, 1) << "the card was picked up";
        m_pDevices->Move(to.x, to.y);
        return;
      case 4:
        m_pDevices->Release();
        return;
      case 5: {
        const POINT ok = CardWorldMiddle(deck->m_btnOK);
        m_pDevices->Move(ok.x, ok.y);
        return;
      }
      case 6:
        ASSERT_LT(slot, static_cast<int>(deck->m_aDeck.size()));
        EXPECT_EQ(deck->m_aDeck[static_cast<std::size_t>(slot)], added) << "the card lies in the slot";
        m_pDevices->Press();
        return;
      case 7:
        m_pDevices->Release();
        return;
      default:
        return;
    }
  });
  Command(board, CMainProc::IDC_DECK);
  EXPECT_GT(phase, 7) << "the screen closed only after OK";
  EXPECT_LE(deckFrames, kCardWorldPatience);
  EXPECT_EQ(g_DialogList.GetTop(), &board);
  EXPECT_NE(std::find(g_MainNpc.m_aDeck.begin(), g_MainNpc.m_aDeck.end(), added), g_MainNpc.m_aDeck.end())
      << "OK wrote the card into the player's deck";
  EXPECT_FALSE(reserveBefore.empty());

  // Tool 5 from the bag: the upgrade screen; the new card is clicked in the grid,
  // then the upgrade button; the result panel is closed with a key.
  g_MainNpc.AddTool(5, FALSE);
  const int tools = CardWorldToolCount(5);
  const CCardCalcData& card = g_MainNpc.m_aCard[static_cast<std::size_t>(added)];
  const int stage = card.GetStage(), level = card.GetLevel();
  ASSERT_LT(stage, 2);
  int upgradeFrames = 0, step = 0, resultKeys = 0;
  bool upgradeSeen = false;
  Script([&](C_BaseWnd* top) {
    if (auto* upgrade = dynamic_cast<CSelectUpdataCard*>(top)) {
      upgradeSeen = true;
      if (upgrade->m_bEndModal) return;
      if (++upgradeFrames > kCardWorldPatience) {
        upgrade->EndDialog(-1);
        return;
      }
      switch (step++) {
        case 0: {
          const C_Make_New_Card::Cell* cell = nullptr;
          for (const auto& c : upgrade->m_aCell)
            if (c.m_pCard == &card && c.m_pPicture) cell = &c;
          if (!cell) {
            ADD_FAILURE() << "the card is not on the grid's first page";
            upgrade->EndDialog(-1);
            return;
          }
          const POINT p = CardWorldMiddle(*cell->m_pPicture);
          m_pDevices->Move(p.x, p.y);
          return;
        }
        case 1:
          m_pDevices->Press();
          return;
        case 2:
          m_pDevices->Release();
          return;
        case 3:  // the release is handled in this frame
          return;
        case 4: {
          EXPECT_GE(upgrade->m_nSelected, 0) << "the click selected the card";
          const POINT p = CardWorldMiddle(upgrade->m_btnUpgrade);
          m_pDevices->Move(p.x, p.y);
          return;
        }
        case 5:
          m_pDevices->Press();
          return;
        case 6:
          m_pDevices->Release();
          return;
        default:
          return;
      }
    }
    // The result panel over the upgrade screen: a key closes it.
    if (upgradeSeen && top != &board) {
      if (resultKeys++ % 2 == 0)
        m_pDevices->PressKey(DIK_SPACE);
      else
        m_pDevices->ReleaseKey(DIK_SPACE);
    }
  });
  m_pActivities->SetBagUses({5});
  Command(board, CMainProc::IDC_ITEM);
  m_pDevices->ReleaseKey(DIK_SPACE);
  EXPECT_TRUE(upgradeSeen);
  EXPECT_GT(resultKeys, 0) << "the result panel showed";
  EXPECT_LE(upgradeFrames, kCardWorldPatience);
  EXPECT_EQ(g_DialogList.GetTop(), &board);
  EXPECT_EQ(card.GetStage(), stage + 1) << "a stage up";
  EXPECT_EQ(card.GetLevel(), level) << "at the same level";
  EXPECT_EQ(CardWorldToolCount(5), tools - 1) << "the tool was used up";
  AnswerPopups();
}

}  // namespace
