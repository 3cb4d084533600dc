/*
 * Turns RTF or plain bytes into text that holds a small format index for each byte, and lays that
 * text out and draws it. The reader walks the RTF once and hands finished characters to a sink,
 * which appends them to the text. Layout and drawing both go through the same line breaker, which
 * reads the text and formats back and takes its measures from a set of fonts that lives as long as
 * the call. Text and index array must stay equally long, and double-byte characters must be
 * stepped over whole, in replacing as well as in layout.
 */
#include "platform/RichText.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <utility>

#include "platform/CodePage.h"

namespace plat {

namespace {

constexpr int kMaxHalfPoints = 144;  // 72 points: larger sizes are cut down
// Format indices are stored in 16 bits, so the table stops at this many entries, numbered 0 to
// 0xFFFE.
constexpr std::size_t kMaxFormats = 0xFFFF;
constexpr int kTabSpaces = 4;

// Groups whose text is not part of the document.
constexpr std::string_view kSkippedDestinations[] = {
    "fonttbl", "stylesheet", "info",   "pict",       "header",         "footer",     "headerl",
    "headerr", "footerl",    "footerr", "listtable", "listoverridetable", "generator", "themedata",
    "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "rsidtbl", "mmathPr", "object",
    "fldinst", "filetbl",    "revtbl",  "nonshppict", "shp",
};

bool IsSkippedDestination(std::string_view word) {
  return std::find(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), word) !=
         std::end(kSkippedDestinations);
}

// Whether a double-byte character starts at i: a lead byte with a byte after it that
// can trail one (0x40 and up), so that line ends and control characters stand alone.
bool DoubleByteAt(const std::string& text, std::size_t i) {
  // The bound is tested before the second byte is read, so a lead byte at the very end counts as a
  // single character. The casts matter where char is signed: 0x81 would compare as negative.
  return IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() && static_cast<BYTE>(text[i + 1]) >= 0x40;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the RTF subset and hands every character of the document, with its format,
// to the sink.
template <class Sink>
class RtfReader {
 public:
  // Keeps a view and a reference, so both the RTF bytes and the sink must outlive the reader.
  RtfReader(std::string_view rtf, Sink& sink) : m_rtf(rtf), m_sink(sink) {}

  // For "{\rtf1 a{\b b}c}" the stack grows from 1 to 2 to 3, falls back to 2 after b, and the last
  // brace ends the reading. Groups left open simply end with the input.
  void Run() {
    while (m_pos < m_rtf.size()) {
      const char c = m_rtf[m_pos++];
      if (c == '{') {
        // The copy lets a nested group inherit format, skipping and colour table state; popping it
        // brings the outer group's values back.
        m_stack.push_back(m_stack.back());
        m_stack.back().destinationPending = true;
      } else if (c == '}') {
        if (m_stack.size() <= 2) return;  // the group that holds the document closed
        CloseGroup();
      } else if (c == '\\') {
        ControlWord();
      } else if (c != '\r' && c != '\n') {
        // Bare line ends only wrap the RTF source; paragraph ends come from control words, symbols
        // or byte codes.
        Text(c);
      }
    }
  }

 private:
  // What a brace pair saves and restores. Skip and colorTable are set but not cleared within a
  // group, so they last until it closes.
  struct Group {
    RichFormat format;
    bool skip = false;
    bool colorTable = false;
    bool destinationPending = false;  // the next control word may name a destination
    int uc = 1;
  };

  Group& Top() { return m_stack.back(); }

  void CloseGroup() {
    // Keeps a last colour that has no ';' before the closing brace.
    if (Top().colorTable && m_bColorPending) AddColor();
    m_stack.pop_back();
  }

  void Text(char c) {
    Top().destinationPending = false;
    if (Top().colorTable) {
      if (c == ';') AddColor();
      return;
    }
    if (Top().skip) return;
    if (m_nSkipChars > 0) {
      --m_nSkipChars;
      return;
    }
    // A line-end byte given by its code ends the paragraph, as a line end does.
    m_sink(c == '\r' ? '\n' : c, Top().format);
  }

  // Ends one table entry. "\colortbl;\red255;" gives entry 0 without a colour, from the first ';',
  // and entry 1 as RGB(255, 0, 0), since channels not named stay 0.
  void AddColor() {
    m_aColor.push_back(m_bColorPending ? std::optional<COLORREF>(RGB(m_rgb[0], m_rgb[1], m_rgb[2])) : std::nullopt);
    m_rgb[0] = m_rgb[1] = m_rgb[2] = 0;
    m_bColorPending = false;
  }

  // A number after a control word: an optional '-' and digits, saturated.
  std::optional<long long> Number() {
    bool negative = false;
    if (m_pos < m_rtf.size() && m_rtf[m_pos] == '-') {
      negative = true;
      ++m_pos;
    }
    long long value = 0;
    bool any = false;
    while (m_pos < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[m_pos]))) {
      // The cap of 2^40 is applied at each digit, so value * 10 cannot overflow however long the
      // number is.
      value = std::min(value * 10 + (m_rtf[m_pos++] - '0'), 1LL << 40);
      any = true;
    }
    if (!any) return std::nullopt;
    return negative ? -value : value;
  }

  // Entered with m_pos just past the backslash. A word is a run of letters, an optional number and
  // at most one space, which is swallowed.
  void ControlWord() {
    if (m_pos >= m_rtf.size()) return;
    const char c = m_rtf[m_pos];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++m_pos;
      ControlSymbol(c);
      return;
    }
    const std::size_t start = m_pos;
    while (m_pos < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_pos]))) ++m_pos;
    const std::string_view word = m_rtf.substr(start, m_pos - start);
    const std::optional<long long> n = Number();
    if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ') ++m_pos;  // the delimiter belongs to the word
    // Read before it is cleared, as only a group's first control word can name a skipped
    // destination: "{\info" hides the group, while \info later in a group reaches Apply and does
    // nothing.
    const bool first = Top().destinationPending;
    Top().destinationPending = false;
    if (first && IsSkippedDestination(word)) {
      Top().skip = true;
      return;
    }
    if (word == "colortbl") {
      Top().colorTable = true;
      return;
    }
    Apply(word, n);
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '*':
        Top().skip = true;
        return;
      case '\'': {
        const int hi = m_pos < m_rtf.size() ? HexValue(m_rtf[m_pos]) : -1;
        const int lo = m_pos + 1 < m_rtf.size() ? HexValue(m_rtf[m_pos + 1]) : -1;
        // Without two hex digits m_pos stays put, and what follows is read as ordinary text. With
        // them, \'e9 gives 14 * 16 + 9 = 233.
        if (hi < 0 || lo < 0) return;
        m_pos += 2;
        Text(static_cast<char>(hi * 16 + lo));
        return;
      }
      case '~': Text(' '); return;
      case '_': Text('-'); return;
      case '\r':
      // A backslash before CR LF gives one paragraph end: the CR is taken here and Run drops the
      // LF.
      case '\n': Text('\n'); return;
      case '\\':
      case '{':
      case '}': Text(c); return;
      default: return;  // optional hyphen and the like
    }
  }

  void Apply(std::string_view word, std::optional<long long> n) {
    Group& g = Top();
    // Inside the colour table just the three channel words count, and one without a number is
    // ignored.
    if (g.colorTable) {
      const int channel = word == "red" ? 0 : word == "green" ? 1 : word == "blue" ? 2 : -1;
      if (channel >= 0 && n) {
        m_rgb[channel] = static_cast<BYTE>(std::clamp<long long>(*n, 0, 255));
        m_bColorPending = true;
      }
      return;
    }
    if (word == "par" || word == "line") {
      Text('\n');
    } else if (word == "tab") {
      Text('\t');
    } else if (word == "b") {
      g.format.bold = !n || *n != 0;
    } else if (word == "fs") {
      // \fs200 is cut to 144; \fs0 or a bare \fs returns to the control's own size.
      g.format.halfPoints = n ? static_cast<int>(std::clamp<long long>(*n, 0, kMaxHalfPoints)) : 0;
    } else if (word == "cf") {
      SetColor(g.format, n.value_or(0));
    } else if (word == "plain") {
      g.format = RichFormat();
    } else if (word == "uc") {
      g.uc = static_cast<int>(std::clamp<long long>(n.value_or(1), 0, 8));
    } else if (word == "u" && n) {
      Unicode(*n);
    }
  }

  // The index is resolved at once, so the colour table must come before its use. Index 0, an index
  // outside the table and an entry without a colour all give the automatic colour. Black is stored
  // with it so that such formats compare equal.
  void SetColor(RichFormat& format, long long index) {
    if (index > 0 && static_cast<std::size_t>(index) < m_aColor.size() && m_aColor[index]) {
      format.color = *m_aColor[index];
      format.autoColor = false;
    } else {
      format.color = RGB(0, 0, 0);
      format.autoColor = true;
    }
  }

  void Unicode(long long n) {
    // RTF writes units above 32767 as negative numbers: -3913 becomes 61623, which is 0xF0B7.
    const char16_t unit = static_cast<char16_t>(n < 0 ? n + 0x10000 : n);
    const int skip = Top().uc;
    for (char byte : Utf16ToAnsi(std::u16string(1, unit))) Text(byte);
    m_nSkipChars = skip;  // the stand-in characters that follow
  }

  std::string_view m_rtf;
  Sink& m_sink;
  std::size_t m_pos = 0;
  // The outermost entry stands for the text outside every group.
  std::vector<Group> m_stack{Group()};
  // An entry without a value stands for the automatic colour.
  std::vector<std::optional<COLORREF>> m_aColor;
  BYTE m_rgb[3] = {0, 0, 0};
  bool m_bColorPending = false;
  int m_nSkipChars = 0;
};

// The fonts of the formats of one layout, made once each.
class FontSet {
 public:
  explicit FontSet(const LOGFONTA& base) : m_base(base) {}
  ~FontSet() {
    for (auto& [key, font] : m_fonts) DeleteObject(font.handle);
  }
  // A copy would delete the same font handles a second time.
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  struct Font {
    HFONT handle = nullptr;
    int ascent = 0;
    int height = 0;
  };
  // Colour is left out of the key because it does not change the font. The reference stays valid
  // while more fonts are added, as map elements do not move, but the handle dies with the set.
  const Font& Get(const RichFormat& format) {
    const std::pair<bool, int> key{format.bold, format.halfPoints};
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    const LOGFONTA lf = RichFont(m_base, format);
    Font font;
    font.handle = CreateFontIndirectA(&lf);
    TEXTMETRICA tm{};
    if (GetFontMetrics(font.handle, &tm)) {
      font.ascent = tm.tmAscent;
      font.height = tm.tmHeight;
    }
    return m_fonts.emplace(key, font).first->second;
  }

 private:
  LOGFONTA m_base;
  std::map<std::pair<bool, int>, Font> m_fonts;
};

// Lays out the paragraphs of a text.
class Layouter {
 public:
  Layouter(const std::string& text, const RichText& owner, FontSet& fonts, int width)
      : m_text(text), m_owner(owner), m_fonts(fonts), m_nWidth(std::max(width, 1)) {}

  // Can be used once, since the lines are moved out. Empty text gives one empty line, and a text
  // that ends in '\n' gets an empty line after it.
  std::vector<RichText::Line> Run() {
    std::size_t start = 0;
    while (start <= m_text.size()) {
      std::size_t end = m_text.find('\n', start);
      if (end == std::string::npos) end = m_text.size();
      Paragraph(start, end);
      if (end == m_text.size()) break;
      start = end + 1;
    }
    return std::move(m_lines);
  }

 private:
  std::size_t CharLength(std::size_t i) const { return DoubleByteAt(m_text, i) ? 2 : 1; }

  int CharWidth(std::size_t i, std::size_t n) {
    const FontSet::Font& font = m_fonts.Get(m_owner.FormatAt(i));
    TextState state;
    state.font = font.handle;
    // A tab is a fixed four spaces wide, not a stop; EmitLine writes the same four spaces, so
    // measured and drawn widths agree.
    if (m_text[i] == '\t') return kTabSpaces * CharWidth(" ", state);
    SIZE size{};
    MeasureText(state, m_text.data() + i, static_cast<int>(n), 0, nullptr, nullptr, &size);
    return size.cx;
  }
  static int CharWidth(const char* text, const TextState& state) {
    SIZE size{};
    MeasureText(state, text, 1, 0, nullptr, nullptr, &size);
    return size.cx;
  }

  // With a width of 50 and characters 10 wide, "abc defg" fits up to d; e would reach 60, so the
  // line ends after the blank and "defg" starts the next one.
  void Paragraph(std::size_t start, std::size_t end) {
    if (start == end) {
      EmptyLine(start);
      return;
    }
    std::size_t lineStart = start;
    while (lineStart < end) {
      std::size_t i = lineStart, breakAt = lineStart;
      int x = 0;
      while (i < end) {
        const std::size_t n = CharLength(i);
        const int w = CharWidth(i, n);
        // The first character is taken even when it is too wide, so each line advances and the
        // loop ends.
        if (x + w > m_nWidth && i > lineStart) break;
        x += w;
        i += n;
        if (n == 2 || m_text[i - 1] == ' ' || m_text[i - 1] == '\t') breakAt = i;
      }
      const std::size_t lineEnd = i < end && breakAt > lineStart ? breakAt : i;
      EmitLine(lineStart, lineEnd);
      lineStart = lineEnd;
    }
  }

  void EmptyLine(std::size_t at) {
    // The height comes from the format of the line end itself; at the end of the text there is no
    // byte to ask, so the default format serves.
    const RichFormat format = at < m_owner.Size() ? m_owner.FormatAt(at) : RichFormat();
    RichText::Line line;
    line.top = m_nTop;
    line.height = m_fonts.Get(format).height;
    m_nTop += line.height;
    m_lines.push_back(std::move(line));
  }

  void EmitLine(std::size_t from, std::size_t to) {
    RichText::Line line;
    line.top = m_nTop;
    int ascent = 0, descent = 0, x = 0;
    for (std::size_t i = from; i < to;) {
      const RichFormat& format = m_owner.FormatAt(i);
      const FontSet::Font& font = m_fonts.Get(format);
      ascent = std::max(ascent, font.ascent);
      descent = std::max(descent, font.height - font.ascent);
      RichText::Piece piece;
      piece.x = x;
      piece.format = format;
      while (i < to && m_owner.FormatAt(i) == format) {
        const std::size_t n = CharLength(i);
        x += CharWidth(i, n);
        if (m_text[i] == '\t')
          piece.text.append(kTabSpaces, ' ');
        else
          piece.text.append(m_text, i, n);
        i += n;
      }
      line.pieces.push_back(std::move(piece));
    }
    // Done last because the common baseline needs the largest ascent. With ascents 12 and 20 in a
    // line at 100, the pieces start at 108 and 100.
    for (RichText::Piece& piece : line.pieces) piece.y = m_nTop + ascent - m_fonts.Get(piece.format).ascent;
    line.height = ascent + descent;
    m_nTop += line.height;
    m_lines.push_back(std::move(line));
  }

  const std::string& m_text;
  const RichText& m_owner;
  FontSet& m_fonts;
  int m_nWidth;
  int m_nTop = 0;
  std::vector<RichText::Line> m_lines;
};

}  // namespace

LOGFONTA RichFont(const LOGFONTA& base, const RichFormat& format) {
  LOGFONTA lf = base;
  if (format.bold) lf.lfWeight = FW_BOLD;
  // Half points at 96 dots per inch: 2 / 3 of a pixel each.
  if (format.halfPoints > 0) lf.lfHeight = -std::max(1, format.halfPoints * 2 / 3);
  return lf;
}

void RichText::Clear() {
  m_strText.clear();
  m_aFormatIndex.clear();
  m_aFormat.clear();
}

// Tries the last byte's format first, which makes runs of one format cheap, then searches the
// table. Once the table is full, a new format falls back to entry 0.
std::uint16_t RichText::FormatIndex(const RichFormat& format) {
  if (!m_aFormatIndex.empty() && m_aFormat[m_aFormatIndex.back()] == format) return m_aFormatIndex.back();
  for (std::size_t i = 0; i < m_aFormat.size(); ++i)
    if (m_aFormat[i] == format) return static_cast<std::uint16_t>(i);
  if (m_aFormat.size() >= kMaxFormats) return 0;
  m_aFormat.push_back(format);
  return static_cast<std::uint16_t>(m_aFormat.size() - 1);
}

void RichText::Append(char c, const RichFormat& format) {
  m_aFormatIndex.push_back(FormatIndex(format));
  m_strText.push_back(c);
}

void RichText::ReadRtf(std::string_view rtf) {
  // What does not open as an RTF document is read as plain text, as the control does.
  if (rtf.substr(0, 5) != "{\\rtf") {
    ReadPlain(rtf);
    return;
  }
  Clear();
  auto sink = [this](char c, const RichFormat& format) { Append(c, format); };
  RtfReader<decltype(sink)> reader(rtf, sink);
  reader.Run();
}

void RichText::ReadPlain(std::string_view text) {
  Clear();
  const RichFormat plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // Skips the CR of a CR LF pair so that it makes one paragraph end; a lone LF is stored as it
      // is by the other branch.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      Append('\n', plain);
    } else {
      Append(text[i], plain);
    }
  }
}

std::string RichText::GetText() const {
  std::string out;
  out.reserve(m_strText.size());
  for (char c : m_strText) {
    // The result can be longer than Size(): "a\nb" holds 3 bytes and comes back as 4.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void RichText::SetColor(COLORREF color) {
  for (std::size_t i = 0; i < m_strText.size(); ++i) {
    // A copy is needed: FormatIndex may grow the table, which would leave a reference from
    // FormatAt dangling.
    RichFormat format = FormatAt(i);
    format.color = color;
    format.autoColor = false;
    m_aFormatIndex[i] = FormatIndex(format);
  }
}

int RichText::ReplaceAll(std::string_view find, std::string_view with) {
  if (find.empty()) return 0;
  int count = 0;
  std::size_t i = 0;
  while (i + find.size() <= m_strText.size()) {
    if (std::string_view(m_strText).substr(i, find.size()) != find) {
      // Stepping over both bytes keeps a match from starting on a trail byte.
      i += DoubleByteAt(m_strText, i) ? 2 : 1;
      continue;
    }
    // Saved before the erase below removes it. Replacing "%n" by "Bob" in "Hi %n!" takes the
    // indices from 6 to 4 to 7, matching the new text, and the search goes on at 6.
    const std::uint16_t format = m_aFormatIndex[i];
    m_strText.replace(i, find.size(), with);
    m_aFormatIndex.erase(m_aFormatIndex.begin() + static_cast<std::ptrdiff_t>(i),
                         m_aFormatIndex.begin() + static_cast<std::ptrdiff_t>(i + find.size()));
    m_aFormatIndex.insert(m_aFormatIndex.begin() + static_cast<std::ptrdiff_t>(i), with.size(), format);
    i += with.size();
    ++count;
  }
  return count;
}

std::vector<RichText::Line> RichText::Layout(int width, const LOGFONTA& base) const {
  // The fonts go away on return; the lines stay usable because pieces carry formats, not handles.
  FontSet fonts(base);
  return Layouter(m_strText, *this, fonts, width).Run();
}

void RichText::Draw(const PixelView& view, const RECT& rc, const LOGFONTA& base, COLORREF textColor) const {
  PixelView clipped = view;
  if (!IntersectRect(&clipped.clip, &view.clip, &rc)) return;
  // One set serves both layout and drawing, so the handles fetched below are the fonts that were
  // measured.
  FontSet fonts(base);
  const std::vector<Line> lines = Layouter(m_strText, *this, fonts, rc.right - rc.left).Run();
  for (const Line& line : lines) {
    // Tops do not decrease from line to line, so nothing after this one can be visible.
    if (line.top >= rc.bottom - rc.top) break;
    for (const Piece& piece : line.pieces) {
      TextState state;
      state.font = fonts.Get(piece.format).handle;
      state.textColor = piece.format.autoColor ? textColor : piece.format.color;
      state.bkMode = TRANSPARENT;
      DrawText(clipped, state, rc.left + piece.x, rc.top + piece.y, piece.text.data(),
               static_cast<int>(piece.text.size()));
    }
  }
}

}  // namespace plat
