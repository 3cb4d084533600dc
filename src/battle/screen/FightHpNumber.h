// The floating hit-point numbers of the battle. CDXFight_HpNumber is one number:
// up to four animated digits rising from above a fighter, optionally over a burst,
// or a rising "miss" mark for a hit of 0. CDXFight_HpNumberList queues up to six
// numbers for one fighter and shows them one after another, each starting when the
// one before is half way through, then calls its end callback. The battle screen
// owns two lists and the digit pictures they show.
#pragma once

#include "engine/DXTGA.h"
#include "engine/Callback.h"

class CDXFight_HpNumber : public C_BaseWnd {
 public:
  static constexpr int kDigits = 4;
  static constexpr int kMaxShown = 9999;
  // The id of the ones digit's and the miss mark's frame reports.
  static constexpr int kReportID = 30;
  static constexpr unsigned kDigitFrameMs = 75;
  static constexpr const char* kBurstPicture = "Data\\trw\\Fight\\Hp_Number\\bownup.tgl";
  static constexpr const char* kMissPicture = "Data\\trw\\Fight\\Hp_Number\\miss.tgl";

  CDXFight_HpNumber();
  ~CDXFight_HpNumber() override;

  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;

  // Four digit sets, each the first of ten frame stores (digits 0 to 9), not owned:
  // sets 1 and 2 for gains and losses, 3 and 4 for styles 1 and 2.
  void SetDigitSets(CTgaData* set1, CTgaData* set2, CTgaData* set3, CTgaData* set4);
  void Set(int value, int style, int x, int y, BOOL bBurst);
  void Restart();
  BOOL IsPlaying();
  // The number has run half its course (or ended): the next may start.
  BOOL IsHalfWay();

  int GetValue() const { return m_nValue; }
  C_DXTGA& Digit(int i) { return m_aDigit[i]; }
  C_DXTGA& Burst() { return m_tgaBurst; }
  C_DXTGA& Miss() { return m_tgaMiss; }
  int GetDigitX(int i) const { return m_anDigitX[i]; }

 private:
  // The animation that tells how far the number is: the ones digit, or the miss mark.
  C_DXTGA& Lead() { return m_nValue == 0 ? m_tgaMiss : m_aDigit[kDigits - 1]; }

  C_DXTGA m_aDigit[kDigits];  // thousands, hundreds, tens, ones
  C_DXTGA m_tgaBurst;
  C_DXTGA m_tgaMiss;
  CTgaData* m_apDigitSet[kDigits] = {};
  int m_nValue = 0;
  int m_nStyle = 0;
  int m_bBurst = 0;
  int m_anDigitX[kDigits] = {};
};

class CDXFight_HpNumberList {
 public:
  static constexpr int kNumbers = 6;

  CDXFight_HpNumberList();
  virtual ~CDXFight_HpNumberList();
  CDXFight_HpNumberList(const CDXFight_HpNumberList&) = delete;
  CDXFight_HpNumberList& operator=(const CDXFight_HpNumberList&) = delete;

  virtual void Update(int* pElapsedMs);
  virtual void Draw();

  BOOL Create(int id, C_BaseWnd* notify);
  // The same digit sets for all six numbers.
  void SetDigitSets(CTgaData* set1, CTgaData* set2, CTgaData* set3, CTgaData* set4);
  // The callback run when the last number has ended; freed with the list when owned.
  void SetEndCallback(callback_base* callback, bool bOwned = true) { m_pEndCallback.reset(callback, bOwned); }
  // A number over a fighter's window; a seventh is ignored.
  void Add(int value, int style, C_BaseWnd* fighter, BOOL bBurst);
  void Clear();
  int Start();
  void ShowNext();

  int GetCount() const { return m_nCount; }
  int GetCurrent() const { return m_nCurrent; }
  BOOL IsPlaying() const { return m_bPlaying; }
  CDXFight_HpNumber& Number(int i) { return m_aNumber[i]; }

 private:
  CDXFight_HpNumber m_aNumber[kNumbers];
  owning_ptr<callback_base> m_pEndCallback;
  int m_nCurrent = 0;
  int m_nCount = 0;
  int m_bPlaying = 0;
};
