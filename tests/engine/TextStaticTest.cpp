#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/DXStaticText.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "support/HeadlessDriver.h"
#include "support/TempDir.h"

namespace {

const char kSong[] = "\xCB\xCE\xCC\xE5";  // the Song face name in GBK

std::string Gbk(const char* utf8) { return plat::Utf8ToAnsi(utf8, 936); }

// Pixels of a rectangle of a surface.
std::vector<std::uint16_t> PixelsOf(const plat::Surface& s, RECT r) {
  std::vector<std::uint16_t> v;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) v.push_back(s.Row(y)[x]);
  return v;
}

std::set<std::uint16_t> ColoursOf(const plat::Surface& s, RECT r) {
  auto v = PixelsOf(s, r);
  return {v.begin(), v.end()};
}

int CountOf(const plat::Surface& s, RECT r, std::uint16_t p) {
  int n = 0;
  for (auto v : PixelsOf(s, r)) n += v == p;
  return n;
}

// A window that records the notifications sent to it.
class Listener : public C_BaseWnd {
 public:
  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override {
    got.push_back({*pMsg, *pW});
    return 1;
  }
  std::vector<std::pair<UINT, WPARAM>> got;
};

class StaticText : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetACP(936);
    SetPunctuationTables(0);
  }
  // A label rendered into its own bitmap; returns the bitmap's pixels.
  static std::vector<std::uint16_t> Rendered(C_DXStaticText& t) {
    t.RenderText();
    plat::Surface& s = *t.GetBmp()->GetSurface();
    return PixelsOf(s, s.Bounds());
  }
  support::HeadlessDriver driver;
};

TEST_F(StaticText, RendersIntoTheBackBufferWithOnlyTheTextColourOnAKeyedBackground) {
  // What no screen draws shows black, whatever the back buffer held before.
  const std::uint16_t screen = 0;
  const std::uint16_t ink = ColorTo16(RGB(255, 255, 0));
  const RECT box{100, 100, 340, 124};
  for (BOOL transparent : {TRUE, FALSE}) {
    g_lpDD->FillBackBuf(nullptr, ColorTo16(RGB(255, 0, 255)));
    C_DXStaticText label;
    ASSERT_TRUE(label.Create((Gbk("中文字 Text，测试") + "<ab>").c_str(), 240, 24, 100, 100, 7, nullptr));
    label.SetFont(kSong, 400, 16, 0);
    label.SetTextColor(RGB(255, 255, 0));
    label.SetSegmentColor(RGB(255, 255, 0), -1, 1, 1);
    label.SetTransparent(transparent);
    g_DialogList.Push(&label, FALSE);
    AddDirtyRect(nullptr);
    driver.RunFrame();
    g_DialogList.m_List.clear();

    auto frame = driver.CapturePrimary();
    std::set<std::uint16_t> want{screen, ink};
    if (!transparent) want = {ColorTo16(0x373737), ink};
    EXPECT_EQ(ColoursOf(*frame, box), want) << transparent;
    EXPECT_GT(CountOf(*frame, box, ink), 100);
    // Nothing outside the label.
    EXPECT_EQ(ColoursOf(*frame, RECT{0, 0, 800, 100}), std::set<std::uint16_t>{screen});
    EXPECT_EQ(ColoursOf(*frame, RECT{340, 100, 800, 124}), std::set<std::uint16_t>{screen});
    EXPECT_EQ(ColoursOf(*frame, RECT{0, 124, 800, 600}), std::set<std::uint16_t>{screen});
  }
}

// The screen stack's own label is made before the program starts; its font is the
// default one and draws as that of a label made now.
TEST_F(StaticText, TheStacksLabelMadeAtStartDrawsAsALabelMadeNow) {
  C_DXStaticText& early = g_DialogList.m_Text;
  C_DXStaticText now;
  const std::string text = "Wig " + Gbk("中文") + " q";
  for (C_DXStaticText* t : {&early, &now}) ASSERT_TRUE(t->Create(text.c_str(), 120, 24, 0, 0, 0, nullptr));
  const SIZE size = now.CalcTextSize(text.c_str(), 120, 24);
  EXPECT_EQ(early.CalcTextSize(text.c_str(), 120, 24).cx, size.cx);
  EXPECT_EQ(early.CalcTextSize(text.c_str(), 120, 24).cy, size.cy);
  const auto drawn = Rendered(now);
  EXPECT_EQ(Rendered(early), drawn);
  EXPECT_GT(std::count(drawn.begin(), drawn.end(), ColorTo16(RGB(255, 255, 255))), 20);
}

TEST_F(StaticText, RendersOnlyWhenSomethingChanged) {
  C_DXStaticText label;
  EXPECT_EQ(label.GetType(), WNDTYPE_STATICTEXT);
  label.SetText("ignored before Create");
  EXPECT_EQ(label.GetText(), "");
  ASSERT_TRUE(label.Create("abc", 60, 20, 0, 0, 1, nullptr));
  EXPECT_EQ(label.m_bRenderPending, 1);
  plat::Surface target(60, 20);
  EXPECT_TRUE(label.DrawTo(&target, 0, 0));
  EXPECT_EQ(label.m_bRenderPending, 0);
  label.SetTextColor(RGB(255, 255, 255));  // the default: nothing to do
  label.SetText("abc");
  label.SetAlign(5);
  EXPECT_EQ(label.m_bRenderPending, 0);
  label.SetTextColor(RGB(1, 2, 3));
  EXPECT_EQ(label.m_bRenderPending, 1);
  label.DrawTo(&target, 0, 0);
  label.SetBkColor(RGB(9, 9, 9));  // transparent: kept until the next rendering
  EXPECT_EQ(label.m_bRenderPending, 0);
  label.SetTransparent(FALSE);
  label.SetBkColor(RGB(8, 8, 8));
  EXPECT_EQ(label.m_bRenderPending, 1);
  // The same font, its face named in another case, changes nothing; any other
  // height does.
  label.SetFont("Fixedsys", 400, 16, 0);
  label.DrawTo(&target, 0, 0);
  label.SetFont("FIXEDsys", 400, 16, 0);
  EXPECT_EQ(label.m_bRenderPending, 0);
  label.SetFont("Fixedsys", 400, 17, 0);
  EXPECT_EQ(label.m_bRenderPending, 1);

  C_DXStaticText empty;
  ASSERT_TRUE(empty.Create("", 10, 10, 0, 0, 2, nullptr));
  EXPECT_EQ(empty.DrawTo(&target, 0, 0), 0);
  EXPECT_EQ(empty.Draw(), 0);
}

// A single-line label narrower than its text draws the text as one line clipped to
// its box: its pixels are those of a wide label's left part (left-aligned) or right
// part (right-aligned), not pieces drawn over each other.
TEST_F(StaticText, SingleLineTextWiderThanTheBoxIsOneClippedLine) {
  const std::string text = Gbk("Hello 游戏 wide label text");
  for (int align : {0, (int)TEXT_RIGHT}) {
    C_DXStaticText narrow, wide;
    ASSERT_TRUE(narrow.Create(text.c_str(), 40, 20, 0, 0, 1, nullptr));
    ASSERT_TRUE(wide.Create(text.c_str(), 400, 20, 0, 0, 2, nullptr));
    for (C_DXStaticText* t : {&narrow, &wide}) {
      t->SetFont(kSong, 400, 16, 0);
      t->SetSingleLine(TRUE);
      t->SetAlign(align);
      t->SetTransparent(FALSE);
      t->SetBkColor(RGB(0, 0, 64));
    }
    EXPECT_EQ(narrow.GetTextInfo().GetLineCount(), 1);
    const std::vector<std::uint16_t> got = Rendered(narrow);
    Rendered(wide);
    const LONG left = align == TEXT_RIGHT ? 360 : 0;
    EXPECT_EQ(got, PixelsOf(*wide.GetBmp()->GetSurface(), RECT{left, 0, left + 40, 20})) << align;
    EXPECT_GT(CountOf(*narrow.GetBmp()->GetSurface(), RECT{0, 0, 40, 20}, ColorTo16(RGB(255, 255, 255))), 20);
  }
}

TEST_F(StaticText, ABitmapThatCannotBeMadeFailsCreateWithALogLine) {
  testutil::TempDir folder;
  ASSERT_TRUE(g_RunLogFile.Open((folder / "RunLog.txt").c_str(), TRUE));
  C_DXStaticText label;
  EXPECT_FALSE(label.Create("abc", 0, 20, 0, 0, 1, nullptr));
  EXPECT_NE(folder.Read("RunLog.txt").find("C_DXStaticText::Create()::m_pBmp->Create(0,20)\r\n"), std::string::npos)
      << folder.Read("RunLog.txt");
  plat::Surface target(10, 10);
  EXPECT_EQ(label.DrawTo(&target, 0, 0), 0);
  EXPECT_EQ(label.Draw(), 0);
}

TEST_F(StaticText, ShowCharsKeepsDoubleByteCharactersWhole) {
  C_DXStaticText label;
  std::string text = Gbk("a中b文");  // bytes: a, 2, b, 2
  ASSERT_TRUE(label.Create(text.c_str(), 100, 20, 0, 0, 1, nullptr));
  struct Case {
    int first, last, wantFirst, wantLast;
  } cases[] = {{0, 2, 0, 3}, {0, 3, 0, 3}, {2, 5, 3, 6}, {-5, -1, 0, 6}, {1, 1, 1, 1}, {0, 100, 0, 100}};
  for (const Case& c : cases) {
    label.SetShowChars(c.first, c.last);
    int f = -9, l = -9;
    label.GetShowChars(&f, &l);
    EXPECT_EQ(f, c.wantFirst) << c.first << "," << c.last;
    EXPECT_EQ(l, c.wantLast) << c.first << "," << c.last;
  }
  // The typewriter effect: every step shows at least as much ink as the one before.
  label.SetTextColor(RGB(255, 255, 255));
  label.SetAlign(0);
  int before = -1;
  for (int n = 0; n <= 6; ++n) {
    label.SetShowChars(0, n);
    auto px = Rendered(label);
    int ink = 0;
    for (auto p : px) ink += p == 0xFFFF;
    EXPECT_GE(ink, before) << n;
    before = ink;
  }
  EXPECT_GT(before, 0);
  // An empty text shows nothing.
  label.SetText("");
  label.SetShowChars(3, 4);
  int f = -1, l = -1;
  label.GetShowChars(&f, &l);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(l, 0);
}

TEST_F(StaticText, ShowLinesPagesThroughTheText) {
  auto make = [](C_DXStaticText& t, const char* text, int align) {
    ASSERT_TRUE(t.Create(text, 80, 200, 0, 0, 1, nullptr));
    t.SetFont("Fixedsys", 400, 16, 0);
    t.SetAlign(align);
  };
  const char* ten = "L0\nL1\nL2\nL3\nL4\nL5\nL6\nL7\nL8\nL9";
  // Lines 2 to 4 from the top of the box.
  C_DXStaticText paged, alone;
  make(paged, ten, 0);
  make(alone, "L2\nL3\nL4", 0);
  paged.SetShowLines(2, 5);
  EXPECT_EQ(paged.m_nFirstChar, 6);
  EXPECT_EQ(paged.m_nLastChar, 14);
  EXPECT_EQ(Rendered(paged), Rendered(alone));
  // Bottom alignment: the third line sits where the last line of the text would.
  C_DXStaticText bottom, three;
  make(bottom, ten, TEXT_BOTTOM);
  make(three, "L0\nL1\nL2", TEXT_BOTTOM);
  bottom.SetShowLines(0, 3);
  EXPECT_EQ(Rendered(bottom), Rendered(three));
  // Out-of-range arguments are clamped; past the last line nothing shows.
  paged.SetShowLines(-3, 99);
  EXPECT_EQ(paged.m_nFirstLine, 0);
  EXPECT_EQ(paged.m_nLastLine, 9);
  paged.SetShowLines(10, 12);
  C_DXStaticText blank;
  make(blank, " ", 0);
  EXPECT_EQ(Rendered(paged), Rendered(blank));
}

TEST_F(StaticText, RunsTakeTheSegmentColour) {
  C_DXStaticText label;
  ASSERT_TRUE(label.Create("x<ab>y<cd>", 100, 20, 0, 0, 1, nullptr));
  label.SetFont("Fixedsys", 400, 16, 0);
  ASSERT_EQ(label.GetTextInfo().GetRuns().size(), 2u);  // [1,3) and [4,6)
  auto colours = [&] {
    std::vector<COLORREF> c;
    for (auto& r : label.GetTextInfo().GetRuns()) c.push_back(r.crColor);
    return c;
  };
  EXPECT_EQ(colours(), (std::vector<COLORREF>{0xFF, 0xFF}));
  struct Case {
    int pos;
    BOOL fromIncl, toIncl;
    std::vector<COLORREF> want;
  } cases[] = {
      {1, 1, 1, {0x10, 0xFF}}, {1, 0, 1, {0xFF, 0xFF}}, {3, 1, 1, {0x10, 0xFF}},
      {3, 1, 0, {0xFF, 0xFF}}, {5, 0, 0, {0xFF, 0x10}}, {-1, 0, 0, {0x10, 0x10}},
  };
  for (const Case& c : cases) {
    label.SetSegmentColor(0xFF, -1, 1, 1);
    label.SetSegmentColor(0x10, c.pos, c.fromIncl, c.toIncl);
    EXPECT_EQ(colours(), c.want) << c.pos << c.fromIncl << c.toIncl;
  }
  EXPECT_FALSE(label.SetSegmentColor(0x10, -1, 1, 1));  // nothing changed
  // Black paints the runs black, and later re-colourings use 0x0A0A0A.
  EXPECT_TRUE(label.SetSegmentColor(0, -1, 0, 1));
  EXPECT_EQ(colours(), (std::vector<COLORREF>{0, 0}));
  COLORREF text, back, segment;
  label.GetColors(&text, &back, &segment);
  EXPECT_EQ(segment, 0x0A0A0Au);
  label.SetText("<p>q");
  EXPECT_EQ(colours(), (std::vector<COLORREF>{0x0A0A0A}));
  label.SetAlign(0);  // a new layout: the runs take the segment colour again
  EXPECT_TRUE(label.SetRunColor(0, RGB(255, 0, 0)));
  EXPECT_FALSE(label.SetRunColor(0, RGB(255, 0, 0)));
  EXPECT_FALSE(label.SetRunColor(1, 0));
  // The run is drawn in its colour over the plain text.
  auto px = Rendered(label);
  int red = 0;
  for (auto p : px) red += p == 0xF800;
  EXPECT_GT(red, 5);
}

TEST_F(StaticText, ShadowAndFlash) {
  C_DXStaticText label;
  ASSERT_TRUE(label.Create("HH", 40, 20, 0, 0, 1, nullptr));
  label.SetFont("Fixedsys", 700, 16, 0);
  label.SetAlign(0);
  label.SetBkColor(0);
  auto plain = Rendered(label);
  label.SetShadow(TRUE);
  label.SetTextColor(RGB(255, 255, 254));  // forces a new rendering
  auto shadowed = Rendered(label);
  std::set<std::uint16_t> seen(shadowed.begin(), shadowed.end());
  EXPECT_TRUE(seen.count(ColorTo16(0x2D2D2D)));

  // Flash: a triangle from the text toward the flash colour and back; the
  // background keeps its colour; after the duration the text is restored.
  label.SetShadow(FALSE);
  label.SetTextColor(RGB(255, 255, 255));
  auto before = Rendered(label);
  label.StartFlash(0x001F, 200, 500);
  ASSERT_NE(label.m_psFlash, nullptr);
  plat::Surface target(40, 20);
  auto at = [&](DWORD ms) {
    plat::AdvanceVirtualClock(ms);
    label.DrawTo(&target, 0, 0);
    return PixelsOf(*label.GetBmp()->GetSurface(), RECT{0, 0, 40, 20});
  };
  auto expectEvery = [&](const std::vector<std::uint16_t>& px, std::uint16_t text) {
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(px[i], before[i] == 0 ? 0 : text) << i;
  };
  expectEvery(at(50), 0x7BFF);  // level 16: red and green halfway down, blue full
  expectEvery(at(50), 0x001F);  // level 32 at half the period: the flash colour
  EXPECT_EQ(at(100), before);   // level 0 again at the period's end
  at(300);                      // the duration has passed
  EXPECT_EQ(label.m_psFlash->byState, 1);
  EXPECT_EQ(PixelsOf(*label.GetBmp()->GetSurface(), RECT{0, 0, 40, 20}), before);
  int dt = 16;
  label.Update(&dt);
  EXPECT_EQ(label.m_psFlash->byState, 2);
  label.StopFlash();
  EXPECT_EQ(label.m_psFlash, nullptr);

  // A duration of 0 flashes until it is stopped; stopping shows the plain text.
  label.StartFlash(0x001F, 200, 0);
  expectEvery(at(10050), 0x7BFF);  // 50 ms into a period, ten seconds on
  EXPECT_EQ(label.m_psFlash->byState, 0);
  label.StopFlash();
  EXPECT_EQ(label.m_psFlash, nullptr);
  EXPECT_EQ(Rendered(label), before);
}

TEST_F(StaticText, ClippingToTheAreaAndClicks) {
  C_DXStaticText label;
  ASSERT_TRUE(label.Create("abc", 50, 20, -10, 5, 9, nullptr));
  EXPECT_EQ(label.GetVisibleRect().left, 10);
  EXPECT_EQ(label.GetRect()->left, 0);
  EXPECT_EQ(label.GetRect()->right, 40);
  label.SetClipRect(0, 0, 30, 600);
  EXPECT_EQ(label.GetVisibleRect().right, 40);
  EXPECT_EQ(label.GetRect()->right, 30);
  label.SetClipRect(0, 0, 800, 600);
  label.MoveTo(900, 5, TRUE);
  EXPECT_TRUE(IsRectEmpty(&label.GetVisibleRect()));
  AddDirtyRect(nullptr);
  EXPECT_EQ(label.Draw(), 0);
  RECT tooWide{0, 0, 51, 20}, negative{-1, 0, 10, 10}, inside{0, 0, 20, 10};
  EXPECT_FALSE(label.SetSrcRect(&tooWide, TRUE));
  EXPECT_FALSE(label.SetSrcRect(&negative, TRUE));
  EXPECT_TRUE(label.SetSrcRect(&inside, TRUE));
  EXPECT_EQ(label.GetSrcRect().right, 20);

  Listener notify;
  C_DXStaticText click;
  ASSERT_TRUE(click.Create("go", 40, 20, 10, 10, 0x12345, &notify));
  POINT in{15, 15}, out{5, 5};
  UINT flags = 0;
  click.OnLButtonDown(&flags, &in);
  EXPECT_TRUE(notify.got.empty()) << "clicks are off by default";
  click.EnableClick(TRUE);
  click.OnLButtonDown(&flags, &out);
  click.OnLButtonDown(&flags, &in);
  ASSERT_EQ(notify.got.size(), 1u);
  EXPECT_EQ(notify.got[0].first, (UINT)MSG_STATICTEXT_CLICK);
  EXPECT_EQ(notify.got[0].second, (WPARAM)0x2345);
}

}  // namespace
