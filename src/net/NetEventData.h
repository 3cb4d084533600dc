// CNetEventData: the event tables of the online game service. An index file
// ("netd\editdata\MainEventData" under the game folder) lists the events with the
// player states under which each becomes a candidate and the state changes it
// makes; one file per event (beside the index) gives its requirements, trigger,
// priority and results. Given the player's online account, a trigger and a value,
// SelectEvent picks the best qualifying event; RunEvent applies an event's state
// changes and results to the account.
//
// Files: little-endian numbers; a string is a signed 16-bit byte count and the
// bytes (no terminator), cut to 4095 bytes (the rest skipped); a count of 0 or less
// means no entries. A count or string that reaches past the end of its file fails
// the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/WinTypes.h"

class CArchive;
class CGameServerAccount;

struct NETEVENT_STATE {
  LONG key = 0;
  BYTE join = 0;
  BYTE value = 0;
  bool operator==(const NETEVENT_STATE&) const = default;
};

class CNetEventItem {
 public:
  virtual ~CNetEventItem() = default;
  virtual void Serialize(CArchive& ar);
  LONG m_nItem = 0;
  LONG m_nCount = 0;
};

class CNetEventCardGroup {
 public:
  virtual ~CNetEventCardGroup() = default;
  virtual void Serialize(CArchive& ar);
  LONG m_nCount = 0;
  LONG m_nLevel = 0;
  std::vector<LONG> m_anCard;  // the candidates
};

struct CNetEventIndex {
  LONG m_nId = -1;
  std::string m_strFile;
  std::vector<NETEVENT_STATE> m_aCondition;
  std::vector<NETEVENT_STATE> m_aChange;
};

struct CNetEvent {
  LONG m_nAlways = 0;  // 1: the state test is waived
  std::string m_strName;
  LONG m_nPriority = 0;  // the lowest wins
  LONG m_nCode1 = -1, m_nCode2 = -1;
  LONG m_nTrigger1 = 0;
  LONG m_nStateKey = 0;
  LONG m_nCode3 = -1;
  LONG m_nTrigger2 = 0;
  BYTE m_bTriggerFlag = 0;
  LONG m_nValueLow = 0, m_nValueHigh = 0;
  LONG m_anMinAttr[5] = {};
  LONG m_nMinLevel = 0;
  std::vector<CNetEventItem> m_aItemReq;
  std::vector<CNetEventCardGroup> m_aCardReq;
  std::vector<NETEVENT_STATE> m_aList1;
  std::string m_strText1, m_strText2;
  std::vector<std::pair<LONG, std::string>> m_aList2;
  std::vector<std::string> m_aList3;
  LONG m_nExtra = 0;
  BYTE m_bExtraFlag = 0;
  LONG m_anChange[6] = {};  // attributes 1 to 5, experience
  std::vector<CNetEventItem> m_aItemResult;
  std::vector<CNetEventCardGroup> m_aCardResult;
  std::vector<NETEVENT_STATE> m_aList4;
};

// The readers on bytes (false for a file that is short or whose counts reach past it).
bool ParseNetEventIndex(const std::vector<std::uint8_t>& bytes, std::vector<std::unique_ptr<CNetEventIndex>>& out);
bool ParseNetEvent(const std::vector<std::uint8_t>& bytes, CNetEvent& out);
// A file string: the byte count, then the bytes when there are any.
void WriteString16(std::vector<std::uint8_t>& out, const std::string& text);
// 10 times the number of the first n eight-byte entries whose second number is 0.
int NetEventEmptyScore(int n, const BYTE* entries);

class CNetEventData {
 public:
  CNetEventData() = default;
  virtual ~CNetEventData();
  CNetEventData(const CNetEventData&) = delete;
  CNetEventData& operator=(const CNetEventData&) = delete;

  // Reads the index; with loadEvents every event file too (false when any failed).
  BOOL LoadAll(BOOL loadEvents);
  // Reads the index once (skipped while the process-wide flag is set and this
  // index is not empty); the flag.
  BOOL ReadIndex();
  // Reads one event file into a new current event.
  BOOL ReadEventFile(const std::string& name);
  CNetEvent* SelectEvent(CGameServerAccount* player, LONG, LONG, LONG mode, LONG trigger, LONG value);
  CNetEvent* GetEvent(LONG id);
  CNetEvent* RunEvent(LONG id, CGameServerAccount* player, LONG choice);
  int FindIndex(LONG id) const;
  LONG GetStateValue(LONG key) const;

  const std::vector<std::unique_ptr<CNetEventIndex>>& Index() const { return m_apIndex; }
  const std::vector<std::unique_ptr<CNetEvent>>& Preloaded() const { return m_apEvent; }
  const std::vector<std::string>& CandidateFiles() const { return m_astrCandidate; }
  const std::vector<int>& CandidateIndices() const { return m_anCandidate; }

  // The process-wide flag that the index has been read (tests reset it).
  static BOOL s_bIndexRead;

 private:
  void BuildCandidates();
  CNetEvent* PickEvent();
  bool MatchAttributes(const CNetEvent& e) const;
  bool CheckItems(const CNetEvent& e) const;
  bool CheckCards(const CNetEvent& e) const;
  bool MatchTrigger(const CNetEvent& e) const;
  void ApplyResults(int position, CGameServerAccount& player);
  void FreeCurrent();
  std::string EventPath(const std::string& name) const;

  std::vector<std::unique_ptr<CNetEvent>> m_apEvent;  // preloaded
  CNetEvent* m_pCurrent = nullptr;  // one of the preloaded, or owned below
  std::unique_ptr<CNetEvent> m_pOwnCurrent;
  std::vector<std::string> m_astrCandidate;
  std::vector<int> m_anCandidate;
  std::vector<std::unique_ptr<CNetEventIndex>> m_apIndex;
  std::vector<std::pair<LONG, LONG>> m_aState;
  LONG m_nCode1 = -1, m_nCode2 = -1, m_nTrigger = 0, m_nMode = 0, m_nValue = 0, m_nCode3 = -1;
  LONG m_anAttr[5] = {};
  LONG m_nLevel = 0;
  CGameServerAccount* m_pPlayer = nullptr;
};
