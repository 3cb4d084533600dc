/*
 * Loads and saves two tables of records, each an archive holding a count and then the records.
 * Loading reads the whole file into memory and parses it into the global vector; saving builds the
 * bytes from that vector and hands them to SaveFile. One Serialize per record type serves both
 * directions through Fields, so reading and writing keep the same field order.
 */
#include "data/EventTables.h"

#include "data/ArchiveTable.h"

std::vector<std::unique_ptr<CMonsterExplore>> g_apMonsterExplore;
std::vector<std::unique_ptr<CWorkEvent>> g_apWorkEvent;

const char* const g_szExploreEventFile = "data\\WorkEvent\\ExploreEvent.exp";
const char* const g_szWorkEventFile = "data\\WorkEvent\\WorkEvent.wep";

namespace {

// The smallest record, given to ReadCount: one byte for each of 3 strings and four for each of 28
// ints, 115 in all. A field added to Serialize changes this sum too.
constexpr std::uint64_t kMinExplore = 3 + 28 * 4;
// Likewise 5 strings and 24 ints: 5 + 96 = 101 bytes.
constexpr std::uint64_t kMinWorkEvent = 5 + 24 * 4;

// One direction over a run of fields, so that each record lists its fields once.
class Fields {
 public:
  explicit Fields(CArchive& ar) : m_ar(ar) {}
  Fields& operator()(std::string& s) {
    if (m_ar.IsLoading())
      m_ar >> s;
    else
      m_ar << s;
    return *this;
  }
  Fields& operator()(int& v) {
    if (m_ar.IsLoading())
      m_ar >> v;
    else
      m_ar << v;
    return *this;
  }
  template <std::size_t N>
  Fields& operator()(int (&a)[N]) {
    // No element count is stored, so the array's declared length is part of the file format.
    for (int& v : a) (*this)(v);
    return *this;
  }

 private:
  CArchive& m_ar;
};

template <class T>
bool ReadTable(std::span<const std::uint8_t> bytes, const std::string& name, const char* where,
               std::vector<std::unique_ptr<T>>& table, std::uint64_t minBytes) {
  return archive_table::ParseArchive(bytes, name, where, [&](CArchive& ar) {
    const DWORD n = archive_table::ReadCount(ar, minBytes);
    // A count of 0 leaves the table as it was; records loaded earlier stay.
    if (n == 0) return;
    // The old records are replaced only once ReadRecords has returned, and pointers to them are
    // invalid from then on.
    table = archive_table::ReadRecords<T>(ar, n, [](CArchive& a, T& rec) { rec.Serialize(a); });
  });
}

template <class T>
std::vector<std::uint8_t> WriteTable(std::vector<std::unique_ptr<T>>& table) {
  return archive_table::StoreArchive([&](CArchive& ar) {
    ar << static_cast<DWORD>(table.size());
    // Every entry is dereferenced, so the table must hold no null pointers.
    for (auto& rec : table) rec->Serialize(ar);
  });
}

bool LoadTableFile(const char* path, bool (*read)(std::span<const std::uint8_t>, const std::string&)) {
  std::vector<std::uint8_t> bytes;
  // When the file cannot be read, the parser is not called and the table keeps its contents.
  return plat::ReadWholeFile(path, bytes) && read(bytes, path);
}

}  // namespace

// The order of this chain is the order in the file; moving a field makes existing files read
// wrongly.
void CMonsterExplore::Serialize(CArchive& ar) {
  Fields{ar}(m_strName)(m_strText1)(m_strDescription)(m_nLevel)(m_nDuration)(m_anCard)(m_nChance)(m_anReward)(
      m_nCardExp)(m_nExp)(m_nWorkLevel)(m_nReserved)(m_nRewardCard)(m_nRewardCardLevel)(m_nRewardUnit)(m_nBadge)(
      m_anPenalty)(m_nCardExpLoss)(m_nExpLoss)(m_nWorkLevelLoss);
}

void CWorkEvent::Serialize(CArchive& ar) {
  Fields{ar}(m_strName)(m_strDescription)(m_strLetter)(m_nValue1)(m_nDuration)(m_nPass)(m_nValue2)(m_strPicture)(
      m_anRequire)(m_nSpecial)(m_anReward)(m_nRewardCard)(m_nRewardCardLevel)(m_nWorkUnlocked)(m_nValue3)(
      m_anPenalty)(m_strNote);
}

bool ReadExploreEvents(std::span<const std::uint8_t> bytes, const std::string& name) {
  return ReadTable(bytes, name, "LoadExploreEvents", g_apMonsterExplore, kMinExplore);
}
bool ReadWorkEvents(std::span<const std::uint8_t> bytes, const std::string& name) {
  return ReadTable(bytes, name, "LoadWorkEvents", g_apWorkEvent, kMinWorkEvent);
}
std::vector<std::uint8_t> WriteExploreEvents() { return WriteTable(g_apMonsterExplore); }
std::vector<std::uint8_t> WriteWorkEvents() { return WriteTable(g_apWorkEvent); }

bool LoadExploreEvents() { return LoadTableFile(g_szExploreEventFile, ReadExploreEvents); }
bool LoadWorkEvents() { return LoadTableFile(g_szWorkEventFile, ReadWorkEvents); }
bool SaveExploreEvents() {
  return archive_table::SaveFile(g_szExploreEventFile, "SaveExploreEvents", WriteExploreEvents());
}
bool SaveWorkEvents() { return archive_table::SaveFile(g_szWorkEventFile, "SaveWorkEvents", WriteWorkEvents()); }
