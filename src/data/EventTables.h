// The work and exploration event tables, class-library archives loaded once with
// the game tables: the adventure office's exploration tasks (g_apMonsterExplore) and
// the work events offered to the player (g_apWorkEvent).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Archive.h"

// The five player values of rewards and penalties, in file order.
enum { EV_REPUTATION, EV_INTELLIGENCE, EV_CHARM, EV_STAMINA, EV_MONEY };

// One exploration task: three texts and 28 numbers.
class CMonsterExplore : public CObject {
 public:
  void Serialize(CArchive& ar) override;

  std::string m_strName;
  std::string m_strText1;
  std::string m_strDescription;
  int m_nLevel = 1;  // offered by an office of type t when level <= 2t + 2
  int m_nDuration = 0;
  int m_anCard[4] = {-1, -1, -1, -1};  // suitable cards
  int m_nChance = 0;                   // percent
  int m_anReward[5] = {};              // EV_* order
  int m_nCardExp = 0;                  // x 100
  int m_nExp = 0;                      // x 100
  int m_nWorkLevel = 0;
  int m_nReserved = -1;
  int m_nRewardCard = -1;
  int m_nRewardCardLevel = 0;
  int m_nRewardUnit = -1;
  int m_nBadge = 0;
  int m_anPenalty[5] = {};
  int m_nCardExpLoss = 0;
  int m_nExpLoss = 0;
  int m_nWorkLevelLoss = 0;
};

// One work event: five texts and 24 numbers.
class CWorkEvent : public CObject {
 public:
  void Serialize(CArchive& ar) override;

  // The requirements' order differs from the rewards': charm before intelligence.
  enum { REQ_REPUTATION, REQ_CHARM, REQ_INTELLIGENCE, REQ_STAMINA, REQ_MONEY };

  std::string m_strName;
  std::string m_strDescription;
  std::string m_strLetter;
  int m_nValue1 = 0;
  int m_nDuration = 0;
  int m_nPass = -1;  // -1: any pass
  int m_nValue2 = 0;
  std::string m_strPicture;  // under "uidata\pvd\event_ui"
  int m_anRequire[5] = {};   // REQ_* order; 0 none
  int m_nSpecial = 0;
  int m_anReward[5] = {};  // EV_* order
  int m_nRewardCard = -1;
  int m_nRewardCardLevel = 0;
  int m_nWorkUnlocked = 0;
  int m_nValue3 = 0;
  int m_anPenalty[5] = {};
  std::string m_strNote;
};

extern std::vector<std::unique_ptr<CMonsterExplore>> g_apMonsterExplore;
extern std::vector<std::unique_ptr<CWorkEvent>> g_apWorkEvent;

extern const char* const g_szExploreEventFile;  // "data\WorkEvent\ExploreEvent.exp"
extern const char* const g_szWorkEventFile;     // "data\WorkEvent\WorkEvent.wep"

// False when the file cannot be opened or its data is damaged (a run-log line names
// the file and the cause); the table then stays as it was, as with a count of 0.
bool LoadExploreEvents();
bool LoadWorkEvents();
bool SaveExploreEvents();
bool SaveWorkEvents();

bool ReadExploreEvents(std::span<const std::uint8_t> bytes, const std::string& name);
bool ReadWorkEvents(std::span<const std::uint8_t> bytes, const std::string& name);
std::vector<std::uint8_t> WriteExploreEvents();
std::vector<std::uint8_t> WriteWorkEvents();
