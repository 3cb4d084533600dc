// C_PlayPropertyAnimation: the modal popup that shows the player's attribute
// changes one after another. Each queued change plays its picture (reputation up,
// money down, ...) with its sound near the middle of the screen, then its amount in
// large digits for 1500 ms; the popup ends itself when nothing is left. A click
// skips the playing picture or the shown number; keys do nothing.
//
// Use: construct, Create(0, notify window, 0, 0), AddProperty once per change in the
// order they are to show, DoModal, destroy. The notify window gets message 1000 when
// a number starts: wParam (kind << 16) | (amount & 0xFFFF), lParam 1 up / 0 down.
#pragma once

#include <string>
#include <vector>

#include "ui/UIDialog.h"

class C_DXTGA;

// The attributes the popup shows (one bit each).
enum property_ani : unsigned {
  PROPERTY_ANI_REPUTATION = 1,
  PROPERTY_ANI_CHARM = 2,
  PROPERTY_ANI_INTELLIGENCE = 4,
  PROPERTY_ANI_STAMINA = 8,
  PROPERTY_ANI_MONEY = 16,
  PROPERTY_ANI_FAVOUR = 32,
  PROPERTY_ANI_HITPOINTS = 64,
};

// One queued sound: played in turn through the shared property sound.
struct _soundfilename {
  BYTE bSkip = 0;
  std::string strFile;
};

class C_PlayPropertyAnimation : public CDXDialog {
 public:
  static constexpr UINT MSG_PROPERTY_SHOWN = 1000;
  static constexpr int kNumberMs = 1500;

  C_PlayPropertyAnimation();
  ~C_PlayPropertyAnimation() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override {}
  void OnRButtonUp(UINT* pFlags, POINT* pPoint) override { Skip(); }
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override { Skip(); }
  // Plays the first sound and runs the popup; always 0. Where no frames can run
  // (no main window), the run is only recorded.
  int DoModal() override;

  // Queues one change; false (and nothing queued, not even a sound) for a kind that
  // is not one of property_ani.
  bool AddProperty(unsigned kind, int up, int amount);
  // Plays the next queued sound on the shared property sound, when there is one.
  void PlayNextSound();
  // Draws the shown number onto the number layer.
  void DrawNumber();

  // What is queued, for the screens and tests that look.
  int GetQueuedAnimations() const { return static_cast<int>(m_aAnimation.size()); }
  int GetQueuedAmounts() const { return static_cast<int>(m_aAmount.size()); }
  C_DXTGA* GetCurrentAnimation() const { return m_pCurrent; }
  C_DXBitmap& GetNumberLayer() { return m_NumberLayer; }
  int GetCountdown() const { return m_nCountdown; }

  // The record of the runs: one entry per DoModal with the changes queued then.
  struct Item {
    unsigned kind;
    int up;
    int amount;
    bool operator==(const Item&) const = default;
  };

 private:
  // A click: the shown number ends, the playing picture jumps to its number.
  void Skip();
  bool NumberShowing() const { return m_aAnimation.size() < m_aAmount.size(); }

  std::vector<unsigned> m_aKind;
  std::vector<C_DXTGA*> m_aAnimation;  // owned, parallel to m_aKind
  std::vector<int> m_aUp;               // 1 increase, 0 decrease
  std::vector<int> m_aAmount;           // absolute amounts, parallel to m_aUp
  C_DXTGA* m_pCurrent = nullptr;        // owned once it has left the queue
  C_DXBitmap* m_pDigits = nullptr;      // owned
  C_DXBitmap m_Dim;                     // kept for a dim layer; not drawn
  int m_nCountdown = 0;
  C_DXBitmap m_NumberLayer;
  std::vector<_soundfilename> m_aSound;
};

std::vector<std::vector<C_PlayPropertyAnimation::Item>>& PropertyAnimationRuns();
// The sounds the popups played, in order (the newest 256).
std::vector<std::string>& PropertySoundsPlayed();
