/*
 * Fills the global scene tables from the data files and finds passes in them. The loaders of
 * sectioned files empty their table, then read the sections through ForEachSection in number order
 * from 0, so a gap in the numbering hides everything after it. Square, walk and hearsay names go
 * through NormalizeCodePage, while file names are kept as read. Pointers from FindPassByName lead
 * into the pass tables and are good only until the next LoadPassTables.
 */
#include "data/SceneData.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/IniFile.h"
#include "engine/RunLog.h"
#include "data/TextNormalize.h"
#include "data/Hearsay.h"
#include "data/People.h"
#include "platform/Files.h"

CPass g_CurPass;
std::vector<CPass> g_aPass;
std::vector<CPass> g_aHidePass;
std::vector<std::string> g_aGridName;
std::vector<CGridFile> g_aWalkInfo;
std::vector<std::string> g_aSwitchName;
std::vector<CBackground> g_aBackground;

namespace {

constexpr int kValueLimit = 255;  // longer values are cut

std::string SectionName(const char* format, int n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

// The value of a key in a section; false (and an empty text) when the reader finds none.
bool GetValue(CIniFile& ini, const std::string& section, const std::string& key, std::string& out) {
  char buffer[kValueLimit + 1];
  const int n = ini.GetString(section.c_str(), key.c_str(), buffer, kValueLimit);
  // A negative length means the key was not found; it becomes 0 here, since the cast would turn it
  // into a huge size. A length of 0 is an empty value and still counts as found.
  out.assign(buffer, static_cast<std::size_t>(std::max(n, 0)));
  return n >= 0;
}

std::string Value(CIniFile& ini, const std::string& section, const char* key) {
  std::string v;
  GetValue(ini, section, key, v);
  return v;
}

std::string Converted(std::string text) {
  NormalizeCodePage(text);
  return text;
}

// The numbered sections of a file, from 0 until the first whose first key has no
// value; read gets the section number, its name and that first value.
template <class ReadFn>
void ForEachSection(CIniFile& ini, const char* format, const char* firstKey, ReadFn read, int limit = INT_MAX) {
  for (int n = 0; n < limit; ++n) {
    const std::string section = SectionName(format, n);
    std::string first;
    // Only a missing key ends the run; an empty value is still passed to read. With [Grid0],
    // [Grid1] and [Grid3] in a file, the run ends at 2 and [Grid3] is not read.
    if (!GetValue(ini, section, firstKey, first)) return;
    read(n, section, first);
  }
}

// "FightBGBmp1", "FightBGBmp2", ... until a missing or empty value, or one that is
// already listed.
std::vector<std::string> FightBackgrounds(CIniFile& ini, const std::string& section) {
  std::vector<std::string> list;
  for (int k = 1;; ++k) {
    std::string v;
    if (!GetValue(ini, section, "FightBGBmp" + std::to_string(k), v) || v.empty()) break;
    // A repeat ends the list instead of being skipped: a, b, a, c gives a, b.
    if (std::find(list.begin(), list.end(), v) != list.end()) break;
    list.push_back(v);
  }
  return list;
}

CIniFile& Loaded(CIniFile& ini, const char* path) {
  ini.Load(MakePath("%s", path));
  return ini;
}

}  // namespace

void LoadGridNames() {
  g_aGridName.clear();
  CIniFile ini;
  if (!ini.Load(MakePath("mapdata\\zr5.ini"))) WriteRunLogLine("Unable to open file: mapdata\\zr5.ini");
  ForEachSection(ini, "[Grid%d]", "Name", [](int, const std::string&, const std::string& name) {
    g_aGridName.push_back(name);
  });
  for (std::string& name : g_aGridName) NormalizeCodePage(name);
}

void LoadWalkTable() {
  g_aWalkInfo.clear();
  CIniFile ini;
  if (!ini.Load(MakePath("Data\\event\\Walk.ini")))
    WriteRunLogLine("Unable to open file for Walk::Data\\event\\Walk.ini");
  ForEachSection(ini, "[Walk%d]", "Pass", [&](int, const std::string& section, const std::string& pass) {
    g_aWalkInfo.push_back(CGridFile{Converted(pass), Converted(Value(ini, section, "GridName")),
                                    Value(ini, section, "MapName"), Value(ini, section, "SoundName")});
  });
}

// One name a line, line ends removed; an empty line names a switch too.
void LoadSwitchNames() {
  g_aSwitchName.clear();
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(MakePath(".\\Data\\event\\switch.ini"), bytes)) return;
  const std::string text(bytes.begin(), bytes.end());
  std::size_t start = 0;
  // A line break at the very end adds no empty name: "A\r\n\r\nB\n" gives A, an empty name and B.
  // Empty lines inside the file have to stay, as a name's position is the number of its switch.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    else if (end > start && text[end - 1] == '\r') --end;
    g_aSwitchName.push_back(text.substr(start, end - start));
    start = next;
  }
}

// The kinds are a fixed set, so their names are emptied in place, and HEARSAY_KINDS as the limit
// keeps a longer file from writing past them.
void LoadHearsayKinds() {
  for (CHearsay& kind : g_aHearsayKind) kind.m_strName.clear();
  CIniFile ini;
  Loaded(ini, "\\Data\\event\\hearsay.ini");
  ForEachSection(
      ini, "[Hearsay%d]", "Kind",
      [](int n, const std::string&, const std::string& kind) { g_aHearsayKind[n].m_strName = Converted(kind); },
      HEARSAY_KINDS);
}

void LoadBackgrounds() {
  g_aBackground.clear();
  CIniFile ini;
  Loaded(ini, "\\Data\\event\\background.ini");
  // The key spellings have to match the data file; a corrected spelling would look up a different
  // key.
  ForEachSection(ini, "[Bmp%d]", "BackgoundBmp", [&](int, const std::string& section, const std::string& bmp) {
    g_aBackground.push_back(CBackground{bmp, Value(ini, section, "Intruction")});
  });
}

int LeadingNumber(const std::string& text) {
  std::size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r'))) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  // Stopping at INT_MAX + 1 keeps long runs of digits from overflowing and still leaves room for
  // INT_MIN: -2147483648 is held as 2147483648 and then negated, while the same digits without a
  // sign are clamped to 2147483647.
  long long value = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
    value = std::min(value * 10 + (text[p] - '0'), static_cast<long long>(INT_MAX) + 1);
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void LoadPassTables() {
  g_aPass.clear();
  g_aHidePass.clear();
  CIniFile map, hide;
  Loaded(map, "data\\event\\map.ini");
  ForEachSection(map, "[Map%d]", "Pass", [&](int n, const std::string& section, const std::string& name) {
    g_aPass.push_back(CPass{Converted(name), Value(map, section, "MapFile"), Value(map, section, "SoundFile"),
                            Value(map, section, "FightMusic"), Value(map, section, "EventFile"), n,
                            FightBackgrounds(map, section)});
  });
  // A hidden pass takes its battle music and backgrounds from its own section and,
  // where that has none, from the pass section of the same number.
  Loaded(hide, "data\\event\\hide.ini");
  // map has to stay loaded through this run, because the fallbacks read from it.
  ForEachSection(hide, "[Map%d]", "Pass", [&](int, const std::string& section, const std::string& name) {
    CPass pass{name, Value(hide, section, "MapFile"), Value(hide, section, "SoundFile"), {},
               Value(hide, section, "EventFile"), LeadingNumber(Value(hide, section, "ID")), {}};
    // The fallback is for a missing key only: an empty FightMusic in the hidden section stays
    // empty.
    if (!GetValue(hide, section, "FightMusic", pass.m_strFightMusic))
      pass.m_strFightMusic = Value(map, section, "FightMusic");
    pass.m_astrFightBG = FightBackgrounds(hide, section);
    // Here an empty first value counts as none too, and the lists are not mixed: one background of
    // its own keeps out all those of the map section.
    if (pass.m_astrFightBG.empty()) pass.m_astrFightBG = FightBackgrounds(map, section);
    g_aHidePass.push_back(std::move(pass));
  });
}

const CPass* FindPassByName(const std::string& name, bool hiddenFirst) {
  const std::vector<CPass>* tables[2] = {&g_aHidePass, &g_aPass};
  if (!hiddenFirst) std::swap(tables[0], tables[1]);
  for (const auto* table : tables)
    for (const CPass& pass : *table)
      if (pass.m_strPass == name) return &pass;
  return nullptr;
}

int FindPassNumber(const std::string& name) {
  const CPass* pass = FindPassByName(name);
  return pass ? pass->m_nPassType : -1;
}

// Only the end is cut: "a4b44" becomes "a4b", and a name made of 4s alone becomes empty.
std::string PassDisplayName(std::string name) {
  while (!name.empty() && name.back() == '4') name.pop_back();
  return name;
}

int LoadZr5Information() {
  LoadPassTables();
  LoadGridNames();
  LoadWalkTable();
  LoadSwitchNames();
  LoadPeople();
  LoadHearsayKinds();
  LoadBackgrounds();
  return 1;
}
