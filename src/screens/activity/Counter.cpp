#include "screens/activity/Counter.h"

#include <algorithm>

#include "services/Board.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"

int CCounter::s_nPayStep = 0;

namespace {

constexpr POINT kCounterOrigin{280, 160};
constexpr POINT kCounterRatingAt{280, 70};
constexpr int kCounterWheelWidth = 14;
constexpr int kCounterPlace[CCounter::kWheels] = {1, 10, 100, 1000, 10000};
constexpr int kCounterStepsPerUnit = 3;
constexpr int kCounterMoneyLimit = 9999999;

void RefreshBoardStatus() {
  if (g_pMainProc) g_pMainProc->UpdateStatus();
}

}  // namespace

CCounter::CCounter() = default;

CCounter::~CCounter() {
  m_sndCoin.Stop(FALSE);
  if (m_pSlotSound) m_pSlotSound->Stop(FALSE);
}

const char* CCounter::RatingFile(int amount) {
  if (amount <= 1000) return "uidata\\pvd\\comm_dialog\\lv1.TGL";
  if (amount <= 2400) return "uidata\\pvd\\comm_dialog\\lv2.TGL";
  if (amount <= 3500) return "uidata\\pvd\\comm_dialog\\lv3.TGL";
  return "uidata\\pvd\\comm_dialog\\lv4.TGL";
}

BOOL CCounter::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  m_nDelay = 500;
  m_nRemain = 0;
  m_nStep = 5;
  m_bmpPanel.CreateKeyed(kPanel, kCounterOrigin.x, kCounterOrigin.y);
  for (int w = 0; w < kWheels; ++w) {
    m_abmpWheel[w].Create(kDigits, kWheelX[w], kWheelTop, FALSE);
    const RECT window{kWheelX[w], kWheelTop, kWheelX[w] + kCounterWheelWidth, kWheelTop + kDigitHeight};
    m_abmpWheel[w].SetArea(&window);
  }
  if (m_sndCoin.Init(0, &g_DXSound, this)) {
    m_sndCoin.LoadSound("sound\\yuanbao.wav", 0);
    m_sndCoin.SetVolumePtr(&g_docGame.m_nSoundVolume);
    m_sndCoin.Pause();
  }
  if (!m_pSlotSound) m_pSlotSound = std::make_unique<C_DXSoundBuffer>();
  m_pSlotSound->Init(0, &g_DXSound, this);
  m_pSlotSound->LoadSound("sound\\laohuji.wav", 0);
  m_pSlotSound->SetVolumePtr(&g_docGame.m_nSoundVolume);
  m_bFinished = 0;
  return 1;
}

// The strip stands so that an offset of d × 15 shows the digit d in the window;
// the window's clip keeps a strip beyond its ten digits (an amount of 100000 or
// more on the ten-thousands wheel) out of sight.
void CCounter::ShowWheel(int wheel, int offset) { m_abmpWheel[wheel].MoveTo(kWheelX[wheel], kWheelTop - offset, TRUE); }

int CCounter::ShowAmount(int amount) {
  m_nAmount = amount;
  m_nStartMoney = g_MainNpc.GetMoney();
  m_anOffset[0] = amount % 10 * kDigitHeight;
  m_anOffset[1] = amount % 100 / 10 * kDigitHeight;
  m_anOffset[2] = amount % 1000 / 100 * kDigitHeight;
  m_anOffset[3] = amount % 10000 / 1000 * kDigitHeight;
  m_anOffset[4] = amount / 10000 * kDigitHeight;
  for (int w = 0; w < kWheels; ++w) {
    ShowWheel(w, m_anOffset[w]);
    m_abWheelDone[w] = 0;
  }
  m_nRemain = m_anOffset[0];
  m_bStarted = m_bAllDone = 0;
  m_Rating.Create(0, this, 0, 0);
  m_Rating.Load(RatingFile(amount), FALSE);
  m_Rating.MoveTo(kCounterRatingAt.x, kCounterRatingAt.y, FALSE);
  m_Rating.SetPlayFlags(0);
  m_Rating.Play();
  m_bRatingShown = 1;
  m_sndCoin.Play(TRUE, FALSE);
  return DoModal();
}

void CCounter::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (m_bFinished) {
    Finish(0);
    return;
  }
  // A rating that did not load ends at its first update, so that a missing file
  // cannot hold the counter for ever.
  if (m_bRatingShown && m_Rating.GetPlayState() != IMAGELIST_PLAYING) {
    if (m_sndCoin.IsPlaying()) m_sndCoin.Pause();
    m_bRatingShown = 0;
    if (m_pSlotSound) m_pSlotSound->Play(TRUE, FALSE);
  }
  if (m_bRatingShown) {
    m_Rating.Update(pElapsedMs);
    return;
  }
  if (!m_bStarted) {
    if (m_nDelay > 0) {
      m_nDelay -= pElapsedMs ? *pElapsedMs : 0;
      return;
    }
    m_bStarted = 1;
  }
  const int* notDone = std::find(std::begin(m_abWheelDone), std::end(m_abWheelDone), 0);
  if (notDone == std::end(m_abWheelDone)) return;
  const int w = static_cast<int>(notDone - std::begin(m_abWheelDone));
  if (m_nRemain > 0) {
    m_nRemain -= m_nStep;
    ShowWheel(w, m_nRemain);
    if (++s_nPayStep % kCounterStepsPerUnit == 0) {
      g_MainNpc.AddMoney(kCounterPlace[w]);
      RefreshBoardStatus();
    }
    return;
  }
  m_abWheelDone[w] = 1;
  s_nPayStep = 0;
  if (w + 1 < kWheels) {
    m_nRemain = m_anOffset[w + 1];
    return;
  }
  m_nRemain = 0;
  m_bAllDone = 1;
  Finish(0);
}

void CCounter::OnLButtonUp(UINT*, POINT*) {
  if (m_bFinished) return Finish(0);
  if (m_bRatingShown) return;
  if (!m_bStarted) {
    m_bStarted = 1;
    return;
  }
  if (m_bAllDone) return Finish(0);
  for (int w = 0; w < kWheels; ++w) ShowWheel(w, 0);
  m_bFinished = 1;
  if (m_pSlotSound) m_pSlotSound->Pause();
}

void CCounter::Finish(int code) {
  if (static_cast<long long>(g_MainNpc.GetMoney()) - m_nStartMoney != m_nAmount) {
    const long long money = static_cast<long long>(m_nStartMoney) + m_nAmount;
    g_MainNpc.SetMoney(static_cast<int>(std::clamp<long long>(money, 0, kCounterMoneyLimit)));
    RefreshBoardStatus();
  }
  EndDialog(code);
}

int CCounter::Draw() {
  CDXDialog::Draw();
  if (m_bRatingShown) {
    m_Rating.Draw();
    return 0;
  }
  m_bmpPanel.Draw();
  for (int w = kWheels - 1; w >= 0; --w) m_abmpWheel[w].Draw();
  return 0;
}
