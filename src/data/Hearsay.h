// What the player has heard: eight hearsay kinds, each a sorted map from a subject to
// the texts recorded under it. Event commands record into them, the information
// notebook lists them, and they are saved with the player.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class CArchive;

class CHearsay {
 public:
  CHearsay() = default;
  CHearsay(CHearsay&&) = default;
  CHearsay& operator=(CHearsay&&) = default;
  virtual ~CHearsay() = default;

  // A non-empty subject: inserts it (without texts) when new, and returns its texts
  // (null when it has none). An empty subject: refills and returns the list of every
  // subject in map order.
  std::vector<std::string>* GetList(const std::string& subject);
  // Appends a non-empty text under the subject (making the subject when new); an
  // empty text only makes a new subject, without texts. Repeated texts are kept.
  void AddHearsay(const std::string& subject, const std::string& text);
  // Forgets every subject; the name stays.
  void RemoveAll();
  // Stores or loads the kind by the archive's direction. The kind named like text
  // 383 keeps its texts (a subject without any comes back without any); the others
  // keep their subjects only. Loading replaces the name and adds to what the kind
  // holds. Counts are checked against the bytes left.
  void Serialize(CArchive& ar);

  std::string m_strName;
  // Subjects ordered byte by byte; a subject may have no list.
  std::map<std::string, std::unique_ptr<std::vector<std::string>>> m_mapSubject;
  std::vector<std::string> m_astrSubject;  // refilled by GetList("")
};

constexpr int HEARSAY_KINDS = 8;
extern CHearsay g_aHearsayKind[HEARSAY_KINDS];
