/*
 * Holds the ending value, the exploration and work records and the phone book as globals, with the
 * phone texts in a map keyed by person and kind.
 */
#include "event/StoryServices.h"

#include <algorithm>
#include <map>
#include <utility>

int g_nGameEndValue = 0;
std::vector<std::unique_ptr<CEventContent>> g_apEventContent;
std::vector<std::unique_ptr<CWorkContent>> g_apWorkContent;

namespace {
std::map<std::pair<int, int>, std::string>& PhoneTexts() {
  // Built at the first call, so code that runs during static initialisation can already use it.
  static std::map<std::pair<int, int>, std::string> texts;
  return texts;
}
}  // namespace

std::string CPhoneData::FindText(int person, int kind) {
  // Unlike [], find adds no empty entry for a missing key.
  auto it = PhoneTexts().find({person, kind});
  return it == PhoneTexts().end() ? std::string() : it->second;
}

void CPhoneData::SetText(int person, int kind, const std::string& text) { PhoneTexts()[{person, kind}] = text; }

std::vector<std::unique_ptr<CPhoneData>>& PhoneBook() {
  static std::vector<std::unique_ptr<CPhoneData>> book;
  return book;
}

CPhoneData* FindPhoneData(int girl) {
  for (const auto& entry : PhoneBook())
    if (entry->m_nGirlId == girl) return entry.get();
  return nullptr;
}
