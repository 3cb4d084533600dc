// The rich-text reader of the talk dialog over any bytes: groups that never close,
// control words with huge or missing numbers, colour indices outside the table,
// cut-off hex escapes, lone lead bytes. The text, the formats, the placeholder
// replacement, the layout and the drawing must stay inside what was read, and the
// layout must place every byte of the text once.
#include <cstdlib>
#include <string>

#include "FuzzSeeds.h"
#include "platform/CodePage.h"
#include "platform/RichText.h"
#include "platform/Surface.h"

namespace {

LOGFONTA BaseFont() {
  LOGFONTA lf{};
  lf.lfHeight = -16;
  lf.lfWeight = FW_NORMAL;
  std::snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "Arial");
  return lf;
}

void CheckLayout(const plat::RichText& text, int width) {
  std::size_t bytes = 0;
  int top = 0;
  for (const plat::RichText::Line& line : text.Layout(width, BaseFont())) {
    if (line.top != top || line.height < 0) std::abort();
    top += line.height;
    for (const plat::RichText::Piece& piece : line.pieces) bytes += piece.text.size();
  }
  // Tabs are laid out as several blanks, paragraph ends not at all.
  std::size_t expected = 0;
  const std::string plain = text.GetText();
  for (char c : plain) expected += c == '\t' ? 4 : (c == '\r' || c == '\n') ? 0 : 1;
  if (bytes != expected) std::abort();
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  return {
      FuzzBytes("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
                "\\pard\\cf1\\b Hello\\b0  %M1,\\par\\cf2\\fs32 big \\'c4\\'e3\\plain\\tab end\\u8364?.}"),
      FuzzBytes("{\\rtf1{\\*\\generator x;}{\\info{\\title t}}\\uc2\\u-3913 ab\\line \\{\\}\\\\ tail}after"),
      FuzzBytes("plain rtf text %M1 with\r\ntwo lines\xD6"),
      // Every number at its bound and one past: the last colour of the table and the
      // first past it, the largest size, the most stand-in characters, the ends of a
      // 16-bit character; then a hex escape cut a digit short at the end.
      FuzzBytes("{\\rtf1{\\colortbl ;\\red1\\green2\\blue3;\\red255\\green256\\blue-1;}\\cf2 a\\cf3 b\\cf0 c"
                "\\fs144 d\\fs145 e\\uc8\\u65535 12345678f\\uc9\\u65536 123456789g\\u-32768 h\\u-32769 i}\\'4"),
      FuzzBytes("{\\rtf1 a\\'"), FuzzBytes("{\\rtf1 \\"), FuzzBytes("{\\rtf1{\\colortbl\\red9;}\\cf1 x\\cf2"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::SetACP(936);
  const std::string input(reinterpret_cast<const char*>(data), size);
  plat::RichText text;
  text.ReadRtf(input);
  if (text.GetText().size() < text.Size()) std::abort();
  text.ReplaceAll("%M1", "A%M1B");
  for (std::size_t i = 0; i < text.Size(); ++i)
    if (text.FormatAt(i).halfPoints < 0) std::abort();
  const int width = size ? 1 + data[0] % 200 : 1;
  CheckLayout(text, width);

  plat::Surface surface(64, 32, plat::PixelFormat::Rgb565());
  plat::PixelView view{surface.Row(0), static_cast<int>(surface.Pitch()), 64, 32, RECT{0, 0, 64, 32}, false};
  text.Draw(view, RECT{4, 4, 60, 28}, BaseFont(), RGB(0, 0, 0));
  return 0;
}
