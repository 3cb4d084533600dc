// The end screens of the diving, kiss and sword games: their result animations and
// change rows from the games' folders in the program folder, and the finish right
// after the rows.
#include <gtest/gtest.h>

#include "TimedGameWorld.h"
#include "data/PlayerCommand.h"
#include "games/timed/ThemedGameEnd.h"

namespace {

using namespace timedtest;
using namespace fixtures;

// A game under its end screen: hidden, as a game is while its end screen runs.
class HiddenGame : public CSGameBase {
 public:
  HiddenGame() { Show(FALSE); }
};

struct Themed {
  const char* what;
  std::function<std::unique_ptr<CEndGame>()> make;
  std::string folder;
  std::array<std::string, 6> animation;  // by result kind 0 to 5, empty for none
  std::string attributeRow;
};

// The pictures are asked for by their paths in the program folder.
std::vector<Themed> ThemedScreens() {
  const std::string risk = InProgramFolder(kRiskFolder), kiss = InProgramFolder(kKissFolder),
                    sword = InProgramFolder(kSwordFolder);
  const std::string seaOver = InProgramFolder("Data\\event\\SGame\\g2\\game over.flk");
  const std::string common = InProgramFolder(kTimedCommon);
  return {
      {"diving", [] { return std::make_unique<CRiskGameEnd>(); }, risk,
       {"", seaOver, seaOver, seaOver, seaOver, ""}, "ming wang.bmp"},
      {"kiss", [] { return std::make_unique<CKissGameEnd>(); }, kiss,
       {"", kiss + "win.flk", kiss + "win.flk", kiss + "win.flk", kiss + "lose.flk", ""}, "ti li.bmp"},
      {"sword", [] { return std::make_unique<CSwordGameEnd>(); }, sword,
       {"", common + "GAMEOVER.FLC", common + "GAMEOVER.FLC",
        sword + "win1.flk", sword + "lose1.flk", ""},
       "zhi li.bmp"},
  };
}

class ThemedEnd : public TimedWorld {
 protected:
  static void SetUpTestSuite() {
    TimedWorld::SetUpTestSuite();
    WriteRiskGameArt(s_pArt->Path());
    WriteKissGameArt(s_pArt->Path());
    WriteSwordGameArt(s_pArt->Path());
  }
  HiddenGame m_Game;
};

// The diving screen shows "game over.flk" for the kinds 1 to 4, the kiss screen
// the win animation for 1, 2 and 3; each is centred and raised 20 pixels, played
// once; kinds 0 and 5 show none, and a click still brings the rows.
TEST_F(ThemedEnd, ResultAnimationsByKind) {
  for (const Themed& t : ThemedScreens()) {
    for (int kind = 0; kind <= 5; ++kind) {
      SCOPED_TRACE(std::string(t.what) + " " + std::to_string(kind));
      std::unique_ptr<CEndGame> end = t.make();
      ASSERT_TRUE(end->Create(0, &m_Game, 0, 0));
      end->SetResult(kind);
      end->AddChange(PARAM_MONEY, 7);
      end->NextStep();
      EXPECT_EQ(end->GetStep(), 1);
      const C_DXFlic* animation = end->GetResultAnimation();
      const std::string& file = t.animation[static_cast<std::size_t>(kind)];
      if (file.empty()) {
        EXPECT_EQ(animation, nullptr);
      } else {
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->GetFileName(), file);
        EXPECT_TRUE(animation->m_bCreated);
        EXPECT_EQ(animation->GetX(), (800 - animation->m_nWidth) / 2);
        EXPECT_EQ(animation->GetY(), (600 - animation->m_nHeight) / 2 - 20);
        EXPECT_EQ(const_cast<C_DXFlic*>(animation)->GetPlayFlags() & IMAGELIST_LOOP, 0);
      }
      UINT flags = 0;
      POINT pt{400, 300};
      end->OnLButtonDown(&flags, &pt);
      EXPECT_EQ(end->GetStep(), 2);
      EXPECT_EQ(end->GetRows().size(), 2u);
    }
  }
}

// One row a change from y 270, 50 apart: the picture at (280, y - 10) from the
// game's folder (its attribute picture for the types 0 to 4, "hui zhang.bmp" for
// badges, none for the types 10 and 11), the amount at (480, y) from its strip.
TEST_F(ThemedEnd, RowsFromTheGamesFolders) {
  for (const Themed& t : ThemedScreens()) {
    SCOPED_TRACE(t.what);
    std::unique_ptr<CEndGame> end = t.make();
    ASSERT_TRUE(end->Create(0, &m_Game, 0, 0));
    end->SetResult(2);
    end->AddChange(PARAM_STAMINA, 40);
    end->AddChange(CEndGame::CHANGE_BADGES, 4);
    end->AddChange(CEndGame::CHANGE_FAVOUR, 12);
    end->AddChange(CEndGame::CHANGE_HITPOINTS, 305);
    end->NextStep();
    end->NextStep();
    ASSERT_EQ(end->GetRows().size(), 8u);
    auto row = end->GetRows().begin();
    const std::string pictures[] = {t.folder + t.attributeRow, t.folder + "hui zhang.bmp", "", ""};
    const long long amounts[] = {40, 4, 12, 305};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      auto* picture = As<C_DXBitmap>((row++)->get());
      auto* number = As<C_DXBitmap>((row++)->get());
      ASSERT_NE(picture, nullptr);
      ASSERT_NE(number, nullptr);
      EXPECT_EQ(picture->GetX(), 280);
      EXPECT_EQ(picture->GetY(), 260 + 50 * i);
      if (pictures[i].empty()) {
        EXPECT_EQ(picture->GetSurface(), nullptr) << "an empty row picture";
      } else {
        EXPECT_EQ(std::string(picture->GetFileName()), pictures[i]);
        EXPECT_NE(picture->GetSurface(), nullptr);
      }
      EXPECT_EQ(number->GetX(), 480);
      EXPECT_EQ(number->GetY(), 270 + 50 * i);
      EXPECT_EQ(ReadNumber(*number->GetSurface(), kRowDigitWidth / 2, kRowDigitHeight / 2, kRowDigitWidth), amounts[i]);
    }
  }
}

// The advance after the rows finishes the screen once the rows have stood 2
// seconds: the changes apply without attribute animations; a screen without
// changes shows no rows and closes the same way.
TEST_F(ThemedEnd, TheRowsAreFollowedByTheFinish) {
  for (const bool withChanges : {true, false}) {
    for (const Themed& t : ThemedScreens()) {
      SCOPED_TRACE(std::string(t.what) + (withChanges ? "" : " without changes"));
      g_MainNpc.m_nStamina = 100;
      g_MainNpc.m_nExtraParam = 0;
      PropertyAnimationRuns().clear();
      std::unique_ptr<CEndGame> end = t.make();
      ASSERT_TRUE(end->Create(0, &m_Game, 0, 0));
      end->SetResult(3);
      if (withChanges) {
        end->AddChange(CEndGame::CHANGE_BADGES, 2);
        end->AddChange(PARAM_STAMINA, 20);
      }
      int rowsSeen = -1;
      m_nWorkMs = 100;
      Script([&](C_BaseWnd* top, int age) {
        if (top != end.get()) return;
        if (age == 3) devices.Move(400, 300);
        if (age == 5) devices.Press();
        if (age == 7) devices.Release();
        if (age == 9) rowsSeen = static_cast<int>(end->GetRows().size());
        if (age == 30) devices.Press();
        if (age == 32) devices.Release();
        if (age == 200) end->EndDialog(-7);
      });
      EXPECT_EQ(end->DoModal(), 0);
      m_Script = nullptr;
      m_nWorkMs = 0;
      EXPECT_EQ(end->GetStep(), 2);
      EXPECT_EQ(rowsSeen, withChanges ? 4 : 0);
      EXPECT_TRUE(PropertyAnimationRuns().empty()) << "no attribute animations";
      EXPECT_EQ(g_MainNpc.m_nStamina, withChanges ? 120 : 100);
      EXPECT_EQ(g_MainNpc.m_nExtraParam, withChanges ? 2 : 0);
      EXPECT_TRUE(m_Game.IsVisible()) << "finished: the game shows again";
      m_Game.Show(FALSE);
    }
  }
}

}  // namespace
