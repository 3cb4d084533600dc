/*
 * Reads a list of trigger records from an archive file, checks their open rectangle conditions,
 * takes numbers out of parameter texts, and runs a worker thread that counts its wake-ups. Load
 * reads the file and has Read add its records; Run then walks them and lets CheckConditions
 * examine the one at m_nCurrent. The worker is separate and shares no data with the list.
 */
#include "data/LegacyTrigger.h"

#include <cctype>
#include <new>

#include "data/ArchiveTable.h"
#include "engine/DataPath.h"
#include "engine/RunLog.h"
#include "data/TrigPart.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/System.h"

namespace {

constexpr const char* kLegacyTriggerWhere = "CTrigger::Load";
constexpr std::uint64_t kLegacyConditionBytes = 12;  // flag, type and parameter count
constexpr std::uint64_t kLegacyRecordBytes = 21;     // five integers and an empty name
// Room for a sign and ten digits, as in "-2147483648".
constexpr std::size_t kLegacyNumberChars = 11;

void ReadLegacyConditions(CArchive& ar, std::vector<CConditionActionData>& out) {
  const int count = ReadSignedCount(ar, kLegacyConditionBytes);
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    CConditionActionData data;
    // Read only to move past the stored flag; 0 then leaves every loaded condition open.
    ar >> data.m_nFlag;
    data.m_nFlag = 0;
    ar >> data.m_nType;
    const int params = ReadSignedCount(ar, 1);
    for (int p = 0; p < params; ++p) data.m_astrParam.push_back(ar.ReadString());
    out.push_back(std::move(data));
  }
}

// The decimal number at the start of the text (sign and digits, as atoi reads it).
int LegacyAtoi(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at each digit keeps a long run of digits from overflowing. The cap is one above the
    // largest int so that the negative end is reachable: "-99999999999" gives -2147483648,
    // "99999999999" gives 2147483647.
    if (value > 2147483648LL) value = 2147483648LL;
  }
  value = negative ? -value : value;
  return static_cast<int>(value > 2147483647LL ? 2147483647LL : value);
}

// At most 11 characters from `from` up to (not including) the stop character.
std::string LegacyTakeUntil(const std::string& text, std::size_t from, char stop) {
  std::string out;
  for (std::size_t i = from; i < text.size() && text[i] != stop && out.size() < kLegacyNumberChars; ++i)
    out += text[i];
  return out;
}

}  // namespace

bool CTrigger::Read(CArchive& ar) {
  const std::string head = ar.ReadString();
  if (!head.empty()) {
    MessageBoxA(nullptr, "File head error!", AfxGetAppName(), MB_OK);
    return false;
  }
  int version = 0;
  ar >> version;
  if (version != kVersion) {
    MessageBoxA(nullptr, "File version error", AfxGetAppName(), MB_OK);
    return false;
  }
  const int records = ReadSignedCount(ar, kLegacyRecordBytes);
  for (int r = 0; r < records; ++r) {
    CTriggerData data;
    int dropped = 0;
    // The stored flag is read and thrown away; each record starts with 0, so Run examines it.
    ar >> dropped;
    data.m_nFlag = 0;
    ar >> data.m_nValue;
    ReadLegacyConditions(ar, data.m_aCondition);
    ReadLegacyConditions(ar, data.m_aAction);
    data.m_strName = ar.ReadString();
    Add(&data);
  }
  m_nCount = GetCount();
  return true;
}

bool CTrigger::Load(const std::string& relPath) {
  // The old list goes first, so it is gone even when the new file cannot be opened.
  RemoveAll();
  m_nCount = 0;
  const std::string path = MakeDataPath("", relPath);
  if (path.empty()) return false;
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(path, bytes)) {
    WriteRunLogLine(std::string(kLegacyTriggerWhere) + "(" + relPath + ")::open return false");
    return false;
  }
  bool ok = false;
  try {
    const bool parsed =
        archive_table::ParseArchive(bytes, relPath, kLegacyTriggerWhere, [&](CArchive& ar) { ok = Read(ar); });
    // Read's own verdict and the parser's must both be good: Read reports a wrong head or version
    // only through ok.
    ok = ok && parsed;
  } catch (const std::bad_alloc&) {
    WriteRunLogLine(std::string(kLegacyTriggerWhere) + "(" + relPath + ")::out of memory");
    ok = false;
  }
  // A damaged file leaves no half-read list behind.
  if (!ok) RemoveAll();
  m_nCount = GetCount();
  return ok;
}

int CTrigger::Add(const CTriggerData* record) {
  if (record == nullptr) return -1;
  // Stores a copy; the caller keeps its own record.
  m_aTrigger.push_back(*record);
  return GetCount() - 1;
}

int CTrigger::RemoveAt(int i) {
  if (i >= 0 && i < GetCount()) m_aTrigger.erase(m_aTrigger.begin() + i);
  return GetCount();
}

void CTrigger::Run() {
  // m_nCount is the count at the last Load, so records added later are not examined; the second
  // bound covers records removed since.
  for (int i = 0; i < m_nCount && i < GetCount(); ++i) {
    if (m_aTrigger[static_cast<std::size_t>(i)].m_nFlag != 0) continue;
    m_nCurrent = i;
    CheckConditions();  // a passed check triggers nothing further
  }
}

bool CTrigger::CheckConditions() {
  if (m_nCurrent < 0 || m_nCurrent >= GetCount()) return true;
  // Conditions already met or of another type are passed over and hold nothing back. The first
  // rectangle that is not met ends the check.
  for (CConditionActionData& c : m_aTrigger[static_cast<std::size_t>(m_nCurrent)].m_aCondition) {
    if (c.m_nFlag != 0 || c.m_nType != CConditionActionData::TYPE_RECT) continue;
    const TriggerRect rect = ParseRectParam(c.m_astrParam.empty() ? std::string() : c.m_astrParam[0]);
    if (!TestRectCondition(rect)) return false;
    c.m_nFlag = 1;
  }
  return true;
}

bool TestRectCondition(const TriggerRect&) { return false; }

TriggerRect ParseRectParam(const std::string& text) {
  // For example "R,l:1,t:2,r:3,b:4" gives 1, 2, 3, 4. A missing colon moves the position to the
  // end, so that value and those after it are 0.
  int values[4] = {};
  std::size_t pos = text.find(',');
  pos = pos == std::string::npos ? text.size() : pos + 1;
  for (int& v : values) {
    const std::size_t colon = text.find(':', pos);
    pos = colon == std::string::npos ? text.size() : colon + 1;
    v = LegacyAtoi(LegacyTakeUntil(text, pos, ','));
  }
  return TriggerRect{values[0], values[1], values[2], values[3]};
}

int ParseIntParam(const std::string& text) { return LegacyAtoi(text); }

int ParseNumberBeforeColon(const std::string& text) {
  // Two leading characters are skipped: "ab12:x" gives 12, and a text of two characters or fewer
  // gives 0.
  const std::size_t from = std::min<std::size_t>(text.size(), 2);
  return LegacyAtoi(LegacyTakeUntil(text, from, ':'));
}

void ParseNumberList(const std::string& text, std::vector<int>& list) {
  list.clear();
  std::size_t pos = text.empty() ? 0 : 1;  // the text's own first character
  while (pos < text.size()) {
    const std::size_t comma = text.find(',', pos);
    const std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    // An item's first character is skipped as well, and items without a colon add nothing:
    // "[a12:x,b,c7:y" gives 12 and 7.
    if (item.find(':') != std::string::npos) list.push_back(LegacyAtoi(LegacyTakeUntil(item, 1, ':')));
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
}

void CTriggerThread::Init() {
  Stop();
  m_bRunning = 0;
}

int TriggerThreadProc(CTriggerThread* thread) {
  while (thread->m_bRunning.load()) {
    thread->m_pEvent->Wait();
    // The flag is looked at again after the wait, so the wake-up sent by Stop is not counted.
    if (thread->m_bRunning.load()) ++thread->m_nWakes;
  }
  return 0;
}

bool CTriggerThread::Start() {
  if (m_pThread) return true;
  m_pEvent = std::make_unique<plat::Event>(false, false);
  // The event and the flag must be ready before the thread exists: it waits on the one and would
  // leave at once on seeing the other clear.
  m_bRunning = 1;
  m_pThread = std::make_unique<std::thread>(TriggerThreadProc, this);
  return true;
}

void CTriggerThread::Signal() {
  // The event holds one signal at most, so two calls before the thread wakes count as one.
  if (m_pEvent) m_pEvent->Set();
}

void CTriggerThread::Stop() {
  if (m_pThread) {
    m_bRunning = 0;
    m_pEvent->Set();  // wakes the thread, which then sees the flag clear
    m_pThread->join();
    m_pThread.reset();
  }
  m_pEvent.reset();
}
