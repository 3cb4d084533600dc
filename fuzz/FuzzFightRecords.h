// Every reader of the battle's command records over one record's bytes, as the
// screen and an online peer read what reaches them. Each reader checks the type and
// the sizes itself, so every one of them is handed the bytes; the records of a batch
// are read the same way, each from a copy of its own size.
#pragma once

#include <cstddef>
#include <vector>

#include "battle/engine/FightCommand.h"

inline void FuzzReadFightRecord(const BYTE* record, std::size_t size) {
  FIGHTCOMMAND header;
  (void)ReadFightHeader(record, size, header);
  std::vector<FightBytes> inner;
  if (ReadFightBatch(record, size, inner))
    for (const FightBytes& r : inner) FuzzReadFightRecord(r.data(), r.size());
  (void)FightSetData{}.Read(record, size);
  (void)FightBeginAttack{}.Read(record, size);
  (void)CFightCommand_AttackAction{}.Read(record, size);
  (void)FightUpgrade{}.Read(record, size);
  (void)FightCardSelect{}.Read(record, size);
  (void)FightAttackEnd{}.Read(record, size);
  (void)CFightCommand_AttachAttrib{}.Read(record, size);
  (void)FightBothMV{}.Read(record, size);
  (void)FightValueCommand{}.Read(record, size);
}
