// The common frame of the shop clerk's two boards, the exploration board and the
// work-event board: the clerk's picture, name and speech box, the panel frame with
// its accept (30) and cancel (31) buttons, five offer rows with their stars, the
// description box and the hover and select sounds. A row is hovered (red) and
// selected (white) with the mouse; selecting shows the offer's description.
// Escape ends the board with 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/StaticTextEX.h"
#include "ui/UIDialog.h"

// One row of a clerk's board.
struct stOfferRow {
  int bUsed = 0;
  int nIndex = 0;  // the task or work offered
  C_DXStaticText name;
  RECT rect{};
  int bHover = 0;
  int bSelected = 0;
  C_DXBitmap star[5];
  int nStars = 0;
};

class CClerkBoard : public CDXDialog {
 public:
  enum { ID_ACCEPT = 30, ID_CANCEL = 31 };
  static constexpr int kRows = 5;

  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnRButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnMouseMove(UINT* pFlags, POINT* pPoint) override;
  // Runs the board when a row holds an offer; else string 531 and 0.
  int DoModal() override;
  void SetPosition(int x, int y) { CDXDialog::MoveTo(x, y, 1); }

  int GetSelected() const { return m_nSelected; }
  stOfferRow& GetRow(int r) { return m_aRow[r]; }
  CStaticTextEX& GetDescription() { return m_Description; }
  C_DXButton& GetAcceptButton() { return m_btnAccept; }
  int OfferCount() const;

 protected:
  // starX: the left of the first star; lineSpace: of the description.
  // nameFirst: the clerk's name is drawn before the clerk's picture.
  CClerkBoard(int starX, int lineSpace, bool nameFirst)
      : m_nStarX(starX), m_nLineSpace(lineSpace), m_bNameFirst(nameFirst) {}

  // The clerk's refusal while something is under way: string 393 in the talk box.
  void Refuse();
  void CreateSounds();
  void CreateClerk();
  void CreatePanel();
  void ClearRows();
  // Fills row r with an offer of a name and a level.
  void FillRow(int r, int index, const std::string& name, int level);
  // The description of the offer of a row.
  virtual std::string DescriptionOf(int index) const = 0;

  // k offers drawn among candidates: with more than five, 1 to 5, else 1 to n;
  // each row a distinct candidate with a name, drawn until one fits. After a
  // bounded number of misses the remaining rows stay unused.
  void FillOffers(const std::vector<int>& candidates, const std::vector<std::string>& names,
                  const std::vector<int>& levels);

  POINT m_ptOrigin{80, 60};
  int m_nSelected = -1;
  stOfferRow m_aRow[kRows];
  C_DXButton m_btnAccept;
  C_DXButton m_btnCancel;
  C_DXSoundBuffer m_sndHover;
  C_DXSoundBuffer m_sndSelect;
  bool m_bSounds = false;

 private:
  int m_nStarX;
  int m_nLineSpace;
  bool m_bNameFirst;
  C_DXBitmap m_Clerk;
  C_DXStaticText m_ClerkName;
  C_DXTGA m_Speech;
  C_DXBitmap m_Frame;
  CStaticTextEX m_Description;
};
