// The player's gains and losses that the game shows: new units, tools and cards with
// their messages and card screens, the spirits arriving and leaving, the reset of the
// opponents and the story state, and the replay events. What is shown goes through the
// player's view (data/PlayerView.h).
#include <algorithm>
#include <cstdio>

#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "data/PlayerView.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/RunLog.h"

namespace {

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

}  // namespace

int CMainNpcData::AddUnit(int id) {
  const int added = CRoleCalcData::AddUnit(id);
  if (!added) {
    PlayerView().ShowCentred(LoadResString(128));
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
    if (entry->m_nCount < CUnitEntry::MAX_COUNT) ++entry->m_nCount;
  } else if (used < CUnitBag::MAX_ENTRIES) {
    *end = CUnitEntry{kind, 1, 0};
    bag.m_nCount = used + 1;
  }
  if (show)
    PlayerView().ShowCentred(FormatResText(LoadResString(1036), {LoadResString(1037 + static_cast<UINT>(kind))}));
  return 1;
}

// ---------------------------------------------------------------------------
// Cards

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
  PlayerView().ShowCentred(text);
}

// work: -1 for a plain AddCard, otherwise the work (-2 for a negative one) whose
// first taking-up gives the card.
CCardCalcData* CMainNpcData::AddCardShown(int index, int exp, BOOL show, int work) {
  const bool fromWork = work != -1;
  if (CCardCalcData* owned = FindCard(index); owned && owned->GetKind() == 3) {
    if (fromWork) return owned;
    PlayerView().ShowMessage(LoadResString(225));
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
      PlayerView().ShowCardMixed(before, added, *card);
    }
    return card;
  }
  // The list may grow below (card 11), so the card is kept by its position.
  const std::size_t pos = static_cast<std::size_t>(card - m_aCard.data());
  if (screens) PlayerView().ShowNewCard(*card);
  if (m_aCard[pos].GetKind() == 0) m_aDeck.push_back(static_cast<WORD>(pos));
  if (!HasCard(11)) {
    const auto kind0 = std::count_if(m_aCard.begin(), m_aCard.end(),
                                     [](const CCardCalcData& c) { return c.GetKind() == 0 && c.GetCardIndex() != 0; });
    if (kind0 == 10) AddCard(11, 0, fromWork ? TRUE : show);
  }
  return &m_aCard[pos];
}

// ---------------------------------------------------------------------------
// Spirits

void CMainNpcData::AddSpirit(int type, CFloatSpirit* sprite) {
  if (type < 0 || type >= SPIRIT_TYPES) return;
  CPlayerView& view = PlayerView();
  if (type == 0 && view.DieControl()) {
    view.SetDieControl(false);
    m_nThiefCount = 0;
  }
  const SpiritType& t = kSpiritTypes[type];
  AddSpiritEffect(type, t.turns);
  if (sprite) {
    // The record's first two animations show the spirit arriving.
    view.PlaySpiritAnims(type, 0);
    view.ShowSpiritArrived(std::string("data\\EVENT\\data\\explain\\") + t.picture, sprite);
    SetActiveSpirit(sprite);
  }
}

void CMainNpcData::RemoveSpirit(int type) {
  auto it = std::find_if(m_aPriest.begin(), m_aPriest.end(), [type](const PRIESTFUNC& p) { return p.m_nType == type; });
  if (it == m_aPriest.end()) return;
  void (*effect)(int) = it->m_pfnEffect;
  m_aPriest.erase(it);
  // The record's next two animations show the spirit leaving.
  PlayerView().PlaySpiritAnims(type, 2);
  m_pActiveSpirit = nullptr;
  PlayerView().ShowSpiritLeft(type);
  if (effect) effect(0);
}

// ---------------------------------------------------------------------------
// Reset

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
  PlayerView().FreeSceneCapture();
}

void CMainNpcData::LoadReplayEvents() {
  for (const auto& list : m_aReplayEvent)
    if (!list.empty()) return;
  for (int i = 0; i < REPLAY_FOLDERS; ++i) {
    if (m_aReplayPool[i].LoadEventFromOneDir(kReplayFolders[i])) continue;
    char text[128];
    std::snprintf(text, sizeof text, "error for loadding replay event file about %s", kReplayFolders[i]);
    PlayerView().ShowMessage(text);
  }
  const std::string end = LoadResString(1007);
  const std::string next = LoadResString(916);
  int list = 0;
  // The names run up to the end text; a library without it ends them at their
  // first missing text.
  std::string name;
  for (UINT id = 906; id < 0x10000 && list < REPLAY_FOLDERS && TryLoadResString(id, name); ++id) {
    if (name == end) break;
    if (name == next) {
      ++list;
      continue;
    }
    m_aReplayEvent[list].push_back({std::move(name), 0});
  }
}
