// The multi-line text: pages of whole lines, page turns by left and right clicks,
// the push animation while more pages follow, and the reveal keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/WidgetWorld.h"
#include "platform/KeyCodes.h"
#include "ui/StaticTextEX.h"

namespace {

constexpr std::uint16_t kPush = 0xF800;

// What a page turn may change.
struct State {
  int page, shown, complete, more;
  std::string text;
  bool push;
  bool operator==(const State&) const = default;
};
void PrintTo(const State& s, std::ostream* os) {
  *os << "page " << s.page << ", shown " << s.shown << ", complete " << s.complete << ", more " << s.more
      << ", push " << s.push << ", text \"" << s.text << "\"";
}
State StateOf(CStaticTextEX& t) {
  return State{t.GetPage(), t.GetShown(), t.IsPageComplete(), t.HasMorePages(), t.GetText(),
               t.GetPushAnimation().IsVisible() != 0};
}

class StaticTextEXTest : public widgettest::WidgetWorld {
 protected:
  StaticTextEXTest() {
    folder.Write("UIData/zoq/push.flk",
                 fixtures::Flk(fixtures::FlkFromPictures(8, 8, {std::vector<std::uint16_t>(64, kPush)}, 0xF81F)));
  }
  // A label at (100, 100), 300 wide and `lines` line heights high.
  void Make(CStaticTextEX& text, const std::string& s, int lines) {
    C_DXStaticText probe;
    probe.SetFont("Arial", 400, 16, 0);
    lineHeight = probe.GetTextInfo().GetLineHeight();
    ASSERT_GT(lineHeight, 0);
    text.SetFont("Arial", 400, 16, 0);
    ASSERT_TRUE(text.Create(s.c_str(), 300, lines * lineHeight, 100, 100, 0, &owner));
  }
  static std::string Lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + (i < 12 ? "\n" : "");
    return s;
  }
  std::string Joined(CStaticTextEX& text) {
    std::string all;
    for (int i = 0; i < text.GetPageCount(); ++i) all += text.GetPageText(i);
    return all;
  }
  void RightClick(int x, int y) {
    MoveTo(x, y);
    devices.Press(1);
    Settle();
    devices.Release(1);
    Settle();
  }
  int lineHeight = 0;
};

}  // namespace

// Twelve lines in a box of five: pages of 5, 5 and 2 lines; three clicks stay on
// the last page, where the push animation stays as it was.
TEST_F(StaticTextEXTest, PagesOfWholeLinesTurnWithClicks) {
  CStaticTextEX text;
  Make(text, Lines(1, 12), 5);
  ASSERT_EQ(text.GetPageCount(), 3);
  EXPECT_EQ(text.GetPageText(0), Lines(1, 5));
  EXPECT_EQ(text.GetPageText(1), Lines(6, 10));
  EXPECT_EQ(text.GetPageText(2), Lines(11, 12));
  EXPECT_EQ(text.GetPageStart(1), static_cast<int>(Lines(1, 5).size()));
  EXPECT_TRUE(text.HasMorePages());
  EXPECT_TRUE(text.GetPushAnimation().IsVisible());
  EXPECT_EQ(text.GetPushAnimation().GetX(), 725);

  screen.AddChild(&text, FALSE);
  AddDirtyRect(nullptr);
  Frame();
  EXPECT_EQ(Pixel(728, 539), kPush) << "the push animation is drawn";
  RightClick(150, 110);
  EXPECT_EQ(text.GetPage(), 0) << "no page before the first";
  std::vector<int> pages;
  for (int i = 0; i < 3; ++i) {
    Click(150, 110);
    pages.push_back(text.GetPage());
  }
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(text.GetText(), Lines(11, 12));
  EXPECT_FALSE(text.HasMorePages());
  EXPECT_TRUE(text.GetPushAnimation().IsVisible());
  Click(500, 110);  // outside the box
  RightClick(150, 110);
  EXPECT_EQ(text.GetPage(), 1);
  EXPECT_EQ(text.GetText(), Lines(6, 10));
  RightClick(450, 110);
  EXPECT_EQ(text.GetPage(), 1) << "outside the box";
  g_DialogList.m_List.clear();
}

// A right click on the first page changes nothing: no page before it, the reveal
// under way and the flags stay, on a text of several pages and on one of one page;
// the same click on the second page turns back.
TEST_F(StaticTextEXTest, ARightClickOnTheFirstPageChangesNothing) {
  const struct {
    const char* name;
    int lastLine;  // the text's lines
    int reveal;    // characters revealed before the click
  } cases[] = {{"three pages, part revealed", 12, 4},
               {"three pages, page complete", 12, static_cast<int>(Lines(1, 5).size()) + 1},
               {"one page, part revealed", 3, 2},
               {"one page, page complete", 3, static_cast<int>(Lines(1, 3).size()) + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStaticTextEX text;
    Make(text, Lines(1, c.lastLine), 5);
    text.SetTextEx(Lines(1, c.lastLine).c_str(), TRUE);
    screen.AddChild(&text, FALSE);
    for (int i = 0; i < c.reveal; ++i) text.RevealNext();
    const State before = StateOf(text);
    ASSERT_EQ(before.page, 0);
    RightClick(150, 110);
    EXPECT_EQ(StateOf(text), before);
    screen.RemoveChild(&text);
  }

  CStaticTextEX text;
  Make(text, Lines(1, 12), 5);
  screen.AddChild(&text, FALSE);
  Click(150, 110);
  for (int i = 0; i < 3; ++i) text.RevealNext();
  RightClick(150, 110);
  EXPECT_EQ(StateOf(text), (State{0, 0, 0, 1, Lines(1, 5), true})) << "the click reaches the text";
  screen.RemoveChild(&text);
  g_DialogList.m_List.clear();
}

// Pages split where the lines wrap and join back to the text, whatever the box;
// a text that fits is one page without the push animation; an empty text is refused.
TEST_F(StaticTextEXTest, PagesJoinBackToTheText) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
  for (int lines : {1, 2, 3}) {
    CStaticTextEX text;
    Make(text, words, lines);
    EXPECT_GT(text.GetPageCount(), 2);
    EXPECT_EQ(Joined(text), words) << "no character twice or lost, " << lines << " lines a page";
    for (int i = 1; i < text.GetPageCount(); ++i)
      EXPECT_EQ(text.GetPageStart(i), text.GetPageStart(i - 1) + static_cast<int>(text.GetPageText(i - 1).size()));
  }
  CStaticTextEX tiny;  // not even one line fits: an empty first page, then the rest
  tiny.SetFont("Arial", 400, 16, 0);
  ASSERT_TRUE(tiny.Create("one line", 300, lineHeight - 1, 0, 0, 0, nullptr));
  EXPECT_EQ(tiny.GetPageCount(), 2);
  EXPECT_EQ(tiny.GetPageText(1), "one line");

  CStaticTextEX shortText;
  Make(shortText, Lines(1, 3), 5);
  EXPECT_EQ(shortText.GetPageCount(), 1);
  EXPECT_FALSE(shortText.GetPushAnimation().IsVisible());
  shortText.SetTextEx(Lines(1, 12).c_str(), TRUE);
  EXPECT_EQ(shortText.GetPageCount(), 3);
  EXPECT_EQ(shortText.GetText(), Lines(1, 5)) << "a reset shows page 0";
  EXPECT_TRUE(shortText.GetPushAnimation().IsVisible());

  CStaticTextEX empty;
  EXPECT_FALSE(empty.Create("", 300, 100, 0, 0, 0, nullptr));
}

// Revealed character by character, the page shows at once on Enter, Space or the
// keypad's Enter.
TEST_F(StaticTextEXTest, RevealKeysShowTheWholePage) {
  CStaticTextEX text;
  Make(text, Lines(1, 12), 5);
  text.SetTextEx(Lines(1, 12).c_str(), TRUE);
  screen.AddChild(&text, FALSE);
  for (int i = 0; i < 4; ++i) text.RevealNext();
  EXPECT_EQ(text.GetText(), "line");
  EXPECT_EQ(text.GetShown(), 4);
  for (int key : {DIK_RETURN, DIK_SPACE, DIK_NUMPADENTER}) {
    text.RevealNext();
    Key(key);
    EXPECT_EQ(text.GetShown(), static_cast<int>(Lines(1, 5).size())) << key;
    int first = -1, last = -1;
    text.GetShowChars(&first, &last);
    EXPECT_EQ(last, text.GetShown());
    text.SetTextEx(Lines(1, 12).c_str(), TRUE);
  }
  Key(30);  // A
  EXPECT_EQ(text.GetShown(), 0) << "other keys reveal nothing";
  const int length = static_cast<int>(Lines(1, 5).size());
  for (int i = 0; i <= length; ++i) text.RevealNext();
  EXPECT_TRUE(text.IsPageComplete());
  EXPECT_EQ(text.GetText(), Lines(1, 5));
  g_DialogList.m_List.clear();
}
