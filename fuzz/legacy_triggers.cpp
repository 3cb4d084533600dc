// The older trigger list's file: read whole, then every record's conditions
// checked and parsed.
#include <cstdint>
#include <cstdlib>
#include <utility>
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
  const std::vector<std::uint8_t> two = fixtures::LegacyTriggerBytes({r, fixtures::LegacyTriggerRecord{}});
  std::vector<std::vector<std::uint8_t>> seeds = {two, fixtures::LegacyTriggerBytes({})};
  // The record count (after the empty head and the version) and the first record's
  // condition count (after its two numbers) at the most entries the bytes after them
  // can hold, and one more.
  if (two.at(5) != 2 || two.at(17) != 1) std::abort();  // the seeds must stand where they are meant to
  for (const auto& [at, least] : {std::pair<std::size_t, std::size_t>{5, 21}, {17, 12}})
    for (auto& seed : CountAtMost(two, at, least)) seeds.push_back(std::move(seed));
  // Numbers of the most characters read (11) and one more, ending the text or cut by
  // the next separator, in every form the parameters take.
  r.conditions = {fixtures::LegacyCondition{1, 10001, {"r,a:2147483647,b:-2147483648,c:999999999999,d:12345678901"}},
                  fixtures::LegacyCondition{1, 10001, {"r,a:,b:,c:,d:"}}};
  r.actions = {fixtures::LegacyCondition{
      1, 3, {"[a12345678901:p,b123456789012:q,c1:", "xy12345678901", "xy123456789012:z", "x", ""}}};
  seeds.push_back(fixtures::LegacyTriggerBytes({r}));
  return seeds;
}
