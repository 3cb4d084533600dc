/*
 * Each Step spends one frame on one part of a click on the top screen. Both screens share the
 * phase counter, which returns to 0 when neither is on top.
 */
#include "support/CardScreenScript.h"

#include "engine/DialogList.h"
#include "screens/character/cards/MixCard.h"

namespace support {

bool CardScreenScript::Click() {
  switch (m_nPhase++ % 3) {
    case 0:
      m_Devices.Move(400, 300);
      return false;
    case 1:
      m_Devices.Press();
      return false;
    default:
      m_Devices.Release();
      return true;
  }
}

void CardScreenScript::Step() {
  C_BaseWnd* top = g_DialogList.GetTop();
  if (auto* mix = dynamic_cast<C_MixCard_UI*>(top)) {
    m_nLastMix = mix->GetProgress();
    // A click begun is finished; none begins after the limit.
    if ((m_nPhase % 3 != 0 || m_nLastMix <= m_nMixClickUntil) && Click()) m_aMixClick.push_back(m_nLastMix);
    return;
  }
  if (auto* appear = dynamic_cast<C_CardAppear_UI*>(top)) {
    m_nLastAppear = appear->GetProgress();
    if (Click()) m_aAppearClick.push_back(m_nLastAppear);
    return;
  }
  // A click cut short by its screen closing still gets its release, so the button is not left
  // down.
  if (m_nPhase % 3 != 0) m_Devices.Release();
  m_nPhase = 0;
}

}  // namespace support
