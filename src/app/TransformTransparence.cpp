#include "app/TransformTransparence.h"

#include "engine/DirectDraw.h"

void CTransform_Transparence::SetFade(C_DXBitmap* bitmap, int direction, int durationMs) {
  if (bitmap == nullptr || !bitmap->m_bCreated) return;
  m_pBitmap = bitmap;
  m_nDirection = direction;
  m_nDuration = durationMs;
  m_nElapsed = 0;
}

int CTransform_Transparence::StepFade() {
  if (m_nElapsed >= m_nDuration) return 0;
  // One step is a thirtieth of the length, in single precision as the levels
  // have always been counted (500 ms: the first step gives 29, not 30).
  float step = static_cast<float>(m_nDuration) * 0.033333335f;
  if (step == 0.0f) step = 1.0f;
  const int left = static_cast<int>(static_cast<float>(m_nDuration - m_nElapsed) / step);
  m_nLevel = m_nDirection == 1 ? kTopLevel - left : left;
  if (m_pBitmap && m_pBitmap->m_bCreated) m_pBitmap->Invalidate();
  return 1;
}

void CTransform_Transparence::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  CDXDialog::Update(pElapsedMs);
  AddElapsed(*pElapsedMs);
  if (!StepFade()) EndDialog(0);
}

int CTransform_Transparence::Draw() {
  CDXDialog::Draw();
  if (m_pBitmap && m_pBitmap->m_bCreated && g_lpDD && g_lpDD->GetBackBuffer())
    m_pBitmap->DrawAlpha(g_lpDD->GetBackDesc(), m_nLevel);
  return 0;
}
