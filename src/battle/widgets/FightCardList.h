// CFightCardList: a card fighter's hand on the battle field. Five card pictures in
// a row at the bottom of the screen, raised while selected, a tip with the hovered
// card's description, the new cards sliding in one after another, the flight of
// the played cards into a formation in the middle of the field, and the magic
// animation of the played kind. It belongs to its fighter (CFightNpc), which owns
// the card pool and the hand mapping and passes the chosen slot on to the battle
// screen.
#pragma once

#include <string>

#include "services/CardBitmap.h"
#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/FlicData.h"

class CFightNpc;

class CFightCardList : public C_BaseWnd {
 public:
  static constexpr int kSlots = 5;
  static constexpr int kTipLines = 8;
  static constexpr int kMagicKinds = 5;
  // The magic animation's window id (its frame reports carry it).
  static constexpr int kMagicID = 14;
  static constexpr int kSlotWidth = 64, kSlotHeight = 80;
  // A selected card stands this much higher.
  static constexpr int kRaise = 30;
  // The flight takes this long, then the cards hold until kFlightEndMs.
  static constexpr int kFlightMs = 500;
  static constexpr int kFlightEndMs = 700;

  CFightCardList();
  ~CFightCardList() override;

  BOOL WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) override;
  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;

  // Binds the hand to its fighter and builds what its side needs.
  void Init(CFightNpc* owner);
  // Slot 0 to 4 shows the card (level shown); other slots are ignored.
  void SetCard(int slot, CCardCalcData* card);
  // Puts the five pictures and their hit rectangles in the row.
  void Layout();
  void SetSelected(int slot, BOOL bOn);
  // The own side plays its selected cards of a kind: the magic picture (1 to 5,
  // others 1) and whether the cards fly into the formation first.
  void PlayCards(int kind, int magic, BOOL bFly);
  // The magic animation, drawn after everything else of the fighter.
  void DrawMagic();
  // The tip of a hovered slot.
  void FillTip(int slot);

  BOOL IsFlying() const { return m_bFlying; }
  BOOL IsSliding() const { return m_nSlideIndex >= 0; }
  // The played kind's magic animation is running.
  BOOL IsMagicPlaying();
  BOOL IsSelected(int slot) const { return slot >= 0 && slot < kSlots && m_abSelected[slot]; }
  int GetPlayKind() const { return m_nPlayKind; }
  int GetHover() const { return m_nHover; }
  int GetSlideIndex() const { return m_nSlideIndex; }
  POINT GetTarget(int slot) const { return m_aptTarget[slot]; }
  POINT GetBase() const { return POINT{m_nBaseX, m_nBaseY}; }
  const RECT& GetSlotRect(int slot) const { return m_arcSlot[slot]; }
  CCardBitmap& Card(int slot) { return m_aCard[slot]; }
  C_DXFlic& Magic() { return m_flcMagic; }
  CFlicData& MagicData(int i) { return m_aMagicData[i]; }
  C_DXStaticText& TipLine(int i) { return m_aTipLine[i]; }
  C_DXBitmap& TipBack() { return m_bmpTipBack; }
  C_DXBitmap& Frame() { return m_bmpFrame; }
  C_DXSoundBuffer& DealSound() { return m_sndDeal; }
  C_DXSoundBuffer& HoverSound() { return m_sndHover; }

 private:
  void FlightStep(int dt);
  void SlideStep(int dt);
  // The next hand, the slots without a card reset to the pool's first card, and
  // the new cards put off the screen's left edge to slide in.
  void Refill();
  int SlotAt(POINT pt) const;
  RECT SlotRect(int slot, BOOL bRaised) const;

  CCardBitmap m_aCard[kSlots];
  int m_abSelected[kSlots] = {};
  RECT m_arcSlot[kSlots] = {};
  int m_nPlayKind = -1;
  CFlicData m_aMagicData[kMagicKinds];
  C_DXSoundBuffer m_sndDeal;
  C_DXSoundBuffer m_sndHover;
  CFightNpc* m_pOwner = nullptr;
  int m_nBaseX = 73, m_nBaseY = 505;
  int m_bFlying = 0;
  int m_nSlideIndex = -1;
  int m_nHover = -1;
  C_DXBitmap m_bmpFrame;
  POINT m_aptTarget[kSlots] = {};
  POINT m_aptFly[kSlots] = {};
  int m_nFlyTime = 0;
  int m_nSlideTime = 0;
  C_DXFlic m_flcMagic;
  C_DXStaticText m_aTipLine[kTipLines];
  std::string m_astrTip[kTipLines];
  C_DXBitmap m_bmpTipBack;
};
