// Text layout and the text editor over arbitrary bytes: markup that never closes,
// lone lead bytes, lead bytes before NUL, any width. Every line, position and
// edit must stay inside the text.
#include <cstdlib>
#include <string>

#include "FuzzSeeds.h"
#include "engine/DXFont.h"
#include "engine/DXTextEditer.h"
#include "engine/TextInfor.h"
#include "platform/CodePage.h"

namespace {

void CheckLayout(C_TextInfor& info) {
  const int L = (int)info.GetText().size();
  int prevEnd = 0;
  for (const TextSpan& line : info.GetLines()) {
    if (line.nStart < prevEnd || line.nEnd < line.nStart || line.nEnd > L) std::abort();
    prevEnd = line.nEnd;
  }
  for (const TextSpan& run : info.GetRuns())
    if (run.nStart < 0 || run.nEnd > L || run.nEnd < run.nStart) std::abort();
  POINT p{};
  for (int pos = 0; pos <= L + 1; ++pos) info.GetCharPos(pos, &p);
  for (int n = -1; n <= info.GetLineCount(); ++n) {
    info.GetLineEndPos(n, &p);
    info.GetLinePos(n, &p);
    info.GetLineFromChar(n);
  }
  info.GetMarkedText(0, info.GetLineCount());
}

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  return {
      FuzzBytes(std::string("\x00\x40", 2) + "\xD6\xD0\xCE\xC4<ab>\xA1\xA3 Hello world\r\nline\n"),
      FuzzBytes(std::string("\x01\x20", 2) + "\xA4\xA4\xA4\xE5\xA1\x43\xA5\x5C<open\xB3"),
      FuzzBytes(std::string("\x02\x08", 2) + "a<b<c>d>e\n\n\xD6"),
      // Backspace, a lead byte, Right, then the trail byte.
      FuzzBytes(std::string("\x00\x40", 2) + "ab\x08\xD6\xFB\xD0"),
      // The editor at its limits: 15 bytes (its most), a double-byte character that
      // fills them and one that would pass them by a byte, a byte past them; two
      // lines (its most) and a third.
      FuzzBytes(std::string("\x78\x40", 2).append(13, 'a').append("\xD6\xD0\x08" "a\xD6\xD0" "b")),
      FuzzBytes(std::string("\x78\x40", 2).append(15, 'a').append("b\xD6\xD0")),
      FuzzBytes(std::string("\x84\x40", 2) + "a\rb\rc\x08\xD6\xD0"),
      // Boxes of no width and of one.
      FuzzBytes(std::string("\x00\x00", 2) + "ab\xD6\xD0 c"), FuzzBytes(std::string("\x06\x01", 2) + "ab\xD6\xD0 c\nd"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static C_DXFont keep;  // keeps the faces open between runs
  const UINT cp = (data[0] & 1) ? 950 : 936;
  plat::SetACP(cp);
  SetPunctuationTables(cp == 950);
  const int width = data[1];
  const std::string text((const char*)data + 2, size - 2);

  C_TextInfor info;
  info.SetFont("Fixedsys", 400, 16, 0);
  info.SetSingleLine(data[0] & 2);
  info.SetBoxSize(width, 100);
  info.SetText(text.c_str());
  CheckLayout(info);
  info.CalcTextSize(text.c_str(), width, 0);

  C_DXTextEditer edit;
  edit.Create(std::max(width, 4), 40, 0, 0, 1, nullptr, !(data[0] & 4));
  edit.SetLimitText((data[0] >> 3) & 15);
  edit.SetMaxLines((data[0] >> 7) ? 2 : 0);
  edit.SetFocus(TRUE);
  for (unsigned char c : text) {
    UINT ch = c, repeat = 1, flags = 0;
    if (c >= 0xF8) {
      static const UINT kKeys[] = {199, 200, 203, 205, 207, 208, 211, 28};  // movement, Delete, Enter
      UINT key = kKeys[c & 7];
      edit.OnKeyDown(&key, &repeat, &flags);
    } else {
      edit.OnChar(&ch, &repeat, &flags);
    }
    if (edit.GetCaretPos() < 0 || edit.GetCaretPos() > (int)edit.GetText().size()) std::abort();
  }
  edit.SetFocus(FALSE);
  return 0;
}
