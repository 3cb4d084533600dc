// The tests' screen reader on a screen drawn here: captions as the test world draws
// them, at several sizes, in black and in white, read among near misses; and where
// the pictures a test keeps for a person to look at go.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/PictureCaption.h"
#include "platform/Surface.h"
#include "support/HeadlessDriver.h"
#include "support/RectEquality.h"
#include "support/ScopedEnv.h"
#include "support/ScreenReader.h"
#include "support/ScreenShot.h"
#include "support/TempDir.h"

namespace {

// A picture of one colour at the rectangle, carrying the caption as the test
// world's pictures do; its ink a step off white where the picture came through a
// format of fewer bits.
void ScreenReaderPicture(plat::Surface& screen, const RECT& r, COLORREF colour, const std::string& caption,
                         bool fewerBits) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  const std::vector<bool> mask = fixtures::CaptionMask(width, height, caption);
  const std::uint16_t ground = screen.Format().FromColor(colour),
                      ink = fewerBits ? screen.Format().FromColor(RGB(247, 251, 247))
                                      : screen.Format().FromColor(fixtures::CaptionInk(colour));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      screen.Row(r.top + y)[r.left + x] = mask[static_cast<std::size_t>(y) * width + x] ? ink : ground;
}

struct ShownPicture {
  RECT rect;
  COLORREF colour;
  const char* caption;
  bool fewerBits = false;
};

// Buttons and questions of three sizes (the largest face, a middle one, the least),
// dark and light, beside each other, and a picture with no caption.
constexpr ShownPicture kShown[] = {
    {{10, 10, 130, 46}, RGB(40, 60, 160), "11"},          {{140, 10, 260, 46}, RGB(230, 200, 60), "17"},
    {{10, 60, 310, 260}, RGB(200, 80, 40), "12 + 5 = ?"}, {{320, 60, 440, 74}, RGB(20, 20, 20), "12 + 6 = ?"},
    {{320, 80, 380, 92}, RGB(240, 240, 240), "16 or more"}, {{320, 100, 380, 120}, RGB(230, 120, 0), "Buy"},
    {{320, 130, 440, 170}, RGB(90, 160, 90), ""},          {{390, 180, 438, 270}, RGB(40, 90, 170), "Card 1\nA7 D6"},
    {{10, 262, 100, 277}, RGB(30, 110, 30), "OK", true},
};
// The card's caption is too wide for it: its name is broken into two lines.
constexpr std::size_t kCard = 7;

class ScreenReaderTest : public testing::Test {
 protected:
  ScreenReaderTest() : m_screen(480, 280) {
    for (int y = 0; y < m_screen.Height(); ++y)
      for (int x = 0; x < m_screen.Width(); ++x) m_screen.Row(y)[x] = m_screen.Format().FromColor(RGB(0, 0, 0));
    for (const ShownPicture& p : kShown) ScreenReaderPicture(m_screen, p.rect, p.colour, p.caption, p.fewerBits);
  }
  plat::Surface m_screen;
};

// Each picture reads as its own caption among near misses (a digit apart, a part of
// it, the same text without a word); the one with none reads as nothing.
TEST_F(ScreenReaderTest, EachPictureReadsAsItsCaptionAmongNearMisses) {
  const std::vector<std::string> candidates = {"11",         "17",         "1",         "7",         "71",
                                               "12 + 5 = ?", "12 + 6 = ?", "12 + 5",    "12",        "16",
                                               "16 or more", "15 or more", "Buy",       "Bu",        "uy",
                                               "Card 1\nA7 D6", "Card 11\nA7 D6", "Card 1 A7",
                                               "OK",         "0K"};
  for (const ShownPicture& p : kShown) {
    const std::optional<std::string> read = support::ShownCaption(m_screen, p.rect, candidates);
    if (*p.caption)
      EXPECT_EQ(read, std::optional<std::string>(p.caption)) << p.caption;
    else
      EXPECT_EQ(read, std::nullopt) << "an uncaptioned picture reads " << read.value_or("");
  }
}

// A caption that is not among the candidates is not read as the nearest of them.
TEST_F(ScreenReaderTest, ACaptionNotAskedForReadsAsNothing) {
  EXPECT_EQ(support::ShownCaption(m_screen, kShown[0].rect, {"17", "1", "12"}), std::nullopt);
  EXPECT_EQ(support::ShownCaption(m_screen, kShown[2].rect, {"12 + 6 = ?", "12", "5 = ?"}), std::nullopt);
  EXPECT_EQ(support::ShownCaption(m_screen, kShown[5].rect, {"Bug", "Buy!", "Bu"}), std::nullopt);
}

// A caption is found in a larger area, inside its picture; one that shows nowhere,
// or only as a part of a longer one, is not.
TEST_F(ScreenReaderTest, ACaptionIsFoundWhereItShows) {
  const RECT whole{0, 0, m_screen.Width(), m_screen.Height()};
  for (const ShownPicture& p : kShown) {
    if (!*p.caption) continue;
    const std::optional<RECT> box = support::FindCaption(m_screen, whole, p.caption);
    ASSERT_TRUE(box) << p.caption;
    EXPECT_TRUE(box->left >= p.rect.left && box->top >= p.rect.top && box->right <= p.rect.right &&
                box->bottom <= p.rect.bottom)
        << p.caption;
  }
  const std::optional<RECT> name = support::FindCaption(m_screen, whole, "Card 1");
  ASSERT_TRUE(name) << "a name broken into lines";
  EXPECT_TRUE(name->left >= kShown[kCard].rect.left && name->right <= kShown[kCard].rect.right &&
              name->bottom - name->top > 20)
      << "both lines";
  for (const char* nowhere : {"Sell", "12 + 7 = ?", "Bu", "or more", "7", "Card 11", "A7 D6 Card 1"})
    EXPECT_FALSE(support::FindCaption(m_screen, whole, nowhere)) << nowhere;
  EXPECT_FALSE(support::FindCaption(m_screen, kShown[0].rect, "Buy")) << "only inside the area";
}

// Under the pointer, which the game draws over the screen, nothing is read: a caption
// it covers in part still reads when that part is set aside (before a shorter
// candidate that shows whole), and one it covers mostly does not.
TEST_F(ScreenReaderTest, ACaptionUnderThePointerReadsWhereHalfOfItShows) {
  const std::vector<std::string> candidates = {"11", "17", "1", "Buy", "Bu"};
  for (std::size_t shown : {std::size_t{0}, std::size_t{5}}) {
    const ShownPicture& p = kShown[shown];
    const std::optional<RECT> box = support::FindCaption(m_screen, p.rect, p.caption);
    ASSERT_TRUE(box) << p.caption;
    // A white pointer over the caption's right third.
    const int third = (box->right - box->left) / 3;
    const RECT pointer{box->right - third, box->top - 2, box->right - third + 12, box->top + 12};
    for (int y = pointer.top; y < pointer.bottom; ++y)
      for (int x = pointer.left; x < pointer.right; ++x)
        m_screen.Row(y)[x] = m_screen.Format().FromColor(RGB(255, 255, 255));
    EXPECT_NE(support::ShownCaption(m_screen, p.rect, candidates), std::optional<std::string>(p.caption))
        << "read with the pointer";
    EXPECT_EQ(support::ShownCaption(m_screen, p.rect, candidates, pointer), std::optional<std::string>(p.caption));
    EXPECT_EQ(support::FindCaption(m_screen, p.rect, p.caption, pointer), box);
    const RECT most{box->left + third, box->top - 2, box->right + 2, box->bottom + 2};
    EXPECT_NE(support::ShownCaption(m_screen, p.rect, candidates, most), std::optional<std::string>(p.caption))
        << "mostly hidden";
  }
}

// A number as the test world's digit pictures show one: each digit's figure in its
// cell (fixtures::DigitMask) on the cell's colour, the cells a pixel apart (as the
// game's bitmap numbers draw them) on a grey screen. The cells' rectangle.
RECT DrawNumber(plat::Surface& screen, POINT at, const std::string& digits, SIZE cell, COLORREF plate) {
  const std::uint16_t ground = screen.Format().FromColor(plate),
                      ink = screen.Format().FromColor(fixtures::DigitInk(plate));
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const std::vector<bool> mask = fixtures::DigitMask(cell.cx, cell.cy, digits[i] - '0', true);
    const int left = at.x + static_cast<int>(i) * (cell.cx + 1);
    for (int y = 0; y < cell.cy; ++y)
      for (int x = 0; x < cell.cx; ++x)
        screen.Row(at.y + y)[left + x] = mask[static_cast<std::size_t>(y) * cell.cx + x] ? ink : ground;
  }
  return RECT{at.x, at.y, at.x + static_cast<int>(digits.size()) * (cell.cx + 1), at.y + cell.cy};
}

// Numbers read at the sizes of the world's digit cells, in dark and in light ink;
// a figure with a pixel astray, other ink beside the digits, or cells with no
// figure read as nothing.
TEST(ScreenReaderNumbers, ANumberReadsFromItsDigitsFigures) {
  plat::Surface screen(400, 200);
  const std::uint16_t grey = screen.Format().FromColor(RGB(120, 120, 120));
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) screen.Row(y)[x] = grey;
  const struct {
    const char* digits;
    SIZE cell;
    COLORREF plate;
  } numbers[] = {
      {"1234567890", {6, 10}, RGB(250, 250, 0)}, {"48", {20, 30}, RGB(20, 40, 160)}, {"305", {7, 18}, RGB(250, 250, 60)},
      {"99", {14, 15}, RGB(200, 60, 40)},        {"7", {4, 6}, RGB(40, 200, 40)},
  };
  int y = 5;
  for (const auto& n : numbers) {
    const RECT shown = DrawNumber(screen, POINT{5, y}, n.digits, n.cell, n.plate);
    EXPECT_EQ(support::ShownNumber(screen, shown), std::stoll(n.digits)) << n.digits;
    y = shown.bottom + 4;
  }

  const RECT astray = DrawNumber(screen, POINT{200, 5}, "56", {6, 10}, RGB(250, 250, 0));
  EXPECT_EQ(support::ShownNumber(screen, astray), 56);
  screen.Row(astray.top)[astray.left] = screen.Format().FromColor(fixtures::DigitInk(RGB(250, 250, 0)));
  EXPECT_EQ(support::ShownNumber(screen, astray), std::nullopt) << "a pixel astray";

  const RECT captioned = DrawNumber(screen, POINT{200, 40}, "12", {6, 10}, RGB(250, 250, 0));
  ScreenReaderPicture(screen, RECT{captioned.right + 2, 30, captioned.right + 40, 60}, RGB(230, 200, 60), "Buy", false);
  EXPECT_EQ(support::ShownNumber(screen, captioned), 12);
  EXPECT_EQ(support::ShownNumber(screen, RECT{captioned.left, 30, captioned.right + 40, 60}), std::nullopt)
      << "a caption in the same ink beside it";

  EXPECT_EQ(support::ShownNumber(screen, RECT{300, 100, 340, 140}), std::nullopt) << "no digits";
}

// The failures the statements report, caught rather than failing this test.
template <typename Statement>
std::vector<std::string> FailuresOf(Statement statement) {
  testing::TestPartResultArray caught;
  {
    const testing::ScopedFakeTestPartResultReporter catching(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
    statement();
  }
  std::vector<std::string> messages;
  for (int i = 0; i < caught.size(); ++i) messages.emplace_back(caught.GetTestPartResult(i).message());
  return messages;
}

void Fill(plat::Surface& screen, const RECT& r, COLORREF c) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) screen.Row(y)[x] = screen.Format().FromColor(c);
}
// The caption drawn in white over what the rectangle shows.
void WhiteCaption(plat::Surface& screen, const RECT& r, const char* text) {
  const int w = r.right - r.left;
  const std::vector<bool> mask = fixtures::CaptionMask(w, r.bottom - r.top, text);
  for (std::size_t i = 0; i < mask.size(); ++i)
    if (mask[i]) screen.Row(r.top + static_cast<int>(i) / w)[r.left + static_cast<int>(i) % w] = 0xFFFF;
}

// A text the reader finds under a contrast of 4.5 is still read, and fails the
// test once, naming the text, its ratio and its ink and ground as the pixels show
// them; a text in the same ink on a ground it reads on passes.
TEST(ScreenReaderContrast, AFaintTextIsReadAndFailsTheTestOnceNamingItsColours) {
  plat::Surface screen(300, 200);
  Fill(screen, RECT{0, 0, 300, 200}, RGB(0, 0, 0));
  // White on a light grey: what the luma rule of the world's captions once drew.
  const RECT faint{10, 10, 130, 46}, plain{140, 10, 260, 46}, number{10, 60, 60, 90};
  Fill(screen, faint, RGB(160, 160, 160));
  Fill(screen, plain, RGB(40, 40, 40));
  WhiteCaption(screen, faint, "Load");
  WhiteCaption(screen, plain, "Save");
  Fill(screen, number, RGB(170, 170, 170));
  const std::vector<bool> seven = fixtures::DigitMask(50, 30, 7, false);
  for (std::size_t i = 0; i < seven.size(); ++i)
    if (seven[i]) screen.Row(number.top + static_cast<int>(i) / 50)[number.left + static_cast<int>(i) % 50] = 0xFFFF;

  using testing::AllOf;
  using testing::ElementsAre;
  using testing::HasSubstr;
  const auto names = [](const char* text, const char* ratio, const char* ground) {
    return ElementsAre(AllOf(HasSubstr(text), HasSubstr(ratio), HasSubstr("ink RGB(255, 255, 255)"), HasSubstr(ground)));
  };
  EXPECT_THAT(FailuresOf([&] { EXPECT_EQ(support::ShownCaption(screen, faint, {"Load", "Save"}), "Load"); }),
              names("\"Load\"", "2.53", "ground RGB(165, 162, 165)"));
  EXPECT_THAT(FailuresOf([&] { EXPECT_TRUE(support::FindCaption(screen, faint, "Load")); }), ElementsAre())
      << "told once";
  EXPECT_THAT(FailuresOf([&] { EXPECT_EQ(support::ShownNumber(screen, number), 7); }),
              names("\"7\"", "2.30", "ground RGB(173, 170, 173)"));
  EXPECT_THAT(FailuresOf([&] { EXPECT_TRUE(support::FindCaption(screen, plain, "Save")); }), ElementsAre());
}

// The home a test runs with: none, a file (where no folder can be made), or a
// person's folder, which must stay as it was.
enum class Home { kNone, kFile, kFolder };

class KeptPictures : public testing::TestWithParam<Home> {};

// What a test keeps for a person to look at, the display's frame and the screen on
// which a text read faint, goes to the picture folder, whatever the home: it is
// kept with none or with one that cannot be written, and nothing goes into it.
TEST_P(KeptPictures, GoToThePictureFolderWhateverTheHome) {
  testutil::TempDir dir;
  dir.Write("file", "");
  std::filesystem::create_directory(dir / "folder");
  std::optional<std::string> home;
  if (GetParam() != Home::kNone) home = dir / (GetParam() == Home::kFile ? "file" : "folder");
  const support::ScopedEnv homeEnv("HOME", home);
  const support::HeadlessDriver driver;
  ASSERT_TRUE(support::SaveShownScreen("kept-frame"));
  EXPECT_TRUE(std::filesystem::is_regular_file(support::PictureFolder() / "kept-frame.bmp"));

  plat::Surface screen(140, 60);
  const RECT faint{10, 10, 130, 46};
  Fill(screen, faint, RGB(160, 160, 160));
  WhiteCaption(screen, faint, "Load");
  const std::vector<std::string> told = FailuresOf([&] { EXPECT_TRUE(support::FindCaption(screen, faint, "Load")); });
  ASSERT_EQ(told.size(), 1u);
  const std::string kLead = "(the screen: ";
  const std::size_t at = told[0].find(kLead);
  ASSERT_NE(at, std::string::npos) << told[0];
  const std::filesystem::path kept = told[0].substr(at + kLead.size(), told[0].rfind(')') - at - kLead.size());
  EXPECT_EQ(kept.parent_path(), support::PictureFolder());
  EXPECT_TRUE(std::filesystem::is_regular_file(kept)) << kept;

  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder")) << "a picture in the home";
}

INSTANTIATE_TEST_SUITE_P(Homes, KeptPictures, testing::Values(Home::kNone, Home::kFile, Home::kFolder),
                         [](const testing::TestParamInfo<Home>& info) {
                           return std::string(info.param == Home::kNone   ? "None"
                                              : info.param == Home::kFile ? "AFile"
                                                                          : "AFolder");
                         });

}  // namespace
