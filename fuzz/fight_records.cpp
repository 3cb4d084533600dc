// The battle's command records over any bytes, as an online peer may send them:
// every record reader, and every reader over the records of a batch, reads only
// what the bytes hold.
#include <cstdint>
#include <vector>

#include "FuzzFightRecords.h"
#include "FuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzReadFightRecord(data, size);
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  FightSetData opening;
  opening.m_astrName[0] = "Player";
  opening.m_astrName[1] = std::string(FightSetData::NAME_BYTES - 1, 'n');
  opening.m_abyEntryCount[0] = 2;
  opening.m_abyEntryCount[1] = 1;
  opening.m_aEntry = {{7, 1, 3}, {11, 0, 1}, {2, 1, 40}};
  FightUpgrade upgrade;
  upgrade.m_aCard = {{10, 99, 100, 50}, {11, 1, 2, 100}};
  FightBeginAttack begin;
  begin.m_byMask = 3;
  begin.m_byKind = 3;
  std::vector<FightBytes> records = {opening.Write(),
                                     FightSetData{}.Write(),
                                     begin.Write(),
                                     CFightCommand_AttackAction{}.Write(),
                                     upgrade.Write(),
                                     FightUpgrade{}.Write(),
                                     FightCardSelect{}.Write(),
                                     FightAttackEnd{}.Write(),
                                     CFightCommand_AttachAttrib{}.Write(),
                                     FightBothMV{}.Write()};
  for (int type : {FIGHTCOMMAND_TYPE_CanAttack, FIGHTCOMMAND_TYPE_SetCurMV, FIGHTCOMMAND_TYPE_SetMaxMV,
                   FIGHTCOMMAND_TYPE_FireBall, FIGHTCOMMAND_TYPE_ActionDone, FIGHTCOMMAND_TYPE_PlayCard,
                   FIGHTCOMMAND_TYPE_SelectCard, FIGHTCOMMAND_TYPE_EndWait, FIGHTCOMMAND_TYPE_BattleMode})
    records.push_back(FightValueCommand{type, 1, 300}.Write());
  records[0][14 + FightSetData::NAME_BYTES * 2 - 1] = 'n';  // the second name fills its field, unterminated
  records.push_back(WriteFightBatch({records[2], records[3], records[7], records[12]}));
  // At the bounds of each record's size: one byte short of what its size field says,
  // and one byte short with the size field saying so (the last field cut, or a batch
  // whose last record ends at its end).
  std::vector<std::vector<std::uint8_t>> seeds(records.begin(), records.end());
  for (const FightBytes& r : records) {
    std::vector<std::uint8_t> cut(r.begin(), r.end() - 1);
    seeds.push_back(cut);
    cut[0] = static_cast<std::uint8_t>(cut.size());
    cut[1] = static_cast<std::uint8_t>(cut.size() >> 8);
    seeds.push_back(std::move(cut));
  }
  return seeds;
}
