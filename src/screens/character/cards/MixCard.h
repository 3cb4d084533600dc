// The two short modal animations that announce a card the player receives.
//
// C_MixCard_UI: the pictures of two cards slide toward each other, each inside a
// looping animation, fading as they approach; when they meet the mixing hides
// itself, shows the resulting card with C_CardAppear_UI (mode 1) and ends. A click
// after the first 40 steps ends it at once, without the resulting card.
//
// C_CardAppear_UI: an animation rises on a dimmed screen; when it has played, the
// card picture, a name plate and a caption with the card's name appear. A click or
// key ends it once the card has been shown for a while. Mode 0 is a card gained
// without mixing, mode 1 the result of a mixing.
//
// Use: construct, SetCards / SetCard, Create(0, owner, 0, 0), DoModal, destroy. The
// cards belong to the caller and must outlive the run.
#pragma once

#include <string>
#include <vector>

#include "services/CardBitmap.h"
#include "engine/DXBitmap.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/UIDialog.h"

class CCardCalcData;

class C_MixCard_UI : public CDXDialog {
 public:
  static constexpr const char* kAnimation = "uidata\\pvd\\mixcard_ui\\card_disappear.TGL";
  static constexpr int kStepMs = 25;
  // Progress up to which a click does nothing.
  static constexpr int kClickProgress = 40;

  C_MixCard_UI();
  ~C_MixCard_UI() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  // Runs only when the three cards are set; 0 otherwise. Where no frames can run
  // (no main window), the run is only recorded.
  int DoModal() override;

  // The two cards that merge and the card they make; 0 (and nothing kept) when any
  // is null. Renders both cards' pictures into the snapshots.
  int SetCards(CCardCalcData* cardA, CCardCalcData* cardB, CCardCalcData* result);

  int GetProgress() const { return m_nProgress; }
  C_DXTGA& AnimationA() { return m_aniA; }
  C_DXTGA& AnimationB() { return m_aniB; }
  C_DXBitmap& SnapshotA() { return m_bmpA; }
  C_DXBitmap& SnapshotB() { return m_bmpB; }

 private:
  CCardCalcData* m_pCardA = nullptr;
  CCardCalcData* m_pCardB = nullptr;
  CCardCalcData* m_pResult = nullptr;
  C_DXTGA m_aniA;
  C_DXTGA m_aniB;
  int m_nProgress = 0;
  C_DXBitmap m_bmpA;
  C_DXBitmap m_bmpB;
  C_DXBitmap m_bmpShade;
  int m_nStepTimer = 0;
};

class C_CardAppear_UI : public CDXDialog {
 public:
  static constexpr const char* kAnimation = "uidata\\pvd\\mixcard_ui\\card_appear.TGL";
  static constexpr const char* kNamePlate = "uidata\\pvd\\mixcard_ui\\lit_namecard.TGL";
  static constexpr const char* kSound = "sound\\kapian01.wav";
  static constexpr int kStepMs = 25;
  // Progress up to which a click or key does nothing.
  static constexpr int kInputProgress = 1600;

  C_CardAppear_UI();
  ~C_CardAppear_UI() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  // Plays the card sound and runs, only when a card is set and its picture loaded;
  // 0 otherwise. Where no frames can run (no main window), the run is only recorded.
  int DoModal() override;

  // 0 for a null card; otherwise prepares the hidden picture, plate and caption
  // (mode 0 a new card, 1 a mixed one). 1.
  int SetCard(CCardCalcData* card, int mode);

  int GetProgress() const { return m_nProgress; }
  C_DXTGA& Animation() { return m_ani; }
  CCardBitmap& CardPicture() { return m_Card; }
  C_DXTGA& NamePlate() { return m_aniPlate; }
  C_DXStaticText& Caption() { return m_txtName; }

 private:
  CCardCalcData* m_pCard = nullptr;
  C_DXTGA m_ani;
  CCardBitmap m_Card;
  int m_nProgress = 0;
  int m_nStepTimer = 0;
  C_DXBitmap m_bmpShade;
  C_DXTGA m_aniPlate;
  C_DXStaticText m_txtName;
};

// The record of the runs asked for: "mix:<result card>" and "appear:<card>".
std::vector<std::string>& CardScreenLog();
