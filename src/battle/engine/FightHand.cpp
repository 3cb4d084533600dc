// The hand: selecting cards of one kind, the attack and defence a selection is
// worth, and playing it: the effects the cards start, their use counts and the
// new hand drawn from the deck.
#include <algorithm>

#include "battle/engine/FightManager.h"
#include "battle/engine/FightMath.h"
#include "data/RoleCalcData.h"
#include "platform/Rand.h"

namespace {

// Tries of the redraw "until it fits" before the first fitting position is taken.
constexpr int kMaxDraws = 1000;

// The multi-card bonus in tenths, by the number of cards selected.
constexpr int kMultiCardBonus[CFightSide::HAND + 1] = {10, 10, 11, 12, 13, 15};

bool Harmful(int effect) {
  return effect == 0 || effect == 2 || effect == 3 || effect == 6 || effect == 7 || effect == 8;
}

}  // namespace

bool CFightManager::HasOwnStandingEffect(int side, int effect) const {
  return m_aSide[side & 1].HasStandingEffect(effect) && !m_aSide[1 - (side & 1)].HasStandingEffect(effect);
}

void CFightManager::SelectCard(int slot, int side) {
  if (slot < 0 || slot >= CFightSide::HAND || !Player(side)) return;
  m_aSide[side].m_abSelected[slot] = !m_aSide[side].m_abSelected[slot];
  RecountSelection(side, slot);
}

void CFightManager::RecountSelection(int side, int slot) {
  CFightSide& sd = m_aSide[side];
  int lead = sd.m_abSelected[slot] ? slot : -1;
  for (int i = 0; i < CFightSide::HAND && lead < 0; ++i)
    if (sd.m_abSelected[i]) lead = i;
  if (lead >= 0) MatchLead(side, slot, lead);
  // An empty selection is shown too: the screen lowers the last card and stops
  // offering the play, which the engine would refuse.
  sd.m_nSelCount = sd.SelectedCount();
  ComputeSelection(side);
  EmitSelection(side);
}

// Keeps the selected (or, for a card chosen alone, every other) slot that matches
// the lead card's kind, up to the fire balls for kind 0.
void CFightManager::MatchLead(int side, int slot, int lead) {
  CRoleCalcData& player = *Player(side);
  CFightSide& sd = m_aSide[side];
  const int leadKind = player.GetSlotCard(lead)->GetKind();
  sd.m_nSelKind = leadKind;
  // A card chosen alone looks for partners among all the others; otherwise only the
  // cards already chosen are looked at again.
  const bool alone = sd.m_abSelected[slot] && sd.SelectedCount() == 1;
  int count = 1;
  for (int i = 0; i < CFightSide::HAND; ++i) {
    if (i == slot || !(alone || sd.m_abSelected[i])) continue;
    // A slot past the deck holds the empty card, which matches like any other.
    const bool match = leadKind != 3 && player.GetSlotCard(i)->GetKind() == leadKind;
    if (!match || (leadKind == 0 && count >= sd.m_byFireBalls)) {
      sd.m_abSelected[i] = false;
      continue;
    }
    sd.m_abSelected[i] = true;
    ++count;
  }
}

void CFightManager::ComputeSelection(int side) {
  CRoleCalcData& player = *Player(side);
  CFightSide& sd = m_aSide[side];
  const CFightSide& other = m_aSide[1 - side];
  long long attack = 0, defence = 0, plainAttack = 0, plainDefence = 0;
  int lastKind = 0;
  for (int i = 0; i < CFightSide::HAND; ++i) {
    if (!sd.m_abSelected[i]) continue;
    const CCardCalcData& card = *player.GetSlotCard(i);
    const int index = card.GetCardIndex();
    const bool weak = other.HasStandingEffect(59) && (index <= 3 || (index >= 6 && index <= 8));
    attack += weak ? 1 : card.GetAttack();
    defence += card.GetDefence();
    plainAttack += card.GetAttack();
    plainDefence += card.GetDefence();
    lastKind = card.GetKind();
  }
  if (other.HasStandingEffect(57) && lastKind == 0) attack /= 2;
  if (other.HasStandingEffect(64) && lastKind == 2) attack /= 2;
  if (Skill(side, 47)) defence += defence;
  if (float v = 0; sd.GetEffectValue(26, &v)) attack += fightmath::Trunc(static_cast<double>(attack) * v / 100);
  const int bonus = kMultiCardBonus[std::clamp(sd.SelectedCount(), 0, CFightSide::HAND)];
  for (long long* x : {&attack, &defence, &plainAttack, &plainDefence}) *x = *x * bonus / 10;
  if ((other.HasStandingEffect(54) && sd.m_nSelKind == 2) || (other.HasStandingEffect(69) && sd.m_nSelKind == 1))
    attack = 0;
  sd.m_bySelFlags = static_cast<BYTE>((plainAttack > attack ? 1 : 0) | (plainAttack < attack ? 2 : 0) |
                                      (plainDefence > defence ? 4 : 0) | (plainDefence < defence ? 8 : 0));
  sd.m_nSelAttack = fightmath::ToInt(attack);
  sd.m_nSelDefence = fightmath::ToInt(defence);
}

void CFightManager::EmitSelection(int side) {
  const CFightSide& sd = m_aSide[side];
  FightCardSelect sel;
  sel.m_nFighter = static_cast<SHORT>(side);
  for (int i = 0; i < CFightSide::HAND; ++i)
    if (sd.m_abSelected[i]) sel.m_byMask |= static_cast<BYTE>(1 << i);
  sel.m_nAttack = fightmath::ToShort(sd.m_nSelAttack);
  sel.m_nDefence = fightmath::ToShort(sd.m_nSelDefence);
  sel.m_byKind = static_cast<BYTE>(sd.m_nSelKind);
  sel.m_byFlags = sd.m_bySelFlags;
  Emit(sel.Write());
}

// ---------------------------------------------------------------------------
void CFightManager::PlayCards(int side, FightBeginAttack& begin) {
  CRoleCalcData& player = *Player(side);
  CFightSide& sd = m_aSide[side];
  bool blocked = false;
  for (int i = 0; i < CFightSide::HAND; ++i) {
    if (!sd.m_abSelected[i]) continue;
    begin.m_byMask |= static_cast<BYTE>(1 << i);
    const int pos = player.m_anFightSlot[i];
    const CCardCalcData card = *player.GetSlotCard(i);
    if (card.GetCardIndex() != 0 && pos >= 0 && pos < CFightSide::DECK)
      sd.m_awUseCount[pos] = fightmath::ToWord(sd.m_awUseCount[pos] + 1);
    if (CFightEffect* entry = sd.AddEffect(card)) ApplyPlayedEffect(side, entry, card, blocked);
    if (sd.m_nSelKind == 3) {
      begin.m_byEffect = static_cast<BYTE>(card.GetEffectIndex());
      begin.m_byLevel = static_cast<BYTE>(card.GetLevel());
      begin.m_byExpLow = static_cast<BYTE>(card.GetExp());
    }
  }
  const int o = 1 - side;
  if (blocked) {
    if (CFightEffectState* st = m_aSide[o].State(4)) *st = {};
    EmitAttach(o, o, 4, false, 0, -1);
  }
  const int played = sd.SelectedCount();
  if (sd.m_nSelKind == 3)
    sd.m_wExp = fightmath::ToWord(sd.m_wExp + 2);
  else if (played > 1)
    sd.m_wExp = fightmath::ToWord(sd.m_wExp + played);
  DrawHand(side);
  for (int i = 0; i < CFightSide::HAND; ++i) begin.m_abySlot[i] = static_cast<BYTE>(player.m_anFightSlot[i]);
  std::fill(std::begin(sd.m_abSelected), std::end(sd.m_abSelected), false);
}

void CFightManager::ApplyPlayedEffect(int side, CFightEffect* entry, const CCardCalcData& card, bool& blocked) {
  const int effect = entry->m_nEffect;
  const int carrier = entry->m_nCarrier;
  const int turns = entry->m_nTurns;
  CFightSide& c = m_aSide[carrier];
  CFightEffectState* state = c.State(effect);
  if (!state) return;
  CFightEffectState& st = *state;
  if (!(entry->m_nLevel == 0 && m_aSide[side].m_nSelKind == 3)) {
    float v = 0;
    c.GetEffectValue(effect, &v);
    st = {true, fightmath::ToInt(fightmath::Trunc(v)), side};
  }
  if (Harmful(effect) && c.IsUnder(4)) {
    // The ward stops the effect itself, not only its state: the entry goes too, so
    // that nothing reading the entries (attack, defence, meter, poison) sees it.
    st.m_bInForce = false;
    blocked = true;
    std::erase_if(m_apEffect, [entry](const auto& e) { return e.get() == entry; });
  }
  if (effect == 4) Purify(side);
  if (st.m_bInForce) EmitAttach(side, carrier, effect, true, card.GetExp(), turns);
}

// A played effect 4 takes the side's harmful effects 0, 2, 3 and 8 away, and is
// used up by each one it removes.
void CFightManager::Purify(int side) {
  CFightSide& sd = m_aSide[side];
  for (;;) {
    const auto it = std::find_if(m_apEffect.begin(), m_apEffect.end(), [side](const auto& e) {
      return e->m_nCarrier == side && (e->m_nEffect == 0 || e->m_nEffect == 2 || e->m_nEffect == 3 || e->m_nEffect == 8);
    });
    if (it == m_apEffect.end()) return;
    sd.RemoveEffect((*it)->m_nEffect);
    if (CFightEffectState* st = sd.State(4)) *st = {};
    EmitAttach(side, side, 4, false, 0, -1);
  }
}

// ---------------------------------------------------------------------------
void CFightManager::DrawHand(int side) {
  CRoleCalcData& player = *Player(side);
  CFightSide& sd = m_aSide[side];
  int* slot = player.m_anFightSlot;
  if (float v = 0; sd.GetEffectValue(21, &v)) {
    int best = -1;
    for (int p = 0; p < CFightSide::DECK; ++p) {
      const CCardCalcData& card = *player.GetDeckCard(p);
      if (card.GetKind() != 3 && (best < 0 || card.GetAttack() > player.GetDeckCard(best)->GetAttack())) best = p;
    }
    if (best >= 0) {
      std::fill(slot, slot + CFightSide::HAND, best);
      return;
    }
  }
  int draw = sd.SelectedCount();
  if (sd.IsUnder(21)) {
    *sd.State(21) = {};
    EmitAttach(side, side, 21, false, 0, -1);
    draw = CFightSide::HAND;
  } else {
    // The played cards move to the front; the others keep their order behind them.
    for (int i = CFightSide::HAND - 1; i >= 1; --i) {
      if (!sd.m_abSelected[i]) continue;
      int j = i - 1;
      while (j >= 0 && sd.m_abSelected[j]) --j;
      if (j < 0) break;
      std::swap(sd.m_abSelected[i], sd.m_abSelected[j]);
      std::swap(slot[i], slot[j]);
    }
  }
  int before[CFightSide::HAND];
  std::copy(slot, slot + CFightSide::HAND, before);
  std::vector<int> drawn;
  for (int i = 0; i < draw; ++i) {
    slot[i] = DrawPosition(side, before, drawn);
    drawn.push_back(slot[i]);
  }
}

// A deck position for one slot of the new hand: none of the hand's old positions,
// no kind-3 card used already, none drawn before it in this play.
int CFightManager::DrawPosition(int side, const int (&before)[CFightSide::HAND], const std::vector<int>& drawn) {
  const int deckSize = static_cast<int>(Player(side)->m_aDeck.size());
  const int n = std::clamp(2 * deckSize, 15, 30);
  plat::rand();
  for (int i = 0; i < kMaxDraws; ++i)
    if (const int pos = plat::rand() % n; PositionFits(side, pos, before, drawn)) return pos;
  for (int pos = 0; pos < n; ++pos)
    if (PositionFits(side, pos, before, drawn)) return pos;
  return deckSize;  // past the deck: an empty slot
}

bool CFightManager::PositionFits(int side, int pos, const int (&before)[CFightSide::HAND],
                                 const std::vector<int>& drawn) {
  if (std::find(std::begin(before), std::end(before), pos) != std::end(before)) return false;
  if (std::find(drawn.begin(), drawn.end(), pos) != drawn.end()) return false;
  return !(Player(side)->GetDeckCard(pos)->GetKind() == 3 && m_aSide[side].m_awUseCount[pos] > 0);
}
