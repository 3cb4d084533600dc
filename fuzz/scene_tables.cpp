// The story's scene tables, read as the game reads them at the start: the pass tables
// ("map.ini", "hide.ini"), the square names ("mapdata\zr5.ini"), the walk table
// ("Walk.ini"), the switch names ("switch.ini"), the hearsay kinds ("hearsay.ini")
// and the backgrounds ("background.ini"), all from files in a program folder found
// without regard to case. The first byte picks the file the rest of the input
// stands for, and whether it is missing or spelled in capitals. The folder is
// written whole and read with LoadZr5Information once; each input then writes only
// its own file and reads it with that file's step of LoadZr5Information (the other
// tables stay as the whole files gave them), asks every look-up over the tables, and
// puts its table back as it was.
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

// What the steps read, kept as the whole files gave it, so that an input's table can
// be put back.
struct Tables {
  std::vector<CPass> passes, hiddenPasses;
  std::vector<std::string> gridNames;
  std::vector<CGridFile> walks;
  std::vector<std::string> switchNames;
  std::vector<std::string> hearsayKinds;
  std::vector<CBackground> backgrounds;

  static Tables Now() {
    Tables t{g_aPass, g_aHidePass, g_aGridName, g_aWalkInfo, g_aSwitchName, {}, g_aBackground};
    for (const CHearsay& kind : g_aHearsayKind) t.hearsayKinds.push_back(kind.m_strName);
    return t;
  }
};

// Each file where the fixtures write it in the program folder: its whole text, the
// step of LoadZr5Information that reads it, and how that step's table is put back.
struct SceneFile {
  const char* path;
  std::string (*text)(const fixtures::SceneFiles&);
  void (*read)();
  void (*putBack)(const Tables&);
};
void PutBackPasses(const Tables& t) {
  g_aPass = t.passes;
  g_aHidePass = t.hiddenPasses;
}
const SceneFile kFiles[] = {
    {"data/event/map.ini", [](const fixtures::SceneFiles& f) { return fixtures::MapIniText(f.passes); },
     LoadPassTables, PutBackPasses},
    {"data/event/hide.ini", [](const fixtures::SceneFiles& f) { return fixtures::HideIniText(f.hiddenPasses); },
     LoadPassTables, PutBackPasses},
    {"mapdata/zr5.ini", [](const fixtures::SceneFiles& f) { return fixtures::GridIniText(f.gridNames); },
     LoadGridNames, [](const Tables& t) { g_aGridName = t.gridNames; }},
    {"data/event/Walk.ini", [](const fixtures::SceneFiles& f) { return fixtures::WalkIniText(f.walks); },
     LoadWalkTable, [](const Tables& t) { g_aWalkInfo = t.walks; }},
    {"data/event/switch.ini", [](const fixtures::SceneFiles& f) { return fixtures::SwitchText(f.switchNames); },
     LoadSwitchNames, [](const Tables& t) { g_aSwitchName = t.switchNames; }},
    {"data/event/hearsay.ini", [](const fixtures::SceneFiles& f) { return fixtures::HearsayIniText(f.hearsayKinds); },
     LoadHearsayKinds,
     [](const Tables& t) {
       for (int n = 0; n < HEARSAY_KINDS; ++n)
         g_aHearsayKind[n].m_strName = t.hearsayKinds[static_cast<std::size_t>(n)];
     }},
    {"data/event/background.ini",
     [](const fixtures::SceneFiles& f) { return fixtures::BackgroundIniText(f.backgrounds); }, LoadBackgrounds,
     [](const Tables& t) { g_aBackground = t.backgrounds; }},
};
constexpr int kFileCount = static_cast<int>(std::size(kFiles));
// The selector: the file, then whether it is missing, then whether its name is in capitals.
constexpr int kMissing = kFileCount, kCapitals = 2 * kFileCount;

// A program folder with every scene file whole, read once as the game reads it.
class World {
 public:
  World() : m_dir(FuzzTempFile("scene")) {
    const fixtures::SceneFiles files = fixtures::DefaultSceneFiles();
    fixtures::WriteSceneFiles(m_dir, files);
    for (const SceneFile& f : kFiles) m_aWhole.push_back(f.text(files));
    plat::SetProgramDir(m_dir);
    GetModulePath();
    QuietMessageBoxes();
    LoadZr5Information();
    m_whole = Tables::Now();
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  // The file as the input has it: missing, or with the input's bytes under its own
  // name or in capitals. The file an input before left changed stays so until
  // another file read by the same step comes (the pass tables read both of theirs).
  void Put(int file, bool missing, bool capitals, const std::string& text) {
    if (m_nChanged >= 0 && m_nChanged != file && kFiles[m_nChanged].read == kFiles[file].read) Restore(m_nChanged);
    Remove(file);
    const std::string path = kFiles[file].path;
    if (!missing) fixtures::WriteHostFile(Host(capitals ? Capitals(path) : path), FuzzBytes(text));
    m_nChanged = file;
  }
  void Read(int file) const { kFiles[file].read(); }
  // The file's table as the whole files gave it.
  void PutBack(int file) const { kFiles[file].putBack(m_whole); }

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
  void Remove(int file) const {
    std::error_code ec;
    std::filesystem::remove(Host(kFiles[file].path), ec);
    std::filesystem::remove(Host(Capitals(kFiles[file].path)), ec);
  }
  // The file whole again, under its own name.
  void Restore(int file) const {
    Remove(file);
    fixtures::WriteHostFile(Host(kFiles[file].path), FuzzBytes(m_aWhole[static_cast<std::size_t>(file)]));
  }

  std::string m_dir;
  std::vector<std::string> m_aWhole;
  Tables m_whole;
  int m_nChanged = -1;  // the file an input left changed, or -1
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
  // A name that no table holds walks every table to its end.
  const std::string none = "Nowhere";
  (void)FindPassNumber(none);
  (void)FindWalkInfo(none, none);
  (void)FindSquareTypeIndex(none);
  (void)FindSwitchIndex(none);
  (void)FindHearsayKind(none);
  (void)FindBackground(none);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  if (size == 0) return 0;
  const int pick = data[0] % (3 * kFileCount);
  const int file = pick % kFileCount;
  world.Put(file, pick >= kMissing && pick < kCapitals, pick >= kCapitals,
            std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  world.Read(file);
  Use();
  world.PutBack(file);
  return 0;
}

namespace {

std::vector<std::uint8_t> Seed(int file, const std::string& text) {
  std::vector<std::uint8_t> bytes = FuzzBytes(text);
  bytes.insert(bytes.begin(), static_cast<std::uint8_t>(file));
  return bytes;
}

// A value of n characters: the readers keep 255 and cut what is longer.
std::string Chars(char c, std::size_t n) { return std::string(n, c); }

}  // namespace

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  const fixtures::SceneFiles files = fixtures::DefaultSceneFiles();
  std::vector<std::vector<std::uint8_t>> seeds;
  for (int file = 0; file < kFileCount; ++file) seeds.push_back(Seed(file, kFiles[file].text(files)));
  // A hidden pass that takes its music and backgrounds from the pass table, the last
  // switch name without a line end, the walk table missing and the square names in
  // capitals.
  seeds.push_back(Seed(1, "[Map0]\r\nPass=Den\r\nID=22\r\n[Map1]\r\nPass=Cave\r\n"));
  seeds.push_back(Seed(4, "one\r\n\r\n23 three"));
  seeds.push_back({static_cast<std::uint8_t>(kMissing + 3)});
  seeds.push_back(Seed(kCapitals + 2, kFiles[2].text(files)));
  // The edges of the values: in every file values of 255 characters (kept whole) and
  // of 256 and more (cut to 255), two backgrounds that are the same once cut, pass
  // names ending in "4" (one of "4"s alone), signed and over-long numbers, and a walk
  // entry of a pass and a square that no table holds.
  const auto key = [](const char* name, const std::string& value) { return std::string(name) + "=" + value + "\r\n"; };
  seeds.push_back(Seed(0, "[Map0]\r\n" + key("Pass", Chars('p', 255)) + key("MapFile", Chars('m', 256)) +
                              key("SoundFile", Chars('s', 300)) + key("FightMusic", Chars('f', 257)) +
                              key("EventFile", Chars('e', 255)) + key("FightBGBmp1", Chars('b', 300)) +
                              key("FightBGBmp2", Chars('b', 256)) + "[Map1]\r\n" + key("Pass", "Den4") +
                              "[Map2]\r\n" + key("Pass", "444")));
  seeds.push_back(Seed(1, "[Map0]\r\n" + key("Pass", "Den4") + key("ID", "-22") + "[Map1]\r\n" +
                              key("Pass", Chars('h', 300)) + key("ID", "99999999999999999999") + "[Map2]\r\n" +
                              key("Pass", "Cave") + key("ID", "+2147483648") + key("FightMusic", Chars('f', 256)) +
                              "[Map3]\r\n" + key("Pass", "Hill44") + key("ID", "-2147483649") +
                              key("EventFile", Chars('e', 255)) + key("FightBGBmp1", Chars('b', 256))));
  seeds.push_back(Seed(2, "[Grid0]\r\n" + key("Name", Chars('g', 255)) + "[Grid1]\r\n" + key("Name", Chars('g', 256)) +
                              "[Grid2]\r\n" + key("Name", Chars('q', 300))));
  seeds.push_back(Seed(3, "[Walk0]\r\n" + key("Pass", "Nowhere4") + key("GridName", "No square") +
                              key("MapName", Chars('m', 256)) + key("SoundName", Chars('s', 255)) + "[Walk1]\r\n" +
                              key("Pass", Chars('p', 300)) + key("GridName", Chars('g', 257))));
  seeds.push_back(Seed(4, "-1 minus\r\n+2 plus\r\n99999999999999999999 long\r\n-99999999999999999999\r\n" +
                              std::string("2147483648\r\n") + Chars('s', 300) + "\r\n" + Chars('s', 255)));
  seeds.push_back(Seed(5, "[Hearsay0]\r\n" + key("Kind", Chars('k', 256)) + "[Hearsay1]\r\n" +
                              key("Kind", Chars('k', 255)) + "[Hearsay2]\r\n" + key("Kind", Chars('k', 300))));
  seeds.push_back(Seed(6, "[Bmp0]\r\n" + key("BackgoundBmp", Chars('b', 300)) +
                              key("Intruction", Chars('i', 256)) + "[Bmp1]\r\n" +
                              key("BackgoundBmp", Chars('b', 255)) + key("Intruction", Chars('i', 255))));
  // The counts at their bounds and one past them: the last hearsay kind and the first
  // past the table, and as many switch names as there are switches and one more.
  seeds.push_back(Seed(5, "[Hearsay" + std::to_string(HEARSAY_KINDS - 1) + "]\r\n" + key("Kind", "last") + "[Hearsay" +
                              std::to_string(HEARSAY_KINDS) + "]\r\n" + key("Kind", "past")));
  std::string switches;
  for (int n = 0; n <= SWITCH_COUNT; ++n) switches += std::to_string(n) + " s\r\n";
  seeds.push_back(Seed(4, switches));
  return seeds;
}
