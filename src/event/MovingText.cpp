/*
 * Reveals a text bit by bit: SetText restarts it, Update adds a character once the current delay
 * has built up, and ShowAll completes it.
 */
#include "event/MovingText.h"

#include <algorithm>

void CMovingText::SetText(const std::string& text, int fastMs, int slowMs) {
  m_strText = text;
  m_nLength = static_cast<int>(text.size());
  m_nFastMs = fastMs;
  m_nSlowMs = slowMs;
  m_bFast = false;
  m_nElapsed = 0;
  m_nShown = 0;
  m_strShown.clear();
}

int CMovingText::Update(int ms) {
  if (m_nShown >= m_nLength) return 0;
  m_nElapsed += ms;
  if (m_nElapsed < (m_bFast ? m_nFastMs : m_nSlowMs)) return 1;
  m_nElapsed = 0;
  const bool doubleByte = static_cast<unsigned char>(m_strText[static_cast<std::size_t>(m_nShown)]) & 0x80;
  // A set high bit marks a two-byte character, which must not be split; the minimum stops a lone
  // lead byte from running past the end.
  m_nShown = std::min(m_nLength, m_nShown + (doubleByte ? 2 : 1));
  m_strShown = m_strText.substr(0, static_cast<std::size_t>(m_nShown));
  return 1;
}

void CMovingText::ShowAll() {
  m_nShown = m_nLength;
  m_strShown = m_strText;
}
