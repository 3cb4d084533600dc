/*
 * Reads and writes the three question banks as archives, each a count followed by its records. The
 * same Serialize methods serve both directions by testing IsLoading, so the fields must be read in
 * exactly the order they are written. Each record's id comes ahead of its fields and is handled by
 * the array code, not by Serialize. The Read functions fill the global banks through LoadBank, the
 * Write functions turn them into bytes through StoreBank, and Load and Save join these to files.
 */
#include "data/QuestionBank.h"

#include "data/ArchiveTable.h"
#include "platform/Rand.h"

using archive_table::ReadCount;
using archive_table::ReadRecords;

CQuesArray<CQuesAData> g_apQuesAData;
CQuesArray<CQuesBData> g_apQuesBData;
CQuesArray<CQuesCData> g_apQuesCData;

const char* const g_szQuesAFile = "uidata\\pvd\\question_data\\questiona.que";
const char* const g_szQuesBFile = "uidata\\pvd\\question_data\\QuestionB.que";
const char* const g_szQuesCFile = "uidata\\pvd\\question_data\\QuestionC.que";

namespace {

// Least bytes one record takes in a file (its id, empty texts, its numbers and the
// counts of its nested arrays): what a count is checked against.
constexpr std::uint64_t kMinQuesA = 4 + 1 + 4 * (4 + 1);
constexpr std::uint64_t kMinQuesB = 4 + 2 + 4;
// That is 4 for the id, 1 for each of two empty texts and 40 for the values: 46 bytes, so 460
// bytes left can hold at most ten answers.
constexpr std::uint64_t kMinQuesBAnsw = 4 + 2 + 40;
constexpr std::uint64_t kMinQuesC = 4 + 1 + 4 + 4;
constexpr std::uint64_t kMinQuesCQues = 4 + 1 + 4;
constexpr std::uint64_t kMinQuesCAnsw = 4 + 4 + 1;
constexpr std::uint64_t kMinQuesCRange = 4 + 8 + 40 + 1;

// A nested array: loading replaces it by count new records, each with its id read
// before its own fields; storing numbers the records from 1 and writes them so.
template <class T>
void SerializeNested(CArchive& ar, CQuesArray<T>& records, std::uint64_t minBytes) {
  if (ar.IsLoading()) {
    const DWORD n = ReadCount(ar, minBytes);
    // A nested count of 0 still replaces the array, unlike the count of a whole bank in LoadBank.
    records = ReadRecords<T>(ar, n, [](CArchive& a, T& rec) {
      a >> rec.m_nId;
      rec.Serialize(a);
    });
    return;
  }
  ar << static_cast<DWORD>(records.size());
  int id = 1;
  for (auto& rec : records) {
    // The new number is set in the record itself, not just in the file: ids 3, 7 and 9 are 1, 2
    // and 3 in memory after storing.
    rec->m_nId = id++;
    ar << rec->m_nId;
    rec->Serialize(ar);
  }
}

// A whole bank: a count of 0 leaves the array as it was.
template <class T>
void LoadBank(CArchive& ar, CQuesArray<T>& bank, std::uint64_t minBytes) {
  const DWORD n = ReadCount(ar, minBytes);
  if (n == 0) return;
  auto records = ReadRecords<T>(ar, n, [](CArchive& a, T& rec) {
    a >> rec.m_nId;
    rec.Serialize(a);
  });
  // The bank is replaced only once the whole read has returned, so an exception on the way leaves
  // the earlier questions in place.
  bank = std::move(records);
}

// A bank is stored just like a nested array, which gives the layout LoadBank reads. The least size
// plays no part here, as only the loading branch uses it.
template <class T>
std::vector<std::uint8_t> StoreBank(CQuesArray<T>& bank, std::uint64_t minBytes) {
  return archive_table::StoreArchive([&](CArchive& ar) { SerializeNested(ar, bank, minBytes); });
}

}  // namespace

void CQuesValues::Serialize(CArchive& ar) {
  for (int& v : m_anValue) {
    if (ar.IsLoading())
      ar >> v;
    else
      ar << v;
  }
}

// A new question starts with one of its four answers, drawn at random, marked right; loading then
// overwrites all four marks.
CQuesAData::CQuesAData() { m_aAnswer[plat::rand() % 4].m_bRight = 1; }

void CQuesAData::Serialize(CArchive& ar) {
  if (ar.IsLoading()) {
    ar >> m_strQuestion;
    for (Answer& a : m_aAnswer) ar >> a.m_bRight >> a.m_strText;
  } else {
    ar << m_strQuestion;
    for (const Answer& a : m_aAnswer) ar << a.m_bRight << a.m_strText;
  }
}

void CQuesBDataAnsw::Serialize(CArchive& ar) {
  if (ar.IsLoading())
    ar >> m_strText1 >> m_strText2;
  else
    ar << m_strText1 << m_strText2;
  m_Values.Serialize(ar);
}

void CQuesBData::Serialize(CArchive& ar) {
  if (ar.IsLoading())
    ar >> m_strText1 >> m_strText2;
  else
    ar << m_strText1 << m_strText2;
  SerializeNested(ar, m_aAnswer, kMinQuesBAnsw);
}

void CQuesCDataQuesAnsw::Serialize(CArchive& ar) {
  if (ar.IsLoading())
    ar >> m_nMark >> m_strText;
  else
    ar << m_nMark << m_strText;
}

void CQuesCDataQues::Serialize(CArchive& ar) {
  if (ar.IsLoading())
    ar >> m_strQuestion;
  else
    ar << m_strQuestion;
  SerializeNested(ar, m_aAnswer, kMinQuesCAnsw);
}

void CQuesCDataMarkRange::Serialize(CArchive& ar) {
  if (ar.IsLoading())
    ar >> m_nLow >> m_nHigh;
  else
    ar << m_nLow << m_nHigh;
  // The values lie between the bounds and the result text, which is why the direction is tested
  // twice here.
  m_Values.Serialize(ar);
  if (ar.IsLoading())
    ar >> m_strResult;
  else
    ar << m_strResult;
}

void CQuesCData::Serialize(CArchive& ar) {
  if (ar.IsLoading())
    ar >> m_strTitle;
  else
    ar << m_strTitle;
  // Questions and ranges are two counted arrays back to back; swapping the calls would read the
  // bytes of one kind as the other.
  SerializeNested(ar, m_aQuestion, kMinQuesCQues);
  SerializeNested(ar, m_aRange, kMinQuesCRange);
}

// ---------------------------------------------------------------------------
bool ReadQuesAData(std::span<const std::uint8_t> bytes, const std::string& name) {
  return archive_table::ParseArchive(bytes, name, "LoadQuesAData",
                                     [](CArchive& ar) { LoadBank(ar, g_apQuesAData, kMinQuesA); });
}
bool ReadQuesBData(std::span<const std::uint8_t> bytes, const std::string& name) {
  return archive_table::ParseArchive(bytes, name, "LoadQuesBData",
                                     [](CArchive& ar) { LoadBank(ar, g_apQuesBData, kMinQuesB); });
}
bool ReadQuesCData(std::span<const std::uint8_t> bytes, const std::string& name) {
  return archive_table::ParseArchive(bytes, name, "LoadQuesCData",
                                     [](CArchive& ar) { LoadBank(ar, g_apQuesCData, kMinQuesC); });
}

std::vector<std::uint8_t> WriteQuesAData() { return StoreBank(g_apQuesAData, kMinQuesA); }
std::vector<std::uint8_t> WriteQuesBData() { return StoreBank(g_apQuesBData, kMinQuesB); }
std::vector<std::uint8_t> WriteQuesCData() { return StoreBank(g_apQuesCData, kMinQuesC); }

namespace {

bool LoadBankFile(const char* path, bool (*read)(std::span<const std::uint8_t>, const std::string&)) {
  std::vector<std::uint8_t> bytes;
  // A file that cannot be read is never parsed, so its bank keeps what it had.
  return plat::ReadWholeFile(path, bytes) && read(bytes, path);
}

}  // namespace

bool LoadQuesAData() { return LoadBankFile(g_szQuesAFile, ReadQuesAData); }
bool LoadQuesBData() { return LoadBankFile(g_szQuesBFile, ReadQuesBData); }
bool LoadQuesCData() { return LoadBankFile(g_szQuesCFile, ReadQuesCData); }

// The bytes are built before SaveFile runs, so the records in memory are renumbered even when the
// file cannot be written.
bool SaveQuesAData() { return archive_table::SaveFile("questiona.que", "SaveQuesAData", WriteQuesAData()); }
bool SaveQuesBData() { return archive_table::SaveFile("QuestionB.que", "SaveQuesBData", WriteQuesBData()); }
bool SaveQuesCData() { return archive_table::SaveFile("QuestionC.que", "SaveQuesCData", WriteQuesCData()); }
