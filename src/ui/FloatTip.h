// CFloatTip: a one-line text label in a coloured box that follows the mouse or a
// position and stays inside its bounds. The board shows the names of squares and
// spirits in the shared one, g_FloatTip, while the left button is held; the board
// screen and the walk maps use it for titles, hints and item names.
#pragma once

#include <string>

#include "engine/DXStaticText.h"

class CFloatTip : public C_DXStaticText {
 public:
  // Centred both ways, "Arial" of weight 300 and height 18.
  CFloatTip();

  // The text fills the box from its top-left corner with a margin of 2 pixels; the
  // shown part of the label is the text's box, whose size is kept for placing.
  void RenderText() override;

  // An empty text hides the tip; another text than the shown one is rendered at
  // once and placed again. The tip is shown.
  void SetTipText(const char* text);
  // Moves the tip to (x, y); it is drawn moved back inside its bounds.
  void SetPosition(int x, int y);
  void SetVisible(BOOL bVisible);
  BOOL IsSameText(const char* text) const;
  // The rectangle the tip must stay in (the whole screen unless set).
  void SetBounds(const RECT& bounds) { m_rcBounds = bounds; }

  SIZE GetTextSize() const { return m_szText; }
  POINT GetDrawnOrigin() const { return m_ptDrawn; }

 private:
  // The measured size of the text with room below for the letters the face draws.
  SIZE DrawnTextSize(HDC dc, SIZE measured, int step);

  SIZE m_szText{0, 0};       // the box of the text measured by the last rendering
  POINT m_ptDrawn{0, 0};     // the top-left corner after keeping it in the bounds
  POINT m_ptWanted{0, 0};    // where the tip was asked to be
  RECT m_rcBounds{0, 0, 800, 600};
};

// The tip shared over the board and the square maps.
extern CFloatTip g_FloatTip;
// The id of the thing whose name g_FloatTip shows (a square, an item, an area);
// -1 when none.
extern int g_nTipSquareId;

// Places g_FloatTip above the mouse point (x, y), or below the mouse cursor of the
// given height when there is no room above, as the maps' name tips do.
void PlaceTipAtMouse(int x, int y, int cursorHeight);
