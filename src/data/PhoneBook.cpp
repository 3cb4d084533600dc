/*
 * Fills the phone book from phone.ini and the event files it names, and picks from it the event
 * and the words of a call. LoadPhoneEvents goes through the ini sections first, then hands each
 * file's events to AddPhoneData, which sorts them by group into one person's slots and compiles
 * them. Look-ups take the other way: FindText draws an event through PickEvent, which reaches the
 * person through Find.
 */
#include "data/PhoneBook.h"

#include <cstdio>

#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "engine/IniFile.h"
#include "data/NpcData.h"
#include "engine/RunLog.h"
#include "data/EventPool.h"
#include "data/PlayerCommand.h"
#include "data/TextNormalize.h"

namespace {

constexpr UINT kPhoneSlotText = 304;
constexpr int kPhoneSections = 4;

// The value of a key of a section; false when there is none.
bool PhoneIniValue(CIniFile& ini, const char* section, const char* key, std::string& out) {
  std::string buffer(1024, '\0');
  // A negative length is taken as a missing key, while an empty value still counts as found.
  const int n = ini.GetString(section, key, buffer.data(), 1023);
  if (n < 0) return false;
  out.assign(buffer.data(), static_cast<std::size_t>(n));
  return true;
}

struct PhoneEntry {
  int girl = 0;
  std::string file;
};

}  // namespace

CPhoneData* CPhoneBook::Find(int girl) const {
  for (const auto& data : m_apPhoneData)
    if (data->m_nGirlId == girl) return data.get();
  return nullptr;
}

CGameEvent* CPhoneBook::PickEvent(int girl, int slot) const {
  CPhoneData* data = Find(girl);
  if (data == nullptr || slot < 0 || slot >= CPhoneData::kSlots) return nullptr;
  return data->m_Event[slot].PickCandidate();
}

const std::string& CPhoneBook::FindText(int girl, int slot) {
  const CGameEvent* event = PickEvent(girl, slot);
  if (event == nullptr) return m_strEmpty;
  for (const COneParameterFunc& action : event->m_aAction) {
    const auto* command = reinterpret_cast<const GAMEMSG_PLAYERCOMMAND*>(action.m_nParam);
    if (command == nullptr || command->m_nType != PLAYERCMD_PEOPLE_TALK) continue;
    const auto* talk = dynamic_cast<const CPeople_Talk*>(command);
    if (talk == nullptr) continue;
    // The text is copied into the book's own string, so the returned reference holds these words
    // only until the next successful FindText overwrites them.
    m_strFound = talk->m_strText;
    return m_strFound;
  }
  return m_strEmpty;
}

CPhoneData* CEventPool::FindPhoneData(int girl) const { return m_PhoneBook.Find(girl); }

void CEventPool::AddPhoneData(const std::vector<CTrigEvent>& events, int girl) {
  auto data = std::make_unique<CPhoneData>();
  std::string keys[CPhoneData::kSlots];
  for (int s = 0; s < CPhoneData::kSlots; ++s) keys[s] = LoadResString(kPhoneSlotText + static_cast<UINT>(s));
  for (const CTrigEvent& source : events) {
    if (!source.m_pRoot) continue;
    CTrigEvent trig = source;
    NormalizeTrigPart(trig.m_pRoot->m_Data);
    for (int s = 0; s < CPhoneData::kSlots; ++s) {
      // The slot loop goes on after a match, so an event would enter every slot whose text equals
      // its group; one that matches no slot is dropped.
      if (keys[s] != trig.m_pRoot->m_Data.m_strGroup) continue;
      CGameEvent& slot = data->m_Event[s];
      int error = 0;
      // An empty group is taken as a slot still free, and the event is compiled into the slot
      // itself; otherwise it joins the slot's alternatives.
      if (slot.m_strGroup.empty()) {
        CompileTrigEvent(&slot, trig.m_pRoot, &error);
        if (error) WriteRunLogLine(slot.m_strName);
      } else {
        auto alternative = std::make_unique<CGameEvent>();
        CompileTrigEvent(alternative.get(), trig.m_pRoot, &error);
        if (error) WriteRunLogLine(alternative->m_strName);
        slot.m_apAlternative.push_back(std::move(alternative));
      }
    }
  }
  data->m_nGirlId = girl;
  m_PhoneBook.m_apPhoneData.push_back(std::move(data));
}

int CEventPool::LoadPhoneEvents() {
  // A filled book is kept as it is, so repeated calls do not add the persons twice.
  if (!m_PhoneBook.m_apPhoneData.empty()) return 1;
  CIniFile ini;
  if (!ini.Load(MakeDataPath("data\\event", "phone.ini").c_str())) return 1;
  std::vector<PhoneEntry> entries;
  for (int i = 0; i < kPhoneSections; ++i) {
    char section[32];
    std::snprintf(section, sizeof section, "[phone%d]", i);
    std::string id;
    // A section without GirlID ends the list, while a bad id only skips its own section: with
    // [phone0] and [phone2] but no [phone1], only [phone0] is loaded.
    if (!PhoneIniValue(ini, section, "GirlID", id)) break;
    const int girl = ini.GetInt(section, "GirlID");
    if (girl < 0 || static_cast<std::size_t>(girl) >= g_apNpcData.size() || !g_apNpcData[girl]) {
      WriteRunLogLine("CEventPool::LoadPhoneEvents()::GirlID " + id + " of " + section + " names no person");
      continue;
    }
    PhoneEntry entry;
    entry.girl = girl;
    PhoneIniValue(ini, section, "FileName", entry.file);
    std::string background;
    if (PhoneIniValue(ini, section, "BackGround", background)) g_apNpcData[girl]->m_strBackground = background;
    entries.push_back(entry);
  }
  for (const PhoneEntry& entry : entries) {
    std::vector<CTrigEvent> events;
    ReadTrgFile(events, "phone\\" + entry.file);
    AddPhoneData(events, entry.girl);
  }
  return 1;
}
