// CMonsterTalkDlg: the small modal screen of a monster card's encounter. It plays
// a noise animation, then the card's own animation (chosen by the card's level
// from the monster list "flc.inf"), then a closing noise animation, framed by a
// picture and a caption, and ends by itself.
//
// "flc.inf" (in the monster folder) holds sections "flc_0", "flc_1" ... read in
// order up to the first that is missing; each has the card number "id", the three
// animation names "flc0" (levels below 30), "flc1" (below 60) and "flc2", and three
// texts under keys named by program texts 265, 266 and 267 (the first is shown).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "ui/StaticTextEX.h"
#include "ui/UIDialog.h"

class CMonsterTalkDlg : public CDXDialog {
 public:
  static constexpr const char* kFolder = "uidata\\pvd\\risk_ui\\monster";
  static constexpr const char* kListFile = "flc.inf";

  // One section of the monster list.
  struct MonsterFlc {
    int nId = -1;
    std::string astrFlc[3];
    std::string astrText[3];
  };

  CMonsterTalkDlg();
  ~CMonsterTalkDlg() override;

  using CDXDialog::Create;
  // Builds the screen for card `cardIndex` of the player's cards; FALSE when the card
  // is not a monster card, the list names no animation for it, or the screen is
  // suppressed.
  virtual BOOL Create(int cardIndex, int id, C_BaseWnd* notify, int x, int y);
  // Steps the noise, the card's animation and the closing noise; ends with 0.
  void Update(int* pElapsedMs) override;
  int Draw() override;
  int DoModal() override { return C_DXDialog::DoModal(); }
  // While an object is set the screen builds and steps none of its pictures.
  virtual void SetSuppress(const void* object) { m_pSuppress = object; }

  // The sections of the list, in order.
  static std::vector<MonsterFlc> ReadMonsterList();

  int GetState() const { return m_nState; }
  C_DXFlic* GetCardAnimation() const { return m_pCardFlc.get(); }
  C_DXFlic* GetNoise() const { return m_pNoise.get(); }
  C_DXFlic* GetNoiseEnd() const { return m_pNoiseEnd.get(); }
  CStaticTextEX* GetText() const { return m_pText.get(); }
  C_DXBitmap* GetFrame() const { return m_pFrame.get(); }

 private:
  void Build(const std::string& animation, const std::string& caption);
  // Moves to the next animation when the current one has ended.
  void Step(C_DXFlic& current, C_DXFlic* next, int* pElapsedMs);

  const void* m_pSuppress = nullptr;
  int m_nState = 0;
  std::unique_ptr<CStaticTextEX> m_pText;
  std::unique_ptr<C_DXBitmap> m_pFrame;
  std::unique_ptr<C_DXFlic> m_pCardFlc;
  std::unique_ptr<C_DXFlic> m_pNoise;
  std::unique_ptr<C_DXFlic> m_pNoiseEnd;
};
