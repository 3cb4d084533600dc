// The battle's result screen: the result animation and sound, the experience and
// money won as digits, the reward popups, then the card level-ups and the outcome
// bytes for the opener.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "battle/screen/CardUpgradeDialog.h"
#include "battle/screen/FightDialog2.h"
#include "battle/screen/ServerDat.h"
#include "data/GameDoc.h"
#include "data/ZR5Data.h"
#include "services/WorkSkillEffect.h"

namespace {

constexpr const char* kResultSoundLost = "Sound\\Fight\\shibai01.wav";
constexpr const char* kResultSoundEscaped = "Sound\\Fight\\taopao01.wav";
constexpr const char* kResultSoundWon = "Sound\\Fight\\shengli01.wav";
constexpr const char* kDigitFormat = "Data\\trw\\fight\\result\\number\\0%d.bmp";
constexpr const char* kZeroDigit = "Data\\trw\\fight\\result\\number\\00.bmp";
constexpr const char* kMoneyLabelLoss = "Data\\trw\\fight\\result\\money2.bmp";
constexpr const char* kMoneyLabelGain = "Data\\trw\\fight\\result\\money.bmp";
constexpr int kDigitX = 445, kDigitStep = 22, kExpRowY = 293, kMoneyRowY = 349;
constexpr int kMaxExpShown = 999, kMaxMoneyShown = 9999;
enum : int { POPUP_ITEM = 8, POPUP_ESCAPE_MONEY = 18, POPUP_SKILL_EXP = 33 };

void LoadResultZeroDigit(C_DXBitmap& bmp, int x, int y) {
  if (!bmp.Create(kZeroDigit, x, y, FALSE)) return;
  bmp.SetColorKey(0, 0, TRUE);
  bmp.Show(TRUE);
}

// A digit picture of the result rows; false when it did not load.
bool LoadResultDigit(C_DXBitmap& bmp, int digit, int x, int y) {
  char name[80];
  std::snprintf(name, sizeof name, kDigitFormat, digit);
  if (!bmp.Create(name, x, y, FALSE)) return false;
  bmp.SetColorKey(0, 0, TRUE);
  bmp.Show(TRUE);
  return true;
}

// The digits of a number from the left: the leading ones only as far as the number
// reaches them; the ones digit always gets a place. Returns the ones digit's x.
int ShowResultDigits(C_DXBitmap* digits, int places, int value, int y) {
  int x = kDigitX;
  int power = 1;
  for (int i = 1; i < places; ++i) power *= 10;
  for (int i = 0; i < places - 1; ++i, power /= 10) {
    if (value < power) continue;
    LoadResultDigit(digits[i], value / power % 10, x, y);
    x += kDigitStep;
  }
  return x;
}

}  // namespace

// ---------------------------------------------------------------------------
// The result screen

void CDXFightDialog2::ShowResultScreen() {
  if (GetServerDatInt("FIGHT", "ShowResultInfo", 1) == 0) {
    // Without the result screen there is no click to take the outcome: it is taken
    // here, so that the opener reads this battle's and not an earlier one's.
    TakeOutcome();
    EndDialog(m_nEndCode);
    return;
  }
  m_ResultPlayer.Stop();
  m_ResultPlayer.Play();
  if (g_DXSound.IsReady()) {
    const char* sound = m_nEndCode == FIGHT_RESULT_LOST      ? kResultSoundLost
                        : m_nEndCode == FIGHT_RESULT_ESCAPED ? kResultSoundEscaped
                                                             : kResultSoundWon;
    if (!m_sndEffect.IsReady()) m_sndEffect.Init(0, &g_DXSound, this);
    m_sndEffect.SetVolumePtr(&g_docGame.m_nSoundVolume);
    m_sndEffect.LoadSound(sound, 0);
    m_sndEffect.Play(FALSE, FALSE);
  }
  // An earlier battle's digits do not stay on this result screen.
  for (C_DXBitmap& digit : m_abmpExpDigit) digit.Show(FALSE);
  for (C_DXBitmap& digit : m_abmpMoneyDigit) digit.Show(FALSE);
  if (!m_pUpgrade) {
    LoadResultZeroDigit(m_abmpExpDigit[2], kDigitX, kExpRowY);
    LoadResultZeroDigit(m_abmpMoneyDigit[3], kDigitX, kMoneyRowY);
    SetState(STATE_RESULT, 0, 0);
    return;
  }
  const FightUpgrade up = *m_pUpgrade;
  const int work = m_anpcTwo[NPC_INDEX_SELF].m_nID;
  if (up.m_nItem >= 0) {
    int item = up.m_nItem;
    ShowWorkSkillEffect(POPUP_ITEM, &item, work, true, false);
  }
  int none = 0;
  if (up.m_nMoney > 0 && m_nEndCode == FIGHT_RESULT_ESCAPED)
    ShowWorkSkillEffect(POPUP_ESCAPE_MONEY, &none, work, true, false);
  if (up.m_bySkill33 != 0) ShowWorkSkillEffect(POPUP_SKILL_EXP, &none, work, true, false);
  SetState(STATE_RESULT, 0, 0);

  const int exp = std::min<int>(up.m_wExp, kMaxExpShown);
  int x = ShowResultDigits(m_abmpExpDigit, 3, exp, kExpRowY);
  LoadResultDigit(m_abmpExpDigit[2], exp % 10, x, kExpRowY);
  m_abmpExpDigit[2].Show(exp != 0);
  m_bmpExp.Show(exp != 0);

  const int money = up.m_nMoney;
  const int shown = std::min(std::abs(money), kMaxMoneyShown);
  if (m_bmpMoney.Create(money < 1 ? kMoneyLabelLoss : kMoneyLabelGain, m_bmpMoney.GetX(), m_bmpMoney.GetY(), FALSE))
    m_bmpMoney.SetColorKey(0, 0, TRUE);
  x = ShowResultDigits(m_abmpMoneyDigit, 4, shown, kMoneyRowY);
  if (!LoadResultDigit(m_abmpMoneyDigit[3], shown % 10, x, kMoneyRowY))
    LoadResultZeroDigit(m_abmpMoneyDigit[3], x, kMoneyRowY);
  m_abmpMoneyDigit[3].Show(money != 0);
  m_bmpMoney.Show(money != 0);
}

void CDXFightDialog2::ShowCardUpgrades() {
  if (!m_pUpgrade) return;
  const auto& table = g_ZR5Data.m_apCardInfor;
  if (!m_pUpgrade->m_aCard.empty()) {
    CCardUpgradeDialog dialog;
    for (const FightUpgrade::Card& entry : m_pUpgrade->m_aCard) {
      // An entry of a card the table does not hold shows nothing.
      if (entry.m_wCardIndex >= table.size()) continue;
      CCardData card;
      card.SetCard(entry.m_wCardIndex, 0);
      card.SetExperience(entry.m_wNewLevel * 100 + entry.m_wPercent);
      dialog.AddCard(&card, static_cast<int>(entry.m_wNewLevel) - static_cast<int>(entry.m_wOldLevel));
    }
    dialog.Create(0, this, 0, 0);
    dialog.DoModal();
  }
  TakeOutcome();
}

void CDXFightDialog2::TakeOutcome() {
  if (!m_pUpgrade) return;
  const FightUpgrade& up = *m_pUpgrade;
  const BYTE bytes[7] = {up.m_byLevelBefore, up.m_byLevelAfter,       up.m_byMaxHPGain, up.m_byReputationGain,
                         up.m_byStaminaGain, up.m_byIntelligenceGain, up.m_byCharmGain};
  std::copy(std::begin(bytes), std::end(bytes), m_abyOutcome);
}
