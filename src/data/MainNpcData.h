// The player character, g_MainNpc: the role rules of CRoleCalcData and everything
// the game remembers about the player besides them: works and work skills, the job
// title and the pictures of the current work, heroine affection, known people, the
// journal, the tool bag, spirit effects, the shop tables, the pools of unused
// questions and events, the replayable events, the board position and counters.
// The work rules are in WorkSkill.cpp, the online record in NetFightData.cpp, the gains
// and losses that the game shows in MainNpcChanges.cpp, the parameter changes in
// ParamChange.cpp and the save record in MainNpcSerialize.cpp. What a change shows, and
// what of the board a save reads, go through the player's view (data/PlayerView.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/RoleCalcData.h"
#include "data/StoryServices.h"

class CArchive;
class CFloatSpirit;
struct NetFightData;
struct CLoadedWorld;

// The first flag of a work-skill entry says the skill belongs to the current work
// and takes effect; the second that it stays learned outside its work.
inline int& SkillCurrent(CWorkSkillData& s) { return s.m_bOwned; }
inline int& SkillKept(CWorkSkillData& s) { return s.m_bActive; }

// An active spirit effect: its type, its effect function, the turns it has left
// and whether its function was called to start it.
struct PRIESTFUNC {
  int m_nType = 0;
  void (*m_pfnEffect)(int start) = nullptr;
  int m_nTurns = 0;
  int m_bStarted = 0;
};

// The parameter codes of events, quizzes, games and the ending.
enum {
  PARAM_REPUTATION,
  PARAM_INTELLIGENCE,
  PARAM_STAMINA,
  PARAM_CHARM,
  PARAM_MONEY,
  PARAM_AFFECTION_A,  // person 22
  PARAM_AFFECTION_B,  // person 24
  PARAM_AFFECTION_C,  // person 23
  PARAM_AFFECTION_D,  // person 25
  PARAM_EXTRA,
  PARAM_COUNT
};

class CMainNpcData : public CRoleCalcData {
 public:
  // One work of the player: the level reached (0 never taken up) and whether it may be taken up.
  struct CWorkData {
    BYTE m_byLevel = 0;
    int m_bEnabled = 0;
  };
  struct struct_leave {
    int m_nId = 0;
    std::string m_strName;
    int m_nKind = 0;
  };
  // A replayable event: its name and its state.
  struct _ES {
    std::string m_strName;
    int m_nState = 0;
  };

  static constexpr int REPLAY_FOLDERS = 9;
  static constexpr int SHOP_ROWS = 6;
  static constexpr int SHOP_ITEMS = 50;
  static constexpr int SPIRIT_TYPES = 8;

  CMainNpcData();
  ~CMainNpcData() override;
  CMainNpcData(const CMainNpcData&) = delete;
  CMainNpcData& operator=(const CMainNpcData&) = delete;

  // Overridden slots.
  int Create(SHORT index, SHORT value, BYTE levelFromExp) override;
  int GetAttack() override;
  int GetDefence() override;
  int Recalc() override;
  int LevelUp(int n) override;
  CCardCalcData* AddCard(int index, int exp) override { return AddCard(index, exp, FALSE); }
  int GetWorkSkillValue(int skill, int* value) override;
  // A full bag shows a message box.
  int AddUnit(int id) override;
  // New slots.
  // Shows the tool's message.
  virtual int AddTool(int kind, BOOL show);
  virtual CCardCalcData* AddCardAtLevel(int index, int stage, int level, BOOL show);
  virtual CCardCalcData* AddCardCopy(const CCardCalcData* card, BOOL show);
  virtual CCardCalcData* AddCardFromWork(int index, int exp, int work);
  virtual float GetDefenceBonus() { return m_fDefenceMod; }
  virtual float GetAttackBonus() { return m_fAttackMod; }

  // Adds a card with its messages and screens; returns the card in the list.
  CCardCalcData* AddCard(int index, int exp, BOOL show);

  // 0 a new game, 1 the character carried into a new loop of the game.
  void Reset(int newLoop);
  void GiveStartingCards();

  CCardCalcData* FindCard(int index);
  int HasCard(int index);
  int HasCardAtLevel(int stage, int level);
  bool RemoveUnit(int id);

  // They play the spirit's animations and set its sprite on the player's piece and
  // the map.
  void AddSpirit(int type, CFloatSpirit* sprite);
  void RemoveSpirit(int type);
  int HasSpirit(int type) const;
  void RunSpiritTurn();
  void SetActiveSpirit(CFloatSpirit* sprite) {
    m_nSpiritValue = 0;
    m_pActiveSpirit = sprite;
  }
  CFloatSpirit* GetActiveSpirit() const { return m_pActiveSpirit; }

  int HasPeople(int id) const;
  void GetPeopleList(std::vector<int>& out) const;
  std::string GetPeopleName(int id) const;
  void UpdatePeopleNames();
  int IsInGirlList(int id) const;
  std::string GetMusicFile() const { return m_strMusic; }
  // A copy of the name the board's status display shows.
  std::string GetPlayerName() const { return GetName(); }
  int GetFurtherValue() const { return m_nFurther1; }

  // Applies a list of parameter changes, shows them and plays their animation. The
  // list keeps its first four changes; later ones are taken out, applied in a second
  // pass and freed, since the caller no longer holds them.
  void ShowParamChanges(std::vector<CChange_Paramater*>& changes, BOOL show);
  // The member of a parameter code (PARAM_*), null for an unknown code.
  int* GetParam(int code);

  // The online fight record: fill it from the player, take a fight's outcome back,
  // rebuild a whole character (an online opponent) from one.
  int InitNetDate(NetFightData& record);
  // Takes an online battle's outcome that the other side sends back. False (the
  // player unchanged, what was wrong in `why`) when the record changes more than
  // one battle can (IsNetDateWithinBattle).
  bool ApplyNetDate(const NetFightData& record, std::string* why = nullptr);
  bool IsNetDateWithinBattle(const NetFightData& record, std::string* why = nullptr) const;
  CMainNpcData& operator=(const NetFightData& record);

  // Writes or reads the player record of a save. A load happens into a scratch
  // character and the game-wide state is swapped in only when the whole record was
  // read: a failure (0, or an archive exception) leaves the running game as it was.
  // The record holds the piece's place on the board.
  int SerializeData(CArchive& ar);
  // Reads a player record as a load reads it, without the game tables and changing
  // nothing: a value outside what the game writes throws a save damage
  // (data/SaveFiles.h), a size or count beyond the bytes present an archive
  // exception. A record that passes reads whole; the game tables may still refuse it.
  // Returns the type of the spirit that follows the player once the record is loaded
  // (the first of its spirit effects that the spirit table holds), -1 for none.
  static int CheckRecord(CArchive& ar);

  // A folder that fails shows a message box.
  void LoadReplayEvents();
  void RebuildWorkEventPool();
  void LowerDeckAfter(int pos);
  static void LowerValuesAfter(int value, std::vector<int>& values);

  // Works and work skills.
  int SetWorkEnabled(int work, int flag);
  int SetWorkLevel(int work, int level);
  int SetCurrentWorkLevel(int level) { return SetWorkLevel(m_nIndex, level); }
  int GetWorkLevel(int work) const;
  int ChangeWork(int work);
  int UpgradeWork();
  int CanUpgradeWork();
  int EnterSpecialWork(int work);
  int LeaveSpecialWork();
  void UpdateWorkLooks();
  int GetDeckLimit(int* limit = nullptr) const;
  void TrimDeck();

  std::vector<struct_leave> m_aPeopleName;
  int m_anGirlId[4] = {22, 23, 24, 25};
  std::vector<int> m_aPeople;
  std::vector<int> m_aGirl;
  int m_nThrowSteps = 3;
  CFloatSpirit* m_pActiveSpirit = nullptr;  // null: none
  int m_nSpiritValue = 0;
  int m_nSavedWork = -1;
  std::string m_strTitle;
  int m_nWorkValue = 0;
  std::string m_astrStepFile[4];
  std::string m_astrWorkPic1[4];
  std::string m_astrWorkPic2[6];
  std::string m_astrWorkPic3[10];
  std::string m_astrWorkText[4];
  int m_nNetWins = 0;
  int m_nNetLosses = 0;
  int m_nSpiritVisits = 0;
  int m_anExploreCount[5] = {};
  int m_nWeek = 17;
  int m_nPassType = 0;
  std::string m_strCurPassName;
  int m_nExpRest = 0;
  int m_nExtraParam = 0;
  std::vector<std::string> m_astrJournal;
  std::string m_astrNote[4];
  int m_anAffection[4] = {};  // persons 22, 25, 23, 24
  int m_nCurNpc = 0;
  std::string m_strNpcText;
  int m_nCurGridType = 2;
  int m_nBout = 0;
  int m_nStoredValue = 0;
  std::vector<std::unique_ptr<CWorkData>> m_apWorkData;
  SHORT m_nPieceState = -1;
  int m_nPieceSquare = -1;
  std::string m_strMusic;
  int m_nFurther1 = 0;
  int m_nFurther2 = 0;
  std::vector<PRIESTFUNC> m_aPriest;
  float m_fAttackMod = 0.0f;
  float m_fDefenceMod = 0.0f;
  float m_fAffectionRate = 1.0f;
  WORD m_wSpiritsGained = 0;
  int m_anSavedValue[6] = {};
  int m_nLastBoss = 0;
  int m_nLastBossResult = 0;
  std::vector<int> m_aQuesBPool;
  std::vector<int> m_aQuesCPool;
  std::vector<int> m_aExplorePool;
  std::vector<int> m_aWorkEventPool;
  int m_anShopItem[SHOP_ROWS][SHOP_ITEMS] = {};
  int m_anShopRate[SHOP_ROWS][SHOP_ITEMS] = {};
  int m_anShopItemCount[SHOP_ROWS] = {};
  std::string m_strSavedName;
  std::string m_strLetter;
  int m_nThiefCount = 0;
  int m_nHomeValue = 0;
  int m_abFirstVisit[4] = {};
  std::vector<int> m_aStartFlag;
  // The board's welcome text and help viewer of a new game: not saved, and apart from
  // the start flags, whose entries 0 and 1 are the game square's and the exam's help.
  int m_bShowWelcome = 0;
  int m_bShowHelp = 0;
  int m_nLoopCount = 0;
  CEventPool m_aReplayPool[REPLAY_FOLDERS];
  std::vector<_ES> m_aReplayEvent[REPLAY_FOLDERS];

 private:
  friend class CPlayerRecordLoad;
  // The scratch character a load reads into: its fight slots come from the save,
  // so it draws no random numbers and a seeded sequence goes on as the load leaves it.
  explicit CMainNpcData(NoSlotDraw);
  void InitMembers();
  // Steps of Reset on the character itself; false when the works table is empty.
  bool ResetPlayer(int newLoop);
  // Steps of Reset on the opponents and the story globals, with the scene capture.
  void ResetWorld(int newLoop);
  void ResetShops();
  void ResetPools();
  // Adds a card with its messages and card screens.
  CCardCalcData* AddCardShown(int index, int exp, BOOL show, int work);
  void ShowCardMessage(const CCardCalcData& card, BOOL show, int work);
  // The save record's two directions, and a spirit's effect with the board's function.
  void StoreRecord(CArchive& ar);
  int LoadRecord(CArchive& ar, CLoadedWorld& world);
  void AddSpiritEffect(int type, int turns);
  // Exchanges the whole character with another, except the replay pools' loaded events.
  void SwapState(CMainNpcData& other);
  const class CWorkInfor* CurrentWork() const;
};

// A player record read from a save but not yet in effect: Read fills a scratch
// character and the game-wide state it carries (opponents, event state, rumours);
// Commit puts them in place of the target's and the running game's. Dropped without
// Commit, it changes nothing. LoadGame reads the rest of the slot between the two.
class CPlayerRecordLoad {
 public:
  explicit CPlayerRecordLoad(CMainNpcData& target);
  ~CPlayerRecordLoad();
  // 1 when the whole record was read; 0 when it was refused (the run log says why).
  // Archive errors (a short or damaged file) pass through as exceptions.
  int Read(CArchive& ar);
  void Commit();

 private:
  CMainNpcData& m_Target;
  std::unique_ptr<CMainNpcData> m_pScratch;
  std::unique_ptr<CLoadedWorld> m_pWorld;
  bool m_bTakesReplayPools = false;  // the target has not loaded its replay events yet
};

extern CMainNpcData g_MainNpc;
// Set by a reset into a new loop; the board shows its text once and clears it.
extern int g_bNewLoop;
// 1 while the player's piece only passes over a square (the board sets it).
extern int g_bPassingGrid;
