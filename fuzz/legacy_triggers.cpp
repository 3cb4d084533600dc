// The older trigger list's file: read whole, then every record's conditions
// checked and parsed.
#include <cstdint>
#include <new>
#include <vector>

#include "FuzzSeeds.h"
#include "data/ArchiveTable.h"
#include "data/LegacyTrigger.h"
#include "fixtures/LegacyTriggerFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  const std::vector<std::uint8_t> file(data, data + size);
  try {
    CTrigger list;
    archive_table::ParseArchive(file, "fuzz.tgr", "fuzz", [&](CArchive& ar) { list.Read(ar); });
    for (int i = 0; i < list.GetCount(); ++i) {
      list.m_nCurrent = i;
      list.CheckConditions();
      for (const CConditionActionData& c : list.GetAt(i).m_aAction)
        for (const std::string& p : c.m_astrParam) {
          (void)ParseRectParam(p);
          (void)ParseNumberBeforeColon(p);
          std::vector<int> numbers;
          ParseNumberList(p, numbers);
        }
    }
  } catch (const std::bad_alloc&) {
    // Counts are checked against the bytes left, so only a huge input gets here.
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  fixtures::LegacyTriggerRecord r;
  r.name = "door";
  r.conditions = {fixtures::LegacyCondition{1, 10001, {"r,a:1,b:2,c:3,d:4"}}};
  r.actions = {fixtures::LegacyCondition{1, 3, {"[a3:p,b14:q", "xy25:z"}}};
  return {fixtures::LegacyTriggerBytes({r, fixtures::LegacyTriggerRecord{}}), fixtures::LegacyTriggerBytes({})};
}
