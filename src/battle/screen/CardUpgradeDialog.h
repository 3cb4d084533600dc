// CCardUpgradeDialog: the modal list of the cards that rose in level in a battle,
// six to a page, each with its picture, its name and its level change. The battle's
// result screen fills it from the rewards' card entries and runs it before the
// battle screen closes; a click or Enter turns the page, and after the last page
// ends it, as Escape does at once.
#pragma once

#include <memory>
#include <vector>

#include "services/CardBitmap.h"
#include "engine/DXBitmap.h"
#include "engine/DXSound.h"
#include "engine/DXStaticText.h"
#include "ui/UIDialog.h"

class CCardUpgradeDialog : public CDXDialog {
 public:
  static constexpr int kRows = 6;

  CCardUpgradeDialog();
  ~CCardUpgradeDialog() override;

  // Builds the widgets and stands centred on the screen; x and y are not used. 1.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  // Shows the first page.
  void OnActivate() override;
  // Places the dialog and the rows of the page at (x, y).
  virtual void Layout(int x, int y);

  // A copy of the card with the levels it gained; nothing for no card or no level.
  void AddCard(CCardData* card, int levels);
  void ShowPage();
  // The next page, or the end after the last one.
  void NextPage();

  int GetCardCount() const { return static_cast<int>(m_apCard.size()); }

  C_DXBitmap m_bmpBackground;
  int m_nFirst = 0;
  CCardBitmap m_aCardBitmap[kRows];
  C_DXStaticText m_atxtLevel[kRows];
  C_DXStaticText m_atxtName[kRows];
  std::vector<std::unique_ptr<CCardData>> m_apCard;
  std::vector<int> m_anLevels;
  C_DXBitmap m_bmpTitle;
  C_DXSoundBuffer m_sndPage;

 private:
  bool m_abCardMade[kRows] = {};
};
