#include "support/SkillPopupScript.h"

#include "engine/DialogList.h"
#include "services/WorkSkillEffect.h"

namespace support {

void SkillPopupScript::Step() {
  auto* popup = dynamic_cast<C_Common_WorkSkill_UI_1*>(g_DialogList.GetTop());
  if (!popup) {
    m_nPhase = -1;
    return;
  }
  // A popup that has not risen yet after one that has is a new one, also when it
  // follows the other at once (in the same place of the stack).
  const bool unmoved = popup->GetSlideTime() == C_Common_WorkSkill_UI_1::kSlideMs;
  if (m_nPhase < 0 || (m_bMoved && unmoved)) {
    ++m_nIndex;
    m_nPhase = 0;
  }
  m_bMoved = !unmoved;
  if (popup->GetSlideTime() > 0) return;
  const int answer = m_nIndex < static_cast<int>(m_aAnswer.size()) ? m_aAnswer[m_nIndex] : -1;
  if (answer < 0 && popup->GetButtonMode()) {
    popup->EndDialog(-1);
    return;
  }
  POINT at{5, 5};
  for (const C_BaseWnd* child : popup->Children())
    if (answer >= 0 && child->GetType() == WNDTYPE_BUTTON && child->GetID() == answer)
      at = POINT{child->GetX() + child->m_nWidth / 2, child->GetY() + child->m_nHeight / 2};
  switch (m_nPhase++ % 4) {  // again, should a click miss
    case 0:
      m_Devices.Move(at.x, at.y);
      break;
    case 1:
      m_Devices.Press();
      break;
    case 2:
      m_Devices.Release();
      break;
    default:
      break;
  }
}

}  // namespace support
