// The engine's life: set-up, the opening record, the frame step with its pauses,
// waits and time limit, the commands of the screens, and the batches it emits.
#include "battle/engine/FightManager.h"

#include <algorithm>
#include <climits>

#include "battle/engine/FightMath.h"
#include "data/MainNpcData.h"
#include "data/NpcData.h"
#include "data/RoleCalcData.h"
#include "data/ZR5Data.h"
#include "platform/Rand.h"

namespace {

// How long the opening pause set by Setup lasts unless OnEndWait lifts it sooner.
constexpr DWORD kPauseMs = 3000;
constexpr DWORD kWaitMs = 10000;
// The meter time one charge command is worth in OnPlayCard, and the price a remote side pays for
// it out of its credit.
constexpr int kChargeMs = 40;
constexpr int kMaxFrameMs = INT_MAX / 2;

}  // namespace

// Marks the engine busy for the length of a call; the outermost one runs the
// commands that came in meanwhile once it is done.
class CFightManager::CallScope {
 public:
  explicit CallScope(CFightManager& m) : m_m(m) { ++m_m.m_nCallDepth; }
  ~CallScope() {
    // The commands are drained while the depth is still 1. One that arrives from a callback during
    // the drain is therefore deferred again and taken up by the same loop, instead of running
    // inside another command.
    if (m_m.m_nCallDepth == 1) m_m.DrainCommands();
    --m_m.m_nCallDepth;
  }

 private:
  CFightManager& m_m;
};

CFightManager::CFightManager() {
  m_aSide[0].Reset(0, this);
  m_aSide[1].Reset(1, this);
}

CFightManager::~CFightManager() = default;

// Gives null for a computer side, for an empty one and for a role that claims experience levels
// but has no card data; Setup refuses the last. The mask keeps the index at 0 or 1.
CRoleCalcData* CFightManager::Player(int s) const {
  CNPCBaseData* role = m_apRole[s & 1];
  return role && role->IsExpLevel() ? dynamic_cast<CRoleCalcData*>(role) : nullptr;
}

// Null for a player side, and also for a computer role of another class, so callers have to test
// the result.
CMonsterCalcData* CFightManager::Monster(int s) const {
  CNPCBaseData* role = m_apRole[s & 1];
  return role && !role->IsExpLevel() ? dynamic_cast<CMonsterCalcData*>(role) : nullptr;
}

bool CFightManager::IsPlayerSide(int s) const { return m_apRole[s & 1] && m_apRole[s & 1]->IsExpLevel(); }

bool CFightManager::IsSpecial(int s) const {
  const CNPCBaseData* role = m_apRole[s & 1];
  const auto* npc = role && !role->IsExpLevel() ? dynamic_cast<const CNpcData*>(role) : nullptr;
  return npc && npc->IsSpecial();
}

// The value is written in both cases, as 0 when the side lacks the skill. A computer side has no
// skills here.
bool CFightManager::Skill(int s, int skill, int* value) const {
  int v = 0;
  CRoleCalcData* player = Player(s);
  const bool has = player && player->GetWorkSkillValue(skill, &v);
  if (value) *value = has ? v : 0;
  return has;
}

bool CFightManager::AnyWaiting() const { return m_aSide[0].m_bWaiting || m_aSide[1].m_bWaiting; }

// Roll(80) succeeds for the remainders 0 to 79.
bool CFightManager::Roll(int percent) { return plat::rand() % 100 < percent; }

// The context is shared: OnBattleEnd hands the same pointer to the end callback.
void CFightManager::SetOutputCallback(OutputFn fn, void* context) {
  m_pfnOutput = fn;
  m_pContext = context;
}

// ---------------------------------------------------------------------------
BOOL CFightManager::Setup(CNPCBaseData* role0, CNPCBaseData* role1, int timeLimitMs) {
  // Refused from inside a callback, because the call still running holds references to the roles,
  // sides and effects that would be replaced here.
  if (m_nCallDepth > 0) return FALSE;
  m_nDuelSide = m_nDuelOutcome = -1;
  m_bPurchase = false;
  m_apEffect.clear();
  m_aPending.clear();
  // Commands deferred in an earlier battle must not run in this one.
  m_aDeferred.clear();
  m_apRole[0] = role0;
  m_apRole[1] = role1;
  bool valid = role0 && role1 && role0->IsValid() && role1->IsValid();
  // A player side's hand and skills live in its role's card data.
  for (int s = 0; s < 2 && valid; ++s) valid = !IsPlayerSide(s) || Player(s);
  // Zero or a negative limit means none, and a special computer opponent lifts whatever limit was
  // given.
  m_dwTimeLimit = timeLimitMs <= 0 ? NO_LIMIT : static_cast<DWORD>(timeLimitMs);
  if (valid && !(IsPlayerSide(0) && IsPlayerSide(1))) {
    const int computer = IsPlayerSide(1) ? 0 : 1;
    if (IsSpecial(computer)) m_dwTimeLimit = NO_LIMIT;
  }
  // No side has acted yet; OnActionDone tests for this and grants no extra action before the first
  // Flush.
  m_nLastActor = -1;
  m_dwTimeUsed = 0;
  m_abRemote[0] = m_abRemote[1] = false;
  m_anChargeCredit[0] = m_anChargeCredit[1] = 0;
  m_aSide[0].Reset(0, this);
  m_aSide[1].Reset(1, this);
  m_bRunning = valid;
  if (!valid) {
    // After a failed set-up no role pointer is kept, so the side queries answer false or null and
    // Start and Update do nothing.
    m_apRole[0] = m_apRole[1] = nullptr;
    return FALSE;
  }
  // Only a battle with a computer side opens with the timed pause; two players are held by their
  // waiting flags alone.
  m_bPause = !(IsPlayerSide(0) && IsPlayerSide(1));
  for (int s = 0; s < 2; ++s) m_aSide[s].m_bWaiting = IsPlayerSide(s);
  // Set before the loop because SetupSide can only take it away: either side may forbid the escape
  // for the whole battle.
  m_bEscape = true;
  for (int s = 0; s < 2; ++s) SetupSide(s);
  return TRUE;
}

// Copies the role's values into the side, which the engine then works on until OnBattleEnd writes
// HP and MV back.
void CFightManager::SetupSide(int s) {
  CNPCBaseData& role = *m_apRole[s];
  CFightSide& side = m_aSide[s];
  // This has to precede the copy of the MV below. Under the old card rule a player side keeps the
  // MV its role brings along.
  if (!IsPlayerSide(s) || g_ZR5Data.m_bNewCardRule) role.SetCurMV(0);
  if (CRoleCalcData* player = Player(s)) {
    side.m_nShield = 0;
    // A hand that holds one deck position twice is drawn again, unless the slot's
    // card is card 0 in a deck of 29.
    for (int i = 0; i < CFightSide::HAND; ++i) {
      const int* slot = player->m_anFightSlot;
      const bool repeats = std::find(slot + i + 1, slot + CFightSide::HAND, slot[i]) != slot + CFightSide::HAND;
      if (repeats && !(player->GetSlotCard(i)->GetCardIndex() == 0 && player->m_aDeck.size() == 29))
        player->ShuffleSlots();
    }
    if (!player->CanWork()) m_bEscape = false;
  } else {
    // A maximum of 0 or 1 would make half 0, and the remainder by it below undefined.
    if (role.GetMaxHP() < 2) role.SetHP(200, 200);
    const int half = role.GetMaxHP() / 2;
    // With a maximum of 200 a special opponent starts with a shield of 100, any other with 0 to
    // 99.
    side.SetShield(IsSpecial(s) ? half : plat::rand() % half);
    if (IsSpecial(s)) m_bEscape = false;
  }
  side.m_nCurMV = static_cast<SHORT>(role.GetCurMV());
  side.m_nMaxMV = static_cast<SHORT>(role.GetMaxMV());
  side.m_nHP = role.GetCurHP();
  side.m_nMaxHP = role.GetMaxHP();
  side.m_nAttack = role.GetAttack();
  side.m_nDefence = role.GetDefence();
}

// ---------------------------------------------------------------------------
void CFightManager::Start() {
  if (!m_bRunning) return;
  CallScope scope(*this);
  FightSetData data;
  // The entries of both sides are built first, since skill 37 fills the meter that FillSetDataSide
  // then reports. They share one list, side 0's ahead of side 1's, and the counts tell where one
  // ends.
  for (int s = 0; s < 2; ++s) BuildStartEntries(s, data);
  for (int s = 0; s < 2; ++s) FillSetDataSide(s, data);
  data.m_nTimeLimit = m_dwTimeLimit == NO_LIMIT ? -1 : static_cast<int>(m_dwTimeLimit);
  Emit(data.Write());
}

void CFightManager::FillSetDataSide(int s, FightSetData& data) {
  const CNPCBaseData& role = *m_apRole[s];
  const CFightSide& side = m_aSide[s];
  data.m_abyPlayer[s] = IsPlayerSide(s) ? 1 : 0;
  data.m_astrName[s] = role.GetName();
  data.m_anLevel[s] = role.GetLevel();
  data.m_abyType[s] = static_cast<BYTE>(role.GetIndex());
  data.m_anHP[s] = side.m_nHP;
  data.m_anShield[s] = side.m_nShield;
  data.m_anMaxHP[s] = side.m_nMaxHP;
  data.m_anCurMV[s] = side.m_nCurMV;
  data.m_anMaxMV[s] = side.m_nMaxMV;
  data.m_anAttack[s] = fightmath::ToShort(side.m_nAttack);
  data.m_anDefence[s] = fightmath::ToShort(side.m_nDefence);
  data.m_abyEscape[s] = IsPlayerSide(s) && m_bEscape ? 1 : 0;
  CRoleCalcData* player = Player(s);
  if (!player) return;
  data.m_anMoney[s] = player->GetMoney();
  // All positions of the record are filled, also those past the end of a shorter deck.
  for (int p = 0; p < FightSetData::DECK; ++p) {
    const CCardCalcData& card = *player->GetDeckCard(p);
    data.m_aDeck[s][p] = {card.GetCardIndex(), card.m_dwExp};
  }
  const int deckSize = static_cast<int>(player->m_aDeck.size());
  for (int i = 0; i < FightSetData::SLOTS; ++i) {
    // Taken by reference: a correction changes the role's own hand, not just the record, so both
    // name the same card.
    int& slot = player->m_anFightSlot[i];
    // Side 0's hand is made to point inside the deck or just past it (empty).
    if (s == 0 && (slot < 0 || slot > deckSize)) slot = deckSize;
    data.m_abySlot[s][i] = static_cast<BYTE>(slot);
  }
}

void CFightManager::BuildStartEntries(int s, FightSetData& data) {
  const std::size_t before = data.m_aEntry.size();
  if (Player(s)) {
    AddPlayerEntries(s, data);
  } else if (const CMonsterCalcData* monster = Monster(s)) {
    const int effect = monster->GetCardEffect();
    // The standing effect is set for whatever effect the card carries, while the list below only
    // decides whether the screens get an entry for it.
    m_aSide[s].m_nStandingEffect = effect >= 0 ? effect : CFightSide::NO_EFFECT;
    const BYTE type = static_cast<BYTE>(monster->GetIndex());
    static constexpr int kShownEffects[] = {50, 52, 54, 55, 57, 58, 59, 64, 65};
    if (std::find(std::begin(kShownEffects), std::end(kShownEffects), effect) != std::end(kShownEffects))
      data.m_aEntry.push_back({type, 1, 0});
    // This is independent of the list above, so such a monster can have two entries, told apart by
    // their last value.
    if (monster->GetIndex() == 13 && effect != 69) data.m_aEntry.push_back({13, 1, 1});
  }
  // The count travels as one byte and is held to 255.
  data.m_abyEntryCount[s] = static_cast<BYTE>(std::min<std::size_t>(data.m_aEntry.size() - before, 255));
}

void CFightManager::AddPlayerEntries(int s, FightSetData& data) {
  const int o = 1 - s;
  int v = 0;
  const auto plain = [&](int skill) {
    if (Skill(s, skill, &v)) data.m_aEntry.push_back({static_cast<BYTE>(skill), 1, v});
  };
  // Skill 5 is shown only against a computer opponent.
  if (!IsPlayerSide(o)) plain(5);
  for (int skill : {9, 14, 24}) plain(skill);
  if (Skill(s, 25, &v)) AddAllyEntry(s, v, data);
  if (Skill(s, 37, &v)) {
    // The side starts with a full meter. Only the engine's copy is raised here; the role receives
    // it with the next OnBattleEnd.
    m_aSide[s].m_nCurMV = m_aSide[s].m_nMaxMV;
    data.m_aEntry.push_back({37, 1, v});
  }
  for (int skill : {40, 42, 44, 45, 46, 47}) plain(skill);
  // The entries below are rolled only against an opponent whose level is fixed.
  if (!m_apRole[o]->IsLevelFixed()) return;
  // A failed roll still makes an entry, with 0 in its second field, whereas skill 22 below adds
  // one only when its draw succeeds.
  if (Skill(s, 11, &v)) data.m_aEntry.push_back({11, static_cast<BYTE>(Roll(v)), v});
  if (Skill(s, 32, &v)) {
    // The dearer offer succeeds less often than the one at 70: a value of 90 has a 50 percent
    // chance, 70 has 70 percent, any other 30. A card worth 1000 costs 700 at a value of 70.
    const int chance = v == 90 ? 50 : v == 70 ? 70 : 30;
    const int price = fightmath::ToInt(static_cast<long long>(OpponentCardPrice(s)) * v / 100);
    // The roll is kept, because OnBattleMode accepts mode 32 only after it succeeded. The price is
    // worked out again there by the same formula, so the two must be changed together.
    m_bPurchase = Roll(chance);
    data.m_aEntry.push_back({32, static_cast<BYTE>(m_bPurchase), price});
  }
  if (Skill(s, 22, &v) && plat::rand() % 2 == 0) data.m_aEntry.push_back({22, 1, v});
}

// A summoned ally: one of the deck's kind-1 cards at random, and the character
// that carries that card.
void CFightManager::AddAllyEntry(int s, int value, FightSetData& data) {
  CRoleCalcData& player = *Player(s);
  const int npcCount = static_cast<int>(g_ZR5Data.m_apNpcInfor.size());
  std::vector<int> kind1;
  for (int p = 0; p < static_cast<int>(player.m_aDeck.size()); ++p)
    if (player.GetDeckCard(p)->GetKind() == 1) kind1.push_back(p);
  // One past the last character index stands for no ally. It stays when the deck has no kind-1
  // card or no character carries the chosen one.
  int entryValue = npcCount;
  if (!kind1.empty()) {
    const int pos = kind1[static_cast<std::size_t>(plat::rand()) % kind1.size()];
    const CCardCalcData& card = *player.GetDeckCard(pos);
    const int npc = g_ZR5Data.GetNpcIndexByCard(card.GetCardIndex());
    if (npc >= 0) {
      // The level goes into the upper 16 bits and the character into the lower: level 5 and index
      // 12 give 327692.
      entryValue = static_cast<int>((static_cast<DWORD>(card.GetLevel()) << 16) | static_cast<DWORD>(npc & 0xFFFF));
      const int effect = g_ZR5Data.m_apNpcInfor[static_cast<std::size_t>(npc)]->GetCardEffect(0);
      m_aSide[s].m_nAssistPos = pos;
      m_aSide[s].m_nStandingEffect = effect >= 0 ? effect : CFightSide::NO_EFFECT;
    }
  }
  (void)value;
  data.m_aEntry.push_back({25, 1, entryValue});
}

// The opponent's card at the opponent's level, as the card trade values it.
int CFightManager::OpponentCardPrice(int s) const {
  const CMonsterCalcData* monster = Monster(1 - s);
  if (!monster) return 0;
  CCardCalcData card;
  if (!card.SetCard(monster->GetCardIndex(), 0)) return 0;
  const int level = std::max(monster->GetLevel(), 0);
  // The level is split by 99, so 120 goes in as 21 and 1; a negative level has been raised to 0
  // first.
  card.SetLevel(level % 99, level / 99);
  return fightmath::ToInt(card.GetValue());
}

// ---------------------------------------------------------------------------
// Every player side's screen gets the record; the opening record names its receiver.
void CFightManager::Emit(const FightBytes& record) {
  if (!m_pfnOutput) return;
  FIGHTCOMMAND h;
  const bool opening = ReadFightHeader(record.data(), record.size(), h) && h.m_nType == FIGHTCOMMAND_TYPE_SetData;
  for (int s = 0; s < 2; ++s) {
    if (!IsPlayerSide(s)) continue;
    FightBytes copy = record;  // the receiver may change what it is given
    // The receiver's side number, low byte first, is written into its own copy, so the two screens
    // of a duel between players get different bytes.
    if (opening) copy[8] = static_cast<BYTE>(s), copy[9] = 0;
    m_pfnOutput(copy.data(), static_cast<int>(copy.size()), m_pContext, m_apRole[s]);
  }
}

void CFightManager::EmitValue(int type, int side, int value) { Emit(FightValueCommand{type, static_cast<SHORT>(side), value}.Write()); }

// Goes out at once, ahead of any records still held in m_aPending for the next Flush.
void CFightManager::EmitAttach(int cause, int carrier, int effect, bool inForce, DWORD cardExp, int turns) {
  CFightCommand_AttachAttrib a;
  a.m_wCause = static_cast<WORD>(cause);
  a.m_wCarrier = static_cast<WORD>(carrier);
  a.m_byEffect = static_cast<BYTE>(effect);
  a.m_dwInForce = inForce ? 1 : 0;
  a.m_dwCardExp = cardExp;
  a.m_nTurns = fightmath::ToShort(turns);
  Emit(a.Write());
}

// Sent without Flush, so no side starts waiting and OnBattleEnd is not run. The scope holds back
// commands a screen sends in reply until the record has gone to both.
void CFightManager::EmitEmptyAttackEnd() {
  CallScope scope(*this);
  Emit(FightAttackEnd{}.Write());
}

// Holds a record back until Flush sends everything queued for an action as one batch, in this
// order.
void CFightManager::Queue(FightBytes record) { m_aPending.push_back(std::move(record)); }

// Closes an action. Callers finish changing HP, MV and rewards first, because OnBattleEnd copies
// the sides into the roles at the end of this call.
void CFightManager::Flush(int side) {
  m_nLastActor = side;
  for (int s = 0; s < 2; ++s)
    if (IsPlayerSide(s)) m_aSide[s].m_bWaiting = true;
  std::vector<FightBytes> records;
  // The list is emptied before any callback runs, so a record queued from then on belongs to the
  // next batch.
  records.swap(m_aPending);
  // The wait that begins now gets its full time.
  m_dwTimer = 0;
  Emit(WriteFightBatch(records));
  FightAttackEnd last;
  bool ended = false;
  // If a batch holds several AttackEnd records the last one decides; without one the roles are
  // left as they were.
  for (const FightBytes& r : records)
    if (FightAttackEnd e; e.Read(r.data(), r.size())) last = e, ended = true;
  if (ended) OnBattleEnd(last);
}

// ---------------------------------------------------------------------------
void CFightManager::Update(int elapsedMs) {
  // A frame reported from inside a callback is dropped, not made up for later.
  if (!m_bRunning || m_nCallDepth > 0) return;
  CallScope scope(*this);
  // A player side's meter and freezes run at twice the frame time: a frame is
  // clamped so that this stays within an int.
  const DWORD t = static_cast<DWORD>(std::clamp(elapsedMs, 0, kMaxFrameMs));
  // A remote side earns charge time with the battle's time, a couple of charges at most.
  for (int s = 0; s < 2; ++s)
    if (m_abRemote[s])
      m_anChargeCredit[s] = static_cast<int>(std::min<DWORD>(m_anChargeCredit[s] + t, 2 * kChargeMs));
  // Pause and wait share one timer, and both return before the battle clock: time spent in them
  // does not count towards the limit. The frame that ends either does no more than that.
  if (m_bPause) {
    m_dwTimer += t;
    if (m_dwTimer >= kPauseMs) m_dwTimer = 0, m_bPause = false;
    return;
  }
  if (AnyWaiting()) {
    m_dwTimer += t;
    // A screen that never answers holds the battle this long.
    if (m_dwTimer > kWaitMs) m_aSide[0].m_bWaiting = m_aSide[1].m_bWaiting = false;
    return;
  }
  // An unsigned sum that wraps comes out smaller than before; the clock is then held just under
  // NO_LIMIT instead of starting again near 0.
  m_dwTimeUsed = m_dwTimeUsed + t < m_dwTimeUsed ? NO_LIMIT - 1 : m_dwTimeUsed + t;
  if (m_dwTimeLimit != NO_LIMIT && m_dwTimeUsed >= m_dwTimeLimit) {
    TimeUp();
    return;
  }
  // Side 0 steps first. If its attack ends the battle, side 1 must not act any more, hence the
  // test of m_bRunning in the loop.
  for (int s = 0; s < 2 && m_bRunning; ++s) SideStep(s, static_cast<int>(t));
}

void CFightManager::TimeUp() {
  FightAttackEnd end = MakeAttackEnd(0, FIGHT_RESULT_TIME_UP);
  QueueEnd(end);
  Flush(0);
}

// Moves one side on by t milliseconds. Update calls it for each frame and OnPlayCard for a charge,
// so both follow the same rules.
void CFightManager::SideStep(int s, int t) {
  CFightSide& side = m_aSide[s];
  if (!side.AdvanceMeter(t)) return;
  // A sleeping side loses its turn when the meter fills: the turn still counts for its effects,
  // then meter and fire balls start from nothing.
  if (side.IsAsleep() && side.IsFull()) {
    side.ExpireEffects();
    side.m_nCurMV = 0;
    side.m_byFireBalls = 0;
    EmitValue(FIGHTCOMMAND_TYPE_SetCurMV, s, 0);
    return;
  }
  const bool player = IsPlayerSide(s);
  // A player holding five fire balls with a full meter gathers no more.
  if (player && side.m_byFireBalls >= 5 && side.IsFull()) return;
  if (side.m_byFireBalls > 0) {
    int gain = t;
    if (side.m_nCurMV < side.m_nMaxMV) {
      const int cur = side.m_nCurMV + t;
      side.m_nCurMV = static_cast<SHORT>(std::min<int>(cur, side.m_nMaxMV));
      // Only time the meter had no room for goes into the overflow: at 990 of 1000, a step of 40
      // fills the meter and passes 30 on. With the meter already full the whole step counts.
      gain = std::max(cur - side.m_nMaxMV, 0);
    }
    side.m_wOverflow = static_cast<WORD>(std::min<int>(side.m_wOverflow + gain, 0xFFFF));
    const int step = 2 * side.m_nMaxMV / 5;
    // A ball costs two fifths of the meter, and the overflow has to exceed that. With a maximum of
    // 1000 it comes at 401 and leaves 1. One call adds at most one ball, and the rest stays for
    // the next.
    if (side.m_wOverflow > step) {
      side.m_wOverflow = static_cast<WORD>(side.m_wOverflow - std::max(step, 0));
      if (side.m_byFireBalls < 255) ++side.m_byFireBalls;
      EmitValue(FIGHTCOMMAND_TYPE_FireBall, s, side.m_byFireBalls);
    }
    return;
  }
  if (!side.IsFull()) return;
  // A computer side strikes as soon as its meter is full; a player is told and chooses for
  // himself.
  if (!player) {
    DoAttack(s);
    return;
  }
  int balls = 1;
  if (Skill(s, 9, &balls)) balls = std::clamp(balls, 1, 255);
  side.m_byFireBalls = static_cast<BYTE>(balls);
  side.m_wOverflow = 0;
  EmitValue(FIGHTCOMMAND_TYPE_CanAttack, s, 0);
  if (side.m_byFireBalls > 1) EmitValue(FIGHTCOMMAND_TYPE_FireBall, s, side.m_byFireBalls);
}

// ---------------------------------------------------------------------------
int CFightManager::OnCommand(int side, const BYTE* bytes, std::size_t length) {
  FIGHTCOMMAND h;
  // A command must name the side it came from, so a screen cannot act for its opponent. The return
  // value is 1 whether it is taken, deferred or dropped.
  if ((side != 0 && side != 1) || !ReadFightHeader(bytes, length, h) || h.m_nFighter != side) return 1;
  if (m_nCallDepth > 0) {
    // The bytes are copied, since the caller's buffer need not outlive this call, and cut to the
    // size the header gives.
    m_aDeferred.emplace_back(side, FightBytes(bytes, bytes + h.m_wSize));
    return 1;
  }
  CallScope scope(*this);
  RunCommand(side, bytes, h.m_wSize);
  return 1;
}

void CFightManager::DrainCommands() {
  while (!m_aDeferred.empty()) {
    // The command is moved out and removed before it runs, because a callback may append to the
    // queue meanwhile.
    auto [side, bytes] = std::move(m_aDeferred.front());
    m_aDeferred.pop_front();
    RunCommand(side, bytes.data(), bytes.size());
  }
}

void CFightManager::RunCommand(int s, const BYTE* bytes, std::size_t length) {
  FightValueCommand c;
  // The test is made when the command runs, so one deferred during the last action is dropped once
  // the battle is over.
  if (!m_bRunning || !IsPlayerSide(s) || !c.Read(bytes, length)) return;
  switch (c.m_nType) {
    case FIGHTCOMMAND_TYPE_ActionDone: OnActionDone(s); break;
    case FIGHTCOMMAND_TYPE_PlayCard: OnPlayCard(s, c.m_nValue); break;
    case FIGHTCOMMAND_TYPE_SelectCard:
      // Slots below 0 are turned away in SelectCard.
      if (c.m_nValue < CFightSide::HAND) SelectCard(c.m_nValue, s);
      break;
    case FIGHTCOMMAND_TYPE_EndWait: OnEndWait(s); break;
    case FIGHTCOMMAND_TYPE_BattleMode: OnBattleMode(s, c.m_nValue); break;
    default: break;  // the engine's own records, or unknown ones
  }
}

void CFightManager::SetRemoteSide(int side) {
  if (side != 0 && side != 1) return;
  // Setup clears both flags, so a side has to be marked after it, for each battle anew.
  m_abRemote[side] = true;
  m_anChargeCredit[side] = 0;
}

void CFightManager::OnActionDone(int s) {
  // Each acknowledgement may bring an extra action: a remote side's counts once.
  if (m_abRemote[s] && !m_aSide[s].m_bWaiting) return;
  m_aSide[s].m_bWaiting = false;
  // The extra action is rolled once nobody waits any longer, by whichever acknowledgement comes
  // last.
  if (m_aSide[1 - s].m_bWaiting || m_nLastActor < 0) return;
  const int actor = m_nLastActor;
  int v = 0;
  bool extra = false;
  if (IsPlayerSide(actor))
    extra = Skill(actor, 38, &v) && Roll(v);
  else
    extra = m_aSide[actor].HasStandingEffect(53) && Roll(20);
  if (!extra) return;
  // The actor gets the extra action through a full meter; the value 1 below sets this apart from
  // the CanAttack of a meter filled by time.
  m_aSide[actor].m_nCurMV = m_aSide[actor].m_nMaxMV;
  EmitValue(FIGHTCOMMAND_TYPE_CanAttack, actor, 1);
}

void CFightManager::OnPlayCard(int s, int action) {
  CFightSide& side = m_aSide[s];
  if (action == FIGHT_PLAY_DUEL) {
    // The duel is tested ahead of the effects that forbid other actions, so they do not stop it.
    // ApplyDuel clears m_nDuelSide, and a repeated command finds nothing to apply.
    if (s == m_nDuelSide) ApplyDuel(s);
    return;
  }
  if (action != FIGHT_PLAY_ATTACK && action != FIGHT_PLAY_ESCAPE && action != FIGHT_PLAY_CHARGE) return;
  if (side.IsUnder(6) || side.IsUnder(23) || side.IsAsleep()) return;
  if (action == FIGHT_PLAY_ATTACK) {
    DoAttack(s);
  } else if (action == FIGHT_PLAY_ESCAPE) {
    Escape(s);
  } else if (!AnyWaiting()) {
    if (m_abRemote[s]) {
      // Credit comes from Update alone, so a remote side cannot charge faster than time passes:
      // with 80 stored, two charges go through at once and a third is ignored.
      if (m_anChargeCredit[s] < kChargeMs) return;
      m_anChargeCredit[s] -= kChargeMs;
    }
    SideStep(s, kChargeMs);
    if (!side.IsFull()) EmitValue(FIGHTCOMMAND_TYPE_SetCurMV, s, side.m_nCurMV);
  }
}

void CFightManager::OnEndWait(int s) {
  m_aSide[s].m_bWaiting = false;
  // Against a computer the pause ends here at once; between two players it lasts until the other
  // has ended its wait as well.
  m_bPause = IsPlayerSide(1 - s) && m_aSide[1 - s].m_bWaiting;
}

// ---------------------------------------------------------------------------
FightAttackEnd CFightManager::MakeAttackEnd(int s, int result) const {
  const CFightSide& a = m_aSide[s];
  const CFightSide& b = m_aSide[1 - s];
  FightAttackEnd e;
  e.m_nFighter = static_cast<SHORT>(s);
  e.m_nHP = fightmath::ToShort(a.m_nHP);
  e.m_nOtherHP = fightmath::ToShort(b.m_nHP);
  e.m_nMaxHP = fightmath::ToShort(a.m_nMaxHP);
  e.m_nOtherMaxHP = fightmath::ToShort(b.m_nMaxHP);
  e.m_nShield = a.m_nShield;
  e.m_nOtherShield = b.m_nShield;
  e.m_byResult = static_cast<BYTE>(result);
  return e;
}

// The AttackEnd goes ahead of the rewards both sides may then add behind it.
void CFightManager::QueueEnd(const FightAttackEnd& end) {
  Queue(end.Write());
  EndSide(0, end);
  EndSide(1, end);
}

void CFightManager::Escape(int s) {
  CFightSide& side = m_aSide[s];
  // An escape needs a full meter, nobody waiting, a battle that allows it and a player able to
  // work; otherwise the command is ignored without a record.
  if (!side.IsFull() || AnyWaiting() || !m_bEscape || !Player(s)->CanWork()) return;
  Queue(FightBeginAttack{static_cast<SHORT>(s)}.Write());
  CFightCommand_AttackAction action;
  action.m_nFighter = static_cast<SHORT>(s);
  action.m_byCode = FIGHT_ACTION_ESCAPE;
  const bool success = Roll(Skill(s, 18) ? 80 : 50);
  action.m_byDetail = success ? 1 : 0;
  Queue(action.Write());
  if (success && side.m_nSelKind == 0) side.ClearSelection();
  QueueEnd(MakeAttackEnd(s, success ? FIGHT_RESULT_ESCAPED : FIGHT_RESULT_GOING_ON));
  // A failed attempt costs the turn too. The MV is cleared before Flush, which has it copied into
  // the role.
  side.m_nCurMV = 0;
  side.m_byFireBalls = 0;
  Flush(s);
}

// The gamble duel drawn by the duel card's play, applied once.
void CFightManager::ApplyDuel(int s) {
  const int o = 1 - s;
  const int outcome = m_nDuelOutcome;
  // Cleared before anything is sent, so the outcome is used once.
  m_nDuelSide = m_nDuelOutcome = -1;
  CFightSide& own = m_aSide[s];
  CFightSide& other = m_aSide[o];
  Queue(FightBeginAttack{static_cast<SHORT>(s)}.Write());
  CFightCommand_AttackAction action;
  action.m_nFighter = static_cast<SHORT>(s);
  action.m_byCode = FIGHT_ACTION_DUEL_APPLIED;
  action.m_byDetail = static_cast<BYTE>(outcome);
  // The record reports changes, not new values, so they are worked out before AddHP alters the HP:
  // at 300 of 500, outcome 1 reports 200. Outcome 2 rounds down, so 301 loses 150 and a single
  // point loses nothing.
  switch (outcome) {
    case 0: action.m_nOtherHP = fightmath::ToShort(-other.m_nHP); break;
    case 1:
      action.m_nOtherHP = fightmath::ToShort(other.m_nMaxHP - other.m_nHP);
      action.m_nOwnHP = fightmath::ToShort(own.m_nMaxHP - own.m_nHP);
      break;
    case 2: action.m_nOtherHP = fightmath::ToShort(-(other.m_nHP / 2)); break;
    case 3:
      action.m_nMoneyGain = -100;
      Player(s)->AddMoney(-100);
      break;
    default: break;
  }
  if (outcome == 0) other.AddHP(-static_cast<long long>(other.m_nHP));
  if (outcome == 1) own.AddHP(own.m_nMaxHP), other.AddHP(other.m_nMaxHP);
  if (outcome == 2) other.AddHP(-(other.m_nHP / 2));
  Queue(action.Write());
  // The HP left decides whether the duel wins the battle.
  QueueEnd(MakeAttackEnd(s, other.m_nHP == 0 ? FIGHT_RESULT_WON : FIGHT_RESULT_GOING_ON));
  own.m_nCurMV = 0;
  own.m_byFireBalls = 0;
  Flush(s);
}

void CFightManager::OnBattleMode(int s, int mode) {
  const int o = 1 - s;
  // These ways of ending a battle work only against an ordinary computer opponent.
  if (IsPlayerSide(o) || IsSpecial(o)) return;
  if (mode == 11 && Skill(s, 11)) {
    EndByMode(s, FIGHT_RESULT_MODE11);
  } else if (mode == 22 && Skill(s, 22)) {
    EndByMode(s, FIGHT_RESULT_MODE22);
  } else if (mode == 32 && m_bPurchase) {
    int v = 0;
    const CMonsterCalcData* opponent = Monster(o);
    if (!opponent || !Skill(s, 32, &v)) return;
    const CMonsterCalcData& monster = *opponent;
    CRoleCalcData& player = *Player(s);
    player.AddMoney(-fightmath::ToInt(static_cast<long long>(OpponentCardPrice(s)) * v / 100));
    // The bought card's experience follows the opponent's level: level 9 gives 1000.
    const int exp = (monster.GetLevel() + 1) * 100;
    if (auto* main = dynamic_cast<CMainNpcData*>(&player))
      main->AddCard(monster.GetCardIndex(), exp, TRUE);
    else
      player.AddCard(monster.GetCardIndex(), exp);
    EndByMode(s, FIGHT_RESULT_MODE32);
  }
}

void CFightManager::EndByMode(int s, int result) {
  FightAttackEnd end = MakeAttackEnd(s, result);
  // The final record shows both shields as gone, though the sides themselves keep their values.
  end.m_nShield = end.m_nOtherShield = 0;
  QueueEnd(end);
  m_aSide[s].m_nCurMV = 0;
  Flush(s);
}
