// The card picture and its tip: where the level digits and the collection counts
// land, what a hidden level shows on the screen and in an off-screen picture, the
// tip's lines for the special cards, the tip's placement and hover sound, the card's
// archive form, and cards filled by the background loader while their screen runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "services/BackgroundLoader.h"
#include "services/BeginData.h"
#include "services/CardBitmap.h"
#include "data/ZR5Data.h"
#include "engine/DXSound.h"
#include "support/WidgetWorld.h"
#include "data/StoryServices.h"
#include "fixtures/CardArt.h"
#include "fixtures/GameTables.h"
#include "fixtures/WavWriter.h"
#include "platform/Archive.h"
#include "platform/Presenter.h"
#include "support/ResourceTexts.h"

namespace {

using fixtures::kCardHeight;
using fixtures::kCardWidth;

enum : int {
  CARD_ZERO = 0,     // kind 0, shows no level
  CARD_PLAIN = 1,    // kind 0
  CARD_STAGED = 2,   // kind 2
  CARD_COLLECT = 3,  // kind 3, complete at 4 copies
  CARD_35 = 35,      // kind 0
  CARD_47 = 47,      // kind 2, counts the charges in its extra value
  CARD_TABLE = 48
};
constexpr int kCopiesNeeded = 4;

class CardPicture : public widgettest::WidgetWorld {
 protected:
  CardPicture() {
    g_ZR5Data.FreeAll();
    for (int i = 0; i < CARD_TABLE; ++i) {
      auto c = fixtures::MakeCard(i);
      c->m_nKind = 0;
      g_ZR5Data.m_apCardInfor.push_back(std::move(c));
    }
    g_ZR5Data.m_apCardInfor[CARD_STAGED]->m_nKind = 2;
    g_ZR5Data.m_apCardInfor[CARD_47]->m_nKind = 2;
    g_ZR5Data.m_apCardInfor[CARD_COLLECT]->m_nKind = 3;
    g_ZR5Data.m_apCardInfor[CARD_COLLECT]->m_anAttackBase[0] = kCopiesNeeded;
    g_ZR5Data.m_apCardInfor[CARD_35]->m_astrText[0][0] = "flame";
    g_ZR5Data.m_apCardInfor[CARD_47]->m_astrText[0][0].clear();
    g_ZR5Data.m_apCardInfor[CARD_47]->m_astrText[1][0].clear();
    fixtures::WriteCardArt(folder.Path().string(), g_ZR5Data);
    support::SetResStrings({{9, "K0"},        {10, "K1"},    {11, "K2"},        {12, "K3"},       {13, "S0"},
                            {14, "S1"},       {15, "S2"},    {56, "name %s"},   {57, "[%s]"},     {59, "Lv%d"},
                            {60, "A%d"},      {61, "D%d"},   {62, "next %d"},   {715, "away"},    {745, "collect %s"},
                            {792, "no charge"}, {793, "%d charges %s"}, {898, "top %d"}, {1054, "c35 %d"},
                            {1055, "c47"}});
    g_rcDirty = g_rcScreen;
  }
  ~CardPicture() override {
    g_ZR5Data.FreeAll();
    g_apEventContent.clear();
    support::ClearResStrings();
  }

  // A card at a level of stage 0 (for a collection card: the copies held).
  static CCardData Card(int index, int level) {
    CCardData c;
    c.SetCard(index, 0);
    if (c.GetKind() == 3)
      c.SetCard(index, level);
    else
      c.SetLevel(level, 0);
    return c;
  }

  // The card drawn into a picture of its own size through DrawAt.
  static std::unique_ptr<plat::Surface> Rendered(CCardBitmap& bmp) {
    auto s = std::make_unique<plat::Surface>(kCardWidth, kCardHeight);
    plat::Fill(*s, nullptr, 0);
    EXPECT_TRUE(bmp.DrawAt(s.get(), 0, 0));
    return s;
  }
  // The digit whose colour a pixel has, -1 for none.
  static int DigitAt(const plat::Surface& s, int x, int y) {
    const std::uint16_t p = s.Row(y)[x];
    for (int d = 0; d < 10; ++d)
      if (p == s.Format().FromColor(fixtures::LevelDigitColour(d))) return d;
    return -1;
  }
  // The digits whose colours are found in a rectangle of the picture, ascending.
  static std::vector<int> DigitsIn(const plat::Surface& s, RECT rc) {
    std::vector<int> found;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x)
        if (int d = DigitAt(s, x, y); d >= 0) found.push_back(d);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
  }
  static std::vector<std::string> TipTexts(const CCardData& c) {
    std::string t[8];
    c.GetTipTexts(t);
    return std::vector<std::string>(t, t + 8);
  }
};

// The level shows level + 1: one digit at x + 27, two digits at x + 25 and x + 30,
// on the screen and in an off-screen picture alike.
TEST_F(CardPicture, LevelDigitsLandByTheShownLevel) {
  const struct {
    int level;
    int tens;  // -1: no tens digit
    int ones;
    int onesAt;
  } cases[] = {{0, -1, 1, 27}, {8, -1, 9, 27}, {9, 1, 0, 30}, {41, 4, 2, 30}, {98, 9, 9, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    CCardData card = Card(CARD_PLAIN, c.level);
    ASSERT_EQ(card.GetLevel(), c.level);
    CCardBitmap bmp;
    bmp.Create(0, nullptr, 100, 200);
    bmp.SetCard(&card, 0);
    ASSERT_TRUE(bmp.IsShown());
    EXPECT_EQ(bmp.GetSize().cx, kCardWidth);
    EXPECT_EQ(bmp.GetSize().cy, kCardHeight);
    EXPECT_EQ(bmp.LevelDigit(0).IsVisible(), c.tens >= 0);
    EXPECT_EQ(bmp.LevelDigit(1).GetX(), 100 + c.onesAt);
    EXPECT_EQ(bmp.LevelDigit(1).GetY(), 206);
    if (c.tens >= 0) {
      EXPECT_EQ(bmp.LevelDigit(0).GetX(), 125);
    }

    const auto rendered = Rendered(bmp);
    const plat::Surface& s = *rendered;
    const int row = 6 + 2;
    EXPECT_EQ(DigitAt(s, c.onesAt + 2, row), c.ones);
    EXPECT_EQ(DigitAt(s, 25 + 2, row), c.tens) << "the tens cell, or the card where there is none";
    EXPECT_EQ(bmp.GetX(), 100) << "DrawAt moves the card back";

    // The same on the screen.
    plat::Surface& back = driver.BackBuffer();
    plat::Fill(back, nullptr, 0);
    g_rcDirty = g_rcScreen;
    bmp.Draw();
    EXPECT_EQ(DigitAt(back, 100 + c.onesAt + 2, 200 + row), c.ones);
    EXPECT_EQ(DigitAt(back, 100 + 25 + 2, 200 + row), c.tens);
  }
}

// Card 0, a complete collection card and a card of table kind 4 show only their
// picture; an incomplete collection card shows the copies needed and held.
TEST_F(CardPicture, WhatEachKindShowsBesideItsPicture) {
  const RECT level{25, 6, 25 + 2 * fixtures::kLevelCell + 5, 6 + fixtures::kLevelStripHeight};
  const RECT counts{0, 76, kCardWidth, 76 + fixtures::kLevelStripHeight};

  CCardData zero = Card(CARD_ZERO, 20), complete = Card(CARD_COLLECT, kCopiesNeeded),
            incomplete = Card(CARD_COLLECT, 2);
  for (CCardData* c : {&zero, &complete}) {
    CCardBitmap bmp;
    bmp.Create(0, nullptr, 0, 0);
    bmp.SetCard(c, 0);
    ASSERT_TRUE(bmp.IsShown());
    const auto rendered = Rendered(bmp);
    const plat::Surface& s = *rendered;
    EXPECT_TRUE(DigitsIn(s, RECT{0, 0, kCardWidth, kCardHeight}).empty()) << c->GetCardIndex();
  }

  CCardBitmap bmp;
  bmp.Create(0, nullptr, 10, 20);
  bmp.SetCard(&incomplete, 0);
  ASSERT_TRUE(bmp.IsShown());
  EXPECT_EQ(bmp.Picture().GetFileName(), std::string(g_szCardPlaceholderPicture));
  EXPECT_EQ(bmp.Count(0).GetNumber(), kCopiesNeeded);
  EXPECT_EQ(bmp.Count(1).GetNumber(), 2);
  EXPECT_EQ(bmp.Count(0).GetX(), 10 + 35);
  EXPECT_EQ(bmp.Count(0).GetY(), 20 + 76);
  EXPECT_EQ(bmp.Count(1).GetX(), 10 + 14);
  EXPECT_EQ(bmp.Count(1).GetY(), 20 + 76);
  const auto rendered = Rendered(bmp);
    const plat::Surface& s = *rendered;
  EXPECT_TRUE(DigitsIn(s, level).empty());
  EXPECT_EQ(DigitsIn(s, RECT{0, counts.top, 33, counts.bottom}), std::vector<int>{2}) << "held, from x + 14";
  EXPECT_EQ(DigitsIn(s, RECT{33, counts.top, kCardWidth, counts.bottom}), std::vector<int>{kCopiesNeeded})
      << "needed, from x + 35";
}

// A hidden level shows a red "?" on the screen and nothing in an off-screen picture.
TEST_F(CardPicture, AHiddenLevelShowsAQuestionMarkOnlyOnTheScreen) {
  CCardData card = Card(CARD_PLAIN, 41);
  CCardBitmap bmp;
  bmp.Create(0, nullptr, 100, 100);
  bmp.SetCard(&card, 1);
  ASSERT_TRUE(bmp.IsShown());
  EXPECT_FALSE(bmp.IsLevelShown());
  EXPECT_EQ(bmp.UnknownLabel().GetText(), "?");
  EXPECT_EQ(bmp.UnknownLabel().GetX(), 127);
  EXPECT_EQ(bmp.UnknownLabel().GetY(), 106);

  plat::Surface& back = driver.BackBuffer();
  plat::Fill(back, nullptr, 0);
  g_rcDirty = g_rcScreen;
  bmp.Draw();
  const std::uint16_t body = back.Format().FromColor(fixtures::kCardBody);
  int reddish = 0;
  for (int y = 106; y < 106 + 17; ++y)
    for (int x = 127; x < 127 + 8; ++x) {
      const std::uint16_t p = back.Row(y)[x];
      reddish += (p >> 11) > 16 && ((p >> 5) & 0x3F) < 16 && (p & 0x1F) < 8;
    }
  EXPECT_GT(reddish, 0) << "a red mark in place of the level";
  EXPECT_TRUE(DigitsIn(back, RECT{100, 100, 100 + kCardWidth, 100 + kCardHeight}).empty());

  const auto rendered = Rendered(bmp);
    const plat::Surface& s = *rendered;
  for (int y = 6; y < 6 + 17; ++y)
    for (int x = 25; x < 27 + 8 + 5; ++x) ASSERT_EQ(s.Row(y)[x], body) << x << "," << y << ": no level at all";
}

// Without Create the digits are missing and an ordinary card is not shown; a null
// card leaves what is shown; a picture that does not load shows nothing.
TEST_F(CardPicture, ACardNeedsItsDigitsAndItsPicture) {
  CCardData card = Card(CARD_PLAIN, 3), other = Card(CARD_35, 3);
  CCardBitmap uncreated;
  uncreated.SetCard(&card, 0);
  EXPECT_FALSE(uncreated.IsShown());
  EXPECT_EQ(uncreated.GetSize().cx, 0);
  plat::Surface s(4, 4);
  EXPECT_FALSE(uncreated.DrawAt(&s, 0, 0));

  CCardBitmap bmp;
  bmp.Create(0, nullptr, 0, 0);
  bmp.SetCard(&card, 0);
  ASSERT_TRUE(bmp.IsShown());
  bmp.SetCard(nullptr, 0);
  EXPECT_TRUE(bmp.IsShown()) << "a null card changes nothing shown";
  EXPECT_EQ(bmp.GetCard(), nullptr);

  g_ZR5Data.m_apCardInfor[CARD_35]->m_astrPicture[0][0] = "data\\KaPian\\missing.bmp";
  g_ZR5Data.m_apCardInfor[CARD_35]->m_astrPicture[0][1] = "data\\KaPian\\missing.bmp";
  other.Recalc();
  bmp.SetCard(&other, 0);
  EXPECT_FALSE(bmp.IsShown());
  EXPECT_EQ(bmp.GetSize().cx, 0);
}

TEST_F(CardPicture, TipTextsOfTheSpecialCards) {
  CCardData zero = Card(CARD_ZERO, 5);
  EXPECT_EQ(TipTexts(zero), (std::vector<std::string>{"name " + zero.GetName(), "[K0]", "", "Lv6",
                                                      "A" + std::to_string(zero.GetAttack()),
                                                      "D" + std::to_string(zero.GetDefence()), "top ",
                                                      "<" + g_ZR5Data.m_apCardInfor[0]->m_astrText[0][0] + ">"}));

  CCardData c35 = Card(CARD_35, 0);
  const std::vector<std::string> t35 = TipTexts(c35);
  EXPECT_EQ(t35[6], "next " + std::to_string(c35.GetExpToNext()));
  EXPECT_EQ(t35[7], "<flame>\nc35 ");

  // Card 47: its stage word, and the charges among the four low bits of its extra value.
  const struct {
    int extra;
    std::string last;
  } cases[] = {{0, "no charge\nc47"}, {0b0101, "2 charges \nc47"}, {0x7F, "4 charges \nc47"}};
  for (const auto& c : cases) {
    CCardData c47 = Card(CARD_47, 0);
    c47.SetExtra(c.extra);
    const std::vector<std::string> t = TipTexts(c47);
    EXPECT_EQ(t[1], "[S0K2]");
    EXPECT_EQ(t[7], c.last) << c.extra;
  }

  CCardData incomplete = Card(CARD_COLLECT, 1);
  EXPECT_EQ(TipTexts(incomplete), (std::vector<std::string>{"", "", "", "", "", "", "", "collect "}));
}

// The tip opens above the card, a third of its width to the left, and is pushed
// inside its area; near the top it opens 89 pixels below the card's top.
TEST_F(CardPicture, TipPlacementStaysInsideItsArea) {
  const struct {
    POINT card;
    RECT area;
    POINT tip;
  } cases[] = {
      {{300, 300}, {0, 0, 800, 600}, {300 - 66, 300 - 75}},
      {{100, 30}, {0, 0, 800, 600}, {34, 30 + 89}},
      {{780, 300}, {0, 0, 800, 600}, {600, 225}},
      {{100, 110}, {0, 100, 800, 200}, {34, 125}},           // below the top, then back up from the bottom
      {{10, 300}, {0, 0, 150, 600}, {0, 225}},               // wider than the area: the left edge wins
      {{300, 300}, {0, 0, 0, 0}, {300 - 66, 300 - 75}},      // an empty area changes nothing
  };
  for (const auto& c : cases) {
    CCardData card = Card(CARD_PLAIN, 3);
    CCardBitmap bmp;
    bmp.Create(0, nullptr, c.card.x, c.card.y);
    bmp.SetCard(&card, 0);
    bmp.SetTipArea(c.area.left, c.area.top, c.area.right, c.area.bottom);
    bmp.EnableTip(TRUE);
    bmp.MoveTo(c.card.x, c.card.y, TRUE);
    C_Card_Tips& tip = bmp.Tip();
    ASSERT_NE(tip.GetBackground(), nullptr);
    EXPECT_EQ(tip.GetBackground()->GetX(), c.tip.x) << c.card.x << "," << c.card.y;
    EXPECT_EQ(tip.GetBackground()->GetY(), c.tip.y) << c.card.x << "," << c.card.y;
    ASSERT_EQ(tip.GetLineCount(), 8);
    EXPECT_EQ(tip.GetLine(7)->GetX(), c.tip.x + 7);
    EXPECT_EQ(tip.GetLine(7)->GetY(), c.tip.y + 46);
    EXPECT_EQ(tip.GetHotRect(), (RECT{c.card.x, c.card.y, c.card.x + kCardWidth, c.card.y + kCardHeight}));
  }

  // A card away on the first exploration task says so on the last line.
  auto task = std::make_unique<CEventContent>();
  task->m_nCardIndex = CARD_PLAIN;
  g_apEventContent.push_back(std::move(task));
  CCardData card = Card(CARD_PLAIN, 3);
  CCardBitmap bmp;
  bmp.Create(0, nullptr, 300, 300);
  bmp.SetCard(&card, 0);
  bmp.EnableTip(TRUE);
  EXPECT_EQ(bmp.Tip().GetLine(7)->GetText(), "away");
}

// A tip without a background places its lines from the hot rectangle's corner, and
// shows the card as it was when its values were copied.
TEST_F(CardPicture, ATipWithoutBackgroundAndItsCopyOfTheCard) {
  CCardData card = Card(CARD_PLAIN, 3);
  C_Card_Tips tip;
  tip.SetCardData(&card);
  tip.SetCardData(nullptr);
  tip.FillTexts();
  tip.SetHotRect(RECT{200, 150, 248, 246});
  tip.MoveTo(200, 150, TRUE);
  ASSERT_EQ(tip.GetLineCount(), 8);
  EXPECT_EQ(tip.GetLine(0)->GetX(), 207);
  EXPECT_EQ(tip.GetLine(0)->GetY(), 154);
  EXPECT_EQ(tip.GetLine(5)->GetX(), 327);
  EXPECT_EQ(tip.GetLine(3)->GetText(), "Lv4");

  card.SetLevel(20, 0);
  tip.FillTexts();
  EXPECT_EQ(tip.GetLine(3)->GetText(), "Lv4") << "the tip keeps its own copy";
  tip.ClearLines();
  EXPECT_EQ(tip.GetLineCount(), 0);
}

// Resting on the card opens the tip with one sound however many frames pass;
// leaving and coming back plays it again. Only an enabled tip opens.
TEST_F(CardPicture, TheTipOpensOnHoverWithOneSound) {
  plat::ForceHeadless(true);
  ASSERT_EQ(g_DXSound.Create(nullptr), DS_OK);
  folder.Write("sound/jydkp.wav", fixtures::WavPcm16(1, 22050, fixtures::SineSamples(1, 22050, 4000, 440, 8000)));
  C_DXSoundBuffer sound;
  sound.Init(0, &g_DXSound, nullptr);
  ASSERT_EQ(sound.LoadSound("sound\\jydkp.wav", 0), DS_OK);
  g_pSoundJydkp = &sound;

  CCardData card = Card(CARD_PLAIN, 3);
  CCardBitmap bmp;
  bmp.Create(0, nullptr, 300, 300);
  bmp.SetCard(&card, 0);
  screen.AddChild(&bmp, FALSE);

  MoveTo(310, 310);
  EXPECT_FALSE(bmp.Tip().IsShown()) << "the tip is off";
  bmp.EnableTip(TRUE);
  MoveTo(311, 310);
  EXPECT_TRUE(bmp.Tip().IsShown());
  EXPECT_TRUE(sound.IsPlaying());
  sound.Stop(FALSE);
  for (int i = 0; i < 5; ++i) MoveTo(312 + i, 320);
  EXPECT_TRUE(bmp.Tip().IsShown());
  EXPECT_FALSE(sound.IsPlaying()) << "one sound per visit";

  // Drawn after the card, over it.
  plat::Surface& back = driver.BackBuffer();
  plat::Fill(back, nullptr, 0);
  g_rcDirty = g_rcScreen;
  bmp.DrawTip();
  const C_DXBitmap& background = *bmp.Tip().GetBackground();
  EXPECT_NE(back.Row(background.GetY() + 10)[background.GetX() + 10], 0);

  MoveTo(600, 100);
  EXPECT_FALSE(bmp.Tip().IsShown());
  MoveTo(305, 390);
  EXPECT_TRUE(bmp.Tip().IsShown());
  EXPECT_TRUE(sound.IsPlaying());

  sound.Stop(FALSE);
  screen.RemoveChild(&bmp);
  g_pSoundJydkp = nullptr;
  g_DXSound.Release();
}

// The archive form: a 16-bit card index and the 32-bit experience word; an index
// outside the card table is refused and leaves the card as it was.
TEST_F(CardPicture, TheArchiveFormRefusesACardOutsideTheTable) {
  CCardData card = Card(CARD_STAGED, 30);
  card.SetExtra(5);
  CMemFile out;
  {
    CArchive ar(&out, CArchive::store);
    EXPECT_EQ(card.Serialize(ar), 1);
    ar.Close();
  }
  const DWORD exp = card.m_dwExp;
  EXPECT_EQ(out.Bytes(), (std::vector<std::uint8_t>{CARD_STAGED, 0, static_cast<std::uint8_t>(exp),
                                                    static_cast<std::uint8_t>(exp >> 8), 5, 0}));
  {
    CMemFile in(out.Bytes());
    CArchive ar(&in, CArchive::load);
    CCardData back;
    back.Serialize(ar);
    EXPECT_EQ(back.GetCardIndex(), CARD_STAGED);
    EXPECT_EQ(back.GetLevel(), card.GetLevel());
    EXPECT_EQ(back.GetExtra(), 5);
  }
  for (int index : {int{CARD_TABLE}, -1, 0x7FFF}) {
    CMemFile in(std::vector<std::uint8_t>{static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8), 9,
                                          0, 0, 0});
    CArchive ar(&in, CArchive::load);
    CCardData kept = Card(CARD_PLAIN, 3);
    try {
      kept.Serialize(ar);
      ADD_FAILURE() << index << " was taken";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
    EXPECT_EQ(kept.GetCardIndex(), CARD_PLAIN);
    EXPECT_EQ(kept.GetLevel(), 3);
  }
}

// The background loader fills card pictures while their screen runs frames: the
// screen draws, forwards the mouse to every card and places the cards from the
// first frame on. The worker only reads the pictures; the cards show them once the
// main thread takes them (here when it waits for each), where they were placed.
TEST_F(CardPicture, TheLoaderFillsCardsWhileTheirScreenRuns) {
  CBackgroundLoader loader;
  loader.Start();
  constexpr int kCards = 6;
  std::vector<CCardData> cards;
  for (int i = 0; i < kCards; ++i) cards.push_back(Card(CARD_35 + i, 10 * i));
  std::vector<std::unique_ptr<CCardBitmap>> bmps;
  for (int i = 0; i < kCards; ++i) {
    bmps.push_back(std::make_unique<CCardBitmap>());
    bmps.back()->Create(i, nullptr, 20 + 60 * i, 100);
    screen.AddChild(bmps.back().get(), FALSE);
    loader.AddUnlocked(bmps.back().get(), &cards[static_cast<std::size_t>(i)], i, 0);
  }
  loader.Wake();
  const auto placeOf = [](int i, int f) { return POINT{20 + 60 * i + f, 100 + 2 * f}; };
  for (int f = 0; f < 4; ++f) {
    MoveTo(30 + 60 * f, 120);
    for (int i = 0; i < kCards; ++i) bmps[static_cast<std::size_t>(i)]->MoveTo(placeOf(i, f).x, placeOf(i, f).y, TRUE);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (loader.IsBusy() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  for (auto& bmp : bmps) EXPECT_FALSE(bmp->IsShown()) << "read, not shown before the main thread takes it";
  for (int i = 0; i < kCards; ++i) {
    CCardBitmap& bmp = *bmps[static_cast<std::size_t>(i)];
    loader.WaitForWindow(&bmp);
    ASSERT_TRUE(bmp.IsShown()) << i;
    EXPECT_EQ(bmp.GetCard(), &cards[static_cast<std::size_t>(i)]);
    EXPECT_EQ(bmp.GetLevel(), 10 * i);
    EXPECT_EQ(bmp.Picture().GetFileName(), cards[static_cast<std::size_t>(i)].GetPicture());
    EXPECT_EQ(bmp.m_rcWnd, (RECT{placeOf(i, 3).x, placeOf(i, 3).y, placeOf(i, 3).x + kCardWidth,
                                 placeOf(i, 3).y + kCardHeight}));
    EXPECT_EQ(bmp.Picture().GetX(), placeOf(i, 3).x);
    bmp.EnableTip(TRUE);
  }
  Frames(2);
  loader.Stop();
  for (auto& bmp : bmps) screen.RemoveChild(bmp.get());
}

}  // namespace
