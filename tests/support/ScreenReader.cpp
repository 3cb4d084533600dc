#include "support/ScreenReader.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "engine/BaseWnd.h"
#include "engine/DirectDraw.h"
#include "fixtures/PictureCaption.h"
#include "platform/Surface.h"

namespace support {

namespace {

// The inks the test world's captions are drawn in.
constexpr COLORREF kReaderInks[] = {RGB(0, 0, 0), RGB(255, 255, 255)};

// The glyphs of a line at a size, drawn once for the whole run.
const fixtures::CaptionGlyphs& ReaderGlyphs(const std::string& text, int size) {
  static std::mutex guard;
  static std::map<std::pair<std::string, int>, fixtures::CaptionGlyphs> drawn;
  const std::lock_guard<std::mutex> lock(guard);
  auto [at, fresh] = drawn.try_emplace({text, size});
  if (fresh) at->second = fixtures::LineGlyphs(text, size);
  return at->second;
}

// The pixels of one ink in an area of the screen (cut to the screen), and where
// they are.
struct InkMap {
  RECT area{0, 0, 0, 0};
  int width = 0, height = 0;
  std::vector<char> ink;
  std::vector<POINT> points;  // area coordinates, row by row
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<std::size_t>(y) * width + x];
  }
};

InkMap ReadInk(const plat::Surface& screen, const RECT& area, COLORREF colour) {
  InkMap map;
  map.area = RECT{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, screen.Width()),
                  std::min<LONG>(area.bottom, screen.Height())};
  map.width = std::max<int>(map.area.right - map.area.left, 0);
  map.height = std::max<int>(map.area.bottom - map.area.top, 0);
  map.ink.assign(static_cast<std::size_t>(map.width) * map.height, 0);
  const std::uint16_t want = screen.Format().FromColor(colour);
  for (int y = 0; y < map.height; ++y) {
    const std::uint16_t* row = screen.Row(map.area.top + y) + map.area.left;
    for (int x = 0; x < map.width; ++x)
      if (row[x] == want) {
        map.ink[static_cast<std::size_t>(y) * map.width + x] = 1;
        map.points.push_back(POINT{x, y});
      }
  }
  return map;
}

// Whether the glyphs lie at (left, top) of the map: ink on each of their pixels,
// none on the others, and none beside them within the gap that parts words (a
// caption is not read in a longer one) or on the rows above and below.
bool GlyphsLieAt(const InkMap& map, const fixtures::CaptionGlyphs& glyphs, int size, int left, int top) {
  for (int y = 0; y < glyphs.height; ++y)
    for (int x = 0; x < glyphs.width; ++x)
      if (glyphs.At(x, y) != map.At(left + x, top + y)) return false;
  const int beside = std::max(2, size * 2 / 3);
  for (int y = top - 1; y <= top + glyphs.height; ++y)
    for (int x = left - beside; x < left + glyphs.width + beside; ++x) {
      const bool inside = y >= top && y < top + glyphs.height && x >= left && x < left + glyphs.width;
      if (!inside && map.At(x, y)) return false;
    }
  return true;
}

struct Sighting {
  RECT box;  // screen coordinates
  int ink = 0;
};

// The first place from the top where the line shows in the map, at any of the
// captions' sizes.
std::optional<Sighting> Sight(const InkMap& map, const std::string& text) {
  std::optional<Sighting> first;
  for (int size = fixtures::kLargestCaptionSize; size >= fixtures::kSmallestCaptionSize; --size) {
    const fixtures::CaptionGlyphs& glyphs = ReaderGlyphs(text, size);
    if (glyphs.width == 0 || glyphs.width > map.width || glyphs.height > map.height) continue;
    // Each ink pixel is tried as the glyphs' first pixel of their top row.
    int anchor = 0;
    while (!glyphs.At(anchor, 0)) ++anchor;
    for (const POINT& p : map.points) {
      if (first && p.y >= first->box.top - map.area.top) break;
      const int left = p.x - anchor, top = p.y;
      if (left < 0 || left + glyphs.width > map.width || top + glyphs.height > map.height) continue;
      if (!GlyphsLieAt(map, glyphs, size, left, top)) continue;
      const int ink = static_cast<int>(std::count(glyphs.ink.begin(), glyphs.ink.end(), true));
      first = Sighting{RECT{map.area.left + left, map.area.top + top, map.area.left + left + glyphs.width,
                            map.area.top + top + glyphs.height},
                       ink};
      break;
    }
  }
  return first;
}

}  // namespace

RECT ShownRect(const C_BaseWnd& w) { return RECT{w.GetX(), w.GetY(), w.GetX() + w.m_nWidth, w.GetY() + w.m_nHeight}; }

std::optional<std::string> ShownCaption(const plat::Surface& screen, RECT onScreen,
                                        const std::vector<std::string>& candidates) {
  std::optional<std::string> read;
  int most = 0;
  for (COLORREF colour : kReaderInks) {
    const InkMap map = ReadInk(screen, onScreen, colour);
    if (map.points.empty()) continue;
    for (const std::string& text : candidates)
      if (const std::optional<Sighting> seen = Sight(map, text); seen && seen->ink > most) {
        most = seen->ink;
        read = text;
      }
  }
  return read;
}

std::optional<std::string> ShownCaption(RECT onScreen, const std::vector<std::string>& candidates) {
  return ShownCaption(*g_lpDD->GetBackBuffer(), onScreen, candidates);
}

bool ReadsAs(RECT onScreen, const std::string& text) { return ShownCaption(onScreen, {text}) == text; }

std::optional<RECT> FindCaption(const plat::Surface& screen, RECT area, const std::string& text) {
  std::optional<RECT> found;
  for (COLORREF colour : kReaderInks)
    if (const std::optional<Sighting> seen = Sight(ReadInk(screen, area, colour), text);
        seen && (!found || seen->box.top < found->top))
      found = seen->box;
  return found;
}

std::optional<RECT> FindCaption(RECT area, const std::string& text) {
  return FindCaption(*g_lpDD->GetBackBuffer(), area, text);
}

}  // namespace support
