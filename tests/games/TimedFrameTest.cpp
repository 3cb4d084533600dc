// The timed-game frame: steps of 50 ms from the frame time, the score and its
// pop-ups, sprite delays and expiry, the time-out, the read-outs, sprite drawing in
// two layers, and the files a play needs.
#include <gtest/gtest.h>

#include <tuple>

#include "TimedGameWorld.h"
#include "engine/ImageList.h"
#include "games/timed/SGameBase.h"

namespace {

using timedtest::TimedWorld;
using namespace fixtures;

// A frame as a game drives it, recording what reaches its slots.
class Probe : public CSGameBase {
 public:
  void Update(int* pElapsedMs) override {
    CSGameBase::Update(pElapsedMs);
    if (!IsFrameDue(pElapsedMs)) return;
    ++steps;
    MoveSprites();
    RunStep();
    EndStep();
  }
  int EndGame(int code) override {
    ends.push_back({code, m_nElapsed});
    return CSGameBase::EndGame(code);
  }
  void OnSpriteFinished(int id, struct_HSPRITE*) override { finished.push_back(id); }
  int Frame(int ms) {
    Update(&ms);
    return ms;
  }

  int steps = 0;
  std::vector<std::pair<int, int>> ends;  // code, time played
  std::vector<int> finished;
};

// Every field of a record, to compare two.
auto Fields(const struct_HSPRITE& s) {
  return std::tuple(s.nID, s.pImage, s.pSavedImage, s.wKind, s.nReserved, s.bActive, s.nX, s.nY, s.wWidth, s.wHeight,
                    s.nVX, s.nVY, s.nAX, s.nAY, s.nPrevX, s.nPrevY, s.nSavedVX, s.nSavedVY, s.nSavedAX, s.nSavedAY,
                    s.nUser0, s.nUser1, s.nUser2, s.nUser3, s.nDelay, s.nState, s.wLayer);
}

class TimedFrame : public TimedWorld {
 protected:
  // Draws the frame's sprites over a cleared back buffer, the whole screen dirty.
  void DrawWhole(CSGameBase& game) {
    plat::Fill(driver.BackBuffer(), &g_rcScreen, 0);
    g_rcDirty = g_rcScreen;
    game.DrawGame();
  }
  C_DXFlic& LoadedFlic(C_DXFlic& flic, const char* name, int flags) {
    EXPECT_TRUE(flic.Load((std::string(kCoinFolder) + name).c_str(), FALSE));
    flic.SetPlayFlags(flags);
    return flic;
  }
};

// A step runs in the frame in which the accumulated time passes 50 ms, and the
// accumulator keeps its remainder.
TEST_F(TimedFrame, StepsComeFromTheFrameTimeAndKeepTheRemainder) {
  struct Case {
    const char* what;
    std::vector<int> frames;
    std::vector<int> stepFrames;  // 1-based
    std::vector<int> remainders;  // after each step
  };
  const Case cases[] = {
      {"long frames", {200, 120}, {1, 2}, {0, 20}},
      {"16 ms frames", std::vector<int>(10, 16), {4, 7, 10}, {14, 12, 10}},
      {"exactly 50 is not yet a step", {50, 1}, {2}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Probe game;
    std::vector<int> stepFrames, remainders;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const int before = game.steps;
      game.Frame(c.frames[i]);
      if (game.steps == before) continue;
      stepFrames.push_back(static_cast<int>(i) + 1);
      remainders.push_back(game.m_nStepAccum);
    }
    EXPECT_EQ(stepFrames, c.stepFrames);
    EXPECT_EQ(remainders, c.remainders);
  }
}

// The score never goes below 0; the pop-up shows the sign (minus for 0 too) and
// the digits of the change's size.
TEST_F(TimedFrame, AddScoreClampsAndShowsTheSignAndDigits) {
  struct Case {
    int score, delta, result;
    const char* sign;
    long long digits;
  };
  const Case cases[] = {{10, -30, 0, "dd_jian.bmp", 30}, {10, 0, 10, "dd_jian.bmp", 0}, {5, 7, 12, "dd_jia.bmp", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    Probe game;
    ASSERT_TRUE(game.LoadCommonBitmaps());
    game.m_nScore = c.score;
    POINT at{200, 300};
    game.AddScore(c.delta, &at);
    EXPECT_EQ(game.m_nScore, c.result);
    ASSERT_EQ(game.GetPopups().size(), 1u);
    const SCOREPOPUP& popup = game.GetPopups()[0];
    EXPECT_EQ(popup.nX, 200);
    EXPECT_EQ(popup.nY, 300);
    EXPECT_EQ(popup.nLeft, 500);
    const plat::Surface& picture = *popup.pBmp->GetSurface();
    EXPECT_EQ(picture.Width(), 100);
    EXPECT_EQ(picture.Height(), 50);
    EXPECT_EQ(picture.Row(10)[8], picture.Format().FromColor(AssetColour(std::string(kTimedCommon) + c.sign)));
    EXPECT_EQ(ReadNumber(picture, 20 + kPopupDigitWidth / 2, kPopupDigitHeight / 2, 20), c.digits);
  }
}

// A pop-up rises a pixel a step, lives until more than 500 ms have passed, and is
// not drawn once the play is over.
TEST_F(TimedFrame, PopupsRiseExpireAndAreNotDrawnAfterTheEnd) {
  Probe game;
  ASSERT_TRUE(game.LoadCommonBitmaps());
  POINT at{200, 300};
  game.AddScore(3, &at);
  for (int n = 1; n <= 5; ++n) {
    game.Frame(100);
    ASSERT_EQ(game.steps, n);
    ASSERT_EQ(game.GetPopups().size(), 1u) << "after " << 100 * n << " ms";
    EXPECT_EQ(game.GetPopups()[0].nY, 300 - n);
  }
  game.Frame(1);
  EXPECT_TRUE(game.GetPopups().empty()) << "gone after 501 ms";

  game.AddScore(3, &at);
  const COLORREF plus = AssetColour(std::string(kTimedCommon) + "dd_jia.bmp");
  DrawWhole(game);
  EXPECT_TRUE(Shows(208, 310, plus));
  game.EndGame(2);
  DrawWhole(game);
  EXPECT_FALSE(Shows(208, 310, plus));
}

// A sprite with delay 1 moves once with delay 0; in the next step an animated one
// whose animation ended or loops is reported and removed, a playing single run
// moves on, and a still one stays.
TEST_F(TimedFrame, DelayOneMovesOnceThenAnimatedSpritesExpire) {
  Probe game;
  C_DXFlic looping, ended, playing;
  C_DXBitmap still;
  LoadedFlic(looping, "QIAN_JIN.FLC", IMAGELIST_LOOP);
  LoadedFlic(ended, "BOMB.FLC", 0);
  LoadedFlic(playing, "BLACKMAO.FLC", 0);
  ASSERT_TRUE(still.Create((std::string(kCoinFolder) + "s_bomb_x.bmp").c_str(), 0, 0, FALSE));
  struct_HSPRITE* sprites[] = {game.AddAnimSprite(1, &looping, 100, 100), game.AddAnimSprite(2, &ended, 100, 100),
                               game.AddAnimSprite(3, &playing, 100, 100), game.AddBitmapSprite(4, &still, 100, 100)};
  for (struct_HSPRITE* s : sprites) {
    s->nDelay = 1;
    s->nVY = ToFixed(2);
  }
  ended.SetFrame(ended.GetFrameCount() - 1);  // a single run that shows its last frame

  game.Frame(60);
  ASSERT_EQ(game.steps, 1);
  EXPECT_TRUE(game.finished.empty());
  ASSERT_EQ(game.GetSpriteCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(game.GetSprite(i)->nDelay, 0);
    EXPECT_EQ(FixedToPixel(game.GetSprite(i)->nY), 102);
  }

  game.Frame(60);
  EXPECT_EQ(game.finished, (std::vector<int>{1, 2}));
  ASSERT_EQ(game.GetSpriteCount(), 2);
  EXPECT_EQ(game.GetSprite(0)->nID, 3);
  EXPECT_EQ(game.GetSprite(1)->nID, 4);
  EXPECT_EQ(FixedToPixel(game.GetSprite(1)->nY), 104) << "a still sprite with delay 0 moves on";

  // The single run ends after its frames (5 of 100 ms): then it expires too.
  for (int i = 0; i < 6 && game.finished.size() < 3; ++i) game.Frame(100);
  EXPECT_EQ(game.finished, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(game.GetSpriteCount(), 1);
}

// An animation shown by several sprites advances once a frame.
TEST_F(TimedFrame, ASharedAnimationAdvancesOnceAFrame) {
  Probe game;
  C_DXFlic coin;
  LoadedFlic(coin, "QIAN_JIN.FLC", IMAGELIST_LOOP);
  for (int i = 0; i < 3; ++i) game.AddAnimSprite(1, &coin, 100 + 40 * i, 100);
  game.Frame(100);
  EXPECT_EQ(coin.GetCurrentFrame(), 1);
  EXPECT_EQ(coin.GetPlayState(), IMAGELIST_PLAYING);
}

// The time-out ends the play once, in the update that reaches the length; the
// read-out shows 0 from 59001 ms on.
TEST_F(TimedFrame, TheTimeOutEndsOnceAndTheReadoutCountsDown) {
  Probe game;
  for (int i = 0; i < 3100; ++i) game.Frame(20);
  EXPECT_EQ(game.ends, (std::vector<std::pair<int, int>>{{2, 60000}}));
  EXPECT_TRUE(game.m_bGameOver);

  Probe shown;
  ASSERT_TRUE(shown.LoadCommonBitmaps());
  const int timeX = 199 + kTimeDigitWidth / 2, timeY = 90 + kTimeDigitHeight / 2;
  for (auto [elapsed, seconds] : {std::pair{0, 60}, {59000, 1}, {59001, 0}, {60000, 0}}) {
    shown.m_nElapsed = elapsed;
    DrawWhole(shown);
    EXPECT_EQ(NumberAt(timeX, timeY, 30), seconds) << elapsed;
  }
  shown.m_nScore = 407;
  DrawWhole(shown);
  EXPECT_EQ(NumberAt(479 + kScoreDigitWidth / 2, 90 + kScoreDigitHeight / 2, 30), 407);

  // Without digit strips the read-outs draw nothing.
  Probe bare;
  DrawWhole(bare);
  EXPECT_EQ(NumberAt(timeX, timeY, 30), -1);
}

// Positions are used as 16-bit values: beyond 32767 they wrap.
TEST_F(TimedFrame, PositionsWrapAtSixteenBits) {
  Probe game;
  C_DXBitmap still;
  ASSERT_TRUE(still.Create((std::string(kCoinFolder) + "s_bomb_x.bmp").c_str(), 0, 0, FALSE));
  struct_HSPRITE* far = game.AddBitmapSprite(1, &still, 40000, 32767);
  EXPECT_EQ(FixedToPixel(far->nX), 40000 - 65536);
  far->nVY = ToFixed(1);
  game.Frame(60);
  EXPECT_EQ(FixedToPixel(far->nY), -32768);
  EXPECT_EQ(still.GetY(), -32768);
}

// With no picture, delay -1 and all values 0, the animation setters change only
// the kind.
TEST_F(TimedFrame, SettersWithNothingGivenChangeOnlyTheKind) {
  Probe game;
  C_DXBitmap still;
  struct_HSPRITE* s = game.AddBitmapSprite(5, &still, 10, 20);
  s->nVX = ToFixed(3);
  s->nAY = ToFixed(1);
  s->nDelay = 70;
  s->nState = 4;
  const struct_HSPRITE before = *s;
  game.SetAnimSprite(s, nullptr, 1, -1, 0, 0, 0, 0, 0, 0);
  struct_HSPRITE expected = before;
  expected.wKind = SPRITE_ANIM;
  EXPECT_EQ(Fields(*s), Fields(expected));
  game.SetFlicSprite(s, nullptr, 1, -1, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(s->wKind, SPRITE_FLIC);
  game.SetAnimSprite(s, nullptr, 1, 5, ToFixed(7), 0, 0, 0, 0, 0);
  EXPECT_EQ(s->nDelay, 5);
  EXPECT_EQ(FixedToPixel(s->nX), 7);
  EXPECT_EQ(s->nVX, ToFixed(3)) << "a 0 leaves the value";
}

// A still sprite in state 300 is blended over what lies below at level 15 of 32;
// a top-layer sprite draws after the normal layer whatever its place in the list.
TEST_F(TimedFrame, BlendedAndTopLayerSprites) {
  Probe game;
  ASSERT_TRUE(game.m_bmpField.Create((std::string(kCoinFolder) + "background.bmp").c_str(), 80, 60, FALSE));
  C_DXBitmap mark, other;
  ASSERT_TRUE(mark.Create((std::string(kCoinFolder) + "s_bomb_x.bmp").c_str(), 0, 0, FALSE));
  ASSERT_TRUE(other.Create((std::string(kCoinFolder) + "s_langtou_x.bmp").c_str(), 0, 0, FALSE));
  const COLORREF field = AssetColour(std::string(kCoinFolder) + "background.bmp");
  const COLORREF markColour = AssetColour(std::string(kCoinFolder) + "s_bomb_x.bmp");
  const COLORREF otherColour = AssetColour(std::string(kCoinFolder) + "s_langtou_x.bmp");

  struct_HSPRITE* top = game.AddBitmapSprite(1, &other, 300, 200);
  top->wLayer = SPRITE_LAYER_TOP;
  game.AddBitmapSprite(2, &mark, 310, 210);
  DrawWhole(game);
  EXPECT_TRUE(Shows(320, 220, otherColour)) << "the top layer over the later normal sprite";

  game.ClearSprites();
  struct_HSPRITE* blended = game.AddBitmapSprite(3, &mark, 400, 300);
  blended->nState = kSpriteStateBlended;
  DrawWhole(game);
  const std::uint16_t px = Pixel(410, 310), a = Colour(field), b = Colour(markColour);
  EXPECT_NE(px, a);
  EXPECT_NE(px, b);
  const auto between = [](int v, int x, int y) { return v >= std::min(x, y) && v <= std::max(x, y); };
  EXPECT_TRUE(between(px >> 11, a >> 11, b >> 11) && between((px >> 5) & 63, (a >> 5) & 63, (b >> 5) & 63) &&
              between(px & 31, a & 31, b & 31));
  EXPECT_TRUE(Shows(390, 290, field));
}

// Copies, removal, look-up and the geometry of the sprites.
TEST_F(TimedFrame, SpriteListOperations) {
  Probe game;
  C_DXBitmap a, b;
  a.SetSize(40, 20);
  b.SetSize(40, 20);
  struct_HSPRITE* first = game.AddBitmapSpriteInField(7, &a, 0, 0);
  EXPECT_EQ(FixedToPixel(first->nX), 80);
  EXPECT_EQ(FixedToPixel(first->nY), 60);
  EXPECT_EQ(first->wWidth, 40);
  EXPECT_EQ(first->nDelay, -1);
  EXPECT_EQ(first->wLayer, SPRITE_LAYER_NORMAL);
  first->nDelay = 300;
  struct_HSPRITE* copy = game.AddSpriteCopy(first);
  EXPECT_EQ(copy->nDelay, -1);
  EXPECT_EQ(game.FindSprite(7), first);
  struct_HSPRITE* near = game.AddBitmapSprite(8, &b, 80 + 19, 60 + 3);
  EXPECT_TRUE(game.SpritesCollide(first, near)) << "10 + 10 of 40 wide cut away; 4 + 4 of 20 high";
  near->nX = ToFixed(80 + 20);
  EXPECT_FALSE(game.SpritesCollide(first, near));
  EXPECT_FALSE(game.SpritesCollide(first, nullptr));
  EXPECT_EQ(*game.GetSpriteBounds(near), (RECT{100, 63, 140, 83}));

  EXPECT_TRUE(game.RemoveSprite(first));
  EXPECT_EQ(game.FindSprite(7), copy);
  struct_HSPRITE stranger;
  EXPECT_FALSE(game.RemoveSprite(&stranger));
  EXPECT_EQ(game.GetSpriteCount(), 2);

  near->nVX = -ToFixed(1);
  near->nVY = ToFixed(2);
  EXPECT_EQ(game.GetDirectionBits(near), 4 | 2);
  EXPECT_EQ(GetDirectionBit(near), 4);
  EXPECT_EQ(GetDirectionIndex(near), 2);
  near->nVX = near->nVY = 0;
  EXPECT_EQ(GetDirectionIndex(near), -1);
}

// The countdown reports its end once and keeps its last value; a paused frame
// does not count the time played; single-sprite steps go forward and back, and a
// saved state comes back.
TEST_F(TimedFrame, CountdownPauseAndSingleSpriteMotion) {
  struct Counting : Probe {
    void OnCountdownEnd() override { ++ends; }
    int ends = 0;
  } game;
  game.SetCountdown(100);
  game.Frame(60);
  EXPECT_EQ(game.ends, 0);
  game.Frame(60);
  game.Frame(60);
  EXPECT_EQ(game.ends, 1);
  EXPECT_EQ(game.m_nCountdown, -20);
  EXPECT_EQ(game.m_nElapsed, 180);
  game.m_bPaused = 1;
  game.Frame(60);
  EXPECT_EQ(game.m_nElapsed, 180);

  struct_HSPRITE s;
  s.nX = ToFixed(10);
  s.nVX = ToFixed(2);
  s.nAX = ToFixed(1);
  game.SaveSpriteState(&s);
  StepSpriteForward(&s);
  EXPECT_EQ(FixedToPixel(s.nX), 13);
  EXPECT_EQ(FixedToPixel(s.nPrevX), 10);
  StepSpriteBack(&s);  // the velocity loses the acceleration, the position that velocity
  EXPECT_EQ(s.nVX, ToFixed(2));
  EXPECT_EQ(FixedToPixel(s.nX), 11);
  EXPECT_EQ(FixedToPixel(s.nPrevX), 13);
  s.bActive = 0;
  StepSprite(&s);
  EXPECT_EQ(FixedToPixel(s.nX), 11) << "an inactive sprite does not step";
  s.nVX = ToFixed(9);
  s.nX = ToFixed(50);
  game.SaveSpriteState(&s);
  s.nVX = 0;
  game.RestoreSpriteState(&s);
  EXPECT_EQ(s.nVX, ToFixed(9));
  EXPECT_EQ(FixedToPixel(s.nX), 50);
}

// The number and pop-up pictures of the frame's helpers, from stacked or side by
// side strips; none without a strip.
TEST_F(TimedFrame, NumberAndPopupPictures) {
  Probe game;
  ASSERT_TRUE(game.LoadCommonBitmaps());
  std::unique_ptr<C_DXBitmap> number(MakeNumberPicture(2048, ""));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->m_nWidth, 4 * kRowDigitWidth);
  EXPECT_EQ(number->m_nHeight, kRowDigitHeight);
  EXPECT_EQ(ReadNumber(*number->GetSurface(), kRowDigitWidth / 2, kRowDigitHeight / 2, kRowDigitWidth), 2048);
  std::unique_ptr<C_DXBitmap> popup(MakeScorePopup(-12, ""));
  ASSERT_NE(popup, nullptr);
  const plat::Surface& p = *popup->GetSurface();
  EXPECT_EQ(p.Row(10)[8], p.Format().FromColor(AssetColour(std::string(kTimedCommon) + "dd_jian.bmp")));
  EXPECT_EQ(ReadNumber(p, 20 + kPopupDigitWidth / 2, kPopupDigitHeight / 2, 20), 12);
  EXPECT_TRUE(popup->IsColorKey());
  EXPECT_EQ(MakeNumberPicture(5, "Data\\none.bmp"), nullptr);
  EXPECT_EQ(MakeScorePopup(5, "Data\\none.bmp"), nullptr);
}

// The decorative frame: the field copied into the frame picture and drawn at the
// corner, the frame animation in the outer ring of an 11 by 10 grid only.
TEST_F(TimedFrame, FramedFieldDrawsTheAnimationOnTheOuterRing) {
  Probe game;
  ASSERT_TRUE(game.LoadFrameArt(std::string(kCoinFolder) + "XX3.bmp", std::string(kCoinFolder) + "XX3.flc"));
  plat::Fill(driver.BackBuffer(), &g_rcScreen, 0);
  g_rcDirty = g_rcScreen;
  game.DrawFramedField();
  const COLORREF ring = AssetColour(std::string(kCoinFolder) + "XX3.flc");
  const int cellW = 800 / 11, cellH = 600 / 10;
  EXPECT_TRUE(Shows(cellW / 2 + 5, cellH / 2 + 5, ring));
  EXPECT_TRUE(Shows(10 * cellW + cellW / 2 + 5, 5 * cellH + cellH / 2 + 5, ring));
  EXPECT_FALSE(Shows(5 * cellW + cellW / 2 + 5, 5 * cellH + cellH / 2 + 5, ring));
}

}  // namespace
