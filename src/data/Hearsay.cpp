/*
 * Keeps heard subjects with their texts in a map and moves them to and from an archive. Loading
 * rebuilds the map through AddHearsay, entry by entry, so what is already there stays. The kind's
 * name decides whether texts are stored at all, which is why it goes first in the archive.
 */
#include "data/Hearsay.h"

#include "data/LanguageText.h"
#include "data/TrigPart.h"
#include "platform/Archive.h"

CHearsay g_aHearsayKind[HEARSAY_KINDS];

namespace {

constexpr UINT kKindWithTexts = 383;

}  // namespace

std::vector<std::string>* CHearsay::GetList(const std::string& subject) {
  // The look-up itself grows the map, so a subject merely asked about is listed and saved
  // afterwards.
  if (!subject.empty()) return m_mapSubject[subject].get();
  m_astrSubject.clear();
  for (const auto& entry : m_mapSubject) m_astrSubject.push_back(entry.first);
  return &m_astrSubject;
}

void CHearsay::AddHearsay(const std::string& subject, const std::string& text) {
  auto& list = m_mapSubject[subject];
  if (text.empty()) return;
  if (!list) list = std::make_unique<std::vector<std::string>>();
  list->push_back(text);
}

void CHearsay::RemoveAll() {
  m_mapSubject.clear();
  m_astrSubject.clear();
}

void CHearsay::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const bool withTexts = m_strName == LoadResString(kKindWithTexts);
    ar << m_strName << static_cast<int>(m_mapSubject.size());
    for (const auto& [subject, texts] : m_mapSubject) {
      ar << subject;
      if (!withTexts) continue;
      ar << static_cast<int>(texts ? texts->size() : 0);
      if (texts)
        for (const std::string& t : *texts) ar << t;
    }
    return;
  }
  ar >> m_strName;
  const bool withTexts = m_strName == LoadResString(kKindWithTexts);
  // The smallest entry takes 5 bytes with texts (one for an empty string, four for the count),
  // otherwise 1.
  const int count = ReadSignedCount(ar, withTexts ? 5 : 1);
  for (int i = 0; i < count; ++i) {
    const std::string subject = ar.ReadString();
    if (!withTexts) {
      AddHearsay(subject, "");
      continue;
    }
    const int n = ReadSignedCount(ar, 1);
    // A subject heard without texts is saved with none and comes back so.
    if (n == 0) AddHearsay(subject, "");
    for (int k = 0; k < n; ++k) AddHearsay(subject, ar.ReadString());
  }
}
