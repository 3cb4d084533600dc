#include "support/ScreenReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <iomanip>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "engine/BaseInput.h"
#include "engine/BaseWnd.h"
#include "engine/DirectDraw.h"
#include "engine/DXStaticText.h"
#include "fixtures/PictureCaption.h"
#include "platform/Surface.h"
#include "platform/Text.h"
#include "support/ScreenShot.h"

namespace support {

namespace {

// The inks the test world's captions are drawn in.
constexpr COLORREF kReaderInks[] = {RGB(0, 0, 0), RGB(255, 255, 255)};

// How a text is drawn, but for its size: the weight and the face.
struct Pen {
  int weight;
  std::string face;
  int charExtra = 0;  // pixels after every character
};
// The captions' pen.
const Pen kCaptionPen{FW_BOLD, "Arial"};

// The glyphs of a line as the reader compares them: their pixels one byte each, how
// many are ink, and the first ink pixel of their top row (the reader matches them
// every frame of a run: these are worked out once, and a byte is read faster than a
// packed bit).
struct ReaderGlyph {
  int width = 0, height = 0;
  std::vector<char> ink;
  int inkPixels = 0;
  int anchor = 0;
  bool At(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x] != 0; }
};

// The glyphs of a line at a size with a pen, drawn once for the whole run.
const ReaderGlyph& ReaderGlyphs(const std::string& text, int size, const Pen& pen) {
  static std::mutex guard;
  static std::map<std::tuple<std::string, int, int, std::string, int>, ReaderGlyph> drawn;
  const std::lock_guard<std::mutex> lock(guard);
  auto [at, fresh] = drawn.try_emplace({text, size, pen.weight, pen.face, pen.charExtra});
  if (fresh) {
    const fixtures::CaptionGlyphs glyphs = fixtures::LineGlyphs(text, size, pen.weight, pen.face, pen.charExtra);
    ReaderGlyph& g = at->second;
    g.width = glyphs.width;
    g.height = glyphs.height;
    g.ink.assign(glyphs.ink.begin(), glyphs.ink.end());
    g.inkPixels = static_cast<int>(std::count(g.ink.begin(), g.ink.end(), 1));
    // The glyphs' box is their ink's: their top row has some (else the first ink
    // pixel of all, counted on from the top row's start).
    g.anchor = static_cast<int>(std::find(g.ink.begin(), g.ink.end(), 1) - g.ink.begin());
  }
  return at->second;
}

// The pixels of one ink in an area of the screen (cut to the screen), and where
// they are.
//
// A map takes the memory of the last map of its thread that ended: runs read the
// whole screen every frame, and a map of it is half a megabyte, whose pages a fresh
// allocation faults in again each time (most of such a run's system time).
struct InkMap {
  InkMap() : ink(std::move(Spare())) { ink.clear(); }
  ~InkMap() {
    if (ink.capacity() > Spare().capacity()) Spare() = std::move(ink);
  }
  InkMap(InkMap&&) = default;
  InkMap& operator=(InkMap&&) = default;

  RECT area{0, 0, 0, 0};
  RECT hidden{0, 0, 0, 0};  // area coordinates: not read (no ink; a glyph pixel matches there)
  int width = 0, height = 0;
  std::vector<char> ink;
  // The ink pixels with none above them, where a caption's top may be (area
  // coordinates, row by row): in a field of the ink only its top row.
  std::vector<POINT> tops;
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<std::size_t>(y) * width + x];
  }
  bool Hidden(int x, int y) const {
    return x >= hidden.left && x < hidden.right && y >= hidden.top && y < hidden.bottom;
  }

 private:
  static std::vector<char>& Spare() {
    thread_local std::vector<char> spare;
    return spare;
  }
};

// Whether a pixel is of the ink: each channel within a step of it (pictures stored
// in fewer bits per channel come back a step off). The channels' places are worked
// out once for a reading of the screen, not once a pixel.
class InkLike {
 public:
  InkLike(const plat::PixelFormat& format, std::uint16_t ink) : m_ink(ink) {
    const std::uint16_t masks[3] = {format.red, format.green, format.blue};
    for (int c = 0; c < 3; ++c) {
      m_mask[c] = masks[c];
      m_shift[c] = std::countr_zero(masks[c]);
      m_value[c] = (ink & masks[c]) >> m_shift[c];
    }
  }
  bool operator()(std::uint16_t pixel) const {
    if (pixel == m_ink) return true;
    for (int c = 0; c < 3; ++c) {
      const int a = (pixel & m_mask[c]) >> m_shift[c];
      if (a - m_value[c] > 1 || m_value[c] - a > 1) return false;
    }
    return true;
  }

 private:
  std::uint16_t m_ink;
  std::uint16_t m_mask[3];
  int m_shift[3];
  int m_value[3];
};

InkMap ReadInk(const plat::Surface& screen, const RECT& area, COLORREF colour, const RECT& hidden) {
  InkMap map;
  map.area = RECT{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, screen.Width()),
                  std::min<LONG>(area.bottom, screen.Height())};
  map.width = std::max<int>(map.area.right - map.area.left, 0);
  map.height = std::max<int>(map.area.bottom - map.area.top, 0);
  map.ink.assign(static_cast<std::size_t>(map.width) * map.height, 0);
  map.hidden = hidden;
  OffsetRect(&map.hidden, -map.area.left, -map.area.top);
  const InkLike inkLike(screen.Format(), screen.Format().FromColor(colour));
  for (int y = 0; y < map.height; ++y) {
    const std::uint16_t* row = screen.Row(map.area.top + y) + map.area.left;
    for (int x = 0; x < map.width; ++x)
      if (inkLike(row[x]) && !map.Hidden(x, y)) {
        map.ink[static_cast<std::size_t>(y) * map.width + x] = 1;
        if (!map.At(x, y - 1)) map.tops.push_back(POINT{x, y});
      }
  }
  return map;
}

// Whether the glyphs lie at (left, top) of the map: ink on each of their pixels,
// none on the others, and none beside them within the gap that parts words (a
// caption is not read in a longer one) or on the rows above and below. Hidden
// pixels match either way, but at least half the glyphs' ink must show.
// (The glyphs lie inside the map there.)
bool GlyphsLieAt(const InkMap& map, const ReaderGlyph& glyphs, int size, int left, int top) {
  int shown = 0;
  const bool hiddenThere = map.hidden.left < left + glyphs.width && map.hidden.right > left &&
                           map.hidden.top < top + glyphs.height && map.hidden.bottom > top;
  if (!hiddenThere) {
    // Nothing hidden under the glyphs: each of their rows is the map's, byte for byte.
    for (int y = 0; y < glyphs.height; ++y)
      if (std::memcmp(&map.ink[static_cast<std::size_t>(top + y) * map.width + left],
                      &glyphs.ink[static_cast<std::size_t>(y) * glyphs.width], glyphs.width) != 0)
        return false;
    shown = glyphs.inkPixels;
  } else {
    for (int y = 0; y < glyphs.height; ++y)
      for (int x = 0; x < glyphs.width; ++x) {
        if (map.Hidden(left + x, top + y)) continue;
        const bool glyph = glyphs.At(x, y);
        if (glyph != map.At(left + x, top + y)) return false;
        shown += glyph;
      }
  }
  if (2 * shown < glyphs.inkPixels) return false;
  const int beside = std::max(2, size * 2 / 3);
  for (int y = top - 1; y <= top + glyphs.height; ++y)
    for (int x = left - beside; x < left + glyphs.width + beside; ++x) {
      const bool inside = y >= top && y < top + glyphs.height && x >= left && x < left + glyphs.width;
      if (!inside && map.At(x, y)) return false;
    }
  return true;
}

struct Sighting {
  RECT box;  // map coordinates
  int ink = 0;
};

// A caption's words, and after each whether the text breaks the line there.
struct CaptionWords {
  std::vector<std::string> words;
  std::vector<bool> breaks;
};

CaptionWords SplitWords(const std::string& text) {
  CaptionWords split;
  std::string word;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '\n';
    if (c != ' ' && c != '\n') {
      word += c;
      continue;
    }
    if (!word.empty()) {
      split.words.push_back(word);
      split.breaks.push_back(false);
      word.clear();
    }
    if (c == '\n' && !split.breaks.empty()) split.breaks.back() = true;
  }
  return split;
}

// Each place, top to bottom, where the line shows at the size with the pen with its
// top on one of the rows [fromRow, toRow).
std::vector<Sighting> LinePlaces(const InkMap& map, const std::string& line, int size, const Pen& pen, int fromRow,
                                 int toRow) {
  std::vector<Sighting> places;
  const ReaderGlyph& glyphs = ReaderGlyphs(line, size, pen);
  if (glyphs.width == 0 || glyphs.width > map.width || glyphs.height > map.height) return places;
  // Each ink pixel is tried as the glyphs' first pixel of their top row.
  const int anchor = glyphs.anchor;
  auto p = std::lower_bound(map.tops.begin(), map.tops.end(), fromRow,
                            [](const POINT& point, int row) { return point.y < row; });
  for (; p != map.tops.end() && p->y < toRow; ++p) {
    const int left = p->x - anchor, top = p->y;
    if (left < 0 || left + glyphs.width > map.width || top + glyphs.height > map.height) continue;
    if (GlyphsLieAt(map, glyphs, size, left, top))
      places.push_back(Sighting{RECT{left, top, left + glyphs.width, top + glyphs.height}, glyphs.inkPixels});
  }
  return places;
}

// Where the words from `first` on show at the size, broken into lines as a caption
// too wide for its picture is (between words, and where the text breaks): the first
// line's top on one of the rows [fromRow, toRow), each next line's within a line
// below the one before, and under it.
std::optional<Sighting> WordsPlace(const InkMap& map, const CaptionWords& split, std::size_t first, int size,
                                   const Pen& pen, int fromRow, int toRow) {
  std::string line;
  for (std::size_t last = first; last < split.words.size(); ++last) {
    line += (last > first ? " " : "") + split.words[last];
    for (const Sighting& here : LinePlaces(map, line, size, pen, fromRow, toRow)) {
      if (last + 1 == split.words.size()) return here;
      const std::optional<Sighting> rest =
          WordsPlace(map, split, last + 1, size, pen, here.box.bottom, here.box.bottom + size);
      if (rest && rest->box.left < here.box.right && rest->box.right > here.box.left) {
        RECT both{};
        UnionRect(&both, &here.box, &rest->box);
        return Sighting{both, here.ink + rest->ink};
      }
    }
    if (split.breaks[last]) break;
  }
  return std::nullopt;
}

// The first place from the top where the text shows in the map, at any of the
// captions' sizes, in screen coordinates.
std::optional<Sighting> Sight(const InkMap& map, const std::string& text) {
  const CaptionWords split = SplitWords(text);
  if (split.words.empty() || map.tops.empty()) return std::nullopt;
  std::optional<Sighting> first;
  for (int size = fixtures::kLargestCaptionSize; size >= fixtures::kSmallestCaptionSize; --size)
    if (const std::optional<Sighting> seen = WordsPlace(map, split, 0, size, kCaptionPen, 0, map.height);
        seen && (!first || seen->box.top < first->box.top))
      first = seen;
  if (first) OffsetRect(&first->box, map.area.left, map.area.top);
  return first;
}

// The digit whose figure is the ink of the box: its pixels, and none else.
std::optional<int> DigitInBox(const InkMap& map, const RECT& box) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  for (const bool small : {false, true})
    for (int d = 0; d < 10; ++d) {
      // The scale that makes the figure's box the box, if any.
      const fixtures::CaptionGlyphs unit = fixtures::DigitFigure(d, small, 1, 1);
      if (w % unit.width != 0 || h % unit.height != 0) continue;
      const fixtures::CaptionGlyphs figure = fixtures::DigitFigure(d, small, w / unit.width, h / unit.height);
      bool same = true;
      for (int y = 0; y < h && same; ++y)
        for (int x = 0; x < w && same; ++x) same = figure.At(x, y) == map.At(box.left + x, box.top + y);
      if (same) return d;
    }
  return std::nullopt;
}

// The number the ink of the map shows: its columns of ink part into runs at the
// columns without any, each run's ink a digit's figure.
std::optional<long long> NumberInMap(const InkMap& map) {
  std::string digits;
  for (int x = 0; x < map.width;) {
    const auto inkIn = [&map](int col) {
      for (int y = 0; y < map.height; ++y)
        if (map.At(col, y)) return true;
      return false;
    };
    if (!inkIn(x)) {
      ++x;
      continue;
    }
    RECT box{x, map.height, x, -1};
    while (box.right < map.width && inkIn(box.right)) ++box.right;
    for (int y = 0; y < map.height; ++y)
      for (int col = box.left; col < box.right; ++col)
        if (map.At(col, y)) {
          box.top = std::min<LONG>(box.top, y);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    const std::optional<int> d = DigitInBox(map, box);
    if (!d || digits.size() >= 18) return std::nullopt;
    digits += static_cast<char>('0' + *d);
    x = box.right;
  }
  if (digits.empty()) return std::nullopt;
  return std::stoll(digits);
}

// ---------------------------------------------------------------------------
// Every text the reader finds is also checked for how well it reads: its ink
// against the ground around and behind it, both measured from the screen's pixels.

constexpr double kReadableContrast = 4.5;

// Inks the game's own code fixes for texts that no picture of a game folder can
// make read at 4.5; the reader lets texts in these pass.
//
// They are the light inks of the talk frame ("comm_dialog\\duihuakuang.tgl"), which
// the board's talk box, the story's choices, training and the game host's talk box
// all lay at the same place: the choices (event/ChooseDialog.cpp) and the talk's
// second line and name (event/TalkDialog.cpp) are written light on it, and the
// speech of training (screens/activity/TrainUI.cpp) and of the game host
// (app/GameBaseUI.cpp) near black in the same rows. No frame reads both, so the
// frame keeps the mid tone on which the dark speech reads.
constexpr COLORREF kFixedInks[] = {
    RGB(255, 186, 76),   // a choice
    RGB(155, 255, 114),  // the choice under the pointer
    RGB(146, 232, 89),   // the talk's second line and the speaker's name
};

COLORREF ToColour(const plat::PixelFormat& format, std::uint16_t pixel) {
  BYTE r = 0, g = 0, b = 0;
  format.ToRgb(pixel, r, g, b);
  return RGB(r, g, b);
}

// The value most of the pixels have (the first of the most, in value order).
std::uint16_t MostPixels(std::vector<std::uint16_t>& pixels) {
  std::sort(pixels.begin(), pixels.end());
  std::uint16_t most = pixels.front();
  std::size_t seen = 0;
  for (std::size_t i = 0; i < pixels.size();) {
    std::size_t j = i;
    while (j < pixels.size() && pixels[j] == pixels[i]) ++j;
    if (j - i > seen) std::tie(most, seen) = std::make_tuple(pixels[i], j - i);
    i = j;
  }
  return most;
}

// The ink and the ground of a text found in the map at the box (screen
// coordinates): the colour most of its ink pixels show, and the colour most of the
// other pixels of the box show, what lies behind the text; where the glyphs fill
// their box, that of a margin of two pixels around it. The pixels under the pointer
// are left out. Nothing where either has no pixel to show.
std::optional<std::pair<COLORREF, COLORREF>> InkAndGround(const plat::Surface& screen, const InkMap& map, const RECT& box) {
  thread_local std::vector<std::uint16_t> ink, ground;
  ink.clear();
  ground.clear();
  const auto gather = [&](const RECT& r, bool inBox) {
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, screen.Height()); ++y) {
      const std::uint16_t* row = screen.Row(y);
      for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, screen.Width()); ++x) {
        const int mx = x - map.area.left, my = y - map.area.top;
        const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        if (map.Hidden(mx, my) || inside != inBox) continue;
        (inBox && map.At(mx, my) ? ink : ground).push_back(row[x]);
      }
    }
  };
  gather(box, true);
  if (ground.empty()) gather(RECT{box.left - 2, box.top - 2, box.right + 2, box.bottom + 2}, false);
  if (ink.empty() || ground.empty()) return std::nullopt;
  return std::make_pair(ToColour(screen.Format(), MostPixels(ink)), ToColour(screen.Format(), MostPixels(ground)));
}

std::string RgbText(COLORREF c) {
  std::ostringstream out;
  out << "RGB(" << int{GetRValue(c)} << ", " << int{GetGValue(c)} << ", " << int{GetBValue(c)} << ")";
  return out.str();
}

// The box of all the ink of the map, in screen coordinates.
RECT InkBounds(const InkMap& map) {
  RECT box{map.width, map.height, 0, 0};
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x)
      if (map.At(x, y)) {
        box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                   std::max<LONG>(box.bottom, y + 1)};
      }
  OffsetRect(&box, map.area.left, map.area.top);
  return box;
}

// How a text the reader found shows: where, and its ink and ground.
struct TextShown {
  std::string text;
  RECT box{};
  COLORREF ink = 0, ground = 0;
  bool excused = false;  // in an ink the game fixes, or with no pixels to measure
};

TextShown Measure(const plat::Surface& screen, const InkMap& map, const RECT& box, const std::string& text) {
  const auto colours = InkAndGround(screen, map, box);
  if (!colours) return TextShown{text, box, 0, 0, true};
  TextShown shown{text, box, colours->first, colours->second};
  // The fixed inks as the screen's pixels hold them.
  shown.excused = std::any_of(std::begin(kFixedInks), std::end(kFixedInks), [&](COLORREF fixed) {
    return ToColour(screen.Format(), screen.Format().FromColor(fixed)) == shown.ink;
  });
  return shown;
}

// The screen the reader read, kept for a person to look at where a text read
// faint: saved in the picture folder, named after the test, and where it lies.
std::string SavedFrame(const plat::Surface& screen) {
  static std::atomic<int> saved{0};
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "faint-text";
  std::replace(name.begin(), name.end(), '/', '-');
  const std::string path = (PictureFolder() / (name + "-faint-" + std::to_string(++saved) + ".bmp")).string();
  return SaveSurfaceBmp(screen, path) ? " (the screen: " + path + ")" : std::string();
}

// Fails the running test, once for each text, ink and ground, where a text the
// reader found reads below 4.5.
void ExpectReadable(const plat::Surface& screen, const TextShown& shown) {
  const double ratio = Contrast(shown.ink, shown.ground);
  if (ratio >= kReadableContrast || shown.excused) return;
  std::ostringstream message;
  message << std::fixed << std::setprecision(2) << "\"" << shown.text << "\" reads at a contrast of " << ratio
          << " (under " << kReadableContrast << "): ink " << RgbText(shown.ink) << " on ground " << RgbText(shown.ground);
  static std::mutex guard;
  static std::set<std::string> told;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  {
    const std::lock_guard<std::mutex> lock(guard);
    const std::string key = test ? std::string(test->test_suite_name()) + "." + test->name() : std::string();
    if (!told.insert(key + message.str()).second) return;
  }
  const RECT& b = shown.box;
  ADD_FAILURE() << message.str() << ", at " << b.left << "," << b.top << " to " << b.right << "," << b.bottom
                << SavedFrame(screen);
}

}  // namespace

std::optional<long long> ShownNumber(const plat::Surface& screen, RECT onScreen, const RECT& hidden) {
  for (COLORREF colour : kReaderInks) {
    const InkMap map = ReadInk(screen, onScreen, colour, hidden);
    if (const std::optional<long long> n = NumberInMap(map)) {
      ExpectReadable(screen, Measure(screen, map, InkBounds(map), std::to_string(*n)));
      return n;
    }
  }
  return std::nullopt;
}

RECT ShownRect(const C_BaseWnd& w) { return RECT{w.GetX(), w.GetY(), w.GetX() + w.m_nWidth, w.GetY() + w.m_nHeight}; }

std::optional<std::string> ShownCaption(const plat::Surface& screen, RECT onScreen,
                                        const std::vector<std::string>& candidates, const RECT& hidden) {
  std::optional<TextShown> read;
  int most = 0;
  for (COLORREF colour : kReaderInks) {
    const InkMap map = ReadInk(screen, onScreen, colour, hidden);
    for (const std::string& text : candidates)
      if (const std::optional<Sighting> seen = Sight(map, text); seen && seen->ink > most) {
        most = seen->ink;
        read = Measure(screen, map, seen->box, text);
      }
  }
  if (!read) return std::nullopt;
  ExpectReadable(screen, *read);
  return read->text;
}

std::optional<RECT> FindCaption(const plat::Surface& screen, RECT area, const std::string& text, const RECT& hidden) {
  std::optional<TextShown> found;
  for (COLORREF colour : kReaderInks) {
    const InkMap map = ReadInk(screen, area, colour, hidden);
    if (const std::optional<Sighting> seen = Sight(map, text); seen && (!found || seen->box.top < found->box.top))
      found = Measure(screen, map, seen->box, text);
  }
  if (!found) return std::nullopt;
  ExpectReadable(screen, *found);
  return found->box;
}

double Contrast(COLORREF a, COLORREF b) { return fixtures::ContrastRatio(a, b); }

COLORREF ShownColour(POINT p) {
  const plat::Surface& screen = *g_lpDD->GetBackBuffer();
  BYTE r = 0, g = 0, b = 0;
  screen.Format().ToRgb(screen.Row(p.y)[p.x], r, g, b);
  return RGB(r, g, b);
}

COLORREF GroundColour(RECT r) {
  const plat::Surface& screen = *g_lpDD->GetBackBuffer();
  std::map<std::uint16_t, int> counts;
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, screen.Height()); ++y)
    for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, screen.Width()); ++x) ++counts[screen.Row(y)[x]];
  std::uint16_t most = 0;
  int seen = -1;
  for (const auto& [pixel, count] : counts)
    if (count > seen) std::tie(most, seen) = std::tie(pixel, count);
  BYTE red = 0, green = 0, blue = 0;
  screen.Format().ToRgb(most, red, green, blue);
  return RGB(red, green, blue);
}

double TextContrast(const C_DXStaticText& label) {
  COLORREF text = 0;
  label.GetColors(&text, nullptr, nullptr);
  return Contrast(text, GroundColour(ShownRect(label)));
}

RECT PointerRect() {
  return g_pInput && g_pInput->IsMouseShown() ? g_pInput->GetCursorDstRect() : RECT{0, 0, 0, 0};
}

std::optional<std::string> ShownCaption(RECT onScreen, const std::vector<std::string>& candidates) {
  return ShownCaption(*g_lpDD->GetBackBuffer(), onScreen, candidates, PointerRect());
}

bool ReadsAs(RECT onScreen, const std::string& text) { return ShownCaption(onScreen, {text}) == text; }

std::optional<long long> ShownNumber(RECT onScreen) {
  return ShownNumber(*g_lpDD->GetBackBuffer(), onScreen, PointerRect());
}

std::optional<RECT> FindCaption(RECT area, const std::string& text) {
  return FindCaption(*g_lpDD->GetBackBuffer(), area, text, PointerRect());
}

std::optional<RECT> FindText(RECT area, const std::string& text, const TextLook& look, const RECT& hidden) {
  const InkMap map = ReadInk(*g_lpDD->GetBackBuffer(), area, look.ink, IsRectEmpty(&hidden) ? PointerRect() : hidden);
  const CaptionWords split = SplitWords(text);
  if (split.words.empty() || map.tops.empty()) return std::nullopt;
  const Pen pen{look.weight, look.face, look.letterSpacing};
  std::optional<Sighting> seen = WordsPlace(map, split, 0, look.height, pen, 0, map.height);
  if (!seen) return std::nullopt;
  OffsetRect(&seen->box, map.area.left, map.area.top);
  const plat::Surface& screen = *g_lpDD->GetBackBuffer();
  ExpectReadable(screen, Measure(screen, map, seen->box, text));
  return seen->box;
}

std::optional<RECT> FindLabelText(C_DXStaticText& label) {
  const LOGFONT& font = label.GetTextInfo().GetFont().GetLogFont();
  TextLook look;
  look.height = font.lfHeight;
  look.weight = font.lfWeight;
  look.face.assign(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
  look.letterSpacing = label.GetTextInfo().GetCharSpace();
  label.GetColors(&look.ink, nullptr, nullptr);
  return FindText(ShownRect(label), label.GetText(), look);
}

bool LabelTextPresented(C_DXStaticText& label, const plat::Surface& presented) {
  const std::optional<RECT> found = FindLabelText(label);
  if (!found) return false;
  const plat::Surface& back = *g_lpDD->GetBackBuffer();
  for (LONG y = found->top; y < found->bottom; ++y)
    if (!std::equal(back.Row(y) + found->left, back.Row(y) + found->right, presented.Row(y) + found->left))
      return false;
  return true;
}

std::optional<RECT> FindCaption(const std::string& text) {
  const plat::Surface& screen = *g_lpDD->GetBackBuffer();
  return FindCaption(screen, RECT{0, 0, screen.Width(), screen.Height()}, text, PointerRect());
}

}  // namespace support
