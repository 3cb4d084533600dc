// The spirits on the board as a newcomer sees them: the real program started
// headless on the test world, a new game's board, and a spirit placed on each
// square of the ring in turn as the board places one. Wherever it stands, it shows
// on its own square and every square's name that reads without it still reads.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "app/BoardPopups.h"
#include "app/FirstUI.h"
#include "fixtures/MainBoardWorld.h"
#include "map/Chip.h"
#include "map/FSGroup.h"
#include "map/FloatSpirit.h"
#include "map/FloatSprite.h"
#include "map/MapItem.h"
#include "map/PathGraph.h"
#include "map/ZRMap.h"
#include "platform/KeyCodes.h"
#include "services/GameMessageBox.h"
#include "services/HelpShow.h"
#include "support/ScreenReader.h"
#include "support/ScriptedPlayer.h"
#include "support/WorldRun.h"

namespace {

using support::BoardWaits;
using support::ScriptedPlayer;
using support::Top;

class BoardSpiritsRun : public support::WorldRun {
 protected:
  BoardSpiritsRun() { RunUntilClosed(); }
  ScriptedPlayer m_Player;
};

// Where a square's picture shows, and the name it carries.
RECT SquareRect(const ZRGrid& square) { return support::ShownRect(square.m_bmp); }
std::string SquareName(const ZRGrid& square) {
  return square.m_pGrid ? fixtures::SquareKindName(square.m_pGrid->m_nType) : std::string();
}

// Whether a point of the screen lies on a square's diamond (its picture's middle
// and half its sides).
bool OnDiamond(const RECT& square, POINT p) {
  const double halfW = (square.right - square.left) / 2.0, halfH = (square.bottom - square.top) / 2.0;
  const double dx = std::abs(p.x - (square.left + halfW)) / halfW, dy = std::abs(p.y - (square.top + halfH)) / halfH;
  return dx + dy <= 1.0;
}

// A spirit standing on any square shows on that square, inside its picture, and
// hides no square's name: each name that reads on the board without spirits reads
// with the spirit there.
TEST_F(BoardSpiritsRun, ASpiritStandsOnItsSquareAndHidesNoName) {
  ASSERT_TRUE(m_app.InitInstance());
  ScriptedPlayer& p = m_Player;
  ASSERT_TRUE(StartPlaying(p, {}));
  support::CloseHelpAndBoxes(p);
  p.Then("the title", [&p] { return Top<C_First_UI>() && p.TopAge() >= 2; }, [&p] { p.Key(support::kScanF2); });

  int spiritIndex = 0, drawnFrom = 0;
  std::size_t at = 0;
  // The names that read without spirits, by their square's place on the map: the
  // name and the box of its glyphs.
  std::map<std::size_t, std::pair<std::string, RECT>> namesRead;
  CFloatSpirit* spirit = nullptr;
  const auto drawn = [&p, &drawnFrom] { return p.TopAge() >= drawnFrom + 2; };
  // The spirit onto the square at that place of the map; the board draws it next.
  const auto placeOn = [&p, &spirit, &drawnFrom](std::size_t place) {
    spirit->SetOwner(g_pMap->m_apGrid[place]->m_nId, g_pMap);
    g_pMap->SortDrawList();
    drawnFrom = p.TopAge();
  };
  p.Then("the board", [&p] { return BoardWaits() && p.TopAge() >= 4; }, [&] {
    ASSERT_NE(g_pMap, nullptr);
    if (!g_pMap->m_apFloatSpirit.empty()) spiritIndex = g_pMap->m_apFloatSpirit.front()->GetSpiritIndex();
    while (!g_pMap->m_apFloatSpirit.empty()) g_pMap->RemoveSpirit(g_pMap->m_apFloatSpirit.front()->GetSpiritIndex());
    drawnFrom = p.TopAge();
  });
  p.Then("the board without spirits", drawn, [&] {
    for (std::size_t s = 0; s < g_pMap->m_apGrid.size(); ++s) {
      const ZRGrid& square = *g_pMap->m_apGrid[s];
      if (const auto box = support::FindCaption(SquareRect(square), SquareName(square)))
        namesRead[s] = {SquareName(square), *box};
    }
    ASSERT_FALSE(namesRead.empty()) << "the squares' names read on the board";
    spirit = g_pMap->AddSpirit(spiritIndex);
    ASSERT_NE(spirit, nullptr);
    placeOn(at);
  });
  p.Then("a spirit on each square in turn", [&] {
    if (!drawn()) return false;
    const CFloatSprite* piece = g_FSGroup.GetAt(0);
    const ZRGrid& square = *g_pMap->m_apGrid[at];
    const bool underThePiece = piece && piece->m_qtCurGrid && piece->m_qtCurGrid->pGrid == &square;
    if (!underThePiece) {
      RECT figure{};
      spirit->GetAnim()->GetFrameRect(&figure);
      OffsetRect(&figure, spirit->GetAnim()->GetX(), spirit->GetAnim()->GetY());
      const RECT own = SquareRect(square);
      RECT inside{};
      EXPECT_TRUE(IntersectRect(&inside, &figure, &own) && EqualRect(&inside, &figure) &&
                  OnDiamond(own, POINT{(figure.left + figure.right) / 2, (figure.top + figure.bottom) / 2}))
          << "the spirit on " << SquareName(square) << " (place " << at << ") shows off its square";
      for (const auto& [s, name] : namesRead) {
        RECT over{};
        EXPECT_FALSE(IntersectRect(&over, &figure, &name.second))
            << "the spirit on place " << at << " over " << name.first << " (place " << s << ")";
        EXPECT_TRUE(support::FindCaption(SquareRect(*g_pMap->m_apGrid[s]), name.first))
            << name.first << " (place " << s << ") with the spirit on place " << at;
      }
    }
    if (++at < g_pMap->m_apGrid.size()) {
      placeOn(at);
      return false;
    }
    return true;
  });

  m_app.RunMessageLoop();
  EXPECT_TRUE(p.Finished()) << "after: " << p.LastStep();
}

}  // namespace
