// Reading the screen as a player does: which caption a picture on the screen shows,
// and where a caption shows. The test world draws its captions in black or white
// (whichever reads on the picture's colour; a step off in each channel where a
// picture's format kept fewer bits) with the captions' own face and sizes
// (fixtures/PictureCaption.h); the reader looks for those glyphs in the pixels, so a
// run finds a button by what it says rather than by where the code put it. The
// world's digit pictures draw their digits as figures of blocks, which the reader
// reads as a number.
//
// Whatever text the reader finds (a caption, a label's text, a number) it also
// checks for how well it reads: the colour of its ink pixels against the colour
// most of the pixels around and behind it show. Under a contrast of 4.5 the running
// test fails, naming the text, its ratio and both colours (and saving the screen in
// the picture folder, support/ScreenShot.h). Texts in an ink the game's own code
// fixes where no picture can make it read are excepted where the reader lists them,
// each with its reason.
//
//   const auto sum = support::ShownCaption(support::ShownRect(quiz.m_Question), sums);
//   if (const auto buy = support::FindCaption(panel, "Buy")) p.Click(support::RectMiddle(*buy));
//   EXPECT_EQ(support::ShownNumber(moneyRect), g_MainNpc.GetMoney());
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class C_BaseWnd;
class C_DXStaticText;
namespace plat {
class Surface;
}

namespace support {

// Where a window (a picture, a button) shows on the screen.
RECT ShownRect(const C_BaseWnd& w);

// The caption of those given that shows inside the rectangle of the screen: its
// glyphs at one of the captions' sizes, in black or in white, with no more of that
// ink beside them (so "1" is not read in "11", nor "12" in "12 + 5 = ?"). Of two
// that show, the one of more ink. Nothing where none shows. A caption's words may
// show on one line or broken into lines between them, as a caption too wide for its
// picture is drawn. The pixels of the hidden rectangle (what the pointer covers) are
// not read: a caption shows if at least half its ink does and the rest may lie there.
std::optional<std::string> ShownCaption(const plat::Surface& screen, RECT onScreen,
                                        const std::vector<std::string>& candidates, const RECT& hidden = {});
// Where the caption shows inside the area: the box of its glyphs (the first from the
// top). Nothing where it does not show.
std::optional<RECT> FindCaption(const plat::Surface& screen, RECT area, const std::string& text,
                                const RECT& hidden = {});

// The number that shows inside the rectangle of the screen: the test world's digit
// figures (fixtures/PictureCaption.h: DigitFigure) side by side, in black or in
// white, at any scale, read left to right, with no other ink there. Nothing where
// none shows or other ink is in the way.
std::optional<long long> ShownNumber(const plat::Surface& screen, RECT onScreen, const RECT& hidden = {});

// How well a text of one colour reads on another: the ratio of their relative
// luminances, lighter over darker (each plus 0.05), from 1 (none) to 21. Text reads
// well from 4.5.
double Contrast(COLORREF a, COLORREF b);
// The colour of a pixel of the back buffer.
COLORREF ShownColour(POINT p);
// The colour most pixels of a rectangle of the back buffer show (the part on the
// buffer): the ground a text drawn there lies on, its ink being the fewer pixels.
COLORREF GroundColour(RECT r);
// How well a label's text reads where it shows: its text colour on the ground of
// the rectangle it shows in.
double TextContrast(const C_DXStaticText& label);

// The rectangle the mouse pointer is drawn over; empty while it is not shown.
RECT PointerRect();

// The same on the back buffer, the frame the player sees, without what the pointer
// covers.
std::optional<std::string> ShownCaption(RECT onScreen, const std::vector<std::string>& candidates);
bool ReadsAs(RECT onScreen, const std::string& text);
std::optional<long long> ShownNumber(RECT onScreen);
std::optional<RECT> FindCaption(RECT area, const std::string& text);
// Anywhere on the screen.
std::optional<RECT> FindCaption(const std::string& text);

// How a label of the game draws its text: the face's cell height, weight and name,
// and the text's colour.
struct TextLook {
  int height = 12;
  int weight = 400;
  COLORREF ink = RGB(255, 255, 255);
  std::string face = "Arial";
  int letterSpacing = 0;  // pixels after every character
};
// Where a label's text shows inside the area of the back buffer, drawn in the look
// (on one line, or broken into lines between words): the box of its glyphs, with no
// more of its colour beside them. The pixels of `hidden` (a caret beside the text)
// are not read; without it, those the pointer covers. Nothing where it does not show.
std::optional<RECT> FindText(RECT area, const std::string& text, const TextLook& look, const RECT& hidden = {});
// Where a label's text shows whole inside the label's own rectangle, drawn as the
// label draws it (its font's height, weight and face, its letter spacing, its
// colour): FindText in the label's rectangle. Nothing where it is cut or does not show.
std::optional<RECT> FindLabelText(C_DXStaticText& label);
// Whether the label's text shows on the screen the player was last shown: whole in
// the back buffer as FindLabelText finds it, and the presented screen's pixels
// there the same. (Read between frames, as a before-frame step does.)
bool LabelTextPresented(C_DXStaticText& label, const plat::Surface& presented);

}  // namespace support
