// The start menu's recent player names ("user\recentnames.txt"): a string list.
#include <cstdint>
#include <new>
#include <vector>

#include "FuzzSeeds.h"
#include "app/BeginUI.h"
#include "data/ArchiveTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> file(data, data + size);
  try {
    archive_table::ParseArchive(file, "recentnames.txt", "fuzz",
                                [&](CArchive& ar) { (void)C_Begin_UI::ReadRecentNames(ar); });
  } catch (const std::bad_alloc&) {
    // The count is checked against the bytes left, so only a huge input gets here.
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  const auto list = [](const std::vector<std::string>& names) {
    return archive_table::StoreArchive([&](CArchive& ar) {
      ar.WriteCount(static_cast<DWORD>(names.size()));
      for (const std::string& n : names) ar << n;
    });
  };
  // A count of exactly the bytes left (empty names), and one more.
  std::vector<std::uint8_t> empty = list({"", "", ""}), past = empty;
  ++past[0];
  return {list({"Ann", "Bob"}), list({}), list({std::string(300, 'x')}), empty, past};
}
