// Rich text as the talk dialog's hidden edit control holds it: the speeches of the
// story are plain text or RTF, and only a small part of RTF carries meaning for
// them (paragraphs, text colours, bold, font size). RichText reads that part, keeps
// the text with one format per byte, gives the text back, replaces placeholders,
// and lays the text out and draws it into 16-bit pixels. Everything else in an RTF
// text (fonts, styles, pictures, unknown control words) is skipped. Text is bytes of
// the ANSI code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Text.h"
#include "platform/WinTypes.h"

namespace plat {

// The format of one character.
struct RichFormat {
  COLORREF color = RGB(0, 0, 0);
  bool autoColor = true;  // no colour given: the control's text colour
  bool bold = false;
  int halfPoints = 0;     // font size in half points; 0: the control's font size
  bool operator==(const RichFormat&) const = default;
};

class RichText {
 public:
  // One piece of a laid-out line: bytes of one format, with the left edge of its
  // first character and the top of its cell.
  struct Piece {
    int x = 0;
    int y = 0;
    std::string text;
    RichFormat format;
  };
  struct Line {
    int top = 0;
    int height = 0;
    std::vector<Piece> pieces;
  };

  // Replaces the text by an RTF text: groups, \par and \line (paragraph ends),
  // \tab, \cfN with the colour table, \b and \b0, \fsN, \plain, \'hh, \uN with \ucN
  // and the escaped symbols carry meaning; destinations (\*, the font table, the
  // style sheet, the document information, pictures and the like) are skipped, and
  // so is whatever follows the group that closes the text. Any bytes are accepted.
  void ReadRtf(std::string_view rtf);
  // Replaces the text by a plain text, in the default format; CR LF, CR and LF end
  // paragraphs.
  void ReadPlain(std::string_view text);
  void Clear();

  // The text as the control gives it back: paragraphs joined by CR LF.
  std::string GetText() const;
  std::size_t Size() const { return m_strText.size(); }
  const RichFormat& FormatAt(std::size_t i) const { return m_aFormat[m_aFormatIndex[i]]; }
  // Gives every character the colour.
  void SetColor(COLORREF color);
  // Replaces every occurrence of find, searching on from the end of each
  // replacement (so a replacement that holds find is not searched again); a
  // replacement takes the format of the first byte it replaces. Matches start on
  // character boundaries. Returns the number of replacements.
  int ReplaceAll(std::string_view find, std::string_view with);

  // Lays the text out in lines no wider than width (at least one character each),
  // in fonts made from base with each format's weight and size. Lines break after
  // the last blank or double-byte character that fits, else before the character
  // that does not fit.
  std::vector<Line> Layout(int width, const LOGFONTA& base) const;
  // Draws the laid-out text into the view with the corner of rc as its origin,
  // clipped to rc; only the letters are drawn. autoColor formats take textColor.
  void Draw(const PixelView& view, const RECT& rc, const LOGFONTA& base, COLORREF textColor) const;

 private:
  void Append(char c, const RichFormat& format);
  std::uint16_t FormatIndex(const RichFormat& format);

  std::string m_strText;  // paragraph ends are '\n'
  std::vector<std::uint16_t> m_aFormatIndex;
  std::vector<RichFormat> m_aFormat;
};

// The font of a format: base with its weight and its size (half points at 96 dots
// per inch).
LOGFONTA RichFont(const LOGFONTA& base, const RichFormat& format);

}  // namespace plat
