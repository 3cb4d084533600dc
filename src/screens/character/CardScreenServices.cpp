/*
 * Replaces both card screens by entries in one shared log; an index of -1 means no card is set,
 * and DoModal then returns 0 without an entry.
 */
#include "screens/character/CardScreenServices.h"
#include "engine/CallLog.h"

#include "data/CardData.h"

std::vector<std::string>& CardScreenLog() {
  static std::vector<std::string> log;
  return log;
}

int C_MixCard_UI::SetCards(const CCardCalcData* oldCard, const CCardCalcData* added, const CCardCalcData* result) {
  if (!oldCard || !added || !result) return 0;
  // The old and added cards are merely tested for null; the result's index is kept.
  m_nResultIndex = result->GetCardIndex();
  return 1;
}

int C_MixCard_UI::DoModal() {
  if (m_nResultIndex < 0) return 0;
  RecordCall(CardScreenLog(), "mix:" + std::to_string(m_nResultIndex));
  return 1;
}

void C_CardAppear_UI::SetCard(const CCardCalcData* card, int) { m_nCardIndex = card ? card->GetCardIndex() : -1; }

int C_CardAppear_UI::DoModal() {
  if (m_nCardIndex < 0) return 0;
  RecordCall(CardScreenLog(), "appear:" + std::to_string(m_nCardIndex));
  return 1;
}
