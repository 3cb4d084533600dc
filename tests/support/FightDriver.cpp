/*
 * Plays a battle against the rules engine through its callbacks. The engine's records arrive in
 * Receive, which stores them, notes whose turn it is to attack and prepares the replies. Replies
 * normally wait in a queue until Answer sends them after the engine's call has returned; in the
 * inside mode they go out from within the callback. Batches are also turned into trace rows,
 * stamped with the values of the AttackEnd that closes them.
 */
#include "support/FightDriver.h"

#include <ostream>

#include "data/RoleCalcData.h"

namespace support {

std::string ToString(const FightTraceRow& r) {
  return "{" + std::to_string(r.time) + ", " + std::to_string(r.actor) + ", " + std::to_string(r.action) + ", " +
         std::to_string(r.detail) + ", {" + std::to_string(r.change[0]) + ", " + std::to_string(r.change[1]) +
         "}, " + std::to_string(r.critical) + ", {" + std::to_string(r.shield[0]) + ", " +
         std::to_string(r.shield[1]) + "}, {" + std::to_string(r.hp[0]) + ", " + std::to_string(r.hp[1]) + "}, " +
         std::to_string(r.result) + "}";
}

void PrintTo(const FightTraceRow& row, std::ostream* os) { *os << ToString(row); }

FightScreenDriver::FightScreenDriver(CFightManager& engine) : m_Engine(engine) {
  // The engine is given this object's address as context, so the driver must stay alive and in
  // place while the engine can still call back.
  m_Engine.SetOutputCallback(&FightScreenDriver::OnOutput, this);
  m_Engine.SetEndCallback(&FightScreenDriver::OnEnd);
}

void FightScreenDriver::OnOutput(const BYTE* record, int size, void* context, CNPCBaseData* target) {
  auto* self = static_cast<FightScreenDriver*>(context);
  // The engine names the receiver by its role, and any role other than side 0's counts as side 1.
  const int side = self->m_Engine.Role(0) == target ? 0 : 1;
  self->Receive(side, FightBytes(record, record + size));
}

void FightScreenDriver::OnEnd(void* context, int result0, int result1) {
  auto* self = static_cast<FightScreenDriver*>(context);
  self->m_bEnded = true;
  self->m_anResult[0] = result0;
  self->m_anResult[1] = result1;
}

// The Answer before the loop sends the replies to the opening records before the first frame. A
// return value equal to maxFrames may mean that the battle did not end, so check Ended. The end
// flag is not cleared here, so one driver serves one battle.
int FightScreenDriver::Run(int frameMs, int maxFrames) {
  m_Engine.Start();
  Answer();
  int frames = 0;
  while (!m_bEnded && frames < maxFrames) {
    Step(frameMs);
    ++frames;
  }
  return frames;
}

void FightScreenDriver::Step(int frameMs) {
  m_Engine.Update(frameMs);
  Answer();
}

void FightScreenDriver::Send(int side, const FightBytes& record) {
  m_Engine.OnCommand(side, record.data(), record.size());
}

void FightScreenDriver::Answer() {
  std::vector<std::pair<int, FightBytes>> answers;
  // Sending can make the engine call Receive, which adds to m_aAnswers. The swap keeps that from
  // disturbing the loop; replies added meanwhile wait for the next Answer.
  answers.swap(m_aAnswers);
  for (const auto& [side, record] : answers) Send(side, record);
  // A side that may attack tries again every frame until one of its plays goes through.
  for (int side = 0; side < 2; ++side)
    if (m_bPlays && m_abMayAttack[side]) PlayFirstCard(side);
}

void FightScreenDriver::Receive(int side, const FightBytes& record) {
  m_aRecords[side].push_back(record);
  FIGHTCOMMAND h;
  if (!ReadFightHeader(record.data(), record.size(), h)) return;
  std::vector<std::pair<int, FightBytes>> answers;
  if (h.m_nType == FIGHTCOMMAND_TYPE_SetData) {
    answers.emplace_back(side, FightValueCommand{FIGHTCOMMAND_TYPE_EndWait, static_cast<SHORT>(side), 0}.Write());
  } else if (h.m_nType == FIGHTCOMMAND_TYPE_Batch) {
    std::vector<FightBytes> inner;
    // Both screens may be sent the same action, so only one is traced: side 0's, or side 1's when
    // side 0 has no player.
    const bool firstScreen = side == 0 || !m_Engine.IsPlayerSide(0);
    if (!ReadFightBatch(record.data(), record.size(), inner)) inner.clear();
    if (firstScreen) TraceBatch(inner);
    answers.emplace_back(side, FightValueCommand{FIGHTCOMMAND_TYPE_ActionDone, static_cast<SHORT>(side), 0}.Write());
    // Only the first record counts: a batch that opens with this side's own BeginAttack means its
    // play went through, so it stops trying.
    if (FightBeginAttack b; !inner.empty() && b.Read(inner[0].data(), inner[0].size()) && b.m_nFighter == side)
      m_abMayAttack[side] = false;
  } else if (h.m_nType == FIGHTCOMMAND_TYPE_CanAttack && h.m_nFighter == side) {
    // Every screen hears of the other side's turn too; only its own lets it play.
    m_abMayAttack[side] = true;
  }
  // Sent last, after the turn flags are set, because an inside answer can lead back into Receive
  // before this call returns.
  for (auto& a : answers) {
    if (m_bAnswerInside)
      Send(a.first, a.second);
    else
      m_aAnswers.push_back(std::move(a));
  }
}

void FightScreenDriver::TraceBatch(const std::vector<FightBytes>& records) {
  FightAttackEnd end;
  bool ended = false;
  // The end is looked for first, since its values go into rows built from records before it; with
  // several, the last one counts.
  for (const FightBytes& r : records)
    if (FightAttackEnd e; e.Read(r.data(), r.size())) end = e, ended = true;
  std::vector<FightTraceRow> rows;
  for (const FightBytes& r : records) {
    CFightCommand_AttackAction a;
    if (!a.Read(r.data(), r.size())) continue;
    FightTraceRow row;
    row.actor = a.m_nFighter & 1;
    row.action = a.m_byCode;
    row.detail = a.m_byDetail;
    // Changes are stored by side, not by actor: for actor 1 with other -30, own 5 and poison -2,
    // change becomes {-30, 3}.
    row.change[1 - row.actor] = a.m_nOtherHP;
    row.change[row.actor] = a.m_nOwnHP + a.m_nPoison;
    row.critical = a.m_byCritical;
    rows.push_back(row);
  }
  // A batch without an AttackEnd leaves no trace, even if it holds actions.
  if (!ended) return;
  if (rows.empty()) rows.push_back(FightTraceRow{0, end.m_nFighter & 1});
  const int a = end.m_nFighter & 1;
  // All rows of a batch get the same closing values, so hp is the state after the whole batch, not
  // after the single action.
  for (FightTraceRow& row : rows) {
    row.time = static_cast<int>(m_Engine.GetTimeUsed());
    row.hp[a] = end.m_nHP;
    row.hp[1 - a] = end.m_nOtherHP;
    row.shield[a] = end.m_nShield;
    row.shield[1 - a] = end.m_nOtherShield;
    // The result is told from the ending side's view, so side 1's is mirrored to side 0's; 0 stays
    // as it is.
    row.result = a == 0 || end.m_byResult == 0 ? end.m_byResult : MirrorFightResult(end.m_byResult);
    m_aTrace.push_back(row);
  }
}

// The first hand card that can attack: not a collection card, with some attack
// (a slot past the deck holds the empty card, which may have some); with none, the
// first card, to draw a new hand. It is selected unless it is already, then played.
void FightScreenDriver::PlayFirstCard(int side) {
  auto* role = dynamic_cast<CRoleCalcData*>(m_Engine.Role(side));
  if (!role) return;
  int slot = 0;
  // Counting down lets the lowest fitting slot win: if 1 and 3 fit, slot becomes 3 and then 1.
  for (int i = CFightSide::HAND - 1; i >= 0; --i) {
    const CCardCalcData& card = *role->GetSlotCard(i);
    if (card.GetKind() != 3 && card.GetAttack() > 0) slot = i;
  }
  if (!m_Engine.Side(side).m_abSelected[slot])
    Send(side, FightValueCommand{FIGHTCOMMAND_TYPE_SelectCard, static_cast<SHORT>(side), slot}.Write());
  Send(side, FightValueCommand{FIGHTCOMMAND_TYPE_PlayCard, static_cast<SHORT>(side), FIGHT_PLAY_ATTACK}.Write());
}

std::vector<FightBytes> FightScreenDriver::RecordsOfType(int side, int type) const {
  std::vector<FightBytes> out;
  for (const FightBytes& r : m_aRecords[side & 1]) {
    FIGHTCOMMAND h;
    if (!ReadFightHeader(r.data(), r.size(), h)) continue;
    std::vector<FightBytes> inner;
    // A batch that opens gives its inner records and is not returned itself, even when Batch is
    // the type asked for. Only one level is opened.
    if (h.m_nType == FIGHTCOMMAND_TYPE_Batch && ReadFightBatch(r.data(), r.size(), inner)) {
      for (FightBytes& x : inner)
        if (ReadFightHeader(x.data(), x.size(), h) && h.m_nType == type) out.push_back(std::move(x));
    } else if (h.m_nType == type) {
      out.push_back(r);
    }
  }
  return out;
}

}  // namespace support
