// The card side of a fighter: hand mapping and selection, attach slots, effect
// flags and the automatic card choice.
#include <algorithm>

#include "battle/screen/ServerDat.h"
#include "battle/widgets/FightNpc.h"
#include "data/TableRecords.h"
#include "data/ZR5Data.h"

namespace {

// Effects whose complete collection card takes no attach slot.
constexpr int kNoSlotEffects[] = {22, 25, 35, 36};
constexpr int kFightNpcCardsCollectionKind = 3;
// Kinds a card can have (0 to 4).
constexpr int kKinds = 5;
// The frame report of an ended animation: equal low and high words.
constexpr LPARAM kEndReport = 0x20002;
// The tint of effect 8 (COLORREF: red 97, green 130, blue 21) at level 169.
constexpr int kTintLevel = 169;
constexpr COLORREF kTintColour = 1409633;

}  // namespace

CCardData* CFightNpc::GetHandCard(int slot) {
  if (slot < 0 || slot >= kHandSlots || m_abHand[slot] >= kNoCard) return nullptr;
  return &m_aPool[m_abHand[slot]];
}

void CFightNpc::SetHandCard(int slot, CCardCalcData* card) { m_Hand.SetCard(slot, card); }

void CFightNpc::LayoutHand() {
  if (m_bRight) m_Hand.Layout();
}

void CFightNpc::TakeNextHand() { std::copy(std::begin(m_abNextHand), std::end(m_abNextHand), std::begin(m_abHand)); }

void CFightNpc::SetSelection(BYTE mask) {
  m_nSelectedCount = 0;
  for (int i = 0; i < kHandSlots; ++i) {
    m_Hand.SetSelected(i, (mask >> i) & 1);
    m_anSelected[i] = m_Hand.IsSelected(i);
    if (m_anSelected[i]) ++m_nSelectedCount;
  }
}

void CFightNpc::OnCardChosen(int slot) {
  if (!ChoosesCards()) return;
  UINT msg = MSG_FIGHT_CARD_CHOSEN;
  WPARAM w = static_cast<WPARAM>(m_nID);
  LPARAM l = slot;
  SendNotify(&msg, &w, &l);
  if (m_sndClick.IsReady()) {
    m_sndClick.Stop(FALSE);
    m_sndClick.Play(FALSE, FALSE);
  }
}

void CFightNpc::ReportAnimationEnd(int id) {
  UINT msg = MSG_IMAGELIST_EVENT;
  WPARAM w = static_cast<WPARAM>(id & 0xFFFF);
  LPARAM l = kEndReport;
  SendNotify(&msg, &w, &l);
}

// The kind whose cards in hand add up to the most attack and defence, and its last
// slot. A kind that no card of the hand has cannot win a tie against kind 0, so
// when kind 0 stays best with no kind-0 card the first slot holding a card is taken.
void CFightNpc::AutoSelectCard() {
  if (!ChoosesCards() || GetServerDatInt("Fight", "AutoSelectCard", 0) == 0) return;
  int total[kKinds] = {};
  int last[kKinds] = {-1, -1, -1, -1, -1};
  int best = 0;
  int first = -1;
  for (int slot = 0; slot < kHandSlots; ++slot) {
    const CCardData* card = GetHandCard(slot);
    if (!card) continue;
    const int k = card->GetKind();
    if (k < 0 || k >= kKinds) continue;
    if (first < 0) first = slot;
    total[k] += card->GetAttack() + card->GetDefence();
    last[k] = slot;
    if (total[k] > total[best]) best = k;
  }
  const int slot = last[best] >= 0 ? last[best] : first;
  if (slot >= 0) OnCardChosen(slot);
}

void CFightNpc::AddAttachCard(int effect, int experience, int value) {
  const auto& cards = g_ZR5Data.m_apCardInfor;
  int index = -1;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    if (cards[i] && cards[i]->m_nEffectIndex == effect) {
      index = static_cast<int>(i);
      break;
    }
  }
  if (index < 0) return;
  CCardData card;
  card.SetCard(index, 0);
  card.SetExperience(experience);
  if (card.GetLevel() == 1 && std::find(std::begin(kNoSlotEffects), std::end(kNoSlotEffects), effect) != std::end(kNoSlotEffects))
    return;
  for (int i = 0; i < kAttachSlots; ++i) {
    AttachSlot& slot = m_aAttach[i];
    if (slot.m_bActive) {
      if (slot.m_nEffect == effect) return;  // one slot per effect
      continue;
    }
    slot.m_bActive = 1;
    slot.m_nEffect = static_cast<SHORT>(effect);
    slot.m_nValue = static_cast<SHORT>(card.GetKind() == kFightNpcCardsCollectionKind && card.GetLevel() == 0 ? 0 : value);
    slot.m_nLevel = static_cast<SHORT>(card.GetLevel());
    m_aAttachCard[i].SetCard(&card, 0);
    // The card lives only for this call: the picture keeps no pointer to it.
    m_aAttachCard[i].SetCard(nullptr, 0);
    m_aAttachCard[i].Show(TRUE);
    return;
  }
}

void CFightNpc::RemoveAttach(int effect) {
  for (AttachSlot& slot : m_aAttach) {
    if (slot.m_bActive && slot.m_nEffect == effect) {
      slot.m_bActive = 0;
      return;
    }
  }
}

void CFightNpc::TickAttachSlots() {
  for (AttachSlot& slot : m_aAttach) {
    if (!slot.m_bActive) return;
    if (slot.m_nEffect != EFFECT_RAGE || slot.m_nLevel <= 0) continue;
    slot.m_nValue = static_cast<SHORT>(slot.m_nValue - 1);
    if (slot.m_nValue <= 0) slot.m_bActive = 0;
  }
}

int CFightNpc::GetAttachFlag(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_aEffectFlag.size()) return 0;
  return m_aEffectFlag[static_cast<std::size_t>(index)].m_nFlag;
}

void CFightNpc::SetAttachFlag(int index, int flag, int value) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_aEffectFlag.size()) return;
  EffectFlag& f = m_aEffectFlag[static_cast<std::size_t>(index)];
  if (f.m_nFlag == flag) return;
  if (index == EFFECT_STOP) {
    if (flag) {
      m_nBlinkTime = 0;
      m_aAnim[0].OrFlags(kDrawGrey);
    } else {
      m_aAnim[0].AndFlags(~kDrawGrey);
    }
  } else if (index == EFFECT_TINT) {
    if (flag) m_nBlinkTime = 0;
    for (C_DXTGA& anim : m_aAnim) {
      if (flag) {
        anim.OrFlags(kDrawTint);
        anim.SetLevel(kTintLevel);
        anim.SetTint(kTintColour);
      } else {
        anim.AndFlags(~kDrawTint);
      }
    }
  }
  f.m_nFlag = flag;
  f.m_nValue = value;
}

BOOL CFightNpc::HasInListA(int key) const {
  return std::find(m_aiListA.begin(), m_aiListA.end(), key) != m_aiListA.end();
}

BOOL CFightNpc::HasInListB(int key) const {
  return std::find(m_aiListB.begin(), m_aiListB.end(), key) != m_aiListB.end();
}
