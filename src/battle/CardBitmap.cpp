/*
 * SetCard stores the card and records it under a lock, then sets the created flag with release
 * ordering, after the card is in place.
 */
#include "battle/CardBitmap.h"
#include "engine/CallLog.h"

#include <mutex>

namespace {
std::mutex g_logLock;
}

std::vector<CCardCalcData*>& CardBitmapLog() {
  static std::vector<CCardCalcData*> log;
  return log;
}

BOOL CCardBitmap::SetCard(CCardCalcData* card, int) {
  m_pCard = card;
  {
    std::lock_guard<std::mutex> hold(g_logLock);
    RecordCall(CardBitmapLog(), card);
  }
  m_bCreated.store(1, std::memory_order_release);
  return TRUE;
}
