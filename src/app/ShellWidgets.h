// Three small pieces of the shell, each complete in itself: a fixed-size command
// queue (CCommandCenter), a modal animation of money gained (CMoneyMotion) and a
// number label that counts from one value to another over time (CNumberAct).
#pragma once

#include <memory>
#include <string>

#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "ui/UIDialog.h"

class C_DXSoundBuffer;

// Pending commands run in slot order and then move to the finished table; the
// centre owns every command it keeps.
class CCommandCenter {
 public:
  // Any command: what it does is its own business.
  class Command {
   public:
    virtual ~Command() = default;
  };
  static constexpr int kSlots = 100;

  CCommandCenter();
  virtual ~CCommandCenter();
  CCommandCenter(const CCommandCenter&) = delete;
  CCommandCenter& operator=(const CCommandCenter&) = delete;

  int Init();
  // Takes the command into the first free pending slot; 0 (the command stays the
  // caller's) when all are taken.
  BOOL Add(Command* command);
  int Run();

  BOOL m_abDone[kSlots] = {};
  Command* m_apPending[kSlots] = {};
  Command* m_apFinished[kSlots] = {};

 private:
  void Execute(Command* command);
  BOOL AddFinished(Command* command);
};

class CMoneyMotion : public CDXDialog {
 public:
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  // Plays the animation of that amount of money, then shows the closing message;
  // the modal result (0).
  virtual int Play(int amount);

  BOOL m_bDone = FALSE;
  std::string m_strText;
  C_DXTGA m_tgaLevel;    // the money animation, one of four sizes
  C_DXTGA m_tgaOverlay;  // the overlay
};

class CNumberAct : public C_BaseWnd {
 public:
  CNumberAct();
  ~CNumberAct() override;

  BOOL MoveTo(int x, int y, BOOL bRedraw) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnLButtonDown(UINT*, POINT*) override {}
  void OnLButtonUp(UINT*, POINT*) override {}
  void OnMouseMove(UINT*, POINT*) override {}
  virtual int CreateNumber(int id, C_BaseWnd* notify, int x, int y, int width, int height, int value, int delta,
                           BOOL bIncrease);
  virtual int GetID() const { return m_nID; }

  void SetValues(int start, int delta, BOOL bIncrease);
  // A time of 0 or less is refused (the rate divides by it): nothing changes.
  int SetDuration(int ms);
  void Start() { m_bRunning = TRUE; }
  void SetFont(const char* face, int weight, int height, int width, COLORREF colour);
  void SetAlign(int flags);

  BOOL m_bIncrease = TRUE;
  RECT m_rcText{0, 0, 0, 0};
  int m_nValue = 0;
  int m_nDelta = 0;
  C_DXStaticText m_text;
  std::unique_ptr<C_DXSoundBuffer> m_pTick;
  int m_nTimeLeft = 0;
  BOOL m_bRunning = FALSE;
  float m_fRate = 1.0f;  // units per millisecond
  int m_nTarget = 0;

 private:
  void Step(unsigned ms);
  void ShowValue(int value);
};
