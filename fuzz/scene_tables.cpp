// The story's scene tables, read at the start as the game reads them: the pass tables
// ("map.ini", "hide.ini"), the square names ("mapdata\zr5.ini"), the walk table
// ("Walk.ini"), the switch names ("switch.ini"), the hearsay kinds ("hearsay.ini")
// and the backgrounds ("background.ini"), all from files in a program folder found
// without regard to case. The first byte picks the file the rest of the input
// stands for (the others are whole), and whether it is missing or spelled in
// capitals; the tables are then read with LoadZr5Information and every look-up
// over them asked.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "data/Hearsay.h"
#include "data/SceneData.h"
#include "data/SceneLookup.h"
#include "data/Switch.h"
#include "engine/IniFile.h"
#include "fixtures/GameTables.h"
#include "fixtures/SceneFiles.h"
#include "platform/Files.h"

namespace {

// Each file where the fixtures write it in the program folder, with its whole text.
struct SceneFile {
  const char* path;
  std::string (*text)(const fixtures::SceneFiles&);
};
const SceneFile kFiles[] = {
    {"data/event/map.ini", [](const fixtures::SceneFiles& f) { return fixtures::MapIniText(f.passes); }},
    {"data/event/hide.ini", [](const fixtures::SceneFiles& f) { return fixtures::HideIniText(f.hiddenPasses); }},
    {"mapdata/zr5.ini", [](const fixtures::SceneFiles& f) { return fixtures::GridIniText(f.gridNames); }},
    {"data/event/Walk.ini", [](const fixtures::SceneFiles& f) { return fixtures::WalkIniText(f.walks); }},
    {"data/event/switch.ini", [](const fixtures::SceneFiles& f) { return fixtures::SwitchText(f.switchNames); }},
    {"data/event/hearsay.ini", [](const fixtures::SceneFiles& f) { return fixtures::HearsayIniText(f.hearsayKinds); }},
    {"data/event/background.ini",
     [](const fixtures::SceneFiles& f) { return fixtures::BackgroundIniText(f.backgrounds); }},
};
constexpr int kFileCount = static_cast<int>(std::size(kFiles));
// The selector: the file, then whether it is missing, then whether its name is in capitals.
constexpr int kMissing = kFileCount, kCapitals = 2 * kFileCount;

// A program folder with every scene file whole.
class World {
 public:
  World() : m_dir(FuzzTempFile("scene")) {
    const fixtures::SceneFiles files = fixtures::DefaultSceneFiles();
    fixtures::WriteSceneFiles(m_dir, files);
    for (const SceneFile& f : kFiles) m_aWhole.push_back(f.text(files));
    plat::SetProgramDir(m_dir);
    GetModulePath();
    QuietMessageBoxes();
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  // The file as the input has it: missing, or with the input's bytes under its own
  // name or in capitals.
  void Put(int file, bool missing, bool capitals, const std::string& text) {
    std::filesystem::remove(Host(kFiles[file].path));
    const std::string path = kFiles[file].path;
    if (!missing) fixtures::WriteHostFile(Host(capitals ? Capitals(path) : path), FuzzBytes(text));
  }
  // The file whole again, under its own name.
  void Restore(int file) {
    std::error_code ec;
    std::filesystem::remove(Host(Capitals(kFiles[file].path)), ec);
    fixtures::WriteHostFile(Host(kFiles[file].path), FuzzBytes(m_aWhole[static_cast<std::size_t>(file)]));
  }

 private:
  std::string Host(const std::string& path) const { return m_dir + "/" + path; }
  // The file's name in capitals (its folders as they are).
  static std::string Capitals(std::string path) {
    const std::size_t name = path.rfind('/') + 1;
    std::transform(path.begin() + static_cast<std::ptrdiff_t>(name), path.end(),
                   path.begin() + static_cast<std::ptrdiff_t>(name),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return path;
  }

  std::string m_dir;
  std::vector<std::string> m_aWhole;
};

// At most this many entries of a table are looked up: every look-up walks a table.
constexpr std::size_t kAsked = 32;

template <class T, class Ask>
void AskEach(const std::vector<T>& table, Ask ask) {
  for (std::size_t i = 0; i < table.size() && i < kAsked; ++i) ask(table[i]);
}

void Use() {
  for (const auto* table : {&g_aPass, &g_aHidePass})
    AskEach(*table, [](const CPass& pass) {
      (void)FindPassByName(pass.m_strPass);
      (void)FindPassByName(pass.m_strPass, false);
      (void)FindPassNumber(pass.m_strPass);
      (void)PassDisplayName(pass.m_strPass);
      if (!g_aGridName.empty()) (void)FindWalkInfo(pass.m_strPass, g_aGridName.front());
    });
  AskEach(g_aGridName, [](const std::string& name) { (void)FindSquareTypeIndex(name); });
  AskEach(g_aWalkInfo, [](const CGridFile& walk) {
    (void)FindWalkInfo(walk.m_strPass, walk.m_strGridName);
    (void)FindSquareTypeIndex(walk.m_strGridName);
  });
  AskEach(g_aSwitchName, [](const std::string& name) {
    (void)FindSwitchIndex(name);
    (void)FindSwitchByNumber(LeadingNumber(name));
  });
  for (const CHearsay& kind : g_aHearsayKind) (void)FindHearsayKind(kind.m_strName);
  AskEach(g_aBackground, [](const CBackground& b) { (void)FindBackground(b.m_strBmp); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  if (size == 0) return 0;
  const int pick = data[0] % (3 * kFileCount);
  const int file = pick % kFileCount;
  world.Put(file, pick >= kMissing && pick < kCapitals, pick >= kCapitals,
            std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  LoadZr5Information();
  Use();
  world.Restore(file);
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  const fixtures::SceneFiles files = fixtures::DefaultSceneFiles();
  std::vector<std::vector<std::uint8_t>> seeds;
  for (int file = 0; file < kFileCount; ++file) {
    std::vector<std::uint8_t> bytes = FuzzBytes(kFiles[file].text(files));
    bytes.insert(bytes.begin(), static_cast<std::uint8_t>(file));
    seeds.push_back(std::move(bytes));
  }
  // A hidden pass that takes its music and backgrounds from the pass table, the last
  // switch name without a line end, the walk table missing and the square names in
  // capitals.
  seeds.push_back(FuzzBytes(std::string(1, '\x01') + "[Map0]\r\nPass=Den\r\nID=22\r\n[Map1]\r\nPass=Cave\r\n"));
  seeds.push_back(FuzzBytes(std::string(1, '\x04') + "one\r\n\r\n23 three"));
  seeds.push_back({static_cast<std::uint8_t>(kMissing + 3)});
  std::vector<std::uint8_t> grids = FuzzBytes(kFiles[2].text(files));
  grids.insert(grids.begin(), static_cast<std::uint8_t>(kCapitals + 2));
  seeds.push_back(std::move(grids));
  return seeds;
}
