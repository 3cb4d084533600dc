#include "data/MainNpcData.h"

#include <algorithm>
#include <cstdio>

#include "data/LanguageText.h"
#include "services/Board.h"
#include "services/GameMessageBox.h"
#include "data/EventTables.h"
#include "data/QuestionBank.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/DialogList.h"
#include "engine/DibBmp.h"
#include "engine/RunLog.h"
#include "map/FSGroup.h"
#include "map/ZRMap.h"
#include "platform/Files.h"
#include "platform/Rand.h"
#include "screens/character/cards/MixCard.h"
#include "event/PictureDialogs.h"
#include "event/CommandRunner.h"
#include "event/SceneExchange.h"

CMainNpcData g_MainNpc;
int g_bNewLoop = 0;
int g_bPassingGrid = 0;

namespace {

// A game message box of 308 x 162 in the middle of the 800 x 600 screen.
constexpr int kBoxX = (800 - 308) / 2;
constexpr int kBoxY = (600 - 162) / 2;

constexpr const char* kDefaultStepFile = "Data\\Flic\\Step.flc";

struct SpiritType {
  const char* picture;
  int turns;
};
constexpr SpiritType kSpiritTypes[CMainNpcData::SPIRIT_TYPES] = {
    {"SHEN_SHENTOU1.bmp", 5},    {"SHEN_MOFAMAO1.bmp", 7},  {"SHEN_MOFAMAO2.bmp", 7},    {"SHEN_BAISHOUTAO1.bmp", 7},
    {"SHEN_HEISHOUTAO1.bmp", 5}, {"SHEN_JINGSHEN1.bmp", 1}, {"SHEN_MEILI_ZUAN1.bmp", 8}, {"SHEN_DUJI_ZUAN1.bmp", 8},
};

// The replay folders under "\Data\event\script\".
constexpr const char* kReplayFolders[CMainNpcData::REPLAY_FOLDERS] = {"001",     "002",     "003",     "004",    "006",
                                                                      "005-001", "005-002", "005-003", "005-004"};

// One shop row of a new game: the items (the last plus r, r = rand() mod 3) and percents.
struct ShopRow {
  int count;
  int firstItem;    // items firstItem .. firstItem + count - 2, then the last
  int lastItem;     // plus r
  int percent[10];  // the last of rows 0 and 1 depends on r
};
constexpr ShopRow kShopRows[CMainNpcData::SHOP_ROWS] = {
    {7, 20, 26, {20, 25, 25, 10, 5, 5, 4}},
    {7, 20, 26, {20, 25, 25, 10, 5, 5, 4}},
    {10, 22, 31, {4, 4, 10, 14, 15, 15, 10, 10, 6, 4}},
    {9, 25, 33, {5, 5, 10, 15, 15, 15, 10, 10, 5}},
    {8, 27, 34, {8, 8, 10, 15, 15, 15, 15, 8}},
    {9, 27, 35, {6, 6, 6, 10, 13, 14, 14, 10, 7}},
};

template <class T>
std::vector<int> Indices(const T& table) {
  std::vector<int> v(table.size());
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int>(i);
  return v;
}

}  // namespace

CMainNpcData::CMainNpcData() { InitMembers(); }

CMainNpcData::CMainNpcData(NoSlotDraw t) : CRoleCalcData(t) { InitMembers(); }

void CMainNpcData::InitMembers() {
  m_bLevelFromExp = 1;
  m_nIndex = 0;
  m_nLevel = 0;
  m_nMaxHP = m_nCurHP = 100;
  for (auto& f : m_astrStepFile) f = kDefaultStepFile;
  for (auto& e : m_aBag[BAG_TOOL].m_aEntry) e.m_nId = -1;
  for (auto& row : m_anShopRate) std::fill(std::begin(row), std::end(row), 100);
}

CMainNpcData::~CMainNpcData() = default;

int CMainNpcData::Create(SHORT index, SHORT value, BYTE) {
  Reset(0);
  return CNPCBaseData::Create(index, value, 1);
}

int CMainNpcData::GetAttack() {
  const int base = CRoleCalcData::GetAttack();
  m_nAttack = static_cast<SHORT>(static_cast<int>((1.0f + GetAttackBonus()) * static_cast<float>(base)));
  return m_nAttack;
}

int CMainNpcData::GetDefence() {
  const int base = CRoleCalcData::GetDefence();
  m_nDefence = static_cast<SHORT>(static_cast<int>((1.0f + GetDefenceBonus()) * static_cast<float>(base)));
  return m_nDefence;
}

int CMainNpcData::LevelUp(int n) {
  if (n <= 0) return 0;
  for (int i = 0; i < n; ++i) {
    m_nLevel = static_cast<SHORT>(std::min(m_nLevel + 1, MAX_LEVEL));
    m_nMaxHP += m_nMaxHP / 50 + 30;
    AddIntelligence(m_nIntelligence / 100 + 15);
    AddStamina(m_nStamina / 100 + 15);
    AddCharm(m_nCharm / 100 + 15);
    AddReputation(m_nReputation / 100 + 15);
  }
  m_nCurHP = m_nMaxHP;
  return 1;
}

int CMainNpcData::AddUnit(int id) {
  const int added = CRoleCalcData::AddUnit(id);
  if (!added) {
    ShowMessageAt(LoadResString(128), kBoxX, kBoxY, 7);
    char line[96];
    std::snprintf(line, sizeof line, "There is an error in CMainNpcData::AddUnit(%d)", id);
    WriteRunLogLine(line);
  }
  return added;
}

int CMainNpcData::AddTool(int kind, BOOL show) {
  if (kind < 0 || kind > 6) return 0;
  CUnitBag& bag = m_aBag[BAG_TOOL];
  const int used = std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES);
  CUnitEntry* end = bag.m_aEntry + used;
  CUnitEntry* entry = std::find_if(bag.m_aEntry, end, [kind](const CUnitEntry& e) { return e.m_nId == kind; });
  if (entry != end) {
    ++entry->m_nCount;
  } else if (used < CUnitBag::MAX_ENTRIES) {
    *end = CUnitEntry{kind, 1, 0};
    bag.m_nCount = used + 1;
  }
  if (show)
    ShowMessageAt(FormatResText(LoadResString(1036), {LoadResString(1037 + static_cast<UINT>(kind))}), kBoxX, kBoxY, 7);
  return 1;
}

// ---------------------------------------------------------------------------
// Cards

CCardCalcData* CMainNpcData::FindCard(int index) {
  if (!InCardTable(index)) return nullptr;
  for (auto& c : m_aCard)
    if (c.GetCardIndex() == index) return &c;
  return nullptr;
}

int CMainNpcData::HasCard(int index) { return FindCard(index) ? 1 : 0; }

int CMainNpcData::HasCardAtLevel(int stage, int level) {
  for (const auto& c : m_aCard)
    if (c.GetStage() == stage && c.GetLevel() == level) return 1;
  return 0;
}

CCardCalcData* CMainNpcData::AddCard(int index, int exp, BOOL show) { return AddCardShown(index, exp, show, -1); }

CCardCalcData* CMainNpcData::AddCardAtLevel(int index, int stage, int level, BOOL show) {
  return AddCard(index, stage * 9900 + level * 100, show);
}

CCardCalcData* CMainNpcData::AddCardCopy(const CCardCalcData* card, BOOL show) {
  if (!card) return nullptr;
  return AddCard(card->GetCardIndex(), card->GetExp(), show);
}

CCardCalcData* CMainNpcData::AddCardFromWork(int index, int exp, int work) {
  return AddCardShown(index, exp, TRUE, work < 0 ? -2 : work);
}

void CMainNpcData::ShowCardMessage(const CCardCalcData& card, BOOL show, int work) {
  std::string text;
  if (work == -1) {
    if (!show) return;
    if (card.GetKind() == 3 && card.GetLevel() == 0)
      text = LoadResString(745);
    else
      text = FormatResText(LoadResString(card.GetCardIndex() == 11 ? 1045 : 903), {card.GetName()});
  } else {
    if (work < 0 || static_cast<std::size_t>(work) >= g_ZR5Data.m_apWorkType.size()) return;
    const std::string& typeName = g_ZR5Data.m_apWorkType[static_cast<std::size_t>(work)]->m_strName;
    text = card.GetKind() == 3 ? FormatResText(LoadResString(1035), {typeName})
                               : FormatResText(LoadResString(902), {typeName, card.GetName()});
  }
  ShowMessageAt(text, kBoxX, kBoxY, 7);
}

// work: -1 for a plain AddCard, otherwise the work (-2 for a negative one) whose
// first taking-up gives the card.
CCardCalcData* CMainNpcData::AddCardShown(int index, int exp, BOOL show, int work) {
  const bool fromWork = work != -1;
  if (CCardCalcData* owned = FindCard(index); owned && owned->GetKind() == 3) {
    if (fromWork) return owned;
    ShowMessage(LoadResString(225), 0);
    if (owned->GetExp() < exp) owned->AddExp(exp - owned->GetExp());
    return owned;
  }
  const CCardCalcData* owned = FindCard(index);
  CCardCalcData before = owned ? *owned : CCardCalcData();
  CCardCalcData* card = CRoleCalcData::AddCard(index, exp);
  if (card == &m_EmptyCard) return card;  // card 0 or no such card: nothing was added
  const bool screens = show || fromWork;
  ShowCardMessage(*card, show, work);
  if (owned) {
    if (screens) {
      CCardCalcData added;
      added.SetCard(index, exp);
      C_MixCard_UI mix;
      if (mix.SetCards(&before, &added, card)) {
        mix.Create(0, g_DialogList.GetTop(), 0, 0);
        mix.DoModal();
      }
    }
    return card;
  }
  // The list may grow below (card 11), so the card is kept by its position.
  const std::size_t pos = static_cast<std::size_t>(card - m_aCard.data());
  if (screens) {
    C_CardAppear_UI appear;
    appear.SetCard(card, 0);
    appear.Create(0, g_DialogList.GetTop(), 0, 0);
    appear.DoModal();
  }
  if (m_aCard[pos].GetKind() == 0) m_aDeck.push_back(static_cast<WORD>(pos));
  if (!HasCard(11)) {
    const auto kind0 = std::count_if(m_aCard.begin(), m_aCard.end(),
                                     [](const CCardCalcData& c) { return c.GetKind() == 0 && c.GetCardIndex() != 0; });
    if (kind0 == 10) AddCard(11, 0, fromWork ? TRUE : show);
  }
  return &m_aCard[pos];
}

void CMainNpcData::GiveStartingCards() {
  m_aCard.assign(3, CCardCalcData());
  const int cards[3] = {1, 6, 22};
  for (int i = 0; i < 3; ++i) m_aCard[static_cast<std::size_t>(i)].SetCard(cards[i], 0);
  m_aDeck = {0, 1, 2};
  for (int i = 0; i < FIGHT_SLOTS; ++i) m_anFightSlot[i] = i;
}

void CMainNpcData::LowerDeckAfter(int pos) {
  if (pos < 0 || static_cast<std::size_t>(pos) >= m_aCard.size()) return;
  for (WORD& d : m_aDeck)
    if (d > pos) --d;
}

void CMainNpcData::LowerValuesAfter(int value, std::vector<int>& values) {
  for (int& v : values)
    if (v > value) --v;
}

bool CMainNpcData::RemoveUnit(int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= g_ZR5Data.m_apUint.size()) return false;
  for (int b : {BAG_KIND0, BAG_KIND1}) {
    CUnitBag& bag = m_aBag[b];
    const int used = std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES);
    for (int i = 0; i < used; ++i) {
      CUnitEntry& e = bag.m_aEntry[i];
      if (e.m_nId != id || e.m_nCount <= 0) continue;
      if (--e.m_nCount == 0) {
        e = bag.m_aEntry[used - 1];
        bag.m_aEntry[used - 1] = CUnitEntry{-1, 0, 0};
        bag.m_nCount = used - 1;
      }
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Spirits

void CMainNpcData::PlaySpiritAnims(int type, int first) {
  if (type < 0 || static_cast<std::size_t>(type) >= g_ZR5Data.m_apSpirit.size()) return;
  const CSpiritInfor& spirit = *g_ZR5Data.m_apSpirit[static_cast<std::size_t>(type)];
  for (int a = first; a < first + 2; ++a) {
    std::string file = spirit.m_astrAnim[a];
    if (file.empty()) continue;
    CPlayFlicDlg dlg;
    if (!dlg.LoadFlic(file, 0)) {
      const std::size_t dot = file.rfind('.');
      file = (dot == std::string::npos ? file : file.substr(0, dot)) + ".tgl";
      if (!dlg.LoadFlic(file, 0)) continue;
    }
    dlg.DoModal();
  }
}

void CMainNpcData::AddSpirit(int type, CFloatSpirit* sprite) {
  if (type < 0 || type >= SPIRIT_TYPES) return;
  if (type == 0 && g_pMainProc && g_pMainProc->m_bDieControl) {
    g_pMainProc->m_bDieControl = 0;
    m_nThiefCount = 0;
  }
  const SpiritType& t = kSpiritTypes[type];
  AddSpiritEffect(type, t.turns);
  if (sprite) {
    // The record's first two animations show the spirit arriving.
    PlaySpiritAnims(type, 0);
    // A missing explanation picture is not shown as an empty dialog.
    CPlayBmpDlg explain;
    if (explain.LoadPicture(std::string("data\\EVENT\\data\\explain\\") + t.picture, TRUE, 0, 0))
      explain.DoModal();
    sprite->SetOwner(0, g_pMap);
    if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->AttachSpirit(sprite);
    SetActiveSpirit(sprite);
  }
}

void CMainNpcData::RemoveSpirit(int type) {
  auto it = std::find_if(m_aPriest.begin(), m_aPriest.end(), [type](const PRIESTFUNC& p) { return p.m_nType == type; });
  if (it == m_aPriest.end()) return;
  void (*effect)(int) = it->m_pfnEffect;
  m_aPriest.erase(it);
  // The record's next two animations show the spirit leaving.
  PlaySpiritAnims(type, 2);
  m_pActiveSpirit = nullptr;
  if (CFloatSprite* piece = g_FSGroup.GetAt(0)) piece->AttachSpirit(nullptr);
  if (g_pMap) g_pMap->RemoveSpirit(type);
  if (g_pMainProc) g_pMainProc->Invalidate();
  if (effect) effect(0);
}

int CMainNpcData::HasSpirit(int type) const {
  for (const auto& p : m_aPriest)
    if (p.m_nType == type) return 1;
  return 0;
}

void CMainNpcData::RunSpiritTurn() {
  for (std::size_t i = 0; i < m_aPriest.size(); ++i) {
    const int type = m_aPriest[i].m_nType;
    if (!m_aPriest[i].m_bStarted) {
      if (m_aPriest[i].m_pfnEffect) m_aPriest[i].m_pfnEffect(1);
      // The money spirits act every turn, so they never count as started.
      if (type != 3 && type != 4) m_aPriest[i].m_bStarted = 1;
    }
    const int before = m_aPriest[i].m_nTurns--;
    if (before <= 1) {
      g_MainNpc.RemoveSpirit(type);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// People

int CMainNpcData::HasPeople(int id) const {
  return std::find(m_aPeople.begin(), m_aPeople.end(), id) != m_aPeople.end() ? 1 : 0;
}

void CMainNpcData::GetPeopleList(std::vector<int>& out) const {
  out.insert(out.end(), m_aPeople.begin(), m_aPeople.end());
}

std::string CMainNpcData::GetPeopleName(int id) const {
  for (const auto& p : m_aPeopleName)
    if (p.m_nId == id) return p.m_strName;
  return {};
}

void CMainNpcData::UpdatePeopleNames() {
  m_aPeopleName.clear();
  for (int id : m_aPeople) m_aPeopleName.push_back({id, g_AllEventPool.m_PhoneBook.FindText(id, 2), 2});
}

int CMainNpcData::IsInGirlList(int id) const {
  return std::find(m_aGirl.begin(), m_aGirl.end(), id) != m_aGirl.end() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Reset

void CMainNpcData::Reset(int newLoop) {
  if (ResetPlayer(newLoop)) ResetWorld(newLoop);
}

bool CMainNpcData::ResetPlayer(int f) {
  m_bValid = 1;
  m_nNetWins = m_nNetLosses = 0;
  m_wSpiritsGained = 0;
  m_nStoredValue = 0;
  m_nIndex = 0;
  m_nLevel = 0;
  m_nWeek = 13;
  m_nExpRest = 0;
  m_nExp = 0;
  m_nCurMV = 0;
  m_nThrowSteps = 0;
  m_nSavedWork = -1;
  for (int i = 0; i < 4; ++i) m_anGirlId[i] = 22 + i;

  if (f == 1) {
    m_nMaxHP = m_nCurHP = m_nMaxHP / 10 + 200;
    m_nReputation = m_nReputation / 4 + 100;
    m_nStamina = m_nStamina / 4 + 100;
    m_nIntelligence = m_nIntelligence / 4 + 100;
    m_nCharm = m_nCharm / 4 + 100;
    m_nMoney = m_nMoney / 50 + 2000;
    ++m_nLoopCount;
    g_bNewLoop = 1;
  } else {
    m_strName = LoadResString(16);
    std::fill(std::begin(m_abFirstVisit), std::end(m_abFirstVisit), 1);
    m_aStartFlag = {1, 1, 1};
    m_bShowWelcome = m_bShowHelp = 1;
    m_nMaxHP = m_nCurHP = 100;
    m_nReputation = m_nIntelligence = m_nStamina = m_nCharm = 100;
    m_nMoney = 1000;
  }

  m_nExtraParam = 0;
  std::fill(std::begin(m_anAffection), std::end(m_anAffection), 0);
  m_nCurNpc = 0;
  m_strNpcText.clear();
  m_nCurGridType = -1;
  m_nBout = 0;

  m_aWorkSkillData.resize(g_ZR5Data.m_apWorkSkill.size());
  for (auto& s : m_aWorkSkillData) {
    if (!s) s = std::make_unique<CWorkSkillData>();
    SkillCurrent(*s) = 0;
    if (f == 0 || s->m_byLevel < 2) {
      s->m_byLevel = 0;
      SkillKept(*s) = 0;
    }
  }
  if (m_aWorkSkillData.size() > 2)
    for (int i = 0; i < 2; ++i) {
      SkillCurrent(*m_aWorkSkillData[i]) = SkillKept(*m_aWorkSkillData[i]) = 1;
      m_aWorkSkillData[i]->m_byLevel = 1;
    }

  if (g_ZR5Data.m_apWork.empty()) {
    WriteRunLogLine("CMainNpcData::Reset()::g_ZR5Data.m_apWork.size() == 0!");
    return false;
  }

  m_apWorkData.resize(g_ZR5Data.m_apWork.size());
  for (std::size_t i = 0; i < m_apWorkData.size(); ++i) {
    auto& w = m_apWorkData[i];
    if (!w) w = std::make_unique<CWorkData>();
    if (f == 1 && i >= 3 && w->m_byLevel >= 3) continue;
    w->m_byLevel = 0;
    w->m_bEnabled = g_ZR5Data.m_apWork[i]->m_bLocked ? 0 : 1;
  }
  m_apWorkData[0]->m_byLevel = 1;

  if (f == 0) {
    GiveStartingCards();
  } else {
    // At most ten deck cards of a nonzero kind go into the new loop: the last ones leave.
    const auto nonzero = [this](WORD d) { return d < m_aCard.size() && m_aCard[d].GetKind() != 0; };
    auto count = std::count_if(m_aDeck.begin(), m_aDeck.end(), nonzero);
    for (std::size_t j = m_aDeck.size(); count > 10 && j-- > 0;)
      if (nonzero(m_aDeck[j])) {
        m_aDeck.erase(m_aDeck.begin() + static_cast<std::ptrdiff_t>(j));
        --count;
      }
    for (int& slot : m_anFightSlot) slot = std::min(slot, static_cast<int>(m_aDeck.size()));
  }

  m_astrJournal.clear();
  for (int b : {BAG_KIND0, BAG_KIND1, BAG_KIND3}) m_aBag[b] = CUnitBag();
  m_aBag[BAG_TOOL] = CUnitBag();
  for (auto& e : m_aBag[BAG_TOOL].m_aEntry) e.m_nId = -1;
  for (int i = 0; i < 10; ++i) AddUnit(20);
  if (f == 1)
    for (int id = 21; id <= 24; ++id) AddUnit(id);

  m_nPieceSquare = -1;
  m_nPieceState = -1;
  m_pActiveSpirit = nullptr;
  m_nSpiritValue = 0;

  m_aPeople.clear();
  m_fAttackMod = m_fDefenceMod = 0.0f;
  m_fAffectionRate = 1.0f;
  Recalc();
  m_strCurPassName.clear();
  std::fill(std::begin(m_anExploreCount), std::end(m_anExploreCount), 0);
  m_nSpiritVisits = 0;

  ResetPools();
  ResetShops();

  m_aPriest.clear();
  m_nThiefCount = m_nHomeValue = 0;
  std::fill(std::begin(m_anSavedValue), std::end(m_anSavedValue), 0);
  m_strLetter.clear();
  LoadReplayEvents();
  for (auto& list : m_aReplayEvent)
    for (auto& e : list) e.m_nState = 0;
  RebuildWorkEventPool();
  return true;
}

void CMainNpcData::ResetWorld(int f) {
  const std::size_t monsters = g_ZR5Data.m_apNpcInfor.size();
  while (g_apNpcData.size() < monsters) g_apNpcData.push_back(std::make_unique<CNpcData>());
  // Another character (an online opponent) leaves the opponents and the story alone.
  if (this != &g_MainNpc) return;
  for (std::size_t i = 0; i < g_apNpcData.size(); ++i) {
    CNpcData& npc = *g_apNpcData[i];
    npc.SetMonster(static_cast<int>(i));
    npc.Reset();
    if (f == 1 && !npc.IsSpecial()) npc.AddLevel(10);
  }
  g_nGameEnd = g_nGameEndValue = 0;
  g_strPendingPass.clear();
  for (auto& kind : g_aHearsayKind) kind.RemoveAll();
  delete g_pSceneBitmap;
  g_pSceneBitmap = nullptr;
}

void CMainNpcData::ResetPools() {
  m_aQuesBPool = Indices(g_apQuesBData);
  m_aQuesCPool = Indices(g_apQuesCData);
  m_aExplorePool = Indices(g_apMonsterExplore);
  m_aWorkEventPool = Indices(g_apWorkEvent);
}

void CMainNpcData::ResetShops() {
  for (int row = 0; row < SHOP_ROWS; ++row) {
    std::fill(std::begin(m_anShopItem[row]), std::end(m_anShopItem[row]), 0);
    std::fill(std::begin(m_anShopRate[row]), std::end(m_anShopRate[row]), 100);
  }
  for (int row = 0; row < SHOP_ROWS; ++row) {
    const ShopRow& s = kShopRows[row];
    const int r = plat::rand() % 3;
    m_anShopItemCount[row] = s.count;
    for (int i = 0; i < s.count - 1; ++i) m_anShopItem[row][i] = s.firstItem + i;
    m_anShopItem[row][s.count - 1] = s.lastItem + r;
    for (int i = 0; i < s.count; ++i) m_anShopRate[row][i] = s.percent[i];
    if (row < 2) m_anShopRate[row][s.count - 1] = r == 2 ? 3 : 4;
  }
}

void CMainNpcData::LoadReplayEvents() {
  for (const auto& list : m_aReplayEvent)
    if (!list.empty()) return;
  for (int i = 0; i < REPLAY_FOLDERS; ++i) {
    if (m_aReplayPool[i].LoadEventFromOneDir(kReplayFolders[i])) continue;
    char text[128];
    std::snprintf(text, sizeof text, "error for loadding replay event file about %s", kReplayFolders[i]);
    ShowMessage(text, 0);
  }
  const std::string end = LoadResString(1007);
  const std::string next = LoadResString(916);
  int list = 0;
  for (UINT id = 906; id < 0x10000 && list < REPLAY_FOLDERS; ++id) {
    std::string name = LoadResString(id);
    if (name == end) break;
    if (name == next) {
      ++list;
      continue;
    }
    m_aReplayEvent[list].push_back({std::move(name), 0});
  }
}

void CMainNpcData::RebuildWorkEventPool() {
  m_aWorkEventPool.clear();
  for (std::size_t i = 0; i < g_apWorkEvent.size(); ++i) {
    const int work = g_apWorkEvent[i]->m_nWorkUnlocked;
    if (work < 0 || static_cast<std::size_t>(work) >= g_ZR5Data.m_apWork.size() ||
        static_cast<std::size_t>(work) >= m_apWorkData.size())
      continue;
    const CWorkData& w = *m_apWorkData[static_cast<std::size_t>(work)];
    if (!w.m_bEnabled || w.m_byLevel < 3) m_aWorkEventPool.push_back(static_cast<int>(i));
  }
}
