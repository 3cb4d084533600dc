// One card as the card screens hold it (CCardData: the derived numbers of a card
// plus the eight lines of its tip and an archive form), and the widget that shows
// a card (CCardBitmap): its picture by stage and level, the level in small digits
// in its corner, the copies held and needed of an incomplete collection card, a red
// "?" in place of a hidden level, and a card tip that opens while the mouse rests
// on the card. The battle screen and every card screen of the game use them.
//
// The background loader reads card pictures on its thread (ReadPicture) and the
// main thread shows them (SetCard with the picture read): the widget itself is
// only ever touched by the main thread.
#pragma once

#include <memory>
#include <string>

#include "services/BitmapNumber.h"
#include "data/CardData.h"
#include "engine/DXBitmap.h"
#include "engine/DXStaticText.h"
#include "services/CardTips.h"

class CArchive;

class CCardData : public CCardCalcData {
 public:
  static constexpr int kTipLines = 8;

  CCardData() { m_nPercent = 0; }
  CCardData(const CCardData& other) : CCardCalcData(other) {}
  // New card, the other card's index and experience.
  CCardData& operator=(const CCardData& other);

  // Derives the card's numbers; returns the card index.
  int Recalc() override;

  // The eight lines of the card's tip, into texts[0] to texts[7]; texts[2] is left
  // as it was (callers pass it empty).
  void GetTipTexts(std::string* texts) const;
  // The same card with another experience.
  void SetExperience(int exp);
  // For a card that summons (kind 1): the first character record that carries this
  // card; -1 when none or for another kind.
  int FindNpcIndex() const;
  // A 16-bit card index and the 32-bit experience word. A card index outside the
  // card table is refused with an archive exception (bad index) and the card is left
  // as it was. 1.
  int Serialize(CArchive& ar);
};

class CCardBitmap : public C_BaseWnd {
 public:
  // The digit strip of the level and of the collection counts.
  static constexpr const char* kLevelDigits = "data\\KaPian\\qeb\\LevelNumber.bmp";
  // The card tip's background.
  static constexpr const char* kTipBackground = "Data\\trw\\FIGHT\\tip\\ditu.bmp";

  CCardBitmap();
  ~CCardBitmap() override;

  // Loads both level digits, then creates the window. Needed before SetCard: a card
  // of kind 0, 1, 2 or 4 is not shown without the digits.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  // Moves every part; returns the shown flag.
  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  // The picture's size; 0 x 0 while no card is shown.
  SIZE GetSize() override;
  void ProcessMouse() override;
  int Draw() override;
  // Draws the card onto a surface with its corner at (x, y) (the "?" of a hidden
  // level is not drawn); returns the shown flag.
  int DrawTo(LPDIRECTDRAWSURFACE7 surface, int x, int y) override;
  int DrawAt(LPDIRECTDRAWSURFACE7 surface, int x, int y) { return DrawTo(surface, x, y); }
  // Draws the tip; owners call it after everything else so that it lies on top.
  virtual void DrawTip();

  // Shows the card (not owned: the caller keeps it alive while it is shown); a null
  // card records only the pointer and the hide flag. Returns the shown flag.
  BOOL SetCard(CCardCalcData* card, int bHideLevel);
  // SetCard in two steps, for the background loader: ReadPicture reads a card's
  // picture file into a picture of its own on any thread (it touches no shown
  // widget), and SetCard with it shows the card on the main thread. A card whose
  // picture is no longer that file reads its own.
  static std::unique_ptr<C_DXBitmap> ReadPicture(const std::string& file);
  BOOL SetCard(CCardCalcData* card, int bHideLevel, const std::string& file, std::unique_ptr<C_DXBitmap> picture);
  CCardCalcData* GetCard() const { return m_pCard; }
  // Does nothing while no card is set.
  void EnableTip(BOOL bEnable);
  void SetTipPos(int x, int y, int flag);
  void SetTipArea(int left, int top, int right, int bottom);

  BOOL IsShown() const { return m_bCreated.load(std::memory_order_acquire); }
  int GetKind() const { return m_nKind; }
  int GetLevel() const { return m_nLevel; }
  int GetPercent() const { return m_nPercent; }
  BOOL IsLevelShown() const { return m_bShowLevel; }
  BOOL IsTipEnabled() const { return m_bTipEnabled; }
  C_DXBitmap& Picture() { return *m_pbmpCard; }
  C_DXBitmap& LevelDigit(int i) { return m_bmpLevel[i]; }
  CBitmapNumber& Count(int i) { return m_numCount[i]; }
  C_DXStaticText& UnknownLabel() { return m_txtUnknown; }
  C_Card_Tips& Tip() { return m_Tip; }

 private:
  int DrawToSurface(LPDIRECTDRAWSURFACE7 surface);
  void BuildTip();
  void LayoutLevel();
  bool ShowsDigits() const { return m_nKind >= 0 && m_nKind <= 2; }
  bool ShowsCounts() const { return m_nKind == 3 && m_nLevel == 0; }

  int m_nKind = 0;  // 0 to 2 ordinary, 3 collection card, 4 no level (card 0 or none)
  int m_bTipEnabled = 0;
  std::unique_ptr<C_DXBitmap> m_pbmpCard = std::make_unique<C_DXBitmap>();
  C_DXBitmap m_bmpLevel[2];       // tens, ones
  CBitmapNumber m_numCount[2];    // copies needed, copies held
  int m_bShowLevel = 1;
  C_DXStaticText m_txtUnknown;
  int m_nLevel = 0;
  int m_nPercent = 0;
  C_Card_Tips m_Tip;
  CCardCalcData* m_pCard = nullptr;
};
