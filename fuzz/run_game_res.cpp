// The run game's element resource "map.res": the first byte picks the embedded or
// the named form, the rest is the file. What loads is looked up and written back.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "FuzzSeeds.h"
#include "engine/IniFile.h"
#include "fixtures/RunGameFiles.h"
#include "games/run/MapRes.h"
#include "platform/Files.h"

namespace {

// An empty program folder: the named form looks for its pictures there.
class World {
 public:
  World() : m_dir(FuzzTempFile("rungame")) {
    std::filesystem::create_directories(m_dir);
    plat::SetProgramDir(m_dir);
    GetModulePath();
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

 private:
  std::string m_dir;
};

void Use(CMapRes& res, bool named) {
  for (const auto& e : res.m_Elements) {
    (void)res.Find(e->m_nID);
    (void)res.FindTile(e->m_nID);
    (void)res.FindObject(e->m_nID);
  }
  CMemFile out;
  CArchive ar(&out, CArchive::store);
  if (named)
    res.SerializeNamed(ar);
  else
    res.SerializeEmbedded(ar);
  ar.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  if (size == 0) return 0;
  const bool named = data[0] & 1;
  CMemFile file(std::vector<std::uint8_t>(data + 1, data + size));
  file.SetFileName("fuzz");
  CMapRes res;
  try {
    CArchive ar(&file, CArchive::load);
    ar.m_strFileName = "fuzz";
    if (named)
      res.SerializeNamed(ar);
    else
      res.SerializeEmbedded(ar);
  } catch (const CException&) {
    // A damaged file fails the load; the elements read so far stay usable.
  }
  Use(res, named);
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  fixtures::RunResSpec res = fixtures::DefaultRunLevel().res;
  res.elements[0].picture = {'B', 'M', 1, 2, 3, 4};
  res.elements[7].picture = {'G', 'I', 'F'};
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::uint8_t named : {0, 1}) {
    std::vector<std::uint8_t> bytes = fixtures::RunResBytes(res, named != 0);
    bytes.insert(bytes.begin(), named);
    seeds.push_back(std::move(bytes));
  }
  // One tile, named "t", in a level named "level": the tile count (byte 10) at the
  // most tiles the bytes after it can hold and one more, in both forms; and the
  // embedded tile's picture size (byte 24) at all the bytes after it and one more.
  fixtures::RunResSpec one;
  one.elements = {fixtures::RunElementSpec{.kind = fixtures::RunElementKind::Tile, .id = 1, .name = "t",
                                           .picture = {'B', 'M', 1, 2, 3, 4}}};
  for (std::uint8_t named : {0, 1}) {
    const std::vector<std::uint8_t> bytes = fixtures::RunResBytes(one, named != 0);
    if (bytes.at(10) != 1 || (!named && bytes.at(24) != 6)) std::abort();  // the seeds must stand where meant
    std::vector<std::vector<std::uint8_t>> limits = CountAtMost(bytes, 10, (named ? 9 : 13) + 5 * 4);
    if (!named)
      for (auto& seed : CountAtMost(bytes, 24, 1)) limits.push_back(std::move(seed));
    for (auto& seed : limits) {
      seed.insert(seed.begin(), named);
      seeds.push_back(std::move(seed));
    }
  }
  return seeds;
}
