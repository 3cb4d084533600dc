// The role rules of the player character: four attributes and money with their
// limits, level from experience, attack and defence, the owned cards with the deck
// and the five fight slots, the work-skill list and the item bags. The player
// character derives from it and replaces the operations marked as its own.
#pragma once

#include <memory>
#include <vector>

#include "data/CardData.h"
#include "data/NpcData.h"

// One entry of an item bag.
struct CUnitEntry {
  // The most of one item an entry holds: an item beyond it is refused as by a full
  // bag, and a count read from a save is cut to it, so that counts and the sums the
  // screens make of them stay far inside 32 bits.
  static constexpr int MAX_COUNT = 9999999;
  int m_nId = 0;
  int m_nCount = 0;
  int m_nExtra = 0;
};

// An item bag: the number of entries in use and room for 99.
struct CUnitBag {
  static constexpr int MAX_ENTRIES = 99;
  int m_nCount = 0;
  CUnitEntry m_aEntry[MAX_ENTRIES];
};

// One work skill of the player.
struct CWorkSkillData {
  int m_bOwned = 0;
  int m_bActive = 0;
  BYTE m_byLevel = 0;
};

class CRoleCalcData : public CNPCBaseData {
 public:
  // The bags: items of kind 0 (kept sorted by id), kind 1, kind 3, and tools.
  enum { BAG_KIND0, BAG_KIND1, BAG_KIND3, BAG_TOOL, BAG_COUNT };
  static constexpr int FIGHT_SLOTS = 5;
  static constexpr int MAX_LEVEL = 99;

  CRoleCalcData();
  // A fighter whose fight slots are about to be read: it draws no random numbers.
  struct NoSlotDraw {};
  explicit CRoleCalcData(NoSlotDraw);
  ~CRoleCalcData() override = default;

  int GetAttack() override;
  int GetDefence() override;
  int Recalc() override;
  virtual int AddExp(int n);
  virtual int LevelUp(int n);
  virtual int CanWork();
  // Adds a card or strengthens the owned one; returns the card in the list, or the
  // empty card for card 0 and for an index outside the card table.
  virtual CCardCalcData* AddCard(int index, int exp);
  virtual int RemoveCardAt(int pos);
  virtual int RemoveCard(int index);
  // Sets *value to the skill's value; the player's own version says whether it has it.
  virtual int GetWorkSkillValue(int skill, int* value);
  virtual int AddUnit(int id);

  // Experience of a level: the sum of its level steps. Negative exp means the own.
  static int GetExpForLevel(int level);
  int GetLevelForExp(int exp = -1) const;

  CCardCalcData* GetSlotCard(int slot);
  CCardCalcData* GetDeckCard(int pos);
  void ShuffleSlots();

  void AddReputation(int n);
  void AddIntelligence(int n);
  void AddStamina(int n);
  void AddCharm(int n);
  void SetMoney(int n);
  void AddMoney(int n);
  void SetAttributes(int reputation, int intelligence, int stamina, int charm, int money);
  int GetReputation() const { return m_nReputation; }
  int GetIntelligence() const { return m_nIntelligence; }
  int GetStamina() const { return m_nStamina; }
  int GetCharm() const { return m_nCharm; }
  int GetMoney() const { return m_nMoney; }

  int m_anFightSlot[FIGHT_SLOTS] = {};  // positions in the deck
  std::vector<CCardCalcData> m_aCard;
  std::vector<WORD> m_aDeck;  // positions in m_aCard
  std::vector<std::unique_ptr<CWorkSkillData>> m_aWorkSkillData;
  CUnitBag m_aBag[BAG_COUNT];
  CCardCalcData m_EmptyCard;
  int m_nReputation = 0;
  int m_nIntelligence = 0;
  int m_nStamina = 0;
  int m_nCharm = 0;
  int m_nMoney = 0;

 private:
  // Fills the five slots with different values rand() mod n, each after `discard`
  // dropped draws.
  void DrawSlots(int n, int discard);
};
