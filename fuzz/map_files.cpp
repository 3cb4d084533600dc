// The board map file, the board's chip file and the room maps' chip file: the first
// byte picks the reader, the rest is the file. A map file reads the default board's
// chip file from a scratch map folder. Whatever loads is then used: every cell's
// terrain layer is drawn, every item placed and ordered against the others.
#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzSeeds.h"
#include "data/IniFile.h"
#include "engine/OffScSurface.h"
#include "event/SceneData.h"
#include "fixtures/MapFiles.h"
#include "map/ZRMap.h"
#include "platform/Files.h"

namespace {

// A scratch program folder with the default board's chip file and pictures.
class World {
 public:
  World() : m_dir(std::filesystem::temp_directory_path() / ("zr5fuzz_map_" + std::to_string(::getpid()))) {
    fixtures::WriteBoardFiles(m_dir.string(), fixtures::DefaultBoard());
    plat::SetProgramDir(m_dir.string());
    GetModulePath();
    for (int i = 0; i < 22; ++i) g_aGridName.push_back("type" + std::to_string(i));
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

 private:
  std::filesystem::path m_dir;
};

void Use(CZRMap& map) {
  C_OffScSurface target;
  target.CreateSurface(64, 32);
  for (std::size_t i = 0; i < map.m_aCell.size() && i < 4096; ++i) {
    const MAPFILE_CELL& cell = map.m_aCell[i];
    if (CTerrainLayer* layer = map.GetTerrainLayer(static_cast<DWORD>(cell.nTerrain), cell.nVariant)) {
      const RECT part{0, 0, 64, 32};
      layer->DrawClipped(target.GetSurface(), POINT{0, 0}, &part);
    }
  }
  std::vector<ZRSprite*> items;
  for (auto* list : {&map.m_apBackItem, &map.m_apItem})
    for (auto& item : *list) items.push_back(item.get());
  for (std::size_t i = 0; i < items.size() && i < 64; ++i)
    for (std::size_t j = 0; j < items.size() && j < 64; ++j) {
      CSprite* a = items[i]->m_pOwner;
      CSprite* b = items[j]->m_pOwner;
      if (!a || !b) continue;
      (void)a->IsBehind(*items[i], *b, *items[j]);
      (void)a->OverlapsItem(*items[i], *b, *items[j]);
      (void)a->HitTestItem(POINT{100, 100}, &map, *items[i]);
    }
  for (auto& square : map.m_apGrid)
    if (square->m_pGrid) (void)square->m_pGrid->HitTest(POINT{0, 0}, POINT{square->m_nX, square->m_nY});
}

template <class Read>
void ReadArchive(const std::vector<std::uint8_t>& bytes, Read read) {
  CMemFile file(bytes);
  file.SetFileName("fuzz");
  CArchive ar(&file, CArchive::load);
  ar.m_strFileName = "fuzz";
  try {
    read(ar);
  } catch (const CException&) {
    // A damaged file is an archive or file error; what was read stays usable.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  if (size == 0) return 0;
  const std::vector<std::uint8_t> file(data + 1, data + size);
  CZRMap map;
  g_pMap = &map;
  try {
    switch (data[0] % 3) {
      case 0:
        ReadArchive(file, [&](CArchive& ar) { map.Serialize(ar); });
        break;
      case 1:
        ReadArchive(file, [&](CArchive& ar) { map.ReadChipFile(ar); });
        break;
      default: {
        CHIPFILE_HEADER header;
        ReadArchive(file, [&](CArchive& ar) { ReadRoomChipFile(ar, header, map.m_aSprite); });
        break;
      }
    }
    Use(map);
  } catch (const std::bad_alloc&) {
    // Counts are checked against the bytes left, so only a huge input gets here.
  }
  g_pMap = nullptr;
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  auto add = [&](std::uint8_t kind, std::vector<std::uint8_t> bytes) {
    bytes.insert(bytes.begin(), kind);
    seeds.push_back(std::move(bytes));
  };
  for (DWORD version : {0x10002u, 0x10005u, 0x10007u}) add(0, fixtures::MapFileBytes(fixtures::DefaultBoard(version).map));
  const fixtures::BoardFiles board = fixtures::DefaultBoard(0x10007, 0x10000);
  add(1, fixtures::ChipFileBytes(fixtures::DefaultBoard().chips));
  add(1, fixtures::ChipFileBytes(board.chips));
  add(2, fixtures::RoomChipFileBytes(board.chips));
  return seeds;
}
