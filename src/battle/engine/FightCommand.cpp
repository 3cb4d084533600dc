/*
 * Turns the battle's command structs into byte records and back. Write methods fill a RecordOut at
 * fixed offsets. Struct Read methods first pass the bytes through ReadFightHeader, directly or by
 * way of Open, and then pick fields out with a RecordIn, which checks no bounds itself. They
 * assign members only after the checks have passed, so a false return leaves the object as it was.
 * Write and Read hold the same offsets separately, so a layout change must be made in both, and in
 * the least-size table they share. The batch functions join finished records and split them again
 * by their size fields.
 */
#include "battle/engine/FightCommand.h"

#include <algorithm>
#include <cstdint>

#include "platform/CodePage.h"

namespace {

// A record being written: zero-filled to its size, fields put at their offsets.
class RecordOut {
 public:
  // Puts the total size at 0, the type at 4 and the fighter at 8; bytes 2, 3, 10 and 11 stay zero.
  // The size must cover the highest offset put later, because the Put methods neither grow the
  // buffer nor check it.
  RecordOut(std::size_t size, int type, int fighter) : m_Bytes(size, 0) {
    Put16(0, static_cast<int>(size));
    Put32(4, type);
    Put16(8, fighter);
  }
  void Put8(std::size_t at, int v) { m_Bytes[at] = static_cast<BYTE>(v); }
  void Put16(std::size_t at, int v) { PutN(at, static_cast<std::uint32_t>(v), 2); }
  // The 64-bit parameter takes both int and DWORD values unchanged; the cast then keeps the low 32
  // bits, so -1 goes out as four 0xFF bytes.
  void Put32(std::size_t at, std::int64_t v) { PutN(at, static_cast<std::uint32_t>(v), 4); }
  void PutBytes(std::size_t at, const BYTE* p, std::size_t n) { std::copy_n(p, n, m_Bytes.begin() + at); }
  // Moves the buffer out, so it has to be the last call on the record.
  FightBytes Take() { return std::move(m_Bytes); }

 private:
  // Low byte first, whatever the machine's own byte order: 0x1234 with n = 2 gives 0x34, then
  // 0x12.
  void PutN(std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) m_Bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
  }
  FightBytes m_Bytes;
};

// A record being read; the caller has checked that it holds the offsets it reads.
class RecordIn {
 public:
  explicit RecordIn(const BYTE* p) : m_p(p) {}
  BYTE Get8(std::size_t at) const { return m_p[at]; }
  WORD Get16(std::size_t at) const { return static_cast<WORD>(m_p[at] | (m_p[at + 1] << 8)); }
  // Going through SHORT brings the sign back: bytes FF FF read as -1 here, but as 65535 through
  // Get16.
  SHORT GetS16(std::size_t at) const { return static_cast<SHORT>(Get16(at)); }
  // The upper half becomes a DWORD before the shift, so a set top bit is not shifted into the sign
  // of an int.
  DWORD Get32(std::size_t at) const { return Get16(at) | (static_cast<DWORD>(Get16(at + 2)) << 16); }
  int GetS32(std::size_t at) const { return static_cast<int>(Get32(at)); }

 private:
  // Borrowed, not owned: the bytes must outlive the reader.
  const BYTE* m_p;
};

// The record's header, checked to be of this type and to fit the least size.
bool Open(const BYTE* bytes, std::size_t length, int type, std::size_t least, FIGHTCOMMAND& h) {
  // The header check also proves that m_wSize lies within length, so once this returns true,
  // offsets below least can be read. h is already filled when only the type or least test fails.
  return ReadFightHeader(bytes, length, h) && h.m_nType == type && h.m_wSize >= least;
}

// One row of the size table: a record type and the smallest size field accepted for it.
struct MinSize {
  int type;
  std::size_t size;
};
// Records with a list count one entry in their least size, since Write puts a zero-filled place
// there even for an empty list: SetData 620 + 8 = 628, Upgrade 28 + 8 = 36. Batch is its 14
// leading bytes and one closing byte. The fixed sizes must agree with the SIZE constants of the
// structs, and FightValueCommand::Write takes its record length from here.
constexpr MinSize kMinSizes[] = {
    {FIGHTCOMMAND_TYPE_SetData, 628},     {FIGHTCOMMAND_TYPE_BeginAttack, 24}, {FIGHTCOMMAND_TYPE_AttackAction, 36},
    {FIGHTCOMMAND_TYPE_CanAttack, 16},    {FIGHTCOMMAND_TYPE_Upgrade, 36},     {FIGHTCOMMAND_TYPE_CardSelect, 20},
    {FIGHTCOMMAND_TYPE_AttackEnd, 28},    {FIGHTCOMMAND_TYPE_SetBothMV, 16},   {FIGHTCOMMAND_TYPE_SetCurMV, 16},
    {FIGHTCOMMAND_TYPE_SetMaxMV, 16},     {FIGHTCOMMAND_TYPE_AttachAttrib, 28}, {FIGHTCOMMAND_TYPE_FireBall, 16},
    {FIGHTCOMMAND_TYPE_ActionDone, 12},   {FIGHTCOMMAND_TYPE_PlayCard, 16},    {FIGHTCOMMAND_TYPE_SelectCard, 16},
    {FIGHTCOMMAND_TYPE_EndWait, 12},      {FIGHTCOMMAND_TYPE_BattleMode, 16},  {FIGHTCOMMAND_TYPE_Batch, 15},
};

// Decides between a signed 16-bit value and a single byte at offset 12; FightValueCommand's Write
// and Read both ask it, so the two agree on the width.
bool IsWordValue(int type) { return type == FIGHTCOMMAND_TYPE_SetCurMV || type == FIGHTCOMMAND_TYPE_SetMaxMV; }

// Code, flag, two unused bytes, then the 32-bit value at offset 4 of the entry.
constexpr std::size_t kStartEntryBytes = 8;
// Four 16-bit words: card index, old level, new level, percent.
constexpr std::size_t kUpgradeCardBytes = 8;
// The 12-byte header and the 16-bit record count at offset 12; the first enclosed record starts
// here.
constexpr std::size_t kBatchHeader = 14;

}  // namespace

// Not its own inverse: an escape mirrors to a win, and that win mirrors back to a loss. A battle
// still going on and the MODE results fall to the default.
int MirrorFightResult(int result) {
  switch (result) {
    case FIGHT_RESULT_WON: return FIGHT_RESULT_LOST;
    case FIGHT_RESULT_LOST:
    case FIGHT_RESULT_ESCAPED: return FIGHT_RESULT_WON;
    default: return FIGHT_RESULT_TIME_UP;
  }
}

// The 0 for an unlisted type is what makes ReadFightHeader refuse it, so a new record type needs a
// row in the table before it can be read.
std::size_t FightCommandMinSize(int type) {
  for (const MinSize& m : kMinSizes)
    if (m.type == type) return m.size;
  return 0;
}

// The size field may be smaller than length, so bytes may follow the record; ReadFightBatch relies
// on this when it passes all that remains of the batch. header is written only on success.
bool ReadFightHeader(const BYTE* bytes, std::size_t length, FIGHTCOMMAND& header) {
  if (!bytes || length < FIGHTCOMMAND::HEADER_SIZE) return false;
  const RecordIn in(bytes);
  FIGHTCOMMAND h;
  h.m_wSize = in.Get16(0);
  h.m_nType = in.GetS32(4);
  h.m_nFighter = in.GetS16(8);
  const std::size_t least = FightCommandMinSize(h.m_nType);
  // The test against length keeps later field reads inside the buffer; the test against least
  // keeps them inside the record.
  if (least == 0 || h.m_wSize < least || h.m_wSize > length) return false;
  header = h;
  return true;
}

// Stops at a zero byte, at the end of the name, or before the character that would pass max. With
// max 19, 18 single bytes and then a double-byte character give 18 bytes, as 18 + 2 is over 19.
std::string CutFightName(const std::string& name, std::size_t max) {
  std::size_t end = 0;
  while (end < name.size() && name[end] != '\0') {
    // A lead byte that is the last byte of the name has no partner and counts as one, so end never
    // runs past the name.
    const std::size_t step = IsDBCSLeadByte(static_cast<BYTE>(name[end])) && end + 1 < name.size() ? 2 : 1;
    if (end + step > max) break;
    end += step;
  }
  return name.substr(0, end);
}

// ---------------------------------------------------------------------------
FightBytes FightSetData::Write() const {
  // An empty list still takes up one entry, which keeps the record at the 628 bytes Read asks for.
  const std::size_t entries = std::max<std::size_t>(m_aEntry.size(), 1);
  RecordOut out(BASE_SIZE + kStartEntryBytes * entries, FIGHTCOMMAND_TYPE_SetData, m_nFighter);
  for (int s = 0; s < 2; ++s) {
    out.Put8(12 + s, m_abyPlayer[s]);
    // Cutting to 19 bytes leaves at least one byte of the 20-byte field at its initial zero, which
    // ends the name for the reader.
    const std::string name = CutFightName(m_astrName[s], NAME_BYTES - 1);
    out.PutBytes(14 + 20 * s, reinterpret_cast<const BYTE*>(name.data()), name.size());
    out.Put32(56 + 4 * s, m_anLevel[s]);
    out.Put8(64 + s, m_abyType[s]);
    // The type goes out twice, at 64 and at 66; Read takes the one at 64.
    out.Put8(66 + s, m_abyType[s]);
    out.Put32(68 + 4 * s, m_anHP[s]);
    out.Put32(76 + 4 * s, m_anShield[s]);
    out.Put32(84 + 4 * s, m_anMaxHP[s]);
    out.Put16(92 + 2 * s, m_anCurMV[s]);
    out.Put16(96 + 2 * s, m_anMaxMV[s]);
    out.Put32(100 + 4 * s, m_anMoney[s]);
    // Attack and defence alternate by side: 108 and 110 for side 0, 112 and 114 for side 1.
    out.Put16(108 + 4 * s, m_anAttack[s]);
    out.Put16(110 + 4 * s, m_anDefence[s]);
    for (int p = 0; p < DECK; ++p) {
      // A deck fills 30 x 8 = 240 bytes, so side 0 starts at 116 and side 1 at 356, ending where
      // the slots begin at 596.
      out.Put32(116 + 240 * s + 8 * p, m_aDeck[s][p].m_nCardIndex);
      out.Put32(120 + 240 * s + 8 * p, m_aDeck[s][p].m_dwExp);
    }
    out.PutBytes(596 + 5 * s, m_abySlot[s], SLOTS);
    // The counts come from the member, not from m_aEntry.size(). The caller must keep their sum
    // equal to the list's length, because Read finds the number of entries from these two bytes
    // alone.
    out.Put8(612 + s, m_abyEntryCount[s]);
    out.Put8(614 + s, m_abyEscape[s]);
  }
  out.Put32(608, m_nTimeLimit);
  out.Put16(616, -1);
  // 621 is the flag byte of the first entry, set to 1 in the placeholder; its code and value stay
  // zero.
  if (m_aEntry.empty()) out.Put8(621, 1);
  for (std::size_t i = 0; i < m_aEntry.size(); ++i) {
    out.Put8(BASE_SIZE + kStartEntryBytes * i, m_aEntry[i].m_byCode);
    out.Put8(BASE_SIZE + kStartEntryBytes * i + 1, m_aEntry[i].m_byFlag);
    out.Put32(BASE_SIZE + kStartEntryBytes * i + 4, m_aEntry[i].m_nValue);
  }
  return out.Take();
}

bool FightSetData::Read(const BYTE* bytes, std::size_t length) {
  FIGHTCOMMAND h;
  if (!Open(bytes, length, FIGHTCOMMAND_TYPE_SetData, BASE_SIZE + kStartEntryBytes, h)) return false;
  const RecordIn in(bytes);
  // Both counts are widened before adding, so the sum can pass 255. Counts 2 and 1 give 3 entries,
  // and the record must then hold 620 + 24 = 644 bytes.
  const std::size_t count = std::size_t{in.Get8(612)} + in.Get8(613);
  if (BASE_SIZE + kStartEntryBytes * std::max<std::size_t>(count, 1) > h.m_wSize) return false;
  m_nFighter = h.m_nFighter;
  for (int s = 0; s < 2; ++s) {
    m_abyPlayer[s] = in.Get8(12 + s);
    const char* name = reinterpret_cast<const char*>(bytes + 14 + 20 * s);
    // The search is limited to the field, so a name without a zero byte yields all 20 bytes
    // instead of running into the levels.
    m_astrName[s].assign(name, std::find(name, name + NAME_BYTES, '\0'));
    m_anLevel[s] = in.GetS32(56 + 4 * s);
    m_abyType[s] = in.Get8(64 + s);
    m_anHP[s] = in.GetS32(68 + 4 * s);
    m_anShield[s] = in.GetS32(76 + 4 * s);
    m_anMaxHP[s] = in.GetS32(84 + 4 * s);
    m_anCurMV[s] = in.GetS16(92 + 2 * s);
    m_anMaxMV[s] = in.GetS16(96 + 2 * s);
    m_anMoney[s] = in.GetS32(100 + 4 * s);
    m_anAttack[s] = in.GetS16(108 + 4 * s);
    m_anDefence[s] = in.GetS16(110 + 4 * s);
    for (int p = 0; p < DECK; ++p)
      m_aDeck[s][p] = {in.GetS32(116 + 240 * s + 8 * p), in.Get32(120 + 240 * s + 8 * p)};
    for (int i = 0; i < SLOTS; ++i) m_abySlot[s][i] = in.Get8(596 + 5 * s + i);
    m_abyEntryCount[s] = in.Get8(612 + s);
    m_abyEscape[s] = in.Get8(614 + s);
  }
  m_nTimeLimit = in.GetS32(608);
  // Clearing first keeps entries of an earlier Read out. With both counts zero the list stays
  // empty, and the placeholder entry is not taken in.
  m_aEntry.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = BASE_SIZE + kStartEntryBytes * i;
    m_aEntry.push_back({in.Get8(at), in.Get8(at + 1), in.GetS32(at + 4)});
  }
  return true;
}

// ---------------------------------------------------------------------------
FightBytes FightBeginAttack::Write() const {
  RecordOut out(SIZE, FIGHTCOMMAND_TYPE_BeginAttack, m_nFighter);
  out.Put8(12, m_byMask);
  out.Put8(13, m_byKind);
  // The five slots take 14 to 18, directly before the effect byte at 19.
  out.PutBytes(14, m_abySlot, 5);
  out.Put8(19, m_byEffect);
  out.Put8(20, m_byLevel);
  out.Put8(21, m_byExpLow);
  return out.Take();
}

bool FightBeginAttack::Read(const BYTE* bytes, std::size_t length) {
  FIGHTCOMMAND h;
  if (!Open(bytes, length, FIGHTCOMMAND_TYPE_BeginAttack, SIZE, h)) return false;
  const RecordIn in(bytes);
  m_nFighter = h.m_nFighter;
  m_byMask = in.Get8(12);
  m_byKind = in.Get8(13);
  for (int i = 0; i < 5; ++i) m_abySlot[i] = in.Get8(14 + i);
  m_byEffect = in.Get8(19);
  m_byLevel = in.Get8(20);
  m_byExpLow = in.Get8(21);
  return true;
}

// ---------------------------------------------------------------------------
FightBytes CFightCommand_AttackAction::Write() const {
  RecordOut out(SIZE, FIGHTCOMMAND_TYPE_AttackAction, m_nFighter);
  out.Put8(12, m_byCode);
  out.Put8(13, m_byDetail);
  // Six words from offset 16 to 27. Their order is the layout, and the pointer list in Read must
  // name the same members in the same order.
  const SHORT words[] = {m_nOtherHP, m_nOwnHP, m_nShieldGain, m_nMoneyGain, m_nOtherMoney, m_nPoison};
  for (std::size_t i = 0; i < std::size(words); ++i) out.Put16(16 + 2 * i, words[i]);
  // The 0 holds offset 34, so that the pierce flag lands at 35, the record's last byte.
  const BYTE flags[] = {m_byCritical, m_byCapture, m_byReduced, m_bySecondHit, m_byKill, m_byDrivenOff, 0, m_byPierce};
  out.PutBytes(28, flags, std::size(flags));
  return out.Take();
}

bool CFightCommand_AttackAction::Read(const BYTE* bytes, std::size_t length) {
  FIGHTCOMMAND h;
  if (!Open(bytes, length, FIGHTCOMMAND_TYPE_AttackAction, SIZE, h)) return false;
  const RecordIn in(bytes);
  m_nFighter = h.m_nFighter;
  m_byCode = in.Get8(12);
  m_byDetail = in.Get8(13);
  SHORT* words[] = {&m_nOtherHP, &m_nOwnHP, &m_nShieldGain, &m_nMoneyGain, &m_nOtherMoney, &m_nPoison};
  for (std::size_t i = 0; i < std::size(words); ++i) *words[i] = in.GetS16(16 + 2 * i);
  // Stops at offset 33; 34 is skipped and the pierce flag is read by itself below.
  BYTE* flags[] = {&m_byCritical, &m_byCapture, &m_byReduced, &m_bySecondHit, &m_byKill, &m_byDrivenOff};
  for (std::size_t i = 0; i < std::size(flags); ++i) *flags[i] = in.Get8(28 + i);
  m_byPierce = in.Get8(35);
  return true;
}

// ---------------------------------------------------------------------------
FightBytes FightUpgrade::Write() const {
  // The count travels in one byte, so cards after the 255th are left out; size, count and loop all
  // use this limited number.
  const std::size_t cards = std::min<std::size_t>(m_aCard.size(), 255);
  RecordOut out(BASE_SIZE + kUpgradeCardBytes * std::max<std::size_t>(cards, 1), FIGHTCOMMAND_TYPE_Upgrade,
                m_nFighter);
  out.Put16(12, m_wExp);
  out.Put16(14, m_nMoney);
  out.Put16(16, m_nItem);
  // Nine bytes from 18 to 26, with the card count last, at 26. Three cards make a record of 28 +
  // 24 = 52 bytes.
  const BYTE bytes[] = {m_bySkill33,        m_byLevelBefore,      m_byLevelAfter, m_byMaxHPGain,
                        m_byReputationGain, m_byStaminaGain,      m_byIntelligenceGain, m_byCharmGain,
                        static_cast<BYTE>(cards)};
  out.PutBytes(18, bytes, std::size(bytes));
  for (std::size_t i = 0; i < cards; ++i) {
    const std::size_t at = BASE_SIZE + kUpgradeCardBytes * i;
    out.Put16(at, m_aCard[i].m_wCardIndex);
    out.Put16(at + 2, m_aCard[i].m_wOldLevel);
    out.Put16(at + 4, m_aCard[i].m_wNewLevel);
    out.Put16(at + 6, m_aCard[i].m_wPercent);
  }
  return out.Take();
}

bool FightUpgrade::Read(const BYTE* bytes, std::size_t length) {
  FIGHTCOMMAND h;
  if (!Open(bytes, length, FIGHTCOMMAND_TYPE_Upgrade, BASE_SIZE + kUpgradeCardBytes, h)) return false;
  const RecordIn in(bytes);
  const std::size_t cards = in.Get8(26);
  // Open has vouched for one card only. A count of 2 needs 44 bytes, and a larger count than the
  // size field covers is refused before a member changes.
  if (BASE_SIZE + kUpgradeCardBytes * cards > h.m_wSize) return false;
  m_nFighter = h.m_nFighter;
  m_wExp = in.Get16(12);
  m_nMoney = in.GetS16(14);
  m_nItem = in.GetS16(16);
  BYTE* fields[] = {&m_bySkill33,        &m_byLevelBefore, &m_byLevelAfter,       &m_byMaxHPGain,
                    &m_byReputationGain, &m_byStaminaGain, &m_byIntelligenceGain, &m_byCharmGain};
  for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = in.Get8(18 + i);
  // A count of zero leaves the list empty, though the record still carries one zero entry.
  m_aCard.clear();
  for (std::size_t i = 0; i < cards; ++i) {
    const std::size_t at = BASE_SIZE + kUpgradeCardBytes * i;
    m_aCard.push_back({in.Get16(at), in.Get16(at + 2), in.Get16(at + 4), in.Get16(at + 6)});
  }
  return true;
}

// ---------------------------------------------------------------------------
FightBytes FightCardSelect::Write() const {
  RecordOut out(SIZE, FIGHTCOMMAND_TYPE_CardSelect, m_nFighter);
  out.Put8(12, m_byMask);
  // Offset 13 is left zero, which puts the two words at even offsets.
  out.Put16(14, m_nAttack);
  out.Put16(16, m_nDefence);
  out.Put8(18, m_byKind);
  out.Put8(19, m_byFlags);
  return out.Take();
}

bool FightCardSelect::Read(const BYTE* bytes, std::size_t length) {
  FIGHTCOMMAND h;
  if (!Open(bytes, length, FIGHTCOMMAND_TYPE_CardSelect, SIZE, h)) return false;
  const RecordIn in(bytes);
  m_nFighter = h.m_nFighter;
  m_byMask = in.Get8(12);
  m_nAttack = in.GetS16(14);
  m_nDefence = in.GetS16(16);
  m_byKind = in.Get8(18);
  m_byFlags = in.Get8(19);
  return true;
}

// ---------------------------------------------------------------------------
FightBytes FightAttackEnd::Write() const {
  RecordOut out(SIZE, FIGHTCOMMAND_TYPE_AttackEnd, m_nFighter);
  // Own and other side's values alternate from 12 to 23, and Read's pointer list must keep this
  // order; the result follows at 24.
  const SHORT words[] = {m_nHP, m_nOtherHP, m_nMaxHP, m_nOtherMaxHP, m_nShield, m_nOtherShield};
  for (std::size_t i = 0; i < std::size(words); ++i) out.Put16(12 + 2 * i, words[i]);
  out.Put8(24, m_byResult);
  return out.Take();
}

bool FightAttackEnd::Read(const BYTE* bytes, std::size_t length) {
  FIGHTCOMMAND h;
  if (!Open(bytes, length, FIGHTCOMMAND_TYPE_AttackEnd, SIZE, h)) return false;
  const RecordIn in(bytes);
  m_nFighter = h.m_nFighter;
  SHORT* words[] = {&m_nHP, &m_nOtherHP, &m_nMaxHP, &m_nOtherMaxHP, &m_nShield, &m_nOtherShield};
  for (std::size_t i = 0; i < std::size(words); ++i) *words[i] = in.GetS16(12 + 2 * i);
  m_byResult = in.Get8(24);
  return true;
}

// ---------------------------------------------------------------------------
FightBytes CFightCommand_AttachAttrib::Write() const {
  // The cause takes the place of the fighter in the header, so this record has no fighter member
  // of its own.
  RecordOut out(SIZE, FIGHTCOMMAND_TYPE_AttachAttrib, m_wCause);
  out.Put16(12, m_wCarrier);
  out.Put8(14, m_byEffect);
  out.Put32(16, m_dwInForce);
  out.Put32(20, m_dwCardExp);
  out.Put16(24, m_nTurns);
  return out.Take();
}

bool CFightCommand_AttachAttrib::Read(const BYTE* bytes, std::size_t length) {
  FIGHTCOMMAND h;
  if (!Open(bytes, length, FIGHTCOMMAND_TYPE_AttachAttrib, SIZE, h)) return false;
  const RecordIn in(bytes);
  // The header reader delivers a signed number; the cast restores the written word, for example -1
  // back to 65535.
  m_wCause = static_cast<WORD>(h.m_nFighter);
  m_wCarrier = in.Get16(12);
  m_byEffect = in.Get8(14);
  m_dwInForce = in.Get32(16);
  m_dwCardExp = in.Get32(20);
  m_nTurns = in.GetS16(24);
  return true;
}

// ---------------------------------------------------------------------------
FightBytes FightBothMV::Write() const {
  // The fighter field is a fixed 0, and Read does not look at it, since the values belong to both
  // sides.
  RecordOut out(SIZE, FIGHTCOMMAND_TYPE_SetBothMV, 0);
  out.Put16(12, m_anCurMV[0]);
  out.Put16(14, m_anCurMV[1]);
  return out.Take();
}

bool FightBothMV::Read(const BYTE* bytes, std::size_t length) {
  FIGHTCOMMAND h;
  if (!Open(bytes, length, FIGHTCOMMAND_TYPE_SetBothMV, SIZE, h)) return false;
  const RecordIn in(bytes);
  m_anCurMV[0] = in.GetS16(12);
  m_anCurMV[1] = in.GetS16(14);
  return true;
}

// ---------------------------------------------------------------------------
FightBytes FightValueCommand::Write() const {
  // The type must be set before Write, as it decides the length and the value's width. An unlisted
  // type gives a bare 12-byte header, which ReadFightHeader will not accept.
  const std::size_t size = FightCommandMinSize(m_nType);
  RecordOut out(size == 0 ? FIGHTCOMMAND::HEADER_SIZE : size, m_nType, m_nFighter);
  if (size > FIGHTCOMMAND::HEADER_SIZE) {
    if (IsWordValue(m_nType))
      out.Put16(12, m_nValue);
    else
      out.Put8(12, m_nValue);
  }
  return out.Take();
}

// Takes whatever known type the header names and stores it, so the caller has to look at m_nType
// before using the value.
bool FightValueCommand::Read(const BYTE* bytes, std::size_t length) {
  FIGHTCOMMAND h;
  if (!ReadFightHeader(bytes, length, h)) return false;
  const RecordIn in(bytes);
  m_nType = h.m_nType;
  m_nFighter = h.m_nFighter;
  m_nValue = 0;
  // A byte value comes back as 0 to 255, so a -1 written as a byte reads as 255; the 16-bit types
  // keep their sign. Without bytes after the header the value stays 0.
  if (h.m_wSize > FIGHTCOMMAND::HEADER_SIZE) m_nValue = IsWordValue(h.m_nType) ? in.GetS16(12) : in.Get8(12);
  return true;
}

// ---------------------------------------------------------------------------
FightBytes WriteFightBatch(const std::vector<FightBytes>& records) {
  // The extra byte stays zero after the last record, so an empty batch is 15 bytes, the least size
  // in the table. A 12-byte and a 16-byte record give 15 + 28 = 43, with the records at 14 and 26.
  std::size_t size = kBatchHeader + 1;
  for (const FightBytes& r : records) size += r.size();
  RecordOut out(size, FIGHTCOMMAND_TYPE_Batch, 0);
  out.Put16(12, static_cast<int>(records.size()));
  std::size_t at = kBatchHeader;
  // Records are copied as they are, with nothing between them; the size field of each must equal
  // its byte count, because the reader steps by that field.
  for (const FightBytes& r : records) {
    out.PutBytes(at, r.data(), r.size());
    at += r.size();
  }
  return out.Take();
}

// Walks the count at offset 12, stepping from record to record by their own sizes. An enclosed
// batch is kept whole as one record and not split further. Bytes after the last counted record are
// not examined.
bool ReadFightBatch(const BYTE* bytes, std::size_t length, std::vector<FightBytes>& records) {
  FIGHTCOMMAND h;
  if (!ReadFightHeader(bytes, length, h) || h.m_nType != FIGHTCOMMAND_TYPE_Batch) return false;
  const std::size_t count = RecordIn(bytes).Get16(12);
  std::vector<FightBytes> out;
  std::size_t at = kBatchHeader;
  for (std::size_t i = 0; i < count; ++i) {
    FIGHTCOMMAND inner;
    // Each enclosed record is held to what remains of the batch's size field, not of length. As at
    // cannot pass that size, the subtraction does not wrap below zero.
    if (at >= h.m_wSize || !ReadFightHeader(bytes + at, h.m_wSize - at, inner)) return false;
    out.emplace_back(bytes + at, bytes + at + inner.m_wSize);
    at += inner.m_wSize;
  }
  // The caller's list is replaced only here, after the whole batch has been split; a batch with
  // count 0 succeeds and leaves it empty.
  records = std::move(out);
  return true;
}
