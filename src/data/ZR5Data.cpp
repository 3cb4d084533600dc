/*
 * Turns the five data files into the live tables and back. A load runs in one direction: the bytes
 * are checked against the version text, parsed into staged tables, moved into the live ones only
 * when the whole file parsed, and then patched with fixed pictures and paths. Saving walks the
 * same tables in the same order, so a change to one side needs the same change on the other. The
 * work file should be loaded before the character file, because the patch for some characters
 * copies walk files out of the live work types.
 */
#include "data/ZR5Data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/RunLog.h"
#include "platform/Files.h"

CZR5Data g_ZR5Data;

// Entry k goes to card n - 16 + k of a table of n cards, so the order here is the order of the
// cards at the table's end.
const char* const g_aszCardEffectPicture[16] = {
    "data\\trw\\Fight\\wqtx\\wqsp.tgl", "data\\trw\\Fight\\wqtx\\wqhx.tgl", "data\\trw\\Fight\\wqtx\\wqex.tgl",
    "data\\trw\\Fight\\wqtx\\wqdm.tgl", "data\\trw\\Fight\\wqtx\\wqtm.tgl", "data\\trw\\Fight\\wqtx\\wqdb.tgl",
    "data\\trw\\Fight\\wqtx\\wqlq.tgl", "data\\trw\\Fight\\wqtx\\wqtd.tgl", "data\\trw\\Fight\\wqtx\\wqzh.tgl",
    "data\\trw\\Fight\\wqtx\\wqjq.tgl", "data\\trw\\Fight\\wqtx\\wqhp.tgl", "data\\trw\\Fight\\wqtx\\wqml.tgl",
    "data\\trw\\Fight\\wqtx\\wqxw.tgl", "data\\trw\\Fight\\wqtx\\wqgs.tgl", "data\\trw\\Fight\\wqtx\\wqwd.tgl",
    "data\\trw\\Fight\\wqtx\\wqsh.tgl"};

namespace {

// Indexed by DataFile, as is kSaverName below: both must keep the order of that enum and gain a
// name when it gains a value, or the log lines read past the array.
const char* const kLoaderName[] = {"LoadWorkData", "LoadCardData", "LoadUintData", "LoadSpiritData",
                                   "LoadNpcData"};
const char* const kSaverName[] = {"SaveWorkData", "SaveCardData", "SaveUintData", "SaveSpiritData",
                                  "SaveNpcData"};

// Monsters whose battle animations come from fixed folders: record, folder, form.
struct AnimFolderFix {
  int record;
  const char* folder;
  int form;
};
// Record 14 is listed twice, once for each of its two forms. A record that is not listed, such as
// 12, keeps what its file gave it.
constexpr AnimFolderFix kAnimFolders[] = {
    {0, "Data\\guishou\\amo", 0},         {1, "Data\\guishou\\handmo", 0},     {2, "Data\\guishou\\duck", 0},
    {3, "Data\\guishou\\cuslar", 0},      {4, "Data\\guishou\\aos", 0},        {5, "Data\\guishou\\wuyan", 0},
    {6, "Data\\guishou\\laladen", 0},     {7, "Data\\guishou\\wu", 0},         {8, "Data\\guishou\\pikater", 0},
    {9, "Data\\guishou\\quanbei", 0},     {10, "Data\\guishou\\tester", 0},    {11, "Data\\guishou\\dog", 0},
    {13, "Data\\guishou\\boss", 0},       {14, "Data\\guishou\\yecha", 0},     {14, "Data\\guishou\\yecha2", 1},
    {15, "Data\\guishou\\yanluo", 0},     {16, "Data\\guishou\\long", 0},      {17, "Data\\guishou\\blackwindy", 0},
    {18, "Data\\guishou\\slinmowang", 0}, {55, "Data\\guishou\\bulaier", 0},   {56, "Data\\guishou\\lamosi", 0}};

// Characters with fixed walk files in slots 0, 1, 4 and 5.
struct WalkFix {
  int record;
  const char* files[4];
};
// The four files stand in the order of kWalkSlots, so the third one goes to slot 4, not slot 2.
// Record 47 uses one file for both slots of a pair.
constexpr WalkFix kWalkFiles[] = {
    {35, {"Data\\npc\\nver\\dhxb1.tgl", "Data\\npc\\nver\\dhxn1.tgl", "Data\\npc\\nver\\dhxb2.tgl",
          "Data\\npc\\nver\\dhxn2.tgl"}},
    {45, {"Data\\npc\\MingJie\\dhxb1.tgl", "Data\\npc\\MingJie\\dhxn1.tgl", "Data\\npc\\MingJie\\dhxb2.tgl",
          "Data\\npc\\MingJie\\dhxn2.tgl"}},
    {47, {"Data\\npc\\dhwj\\dhxb1.tgl", "Data\\npc\\dhwj\\dhxb1.tgl", "Data\\npc\\dhwj\\dhxb2.tgl",
          "Data\\npc\\dhwj\\dhxb2.tgl"}},
    {37, {"Data\\npc\\guke1\\dhxb1.tgl", "Data\\npc\\guke1\\dhxn1.tgl", "Data\\npc\\guke1\\dhxb2.tgl",
          "Data\\npc\\guke1\\dhxn2.tgl"}},
    {38, {"Data\\npc\\guke2\\dhxb1.tgl", "Data\\npc\\guke2\\dhxn1.tgl", "Data\\npc\\guke2\\dhxb2.tgl",
          "Data\\npc\\guke2\\dhxn2.tgl"}},
    {39, {"Data\\npc\\guke3\\dhxb1.tgl", "Data\\npc\\guke3\\dhxn1.tgl", "Data\\npc\\guke3\\dhxb2.tgl",
          "Data\\npc\\guke3\\dhxn2.tgl"}}};
constexpr int kWalkSlots[4] = {0, 1, 4, 5};

// Characters 21..24 walk like work types 32..35.
constexpr int kWalkFromWorkTypeFirstNpc = 21;
constexpr int kWalkFromWorkTypeFirstType = 32;

// One table of a file while it is read: the records staged apart from the live table
// and whether the file's count replaces it.
template <class T>
struct StagedTable {
  // The live table is only pointed to, not owned, and stays untouched until Commit.
  explicit StagedTable(CRecordTable<T>* table) : live(table) {}
  CRecordTable<T>* live;
  CRecordTable<T> records;
  bool present = false;
  int count = 0;

  // False when the data ended or broke inside the table.
  bool Read(CDatInStream& in) {
    // A negative count is taken like 0: present stays false and Commit does nothing. A file
    // therefore cannot empty a table that already holds records.
    ReadDatInt(in, count);
    if (in.Failed()) return false;
    if (count <= 0) return true;  // the table stays as it was
    present = true;
    // Every record takes at least one byte, so a count past the data fails below
    // after reading what there is; no more is reserved than the data could hold.
    records.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), in.Left()));
    for (int i = 0; i < count; ++i) {
      // With a count of 1000 and 40 bytes left, room for 40 records was reserved and the loop ends
      // here once those bytes are used up, long before 1000.
      if (in.Left() == 0) return false;
      auto rec = std::make_unique<T>();
      rec->Read(in);
      if (in.Failed()) return false;
      // Set after Read, so that the number is the record's position whatever Read left in it.
      rec->m_nNumber = i;
      records.push_back(std::move(rec));
    }
    return true;
  }
  // Replacing the live table destroys its old records, so pointers taken from it before a reload
  // are no longer valid. The staged records are empty afterwards.
  void Commit() {
    if (present) *live = std::move(records);
  }
};

// Mirrors StagedTable::Read: the count, then the records. An empty table is written as count 0,
// which a later load takes as "keep what is there".
template <class T>
void WriteTable(CDatOutStream& out, CRecordTable<T>& table) {
  WriteDatInt(out, static_cast<int>(table.size()));
  for (auto& rec : table) rec->Write(out);
}

// Null for an index outside the table, negative ones included, so the fixes can compute positions
// without first checking how long the table is.
template <class T>
T* At(CRecordTable<T>& table, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < table.size() ? table[static_cast<std::size_t>(i)].get() : nullptr;
}

}  // namespace

BOOL CZR5Data::LoadFile(DataFile file, const std::string& path) {
  std::vector<BYTE> bytes;
  if (!plat::ReadWholeFile(path, bytes)) return FALSE;
  return ReadDataFile(file, bytes, path);
}

// The whole file image is built in memory before the disk is touched, and a failed write leaves a
// line in the run log.
BOOL CZR5Data::SaveFile(DataFile file, const std::string& path) {
  const std::vector<BYTE> bytes = WriteDataFile(file);
  if (plat::WriteFileAtomic(path, bytes)) return TRUE;
  WriteRunLogLine(std::string("CZR5Data::") + kSaverName[file] + "(" + path + ")::write return false");
  return FALSE;
}

BOOL CZR5Data::ReadDataFile(DataFile file, std::span<const BYTE> bytes, const std::string& name) {
  CDatInStream in(bytes.data(), bytes.size());
  // The whole stored text is compared: a longer one that merely begins with the
  // version text is another version, not this one.
  std::string version;
  ReadDatString(in, version);
  // Ends before anything is staged and without a log line; only damaged data is logged. The text
  // compared is the member that WriteDataFile puts first in the file.
  if (in.Failed() || m_strVersion != version) return FALSE;

  // Tables are staged for all five files, but only those of the chosen case are filled. The others
  // keep present false, which lets the commits below run without a second switch.
  StagedTable<CWorkInfor> work{&m_apWork};
  StagedTable<CWorkTypeInfor> workType{&m_apWorkType};
  StagedTable<CWorkSkillInfor> workSkill{&m_apWorkSkill};
  StagedTable<CWorkTextInfor> workText{&m_apWorkText};
  StagedTable<CCardInfor> card{&m_apCardInfor};
  StagedTable<CCardEffectInfor> cardEffect{&m_apCardEffect};
  StagedTable<CUnitInfor> unit{&m_apUint};
  StagedTable<CSpiritInfor> spirit{&m_apSpirit};
  StagedTable<CNpcInfor> npc{&m_apNpcInfor};

  bool ok = false;
  switch (file) {
    case FILE_WORK:
      // The && chain reads the tables in file order and stops at the first damaged one. The order
      // must match WriteDataFile, since nothing read here tells one table from the next.
      ok = work.Read(in) && workType.Read(in) && workSkill.Read(in) && workText.Read(in);
      break;
    case FILE_CARD:
      ok = card.Read(in) && cardEffect.Read(in);
      break;
    case FILE_UINT:
      ok = unit.Read(in);
      break;
    case FILE_SPIRIT:
      ok = spirit.Read(in);
      break;
    case FILE_NPC:
      ok = npc.Read(in);
      break;
  }
  // Nothing has been committed yet, so a file that breaks in its last table also leaves its
  // earlier tables as they were.
  if (!ok) {
    WriteRunLogLine(std::string("CZR5Data::") + kLoaderName[file] + "(" + name + ")::data is damaged, return false");
    return FALSE;
  }

  // Must come before card.Commit(), which moves the records away and would leave this loop nothing
  // to clear.
  for (auto& rec : card.records) rec->m_bFlag1 = false;
  work.Commit();
  workType.Commit();
  workSkill.Commit();
  workText.Commit();
  card.Commit();
  cardEffect.Commit();
  unit.Commit();
  spirit.Commit();
  npc.Commit();
  // The fixes run only on a table that was just replaced; with a count of 0 the old records stay
  // and are not patched again.
  if (card.present) FixCards();
  if (npc.present) FixNpcs();
  return TRUE;
}

// Writes the live records as they stand, after any changes made by FixCards and FixNpcs.
std::vector<BYTE> CZR5Data::WriteDataFile(DataFile file) {
  CDatOutStream out;
  WriteDatString(out, m_strVersion);
  switch (file) {
    case FILE_WORK:
      WriteTable(out, m_apWork);
      WriteTable(out, m_apWorkType);
      WriteTable(out, m_apWorkSkill);
      WriteTable(out, m_apWorkText);
      break;
    case FILE_CARD:
      WriteTable(out, m_apCardInfor);
      WriteTable(out, m_apCardEffect);
      break;
    case FILE_UINT:
      WriteTable(out, m_apUint);
      break;
    case FILE_SPIRIT:
      WriteTable(out, m_apSpirit);
      break;
    case FILE_NPC:
      WriteTable(out, m_apNpcInfor);
      break;
  }
  return std::move(out.Bytes());
}

// The last sixteen cards show fixed pictures in the first step of their paths. A
// shorter table gets the pictures only for the positions it has.
void CZR5Data::FixCards() {
  const int n = static_cast<int>(m_apCardInfor.size());
  for (int k = 0; k < 16; ++k) {
    // With 100 cards, k = 0 is card 84 and k = 15 is card 99. With 10 cards, k = 0 to 5 give -6 to
    // -1 and are skipped, and card 0 gets picture 6.
    CCardInfor* rec = At(m_apCardInfor, n - 16 + k);
    if (rec && !rec->m_EffectPath.m_apStep.empty())
      rec->m_EffectPath.m_apStep[0]->m_strPicture = g_aszCardEffectPicture[k];
  }
}

// Fixed animation folders and walk files of some characters; records the table does
// not hold (a short file) are left out.
void CZR5Data::FixNpcs() {
  // These calls come after the load and so override the folders and walk files the records were
  // read with.
  for (const auto& fix : kAnimFolders)
    if (CNpcInfor* rec = At(m_apNpcInfor, fix.record)) rec->SetAnimFolder(fix.folder, fix.form);
  for (const auto& fix : kWalkFiles)
    if (CNpcInfor* rec = At(m_apNpcInfor, fix.record))
      for (int s = 0; s < 4; ++s) rec->m_astrWalk[kWalkSlots[s]] = fix.files[s];
  // Character 21 takes its files from work type 32, and so on up to 24 from 35. The files are
  // copied, so work types loaded later do not reach characters already patched.
  for (int k = 0; k < 4; ++k) {
    CNpcInfor* rec = At(m_apNpcInfor, kWalkFromWorkTypeFirstNpc + k);
    const CWorkTypeInfor* type = At(m_apWorkType, kWalkFromWorkTypeFirstType + k);
    // When the work types are not loaded or too few, the character keeps the walk files it was
    // read with.
    if (!rec || !type) continue;
    // Slots 0 and 4 share one file and slots 1 and 5 the other; the remaining slots are not
    // touched.
    rec->m_astrWalk[0] = rec->m_astrWalk[4] = type->m_astrYD[0];
    rec->m_astrWalk[1] = rec->m_astrWalk[5] = type->m_astrYD[1];
  }
}

// Destroys the records, so pointers into the tables end here. The version text and the card rule
// flag are kept, and the tables can be loaded again.
void CZR5Data::FreeAll() {
  m_apCardEffect.clear();
  m_apCardInfor.clear();
  m_apNpcInfor.clear();
  m_apSpirit.clear();
  m_apUint.clear();
  m_apWorkText.clear();
  m_apWork.clear();
  m_apWorkType.clear();
  m_apWorkSkill.clear();
}

// A linear search in which the lowest position wins when several monsters share a card. The card
// number is not checked against the card table.
int CZR5Data::GetNpcIndexByCard(int card) const {
  for (std::size_t i = 0; i < m_apNpcInfor.size(); ++i)
    if (m_apNpcInfor[i]->m_nCardIndex == card) return static_cast<int>(i);
  return -1;
}

// Both steps are range-checked, as a monster's card number may lie outside the card table. A
// monster whose card 12 is of kind 2 gives -1; with kind 1 it gives 12.
int CZR5Data::GetNpcCardIndex(int npc) const {
  if (npc < 0 || static_cast<std::size_t>(npc) >= m_apNpcInfor.size()) return -1;
  const int c = m_apNpcInfor[static_cast<std::size_t>(npc)]->m_nCardIndex;
  if (c < 0 || static_cast<std::size_t>(c) >= m_apCardInfor.size()) return -1;
  return m_apCardInfor[static_cast<std::size_t>(c)]->m_nKind == 1 ? c : -1;
}
