// The collection file "save\Golbal.sav": the whole input is the file, loaded at the
// program's start over a collection that holds entries. A load either succeeds, and
// then what it read stores and loads again unchanged, or leaves the collection empty
// and marked damaged.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FuzzSeeds.h"
#include "data/GameDoc.h"
#include "platform/Archive.h"
#include "platform/Files.h"

namespace {

void EnsureFolder() {
  static const bool ready = [] {
    EnterScratchFolder("global", {"save"});
    QuietMessageBoxes();
    return true;
  }();
  (void)ready;
}

std::vector<std::uint8_t> Stored(CGameDoc& doc) {
  CMemFile out;
  CArchive ar(&out, CArchive::store);
  doc.SerializeGlobal(ar);
  ar.Close();
  return out.Bytes();
}

void FillCollection(CGameDoc& doc) {
  doc.m_aCardSaveInfor = {CCardSaveInfor{3, 120}, CCardSaveInfor{7, 0}};
  doc.m_astrBackground = {"data\\bg\\a.bmp"};
  doc.m_astrBackgroundInfo = {"a"};
  doc.m_astrEventScene = {"scene"};
  doc.m_anMetPeople = {1, 4};
  doc.m_aNpcIcon = {CGameDoc::_npcicondata{"icon.bmp", "name", "text"}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnsureFolder();
  if (!plat::WriteFileAtomic("save\\Golbal.sav", std::span<const std::uint8_t>(data, size))) return 0;
  CGameDoc doc;
  FillCollection(doc);
  if (!doc.LoadGlobal()) {
    if (!doc.m_aCardSaveInfor.empty() || !doc.m_aNpcIcon.empty()) std::abort();
    return 0;
  }
  const std::vector<std::uint8_t> once = Stored(doc);
  CGameDoc again;
  CMemFile in(once);
  in.SetFileName("again");
  CArchive ar(&in, CArchive::load);
  ar.m_strFileName = "again";
  again.SerializeGlobal(ar);  // what was stored loads: a throw here ends the run
  if (Stored(again) != once) std::abort();
  doc.AddCardSaveInfor(5, 300);
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  CGameDoc empty, full;
  FillCollection(full);
  const std::vector<std::uint8_t> bytes = Stored(full);
  std::vector<std::vector<std::uint8_t>> seeds = {Stored(empty), bytes};
  // The counts of the full collection (where each stands, and the fewest bytes an
  // entry takes) at the most the bytes after them can hold, and one more: the cards,
  // the first list of texts and the icons (the other lists are read as these are).
  const auto texts = [](const std::vector<std::string>& t) {
    std::size_t n = 4;
    for (const std::string& s : t) n += 1 + s.size();
    return n;
  };
  struct Count {
    std::size_t at, least, held;
  };
  std::size_t at = 0;
  std::vector<Count> counts = {{at, 8, full.m_aCardSaveInfor.size()}};
  at += 4 + 8 * full.m_aCardSaveInfor.size();
  counts.push_back({at, 1, full.m_astrBackground.size()});
  for (const auto* t : {&full.m_astrBackground, &full.m_astrBackgroundInfo, &full.m_astrEventScene}) at += texts(*t);
  at += 4 + 4 * full.m_anMetPeople.size();
  counts.push_back({at, 3, full.m_aNpcIcon.size()});
  for (const auto& [where, least, held] : counts) {
    if (bytes[where] != held) std::abort();  // the seed must stand where it is meant to
    for (auto& seed : CountAtMost(bytes, where, least)) seeds.push_back(std::move(seed));
  }
  return seeds;
}
