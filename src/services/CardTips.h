// Tip windows: small pop-ups shown while the mouse pointer rests over a hot
// rectangle and gone when it leaves. A tip is a plain window object, not a dialog:
// its owner moves it, forwards the mouse to it and draws it last so that it lies
// over everything else.
//
// C_Base_Tips holds what every tip has (an optional background, text lines, the hot
// rectangle, the shown switch and the hover sound); C_Card_Tips is the card tip that
// every card picture embeds: eight lines describing the card on a half-transparent
// background, placed beside the card and kept inside a placement area;
// C_Property_Tips has no background and no lines of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/CardData.h"
#include "engine/BaseWnd.h"

class C_DXBitmap;
class C_DXStaticText;

class C_Base_Tips : public C_BaseWnd {
 public:
  C_Base_Tips();
  ~C_Base_Tips() override;

  int Draw() override;
  // Opens the tip (with the tip sound, once) when the pointer enters the hot
  // rectangle and closes it when the pointer leaves.
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;

  // Loads the background; the base tip has none.
  virtual void SetBackground(const std::string& file, int value, int& blendLevel, bool colorKey, POINT& keyPixel);
  virtual void SetHotRect(const RECT& rc) { m_rcHot = rc; }
  // (Re)builds the lines from the tip's data.
  virtual void FillTexts() = 0;
  // Kept for the owner; nothing of the tip reads it.
  virtual void* SetUserData(void* data) { return m_pUserData = data; }

  void ClearLines();

  int GetLineCount() const { return static_cast<int>(m_aLines.size()); }
  C_DXStaticText* GetLine(int i) const { return m_aLines[static_cast<std::size_t>(i)].get(); }
  C_DXBitmap* GetBackground() const { return m_pBackground.get(); }
  const RECT& GetHotRect() const { return m_rcHot; }
  BOOL IsShown() const { return m_bShown; }
  BOOL IsBlended() const { return m_bBlend; }
  int GetBlendLevel() const { return m_nBlendLevel; }
  POINT GetAnchor() const { return POINT{m_nAnchorX, m_nAnchorY}; }
  void* GetUserData() const { return m_pUserData; }

 protected:
  // The background when there is one, otherwise every line.
  void InvalidateTip();

  std::vector<std::unique_ptr<C_DXStaticText>> m_aLines;
  std::unique_ptr<C_DXBitmap> m_pBackground;
  int m_bBlend = 0;
  int m_nBlendLevel = 0;  // 1 to 31 of 32
  RECT m_rcHot{};
  int m_nAnchorX = 0, m_nAnchorY = 0;
  int m_bShown = 0;
  void* m_pUserData = nullptr;
};

class C_Card_Tips : public C_Base_Tips {
 public:
  static constexpr int kLines = 8;

  C_Card_Tips();

  // Places the tip beside the hot rectangle, inside the placement area. 1.
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;

  // Creates the background picture when there is none and loads the file into it
  // (the same file again is kept); the value is not read.
  void SetBackground(const std::string& file, int value, int& blendLevel, bool colorKey, POINT& keyPixel) override;
  // The eight card lines, from a copy of the card's values.
  void FillTexts() override;
  // Records an anchor and the follow flag; placement always starts from the hot
  // rectangle's corner, so neither changes what is drawn.
  virtual void SetOwner(int x, int y, int flag);

  // Copies every value of the card (a null card changes nothing): the tip shows the
  // card as it was at the copy.
  void SetCardData(const CCardCalcData* card);
  // The area the tip is kept inside; an empty rectangle changes nothing.
  void SetTipRect(RECT rc);

  const CCardCalcData& GetCardData() const { return m_Card; }
  const RECT& GetTipRect() const { return m_rcArea; }
  int GetFollow() const { return m_bFollow; }

 private:
  CCardCalcData m_Card;
  int m_bFollow = 1;
  RECT m_rcArea{};
};

class C_Property_Tips : public C_Base_Tips {
 public:
  void FillTexts() override {}
};
