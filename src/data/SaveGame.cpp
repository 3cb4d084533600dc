// Save slots, the autosave and the collection file. Every file is built in memory
// and written through a temporary file that is renamed into place, so a crash or a
// full disk leaves the previous file whole. A load reads the whole slot before any
// of it takes effect: a damaged slot leaves the running game as it was. A slot's game
// is written and read in SaveSlots.cpp; the file helpers they share
// are savefiles:: (data/SaveFiles.h).
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "data/GameDoc.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/SaveFiles.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"
#include "data/StoryServices.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace {

using savefiles::PrepareTarget;
using savefiles::ReadSaveCount;
using savefiles::WriteArchived;
using savefiles::Written;

constexpr const char* kSaveFolder = ".\\save";
constexpr const char* kGlobalFile = "save\\Golbal.sav";
// Where a collection file that could not be read is kept before a fresh one replaces it.
constexpr const char* kGlobalDamagedFile = "save\\Golbal.sav.damaged";

// A file the game writes into the save folder: the collection file, the autosave
// and the slots ("sav" and a number), in any case.
bool IsSaveFileName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "golbal.sav" || lower == "autosave.sav") return true;
  constexpr std::string_view kSlotStart = "sav", kSlotEnd = ".sav";
  if (lower.size() <= kSlotStart.size() + kSlotEnd.size() || !lower.starts_with(kSlotStart) ||
      !lower.ends_with(kSlotEnd))
    return false;
  const std::string_view number =
      std::string_view(lower).substr(kSlotStart.size(), lower.size() - kSlotStart.size() - kSlotEnd.size());
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void SerializeTexts(CArchive& ar, std::vector<std::string>& texts) {
  if (ar.IsStoring()) {
    ar << static_cast<int>(texts.size());
    for (const auto& t : texts) ar << t;
    return;
  }
  texts.assign(static_cast<std::size_t>(ReadSaveCount(ar, 1)), std::string());
  for (auto& t : texts) ar >> t;
}

const char* CauseName(int cause) {
  switch (cause) {
    case CArchiveException::endOfFile:
      return "CArchiveException::endOfFile";
    case CArchiveException::badIndex:
      return "CArchiveException::badIndex";
    case CArchiveException::badClass:
      return "CArchiveException::badClass";
    case CArchiveException::badSchema:
      return "CArchiveException::badSchema";
    default:
      return "";
  }
}

void RemoveAll(std::string& text, const std::string& part) {
  if (part.empty()) return;
  for (std::size_t p; (p = text.find(part)) != std::string::npos;) text.erase(p, part.size());
}

}  // namespace

namespace savefiles {

// Makes a file writable where it stands: a read-only file loses the attribute, a
// missing save folder is created. False when neither helps.
bool PrepareTarget(const std::string& path) {
  if (plat::FileExists(path) && plat::IsReadOnly(path) && !plat::SetReadOnly(path, false)) return false;
  if (!plat::DirectoryExists(kSaveFolder) && !plat::CreateFolder(kSaveFolder)) return false;
  return true;
}

bool WriteArchived(const std::string& path, const std::function<void(CArchive&)>& body) {
  CMemFile mem;
  mem.SetFileName(path);
  CArchive ar(&mem, CArchive::store, 4096);
  ar.m_strFileName = path;
  body(ar);
  ar.Close();
  return plat::WriteFileAtomic(path, mem.Bytes());
}

// Every file a save writes says in the run log when it could not be written.
bool Written(const std::string& path, bool ok) {
  if (!ok) WriteRunLogLine("Save file " + path + " error:the file could not be written; the old one is kept");
  return ok;
}

int ReadSaveCount(CArchive& ar, std::size_t minBytes) {
  int n = 0;
  ar >> n;
  if (n < 0 || static_cast<std::uint64_t>(n) * minBytes > ar.BytesLeft())
    throw CArchiveException(CArchiveException::badIndex, ar.m_strFileName);
  return n;
}

CSaveDamage::CSaveDamage(const std::string& file, std::string what)
    : CArchiveException(badIndex, file), m_strWhat(std::move(what)) {}

std::string CSaveDamage::GetErrorMessage() const { return m_strFileName + " is damaged: " + m_strWhat; }

void CheckRange(const CArchive& ar, const char* what, long long value, long long low, long long high) {
  if (value >= low && value <= high) return;
  throw CSaveDamage(ar.m_strFileName, std::string(what) + " " + std::to_string(value) + " is outside " +
                                          std::to_string(low) + ".." + std::to_string(high));
}

void CheckWeek(const CArchive& ar, int week) { CheckRange(ar, "the week", week, 0, kCounterLimit); }

CSlotRule SlotRule() {
  const auto size = [](std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, INT_MAX / 2)); };
  return CSlotRule{size(g_ZR5Data.m_apWork.size()), 2 * size(g_ZR5Data.m_apNpcInfor.size())};
}

std::string DamageText(const CException& e) {
  if (const auto* damage = dynamic_cast<const CSaveDamage*>(&e)) return damage->m_strWhat;
  if (const auto* archive = dynamic_cast<const CArchiveException*>(&e)) return CauseName(archive->m_cause);
  return e.GetErrorMessage();
}

}  // namespace savefiles

void CSaveHeader::CheckValues(const CArchive& ar) const {
  // The game writes version 1, the week and the local time of the save.
  using savefiles::CheckRange;
  CheckRange(ar, "the version", m_nVersion, 1, 1);
  savefiles::CheckWeek(ar, m_nWeek);
  CheckRange(ar, "the year", m_nYear, 1970, 9999);
  CheckRange(ar, "the month", m_nMonth, 1, 12);
  CheckRange(ar, "the day", m_nDay, 1, 31);
  CheckRange(ar, "the hour", m_nHour, 0, 23);
  CheckRange(ar, "the minute", m_nMinute, 0, 59);
}

void CSaveHeader::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nVersion << m_nPassType << m_strName << m_strTitle << m_strPassName << m_nWeek << m_nYear << m_nMonth
       << m_nDay << m_nHour << m_nMinute;
  } else {
    ar >> m_nVersion >> m_nPassType >> m_strName >> m_strTitle >> m_strPassName >> m_nWeek >> m_nYear >> m_nMonth >>
        m_nDay >> m_nHour >> m_nMinute;
  }
}

std::string CGameDoc::GetSlotPath(int slot) {
  if (slot == -1) return ".\\save\\AutoSave.sav";
  char path[64];
  std::snprintf(path, sizeof path, ".\\save\\sav%d.sav", slot);
  return path;
}

// ---------------------------------------------------------------------------
// Slots

int CGameDoc::ReadSaveHeader(int slot, CSaveHeader* out) {
  if (!out) return 0;
  const std::string path = GetSlotPath(slot);
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(path, bytes)) {
    out->m_nVersion = 0;
    return 0;
  }
  CMemFile mem(std::move(bytes));
  mem.SetFileName(path);
  // The whole slot is read as a load reads it, so that the lists show as damaged
  // (and never with the texts of random bytes) a slot that could not be loaded.
  // The lists say so themselves: no box comes up while they are made.
  try {
    CArchive ar(&mem, CArchive::load, 4096);
    ar.m_strFileName = path;
    savefiles::CheckSlot(ar, out);
  } catch (const CException& e) {
    *out = CSaveHeader();
    out->m_bDamaged = true;
    WriteRunLogLine("Read file " + path + " error:" + savefiles::DamageText(e));
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The collection file

bool CGameDoc::SaveGlobal() {
  RemoveStaleSaveTemps();
  if (!Written(kGlobalFile, PrepareTarget(kGlobalFile))) return false;
  // A damaged file is kept aside when it can be; either way a fresh one is written.
  if (m_bGlobalDamaged && plat::FileExists(kGlobalFile)) {
    if (plat::RenameFile(kGlobalFile, kGlobalDamagedFile))
      WriteRunLogLine(std::string("The damaged collection file is kept as ") + kGlobalDamagedFile);
    else
      WriteRunLogLine(std::string("The damaged collection file could not be kept as ") + kGlobalDamagedFile +
                      "; a fresh one replaces it");
  }
  if (!Written(kGlobalFile, WriteArchived(kGlobalFile, [this](CArchive& ar) { SerializeGlobal(ar); })))
    return false;
  m_bGlobalDamaged = false;
  return true;
}

bool CGameDoc::LoadGlobal() {
  RemoveStaleSaveTemps();
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(kGlobalFile, bytes)) return false;
  CMemFile mem(std::move(bytes));
  mem.SetFileName(kGlobalFile);
  try {
    CArchive ar(&mem, CArchive::load, 4096);
    ar.m_strFileName = kGlobalFile;
    SerializeGlobal(ar);
    return true;
  } catch (const CException&) {
    EmptyCollection();
    g_bPassEventsRestored = 0;
    m_bGlobalDamaged = true;
    return false;
  }
}

void CGameDoc::RemoveStaleSaveTemps() const {
  if (m_tStarted == 0) return;
  const int removed = plat::RemoveStaleAtomicTemps(kSaveFolder, m_tStarted, IsSaveFileName);
  if (removed > 0) WriteRunLogLine("Removed " + std::to_string(removed) + " unfinished save file(s) of an earlier run");
}

void CGameDoc::EmptyCollection() {
  m_aCardSaveInfor.clear();
  m_astrBackground.clear();
  m_astrBackgroundInfo.clear();
  m_astrEventScene.clear();
  m_anMetPeople.clear();
  m_aNpcIcon.clear();
}

void CGameDoc::SerializeGlobal(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << static_cast<int>(m_aCardSaveInfor.size());
    for (const auto& c : m_aCardSaveInfor) ar << c.m_nCard << c.m_nExp;
  } else {
    m_aCardSaveInfor.assign(static_cast<std::size_t>(ReadSaveCount(ar, 8)), CCardSaveInfor());
    for (auto& c : m_aCardSaveInfor) ar >> c.m_nCard >> c.m_nExp;
  }
  SerializeTexts(ar, m_astrBackground);
  SerializeTexts(ar, m_astrBackgroundInfo);
  SerializeTexts(ar, m_astrEventScene);
  if (ar.IsStoring()) {
    ar << static_cast<int>(m_anMetPeople.size());
    for (int id : m_anMetPeople) ar << id;
    ar << static_cast<int>(m_aNpcIcon.size());
    for (const auto& icon : m_aNpcIcon) ar << icon.m_strIcon << icon.m_strName << icon.m_strText;
    ar << g_bPassEventsRestored;
  } else {
    m_anMetPeople.assign(static_cast<std::size_t>(ReadSaveCount(ar, 4)), 0);
    for (int& id : m_anMetPeople) ar >> id;
    m_aNpcIcon.assign(static_cast<std::size_t>(ReadSaveCount(ar, 3)), _npcicondata());
    for (auto& icon : m_aNpcIcon) ar >> icon.m_strIcon >> icon.m_strName >> icon.m_strText;
    ar >> g_bPassEventsRestored;
  }
}

bool CGameDoc::UpdateCardSaveInfor() {
  bool added = false;
  for (const auto& card : g_MainNpc.m_aCard)
    if (AddCardSaveInfor(card.GetCardIndex(), card.GetExp())) added = true;
  return added;
}

bool CGameDoc::AddCardSaveInfor(int card, int exp) {
  for (auto it = m_aCardSaveInfor.begin(); it != m_aCardSaveInfor.end(); ++it) {
    if (it->m_nCard == card) {
      if (static_cast<unsigned>(exp) > static_cast<unsigned>(it->m_nExp)) it->m_nExp = exp;
      return false;
    }
    if (it->m_nCard > card) {
      m_aCardSaveInfor.insert(it, CCardSaveInfor{card, exp});
      return true;
    }
  }
  m_aCardSaveInfor.push_back(CCardSaveInfor{card, exp});
  return true;
}

void CGameDoc::AddSeenBackground(const std::string& path) {
  if (path.empty()) return;
  // Paths are kept relative to the program folder.
  const std::string folder = g_szExeDir[0] ? std::string(g_szExeDir) + "\\" : std::string();
  std::string relative = path;
  RemoveAll(relative, folder);
  bool seen = false;
  for (auto& entry : m_astrBackground) {
    RemoveAll(entry, folder);
    if (entry == relative) seen = true;
  }
  if (seen) return;
  m_astrBackground.push_back(relative);
  const int found = FindBackground(path);
  if (found >= 0) {
    m_astrBackgroundInfo.push_back(g_aBackground[static_cast<std::size_t>(found)].m_strIntruction);
  } else {
    m_astrBackgroundInfo.emplace_back();
    WriteRunLogLine(path + "'s intruction can not be found!");
  }
}

int CGameDoc::GetBackground(int i, std::string& out) const {
  if (i < 0 || i >= GetBackgroundCount()) return 0;
  out = m_astrBackground[static_cast<std::size_t>(i)];
  return 1;
}

void CGameDoc::AddEventScene(const std::string& path) {
  if (!plat::FileExists(path)) {
    WriteRunLogLine("AddEventScene(" + path + "),this File can not be opened!");
    return;
  }
  if (std::find(m_astrEventScene.begin(), m_astrEventScene.end(), path) == m_astrEventScene.end())
    m_astrEventScene.push_back(path);
}

void CGameDoc::AddMetPeople(int id) {
  if (std::find(m_anMetPeople.begin(), m_anMetPeople.end(), id) == m_anMetPeople.end()) m_anMetPeople.push_back(id);
}

void CGameDoc::AddNpcIcon(const std::string& icon, const std::string& name, const std::string& text) {
  for (const auto& e : m_aNpcIcon)
    if (e.m_strIcon == icon && e.m_strName == name) return;
  m_aNpcIcon.push_back({icon, name, text});
}
