// The collection room and its picture-list rows: how the card files read, which
// entries count as collected, how the pages split and count, and where a stretched
// picture lands.
#include <gtest/gtest.h>

#include "support/PopupWorld.h"
#include "data/GameDoc.h"
#include "engine/IniFile.h"
#include "platform/Files.h"
#include "engine/DXStretchBitmap.h"
#include "fixtures/BmpWriter.h"
#include "fixtures/CardArt.h"
#include "fixtures/CardRoomArt.h"
#include "fixtures/GameTables.h"
#include "screens/character/collection/GatherRoom.h"
#include "support/ResourceTexts.h"

namespace {

using fixtures::CardFileEntry;

// Gives each test a temporary folder holding card and room art, three class names and empty global
// lists of saved cards and people. Tests write their own list files there, fill the globals and
// then open the room or call the lookup functions directly. The destructor puts back everything
// the constructor replaced, so no test sees another's data.
class CollectionRoom : public screentest::PopupWorld {
 protected:
  CollectionRoom() {
    fixtures::WriteCardArt(Dir(), g_ZR5Data);
    fixtures::WriteCollectionRoomArt(Dir());
    support::AddResStrings({{1031, "Bronze"}, {1032, "Silver"}, {1033, "Gold"}});
    // The members start empty, so swapping both saves the old lists and leaves the globals empty.
    // The same swap in the destructor reverses it, and the test's entries die with the fixture.
    m_SavedCards.swap(g_docGame.m_aCardSaveInfor);
    m_SavedPeople.swap(g_docGame.m_aNpcIcon);
    plat::SetProgramDir(Dir());
    // The result is dropped: the call is made for its effect, and it has to follow SetProgramDir,
    // both here and when the old directory is restored.
    GetModulePath();
  }
  ~CollectionRoom() override {
    plat::SetProgramDir(m_strSavedProgramDir);
    GetModulePath();
    m_SavedCards.swap(g_docGame.m_aCardSaveInfor);
    m_SavedPeople.swap(g_docGame.m_aNpcIcon);
    support::ClearResStrings();
  }
  std::string Dir() { return folder.Path().string(); }
  static std::string CardName(int index, int stage) {
    // There is no range check: the index must lie inside the card table and the stage inside the
    // card's names.
    return g_ZR5Data.m_apCardInfor[static_cast<std::size_t>(index)]->m_astrName[stage];
  }

  // A member initializer runs before the constructor's body, so this holds the directory as it was
  // before SetProgramDir changes it.
  std::string m_strSavedProgramDir = plat::ProgramDir();
  std::vector<CCardSaveInfor> m_SavedCards;
  std::vector<CGameDoc::_npcicondata> m_SavedPeople;
};

TEST_F(CollectionRoom, TheCardFileReadsEachKeyWithItsOwnDefault) {
  const std::string longName(300, 'n');
  fixtures::WriteCardFile(Dir(), "weapen.inf",
                          {{"first", "Silver", "3", "2", "about", "7"},
                           {"third", "Purple", "-5", "-4", "", "-2"},
                           {longName, "", "", "", "x", ""},
                           // every key but the name missing: their defaults, never the previous values
                           {"last", "-", "-", "-", "-", "-"}});
  std::vector<std::unique_ptr<stCard>> cards;
  ReadCardFile(cards, "weapen.inf");
  ASSERT_EQ(cards.size(), 4u);
  struct Want {
    int cls, place, star, level;
    std::string info;
  };
  // Classes number from 0 in the order of the resource texts, so Silver is 1 and the unknown
  // Purple is -1. A negative place is raised to 0, while a missing one reads as -1. Stars stop at
  // 0 and levels at 1.
  const Want want[] = {{1, 3, 2, 7, "about"}, {-1, 0, 0, 1, ""}, {-1, -1, 0, 1, "x"}, {-1, -1, 0, 1, ""}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(cards[i]->m_nClass, want[i].cls) << i;
    EXPECT_EQ(cards[i]->m_nPlace, want[i].place) << i;
    EXPECT_EQ(cards[i]->m_nStar, want[i].star) << i;
    EXPECT_EQ(cards[i]->m_nLevel, want[i].level) << i;
    EXPECT_EQ(cards[i]->m_strInfo, want[i].info) << i;
  }
  EXPECT_EQ(cards[2]->m_strName, std::string(255, 'n')) << "cut at 255 bytes";
  // A missing file and a name the data path refuses give an empty kind.
  cards.clear();
  ReadCardFile(cards, "missing.inf");
  ReadCardFile(cards, "..\\..\\weapen.inf");
  EXPECT_TRUE(cards.empty());
}

TEST_F(CollectionRoom, OnlyACompleteCollectionCardCountsForAnyClass) {
  // Card 4 is a collection card (kind 3) needing m_anAttackBase[0] copies; card 1 has three stages.
  const int needed = g_ZR5Data.m_apCardInfor[4]->m_anAttackBase[0];
  stCard ordinary{.m_strName = CardName(1, 2), .m_nClass = 2};
  stCard odd{.m_strName = CardName(1, 0), .m_nClass = -1};
  stCard collection{.m_strName = CardName(4, 0), .m_nClass = -1};
  // For card 1 the number is experience: 19800 is enough for the name at stage 2. For card 4 it is
  // a count of copies, here one short. The odd card fails although card 1 is owned, because class
  // -1 counts only for a collection card.
  g_docGame.m_aCardSaveInfor = {{1, 2 * 9900}, {4, needed - 1}, {999, 5 * 9900}};
  EXPECT_TRUE(IsCardCollected(ordinary, 2));
  EXPECT_FALSE(IsCardCollected(odd, -1));
  EXPECT_FALSE(IsCardCollected(collection, -1));
  // Position 1 in the saved list is card 4, not card 1.
  g_docGame.m_aCardSaveInfor[1].m_nExp = needed;
  EXPECT_TRUE(IsCardCollected(collection, -1));
  // The saved list does hold 999 with ample experience, so only the table's bound can make this
  // false.
  EXPECT_FALSE(IsCollectedAtStage(999, 0)) << "outside the card table";
  // The name searched for is the one at stage 2, so the search must look past a card's first name.
  EXPECT_EQ(FindCardIndexByName(ordinary), 1);
  EXPECT_EQ(FindCardIndexByName(stCard{.m_strName = "nobody"}), -1);
}

TEST_F(CollectionRoom, NineEntriesMakeTwoPagesAndPeopleCountAgainstTwentyFive) {
  std::vector<CardFileEntry> entries;
  // Only the last entry names card 1, the one card saved below, so one of nine is collected, which
  // shows as 11%. Eight entries fill a page, which leaves the ninth alone on the second.
  for (int i = 0; i < 9; ++i) entries.push_back({CardName(i == 8 ? 1 : 7, 0), "Bronze", "0", "20", "card", "3"});
  fixtures::WriteCardFile(Dir(), "weapen.inf", entries);
  g_docGame.m_aCardSaveInfor = {{1, 0}};
  CGatherRoom room;
  ASSERT_EQ(room.Create(0, &screen, 0, 0), 1);
  room.SelectTab(CGatherRoom::ID_PAGE_CARDS);
  room.InitData(0, 1);
  EXPECT_EQ(room.List(0).GetCount(), 2);
  EXPECT_EQ(room.m_txtPage.GetText(), "1/2");
  EXPECT_EQ(room.m_txtCount.GetText(), "1");
  EXPECT_EQ(room.m_txtTotal.GetText(), "9");
  EXPECT_EQ(room.m_txtRatio.GetText(), "11%");
  ASSERT_EQ(room.m_apStars.size(), 2u);
  EXPECT_EQ(room.m_apStars[1]->m_anFrame[0], 0) << "the ninth card, collected, alone on page 2";
  EXPECT_EQ(room.m_apStars[1]->m_anStar[0], 20);
  // Nothing is expected of the result: the call only has to return.
  room.DrawStars(1, 9);

  // Kind 5 is refused with the run-log line.
  room.InitData(0, 5);
  EXPECT_NE(RunLog().find("CGatherRoom::InitData() , m_nWhichCardType== 5 , this is errer!"), std::string::npos);

  const struct {
    int people;
    const char *total, *ratio;
  } cases[] = {{10, "25", "40%"}, {30, "30", "100%"}, {0, "25", "0%"}};
  // The total is the larger of 25 and the number of people: 10 of 25 gives 40%, while 30 raises
  // the total to 30 and the ratio stays at 100%.
  for (const auto& c : cases) {
    g_docGame.m_aNpcIcon.assign(static_cast<std::size_t>(c.people), {"", "someone", "text"});
    room.SelectTab(CGatherRoom::ID_PAGE_PEOPLE);
    room.InitData(1, 0);
    EXPECT_EQ(room.m_txtTotal.GetText(), c.total) << c.people;
    EXPECT_EQ(room.m_txtRatio.GetText(), c.ratio) << c.people;
  }
}

// A place's stars run from 195 pixels in, one every 21: twenty stars draw the eight
// that fit before the next column, and nothing beyond them.
TEST_F(CollectionRoom, ACardPlaceDrawsAtMostEightStars) {
  fixtures::WriteCardFile(Dir(), "weapen.inf", {{CardName(1, 0), "Bronze", "0", "20", "card", "3"}});
  g_docGame.m_aCardSaveInfor = {{1, 0}};
  CGatherRoom room;
  ASSERT_EQ(room.Create(0, &screen, 0, 0), 1);
  room.SelectTab(CGatherRoom::ID_PAGE_CARDS);
  room.InitData(0, 1);
  ASSERT_EQ(room.m_apStars.size(), 1u);
  ASSERT_EQ(room.m_apStars[0]->m_anStar[0], 20);
  room.Draw();
  // Samples lie 8 pixels inside a star both ways: star 0 is read at x 203 and star 7 at 350.
  const int y = 82 + 8;
  for (int j = 0; j < 8; ++j) EXPECT_TRUE(Near(Pixel(195 + 21 * j + 8, y), RGB(200, 180, 60))) << "star " << j;
  // Stars 8 and 9 would be read at x 371 and 392, where the room's background must still show.
  for (int j = 8; j < 10; ++j)
    EXPECT_TRUE(Near(Pixel(195 + 21 * j + 8, y), fixtures::kRoomBackColour)) << "no star " << j;
}

TEST_F(CollectionRoom, AStretchedPictureKeepsItsAspectInItsBox) {
  const struct {
    int w, h, x, y, width, height;
  } cases[] = {{200, 100, 38, 83 + 54, 168, 84}, {100, 200, 38 + 36, 83, 96, 193}};
  for (const auto& c : cases) {
    const std::string file = "pic" + std::to_string(c.w) + ".bmp";
    fixtures::WriteHostFile(fixtures::HostPath(Dir(), file),
                            fixtures::BmpDirect(c.w, c.h, 24, std::vector<COLORREF>(c.w * c.h, RGB(9, 9, 9))));
    CImageListInfo item;
    item.AddStretchBitmap(SIZE{168, 193}, file, 38, 83, true, 0, 0, true);
    auto* picture = dynamic_cast<C_DXStretchBitmap*>(item.LastWindow());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetX(), c.x) << c.w;
    EXPECT_EQ(picture->GetY(), c.y) << c.w;
    EXPECT_EQ(picture->GetSize().cx, c.width) << c.w;
    EXPECT_EQ(picture->GetSize().cy, c.height) << c.w;
    // The row keeps its windows where they were put wherever the list moves it.
    item.MoveTo(300, 300, FALSE);
    EXPECT_EQ(picture->GetX(), c.x);
  }
  CImageListInfo item;
  item.AddBitmap("", 5, 6, false, 0, 0);
  ASSERT_NE(item.LastWindow(), nullptr);
  EXPECT_EQ(item.LastWindow()->GetSize().cx, 10);
  // The loop above wrote pic100.bmp, so the zero width alone keeps the picture out. The one window
  // left in the group is the bitmap added before.
  item.AddStretchBitmap(SIZE{0, 10}, "pic100.bmp", 0, 0, false, 0, 0, false);
  EXPECT_EQ(item.m_apGroup.back()->m_apInfo.size(), 1u) << "a zero box adds nothing";
}

}  // namespace
