// The battle screen's record input: every record of the engine (or, for a guest, of
// the host) is read by its type's checked reader and handed to its handler; the
// opening record sets up both fighters, the talk box and the intro.
#include <algorithm>
#include <cstdio>

#include "data/LanguageText.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/BeginFight.h"
#include "battle/screen/FightDialog2.h"
#include "battle/screen/ServerDat.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "platform/Rand.h"

namespace {

// Turns raw record bytes into calls on the battle dialog. FightOutputCallback passes bytes to
// OnFightCommand, which starts DispatchRecord at depth 0; that checks the header, reads the body
// into a local struct and calls the handler, or logs a drop. A batch goes through DispatchRecord
// again, one level deeper per inner record. The set-data record leads to OnSetData, which must
// store m_nSelfId first, because SetUpFighter works out the opponent from it. Both fighters and
// the opening line are then filled in before the modal intro runs.
constexpr int kFightRecordsBossType = 13;
constexpr int kLinesPerGroup = 5;
constexpr int kOpeningLines = 15;  // the fourth group of a character's lines
constexpr SHORT kDefaultMaxMV = 2000;
constexpr int kLimitShownUpTo = 100;
constexpr UINT kPlayerOpeningText = 774;

void DropRecord(const char* what, int type) {
  char line[120];
  std::snprintf(line, sizeof line, "CDXFightDialog2::OnFightCommand()::%s record of type %d dropped", what, type);
  // In an online battle the records are the other side's: a line a second at most.
  WriteRunLogLimited("battle record dropped", line);
}

// Null covers both a type outside the table and an empty table entry, so callers need one test
// only.
const CNpcInfor* OpeningCharacter(int type) {
  const auto& npcs = g_ZR5Data.m_apNpcInfor;
  if (type < 0 || static_cast<std::size_t>(type) >= npcs.size()) return nullptr;
  return npcs[static_cast<std::size_t>(type)].get();
}

}  // namespace

void FightOutputCallback(const BYTE* record, int size, void*, CNPCBaseData*) {
  // The size test has to come before the cast: a negative int would turn into a huge std::size_t.
  // Records arriving while no dialog exists are ignored.
  if (g_pFightDialog && size > 0) g_pFightDialog->OnFightCommand(record, static_cast<std::size_t>(size));
}

// ---------------------------------------------------------------------------
// Dispatch

void CDXFightDialog2::OnFightCommand(const BYTE* record, std::size_t length) {
  if (!record) return;
  DispatchRecord(record, length, 0);
}

void CDXFightDialog2::DispatchRecord(const BYTE* record, std::size_t length, int depth) {
  FIGHTCOMMAND h;
  if (!ReadFightHeader(record, length, h)) {
    // The header could not be read, so the type for the log is taken from bytes 4 and 5, low byte
    // first: 02 01 gives 258. Under 8 bytes it is logged as -1.
    DropRecord("a damaged", length >= 8 ? static_cast<int>(record[4] | (record[5] << 8)) : -1);
    return;
  }
  const std::size_t size = h.m_wSize;
  bool ok = true;
  switch (h.m_nType) {
    case FIGHTCOMMAND_TYPE_SetData: {
      FightSetData r;
      // The fighter number must be 0 or 1, since OnSetData uses it and 1 minus it as indexes into
      // the per-side arrays.
      ok = r.Read(record, size) && (r.m_nFighter == 0 || r.m_nFighter == 1);
      if (ok) OnSetData(r);
      break;
    }
    case FIGHTCOMMAND_TYPE_BeginAttack: {
      FightBeginAttack r;
      if ((ok = r.Read(record, size))) OnBeginAttack(r);
      break;
    }
    case FIGHTCOMMAND_TYPE_AttackAction: {
      CFightCommand_AttackAction r;
      if ((ok = r.Read(record, size))) OnAttackAction(r);
      break;
    }
    case FIGHTCOMMAND_TYPE_CanAttack: {
      FightValueCommand r;
      if ((ok = r.Read(record, size))) {
        OnCanAttack(r.m_nFighter, r.m_nValue);
        // Automatic play comes after OnCanAttack, so the handler has already taken in the record
        // when the card is played.
        if (GetServerDatInt("FIGHT", "AutoAttack", 0) != 0) OnPlayCard();
      }
      break;
    }
    case FIGHTCOMMAND_TYPE_Upgrade: {
      FightUpgrade r;
      if ((ok = r.Read(record, size))) OnUpgrade(r);
      break;
    }
    case FIGHTCOMMAND_TYPE_CardSelect: {
      FightCardSelect r;
      if ((ok = r.Read(record, size))) OnCardSelect(r);
      break;
    }
    case FIGHTCOMMAND_TYPE_AttackEnd: {
      FightAttackEnd r;
      if ((ok = r.Read(record, size))) OnAttackEnd(r);
      break;
    }
    case FIGHTCOMMAND_TYPE_SetBothMV: {
      FightBothMV r;
      if ((ok = r.Read(record, size))) OnSetBothMV(r);
      break;
    }
    case FIGHTCOMMAND_TYPE_SetCurMV:
    case FIGHTCOMMAND_TYPE_SetMaxMV:
    case FIGHTCOMMAND_TYPE_FireBall: {
      FightValueCommand r;
      // These three types share one record layout, so a single read serves them and the type only
      // picks the handler.
      if (!(ok = r.Read(record, size))) break;
      if (h.m_nType == FIGHTCOMMAND_TYPE_SetCurMV)
        OnSetCurMV(r.m_nFighter, r.m_nValue);
      else if (h.m_nType == FIGHTCOMMAND_TYPE_SetMaxMV)
        OnSetMaxMV(r.m_nFighter, r.m_nValue);
      else
        OnFireBall(r.m_nFighter, r.m_nValue);
      break;
    }
    case FIGHTCOMMAND_TYPE_AttachAttrib: {
      CFightCommand_AttachAttrib r;
      if ((ok = r.Read(record, size))) OnAttachAttrib(r);
      break;
    }
    case FIGHTCOMMAND_TYPE_Batch: {
      std::vector<FightBytes> inner;
      // The engine never nests batches; a peer's nesting is followed only so deep.
      if (depth >= kMaxBatchDepth || !ReadFightBatch(record, size, inner)) {
        ok = false;
        break;
      }
      // A bad inner record is logged by its own call and does not stop the ones after it or mark
      // the batch as bad.
      for (const FightBytes& r : inner) DispatchRecord(r.data(), r.size(), depth + 1);
      break;
    }
    default:
      break;  // the screens' own commands
  }
  if (!ok) DropRecord("a bad", h.m_nType);
}

// ---------------------------------------------------------------------------
// The opening record

void CDXFightDialog2::OnSetData(const FightSetData& data) {
  m_nSelfId = data.m_nFighter;
  const int self = m_nSelfId, other = 1 - self;

  // 30000 gives 30 and 100999 gives 100, while 101000 gives 101, which is over the limit and
  // becomes 0. Zero means no limit is shown, so a value below 1000 also ends up there.
  int countdown = data.m_nTimeLimit / 1000;
  if (countdown > kLimitShownUpTo || countdown < 0) countdown = 0;
  m_nCountdown = countdown;
  m_bmpNoLimit.Show(m_nCountdown == 0);
  ShowCountdown();

  SetUpFighter(data, NPC_INDEX_SELF, self);
  SetUpFighter(data, NPC_INDEX_OTHER, other);
  m_txtSpeaker.SetText(data.m_astrName[other].c_str());
  ShowOpeningLine(data, other);

  const bool bothCards = m_anpcTwo[0].m_bHasCards && m_anpcTwo[1].m_bHasCards;
  for (CFightNpc& npc : m_anpcTwo) npc.SetAction(bothCards ? 0 : 4, 0);

  // The talk widgets stay hidden while the modal intro runs and come back once it has closed. A
  // remote battle skips the intro but still passes through both calls.
  ShowTalkWidgets(FALSE);
  if (!m_bRemote) {
    if (!data.m_abyPlayer[other] && data.m_abyType[other] == kFightRecordsBossType) {
      CDXBeginFight2 intro;
      intro.Create(0, this, 0, 0);
      intro.DoModal();
    } else {
      CDXBeginFight intro;
      intro.Create(0, this, 0, 0);
      intro.SetData(data);
      intro.DoModal();
    }
  }
  // The dialog keeps its own copy, because the record passed in is a local of DispatchRecord and
  // is gone after the call.
  m_pSetData = std::make_unique<FightSetData>(data);
  ShowTalkWidgets(TRUE);
  Show(TRUE);
}

void CDXFightDialog2::SetUpFighter(const FightSetData& data, int index, int side) {
  CFightNpc& npc = m_anpcTwo[index];
  const BOOL bHasCards = data.m_abyPlayer[side] != 0;
  // The final battle is the one against the boss: both fighters take its layout.
  const int opponent = 1 - (m_nSelfId & 1);
  const BOOL bFinal = !data.m_abyPlayer[opponent] && data.m_abyType[opponent] == kFightRecordsBossType;
  npc.m_nLevel = data.m_anLevel[side];
  npc.Create(data.m_abyType[side], index == NPC_INDEX_SELF, bHasCards, this, bFinal);
  npc.m_txtName.SetText(data.m_astrName[side].c_str());
  npc.AddMoney(data.m_anMoney[side]);
  npc.m_bCanAct = data.m_abyEscape[side];
  // A maximum below 1 is replaced by 2000, and the maximum is set before the current value.
  npc.SetMVMax(data.m_anMaxMV[side] < 1 ? kDefaultMaxMV : data.m_anMaxMV[side]);
  npc.SetMV(data.m_anCurMV[side]);
  if (bHasCards) {
    for (int p = 0; p < CFightNpc::kPoolCards; ++p) {
      const FightCardEntry& entry = data.m_aDeck[side][p];
      CCardData& card = npc.m_aPool[p];
      // The pool place is set to card 0 before the record's card is tried. Experience is copied,
      // and Recalc run, only if that index is accepted.
      card.SetCard(0, 0);
      if (card.SetCard(entry.m_nCardIndex, 0)) {
        card.m_dwExp = entry.m_dwExp;
        card.Recalc();
      }
    }
    for (int i = 0; i < CFightNpc::kHandSlots; ++i) {
      npc.m_abHand[i] = data.m_abySlot[side][i];
      CCardData* card = npc.GetHandCard(i);
      // A slot for which GetHandCard finds no card gets the first pool card instead, so
      // SetHandCard is never given null here.
      npc.SetHandCard(i, card ? card : &npc.m_aPool[0]);
    }
    npc.LayoutHand();
  }
  npc.SetHP(data.m_anHP[side], data.m_anMaxHP[side]);
  // The shield's maximum is half the maximum HP: 300 HP allows 150.
  npc.SetSP(data.m_anShield[side], data.m_anMaxHP[side] / 2);
  npc.UpdateMVBar();
}

void CDXFightDialog2::ShowOpeningLine(const FightSetData& data, int other) {
  const int type = data.m_abyType[other];
  std::string line;
  std::string head;
  POINT key{0, 0};
  if (data.m_abyPlayer[other]) {
    line = LoadResString(kPlayerOpeningText);
    head = FighterPortraitPath(TRUE, type, 0);
  } else {
    if (const CNpcInfor* rec = OpeningCharacter(type)) {
      const int k = plat::rand() % kLinesPerGroup;
      line = rec->m_astrLine[kOpeningLines + k];
      if (line.empty()) line = rec->m_astrLine[kOpeningLines];
    }
    // Levels 0 to 29 give 0, 30 to 59 give 1 and 60 to 89 give 2. Level 90 gives 3, which is out
    // of range and falls back to portrait 0.
    const int bracket = data.m_anLevel[other] / 30;
    head = FighterPortraitPath(FALSE, type, bracket >= 0 && bracket <= 2 ? bracket : 0);
    key = MonsterPortraitKey(type);
    if (type == kFightRecordsBossType) SetBackground("boss");
  }
  m_txtTalk.SetText(line.c_str());
  if (!head.empty() && m_bmpTalkHead.Create(head.c_str(), 43, 487, FALSE))
    m_bmpTalkHead.SetColorKey(key.x, key.y, TRUE);
}
