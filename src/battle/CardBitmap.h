// The card picture widget of the battle screens. Until the battle screens are
// built this stands in with what the background loader asks of it: it takes the
// card to show and counts as loaded, and it keeps a log of the cards it was given.
// The battle screens replace this file pair with the real widget.
#pragma once

#include <vector>

#include "engine/BaseWnd.h"

class CCardCalcData;

class CCardBitmap : public C_BaseWnd {
 public:
  CCardBitmap() { m_nType = 8; }

  // Shows the card; the widget counts as created afterwards.
  BOOL SetCard(CCardCalcData* card, int flag);
  CCardCalcData* GetCard() const { return m_pCard; }

 private:
  CCardCalcData* m_pCard = nullptr;
};

// Stand-in record of the cards set, in order.
std::vector<CCardCalcData*>& CardBitmapLog();
