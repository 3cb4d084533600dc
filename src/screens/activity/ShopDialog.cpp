/*
 * Runs the shop as a panel that slides in from the left, trades tools and cards with the player,
 * and slides out before the dialog ends with 0. Create builds the pictures and buttons, rolls the
 * stock once through InitializeData and parks the panel at its start; timer 0 then drives SlideIn
 * and timer 1 SlideOut. Between the two slides m_bArrived is set, and the input handlers do their
 * shop work only then. m_nTab and m_nSelected decide what a click, a price or a drawing refers to,
 * and OnProcessPos picks a new selection after each trade. Trades change g_MainNpc directly, and
 * the sell lists hold positions in its m_aCard, so they have to be rebuilt when the cards change.
 */
#include "screens/activity/ShopDialog.h"

#include <algorithm>

#include "platform/KeyCodes.h"
#include "services/BackgroundLoader.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "services/Board.h"
#include "ui/AniShowDlg.h"
#include "engine/DataPath.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/TableRecords.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "data/StoryServices.h"
#include "data/Switch.h"
#include "platform/Rand.h"
#include "services/WorkSkillEffect.h"

namespace {

constexpr const char* kShopFolder = "uidata\\pvd\\shop_grid\\";
constexpr int kShopSlideMs = 20;
constexpr int kShopSkillCheap = 12;
constexpr int kShopSkillSteal = 19;
constexpr int kShopSkillBonus = 21;
constexpr COLORREF kShopLabelColour = 0xB3B3B3;
constexpr COLORREF kShopTextColour = 0x0E0E0E;
// Centres a box of 308 by 162 on a screen of 800 by 600, which gives x 246 and y 219.
constexpr int kShopBoxX = (800 - 308) / 2;
constexpr int kShopBoxY = (600 - 162) / 2;
constexpr UINT kShopNoMoney = 227;
constexpr UINT kShopBagFull = 227;  // the refusal of a purchase the bag cannot take
constexpr UINT kShopStealWon = 780;
constexpr UINT kShopStealLost = 781;
constexpr UINT kShopMysteryText = 535;
constexpr UINT kShopMysteryLabel = 213;
constexpr UINT kShopToolLabel = 215;

std::string ShopPath(const std::string& name) { return std::string(kShopFolder) + name; }

// A picture the item table names (from the program folder); none for a name that
// could leave it.
std::string ShopItemFile(const std::string& name) {
  // An empty name is an ordinary case and gives no log line; only a name that fails the check is
  // logged. Both come back empty, and FillTools queues no animation for an empty name.
  if (name.empty()) return {};
  if (!IsSafeDataName(name)) {
    WriteRunLogLine("Refused the file name " + name + " under the program folder");
    return {};
  }
  return name;
}

// An id outside the table gives null, including the -1 that FillTools uses for "nothing drawn", so
// callers test the pointer instead of the id.
const CUnitInfor* ShopUnit(int id) {
  const auto& units = g_ZR5Data.m_apUint;
  return id >= 0 && static_cast<std::size_t>(id) < units.size() ? units[static_cast<std::size_t>(id)].get() : nullptr;
}

const CCardInfor* ShopCardInfo(int index) {
  const auto& cards = g_ZR5Data.m_apCardInfor;
  return index >= 0 && static_cast<std::size_t>(index) < cards.size() ? cards[static_cast<std::size_t>(index)].get()
                                                                        : nullptr;
}

// The chance in percent that a drawn card is offered, by whether the player owns one.
int ShopCardChance(int card, bool owned) {
  // Ownership is tested first and overrides the table below: card 5 is accepted 95 times in 100
  // when the player has one and once in 100 when not. Cards that match no case and neither range,
  // such as 11 or 22, get 5.
  if (owned) return 95;
  switch (card) {
    case 3: case 8: return 3;
    case 4: case 9: return 2;
    case 5: case 10: return 1;
    default: break;
  }
  if (card >= 12 && card <= 21) return 10;
  if (card >= 23 && card <= 33) return 20;
  return 5;
}

UINT ShopKindLabel(int kind) {
  switch (kind) {
    case 0: return 214;
    case 1: return 229;
    case 2: return 231;
    default: return 230;
  }
}

// The text follows the card's stage, held to 0 to 2 because three stages of text are read. A card
// without a table entry gives an empty text.
std::string ShopCardText(const CCardCalcData& card) {
  const CCardInfor* info = ShopCardInfo(card.GetCardIndex());
  if (!info) return {};
  return info->m_astrText[std::clamp(card.GetStage(), 0, 2)][0];
}

// The mystery card's description: text 535 with its price. The text is data, so it
// goes through the checked formatting, not straight to printf.
std::string ShopMysteryText(int price) {
  return FormatResText(LoadResString(kShopMysteryText), {static_cast<long long>(price)});
}

// Returns whether the skill is owned and hands its value out separately. A caller that only needs
// the yes or no passes null, as Create does for the steal button.
int ShopOwnedSkill(int skill, int* value) {
  int v = 0;
  const int owned = g_MainNpc.GetWorkSkillValue(skill, &v);
  if (value) *value = v;
  return owned;
}

// Slots lie 83 pixels apart, but the first and last are a pixel off the formula to fit the
// background: tool pictures start at 60, 142, 225, and boxes at 56, 138, 221, with slot 5 at 469
// instead of 470.
POINT ToolAt(int i) { return i == 0 ? POINT{60, 269} : POINT{59 + 83 * i, 269}; }
POINT ToolBoxAt(int i) { return i == 0 ? POINT{56, 245} : i == 5 ? POINT{469, 245} : POINT{55 + 83 * i, 245}; }
POINT CardAt(int i) { return i == 0 ? POINT{56, 246} : i == 5 ? POINT{469, 246} : POINT{55 + 83 * i, 246}; }

void ShopSound(C_DXSoundBuffer& sound, const char* file) {
  sound.Init(0, &g_DXSound, nullptr);
  sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  sound.LoadSound(file, 0);
}

void ShopLabel(C_DXStaticText& text, int x, int y) {
  text.Create("", 100, 30, x, y, 0, nullptr);
  text.SetFont("Arial", 400, 12, 0);
  text.SetTextColor(kShopLabelColour);
}

void ShopButton(C_DXButton& b, int id, C_BaseWnd* owner, const char* file, int x, int y, BOOL check, bool key) {
  b.CreateButton(id, owner, x, y, ShopPath(file).c_str(), check);
  if (key) b.SetColorKey(TRUE, 0, 0);
}

}  // namespace

// Each slot's hit area is 65 wide and 90 high, so slot 2 covers x 222 up to but not including 287
// and 18 pixels between slots belong to none. The rectangles do not follow m_nPanelX, so the mouse
// handlers use them only once m_bArrived is set.
RECT CShopDialog::SlotRect(int slot) { return RECT{56 + 83 * slot, 246, 121 + 83 * slot, 336}; }

// Works out the one factor that scales every buying price, before Create rolls the goods. A skill
// value of 20 gives 0.8, and a g_fVariable[1] of 0.5 then brings it to 0.4; a variable of 0 or
// less is ignored. Selling prices do not use the factor.
CShopDialog::CShopDialog() {
  int value = 0;
  if (ShopOwnedSkill(kShopSkillCheap, &value)) m_fCheapPercentage = 1.0f - static_cast<float>(value) * 0.01f;
  if (g_fVariable[1] > 0) m_fCheapPercentage *= g_fVariable[1];
  // A skill above 100 would make prices negative: goods are free at most.
  m_fCheapPercentage = std::max(m_fCheapPercentage, 0.0f);
}

// The loader was given the addresses of the tools' flic members, so their jobs have to be
// withdrawn before those members are destroyed. This also covers a shop that goes away without
// having slid out.
CShopDialog::~CShopDialog() { CancelLoads(); }

// Computed at each call, unlike the card prices, which are stored when the stock is rolled. The
// fraction is cut off: a price of 99 at a factor of 0.8 costs 79. An unknown tool costs 0.
int CShopDialog::ToolPrice(int tool) const {
  const CUnitInfor* u = ShopUnit(tool);
  return u ? static_cast<int>(static_cast<float>(u->m_nPrice) * m_fCheapPercentage) : 0;
}

// A category is the index of its button plus one, and 0 means no button is checked. The third and
// fourth buttons stand for kinds 3 and 2 in that order, so the cases must not be sorted by kind.
// The lists hold positions in g_MainNpc.m_aCard, not card indexes.
const CStatCard::CardList& CShopDialog::CategoryList(int category) {
  switch (category) {
    case 1: return m_StatCard.m_aFreeKind0;
    case 2: return m_StatCard.m_aFreeKind1;
    case 3: return m_StatCard.m_aFreeKind3;
    case 4: return m_StatCard.m_aFreeKind2;
    default: return m_StatCard.m_aFreeCard;
  }
}

// m_bCreated is cleared first and set last. A missing background returns 0 at once, and DoModal
// then refuses to run the half-built shop.
BOOL CShopDialog::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_bCreated = 0;
  const char* backs[3] = {"ditu.bmp", "ditu1.bmp", "ditu2.bmp"};
  for (int i = 0; i < 3; ++i) {
    if (!m_bmpBack[i].Create(ShopPath(backs[i]).c_str(), kRestX, kPanelY, FALSE)) return 0;
    m_bmpBack[i].SetColorKey(0, 0, TRUE);
  }
  m_btnExit.CreateButton(ID_EXIT, this, 683, 171, ShopPath("fanhui.bmp").c_str(), FALSE);
  m_btnExit.SetColorKey(TRUE, 27, 1);
  ShopButton(m_btnTabTools, ID_TAB_TOOLS, this, "icon-goumaidaoju.bmp", 564, 273, FALSE, false);
  ShopButton(m_btnTabCards, ID_TAB_CARDS, this, "icon-goumaikapian.bmp", 564, 224, FALSE, false);
  ShopButton(m_btnTabSell, ID_TAB_SELL, this, "icon-maichukapian.bmp", 564, 322, FALSE, false);
  ShopButton(m_btnBuy, ID_BUY, this, "icon-goumai.bmp", 478, 351, FALSE, true);
  ShopButton(m_btnSell, ID_SELL, this, "icon-maichu.bmp", 478, 351, FALSE, true);
  ShopButton(m_btnSteal, ID_STEAL, this, "icon-toudao.BMP", 400, 351, FALSE, true);
  m_btnSteal.Show(ShopOwnedSkill(kShopSkillSteal, nullptr) ? TRUE : FALSE);
  const char* sorts[3] = {"icon-gongji.bmp", "icon-fangyu.bmp", "icon-dengji.bmp"};
  // Gives x 285, 353 and 420, the same places that SetPosition repeats in its own table; the two
  // must be changed together.
  for (int i = 0; i < 3; ++i) ShopButton(m_btnSort[i], ID_SORT_ATTACK + i, this, sorts[i], 285 + 68 * i - (i == 2 ? 1 : 0), 192, TRUE, false);
  const char* cats[4] = {"icon-wuqi.bmp", "icon-guaishou.bmp", "icon-teshu.bmp", "icon-mofakapian.bmp"};
  const POINT catAt[4] = {{174, 357}, {244, 357}, {385, 357}, {315, 357}};
  // The third and fourth buttons are swapped on the screen: id offset 2 stands at x 385 and offset
  // 3 at x 315. The order of catAt therefore follows the ids, not the places from left to right.
  for (int i = 0; i < 4; ++i) ShopButton(m_btnCategory[i], ID_CAT_KIND0 + i, this, cats[i], catAt[i].x, catAt[i].y, TRUE, false);
  m_btnCategory[0].Show(FALSE);
  ShopButton(m_btnPageLeft, ID_PAGE_LEFT, this, "icon-l.bmp", 485, 190, FALSE, false);
  ShopButton(m_btnPageRight, ID_PAGE_RIGHT, this, "icon-r.bmp", 525, 190, FALSE, false);
  for (CBitmapNumber* n : {&m_numBuy, &m_numSale}) {
    n->LoadDigits("UIData\\pvd\\train_grid\\221.bmp");
    n->m_nWidth = 75;
    n->m_nHeight = 13;
    n->SetAlign(CBitmapNumber::ALIGN_HCENTER | CBitmapNumber::ALIGN_VCENTER);
    n->MoveTo(136, 197, FALSE);
  }
  m_txtDescription.Create("", 366, 72, 173, 414, 0, nullptr);
  m_txtDescription.SetFont("Arial", 400, 15, 0);
  m_txtDescription.SetTextColor(kShopTextColour);
  m_txtDescription.SetAlign(0);
  m_txtDescription.SetLineSpace(2);
  m_flicAssistant.Create(0, this, 56, 384);
  if (m_flicAssistant.Load(ShopPath("shop.flk").c_str(), FALSE)) m_flicAssistant.MoveTo(56, 384, FALSE);
  m_flicAssistant.SetPlayFlags(0);
  // Held until PlayAssistant starts it. While it is not playing, Draw shows the still picture
  // m_bmpAssistant in the same place.
  m_flicAssistant.Pause();
  m_bmpAssistant.Create(ShopPath("shouhuo.bmp").c_str(), 56, 384, FALSE);
  m_bmpFrame.Create("uidata\\pvd\\comm_dialog\\ku.bmp", 0, 0, FALSE);
  m_bmpFrame.SetColorKey(10, 10, TRUE);
  m_bmpMystery.Create(ShopPath("TWENHAO.BMP").c_str(), CardAt(kMysterySlot).x, CardAt(kMysterySlot).y, FALSE);
  for (int i = 0; i < kSlots; ++i) {
    const POINT box = ToolBoxAt(i);
    m_bmpSoldOut[i].Create(ShopPath("wuhuo-kapian.bmp").c_str(), box.x, box.y, FALSE);
    m_bmpSoldOut[i].SetColorKey(10, 10, TRUE);
    // The tool frames take their size from the selection frame, 7 pixels less each way, so they
    // can only be made when that picture was loaded.
    if (m_bmpFrame.m_bCreated)
      m_aBuyToolData[i].frame.CreateEmpty(m_bmpFrame.m_nWidth - 7, m_bmpFrame.m_nHeight - 7, box.x, box.y, 0);
    ShopLabel(m_aBuyToolData[i].label, 37 + 83 * i, 216);
    ShopLabel(m_aBuyCardSlot[i].label, 37 + 83 * i, 216);
    ShopLabel(m_aSaleCardSlot[i].label, 63 + 83 * i, 226);
    m_aBuyCardSlot[i].pic.Create(0, this, CardAt(i).x, CardAt(i).y);
    m_aSaleCardSlot[i].pic.Create(0, this, CardAt(i).x, CardAt(i).y);
  }
  ShopSound(m_sndHover, "sound\\button03.Wav");
  ShopSound(m_sndToolClick, "sound\\jimian01.Wav");
  ShopSound(m_sndUnused, "sound\\button03.Wav");
  ShopSound(m_sndCardClick, "sound\\icon06.Wav");
  ShopSound(m_sndRefuse, "sound\\Ssqbg.Wav");
  // Must follow the creation of the labels and card pictures, which it fills, and precede
  // SetPosition, which moves the tool pictures made here at their resting places out to the start
  // of the slide.
  InitializeData();
  // The ids 0 and 1 are what OnTimer tells the slides apart by. The second timer is paused at
  // once, because its being stopped is the condition for sliding in.
  m_tmSlideIn.Create(0, this, kShopSlideMs, TRUE);
  m_tmSlideOut.Create(1, this, kShopSlideMs, TRUE);
  m_tmSlideOut.Pause();
  SetPosition(kStartX, kPanelY);
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 1;
  return 1;
}

// A shop that was not created runs nothing.
int CShopDialog::DoModal() { return m_bCreated ? CDXDialog::DoModal() : 0; }

// Filling the tabs.

void CShopDialog::InitializeData() {
  // FillTools queues the animations, so the loader is woken only after the stock is complete. The
  // sell lists are built before the first tab is shown, although the shop opens on the card tab,
  // so that the sell tab has its data when it is chosen.
  FillTools();
  FillCards();
  RollMysteryCard();
  g_BackgroundLoader.Wake();
  ShowSaleCategory(0, true);
  SetTab(TAB_CARDS);
}

// Fills each slot by drawing an item evenly from the row of the player's pass type and then
// accepting it by its own rate: with a rate of 25, a roll of 0 to 24 takes it. A pass type outside
// 0 to 5 uses row 5. The slots draw independently, so the same tool can appear twice.
void CShopDialog::FillTools() {
  const int row = g_MainNpc.m_nPassType >= 0 && g_MainNpc.m_nPassType <= 5 ? g_MainNpc.m_nPassType : 5;
  const int count = std::clamp(g_MainNpc.m_anShopItemCount[row], 0, CMainNpcData::SHOP_ITEMS);
  for (int i = 0; i < kSlots; ++i) {
    stBuyTool& t = m_aBuyToolData[i];
    t.m_bUsed = 0;
    if (count <= 0) continue;
    int tool = -1;
    // The number of draws is limited, so low rates cannot keep the loop running. When all draws
    // fail, tool stays -1 and the slot is left empty.
    for (int d = 0; d < kMaxDraws; ++d) {
      const int j = plat::rand() % count;
      if (plat::rand() % 100 < g_MainNpc.m_anShopRate[row][j]) {
        tool = g_MainNpc.m_anShopItem[row][j];
        break;
      }
    }
    const CUnitInfor* u = ShopUnit(tool);
    // A tool of another kind, or one of the two excluded ids, is not replaced by a new draw: the
    // slot stays unused and is drawn as sold out.
    if (!u || u->m_nKind != 0 || tool == 38 || tool == 39) continue;
    t.m_bUsed = 1;
    t.m_nIndex = tool;
    const POINT at = ToolAt(i);
    t.pic.Create(ShopItemFile(u->m_astrExtra[0]).c_str(), at.x, at.y, FALSE);
    t.label.SetText(LoadResString(kShopToolLabel).c_str());
    t.strAnimation = ShopItemFile(u->m_astrExtra[1]);
    t.flic.Create(0, this, at.x, at.y);
    t.flic.SetPlayFlags(IMAGELIST_LOOP);
    t.flic.Pause();
    // The still picture is there at once, while the animation is loaded in the background. The
    // name stays in strAnimation so that EnsureFlic can load the file itself if the tool is needed
    // earlier.
    if (!t.strAnimation.empty()) g_BackgroundLoader.Add(&t.flic, t.strAnimation, 0, 0);
  }
}

// Fills the slots before the mystery slot. Each draw picks any card of the table, drops those not
// meant for the shop or of kind 3, and then rolls ShopCardChance. A rejected card uses up one of
// the kMaxDraws draws, so a slot can stay empty.
void CShopDialog::FillCards() {
  const int cards = static_cast<int>(g_ZR5Data.m_apCardInfor.size());
  for (int i = 0; i < kMysterySlot; ++i) {
    stBuyCard& s = m_aBuyCardSlot[i];
    s.m_bUsed = 0;
    if (cards <= 0) continue;
    int card = -1;
    for (int d = 0; d < kMaxDraws && card < 0; ++d) {
      const int c = plat::rand() % cards;
      const CCardInfor* info = ShopCardInfo(c);
      if (!info->IsShopCard() || info->m_nKind == 3) continue;
      if (plat::rand() % 100 < ShopCardChance(c, g_MainNpc.HasCard(c) != 0)) card = c;
    }
    if (card < 0) continue;
    s.card.SetCard(card, 0);
    // Levels 0 to 4 are equally likely. The price is taken below, from the card as it stands after
    // this, and is then kept in m_anBuyCardMoney for the whole visit.
    s.card.SetLevel(plat::rand() % 5, 0);
    s.m_bUsed = 1;
    s.m_nIndex = card;
    s.pic.SetCard(&s.card, 0);
    s.pic.EnableTip(TRUE);
    s.label.SetText(LoadResString(ShopKindLabel(s.card.GetKind())).c_str());
    m_anBuyCardMoney[i] = static_cast<int>(static_cast<float>(s.card.GetValue()) * m_fCheapPercentage);
    if (m_anBuyCardMoney[i] == 0) WriteRunLogLine("InitializeData():Type==1\n");
  }
}

// Rolls the hidden card. Cards 0 and 11 and those of kind 3 are left out, but neither IsShopCard
// nor ShopCardChance is asked, so cards can turn up here that the other slots do not offer.
void CShopDialog::RollMysteryCard() {
  stBuyCard& s = m_aBuyCardSlot[kMysterySlot];
  s.m_bUsed = 0;
  const int cards = static_cast<int>(g_ZR5Data.m_apCardInfor.size());
  int card = -1;
  for (int d = 0; d < kMaxDraws && cards > 0; ++d) {
    const int c = plat::rand() % cards;
    if (c != 0 && c != 11 && ShopCardInfo(c)->m_nKind != 3) {
      card = c;
      break;
    }
  }
  if (card < 0) return;
  s.card.SetCard(card, 0);
  // Starting at 1 keeps the remainder below from dividing by zero when the player has no cards or
  // none with experience.
  int most = 1;
  for (const CCardCalcData& owned : g_MainNpc.m_aCard) most = std::max<int>(most, owned.GetExp());
  int exp;
  // In 70 of 100 cases the experience lies below the player's best card, otherwise at or above it.
  // With a best of 500 and pass type 1, that is 0 to 499 in the first case and 500 to 2500 in the
  // second.
  if (plat::rand() % 100 >= 30) {
    exp = plat::rand() % most;
  } else {
    const int pass = g_MainNpc.m_nPassType;
    const int spread = pass == 0 ? 1001 : pass == 1 ? 2001 : pass == 2 ? 3001 : 5001;
    exp = most + plat::rand() % spread;
  }
  s.card.SetCard(card, exp);
  s.m_bUsed = 1;
  // Makes Draw show the question picture instead of the card. The description likewise gives only
  // the price, so the card stays unknown until it is bought.
  s.m_bHidden = 1;
  s.m_nIndex = card;
  s.label.SetText(LoadResString(kShopMysteryLabel).c_str());
  const int pass = g_MainNpc.m_nPassType;
  // The price depends on the pass type and not on the card rolled: types 0 to 3 give 10000 to
  // 40000, higher ones 80000. Type 2 with a factor of 0.8 asks 24000.
  const int base = pass < 4 ? 10000 * (pass + 1) : 80000;
  m_anBuyCardMoney[kMysterySlot] = static_cast<int>(static_cast<float>(base) * m_fCheapPercentage);
}

// The sell tab.

void CShopDialog::ShowSaleCategory(int category, bool reset) {
  // Shows one page of a category. With reset, all lists are built again and all categories go back
  // to their first page; this is needed whenever cards were added or removed, because the stored
  // positions may then point at other cards. Without it, each category keeps its own page and its
  // sorted order.
  if (reset) {
    std::fill(std::begin(m_anFirst), std::end(m_anFirst), 0);
    std::fill(std::begin(m_anEnd), std::end(m_anEnd), 0);
    m_StatCard.BuildLists(1);
    // The card away on an adventure cannot be sold.
    if (!g_apEventContent.empty() && g_apEventContent.front()) {
      // The comparison is by card index, not by position, so every copy of that card leaves the
      // two lists, not just one.
      const int away = g_apEventContent.front()->m_nCardIndex;
      for (CStatCard::CardList* list : {&m_StatCard.m_aFreeCard, &m_StatCard.m_aFreeKind1})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [away](int pos) {
                                     return pos >= 0 && static_cast<std::size_t>(pos) < g_MainNpc.m_aCard.size() &&
                                            g_MainNpc.m_aCard[static_cast<std::size_t>(pos)].GetCardIndex() == away;
                                   }),
                    list->end());
    }
    m_bCardsChanged = 0;
  }
  m_nCategory = std::clamp(category, 0, 4);
  const int size = static_cast<int>(CategoryList(m_nCategory).size());
  int& first = m_anFirst[m_nCategory];
  // first refers to the stored page start, so the correction is kept for the next call. The inner
  // maximum keeps the range valid for an empty list, where size - 1 would be -1.
  first = std::clamp(first, 0, std::max(size - 1, 0));
  m_anEnd[m_nCategory] = size - first < kSlots ? size : first + kSlots;
  CaleSaleData(CategoryList(m_nCategory), first, m_anEnd[m_nCategory]);
  OnProcessPos();
}

// Resolves each slot in two steps: slot i takes entry first + i of the list, and that entry is a
// position in g_MainNpc.m_aCard. With first 2, slot 0 and a list entry of 7, the slot shows the
// player's card at position 7. A slot without a valid entry is left cleared.
void CShopDialog::CaleSaleData(const CStatCard::CardList& list, int& first, int& end) {
  for (int i = 0; i < kSlots; ++i) {
    stSaleCard& s = m_aSaleCardSlot[i];
    s.m_bUsed = 0;
    s.m_nIndex = -1;
    s.pic.SetCard(nullptr, 0);
    m_anSaleCardMoney[i] = 0;
    const int n = first + i;
    if (n >= end || n < 0 || static_cast<std::size_t>(n) >= list.size()) continue;
    const int pos = list[static_cast<std::size_t>(n)];
    if (pos < 0 || static_cast<std::size_t>(pos) >= g_MainNpc.m_aCard.size()) continue;
    CCardCalcData& card = g_MainNpc.m_aCard[static_cast<std::size_t>(pos)];
    s.m_bUsed = 1;
    // The position among the player's cards, unlike the buying slots, where m_nIndex is an index
    // into the game's tables. OnSaleCard removes the card by it.
    s.m_nIndex = pos;
    s.pic.SetCard(&card, 0);
    s.pic.EnableTip(TRUE);
    // SetPosition places the pictures only while the panel moves, so a card put into a slot later
    // has to be given the panel's present offset here.
    s.pic.MoveTo(CardAt(i).x + m_nPanelX - kRestX, CardAt(i).y, FALSE);
    s.label.SetText(LoadResString(ShopKindLabel(card.GetKind())).c_str());
    // The shop pays half the value, rounded down: 7 brings 3, and a value of 1 brings nothing.
    m_anSaleCardMoney[i] = static_cast<int>(card.GetValue() / 2);
    if (card.GetValue() < 2) WriteRunLogLine("CaleSaleData():m_anSaleCardMoney[i]\n");
  }
}

// Selecting.

bool CShopDialog::SlotUsed(int slot) const {
  // Accepts any number, so that -1 for no selection can be passed straight in. The answer depends
  // on the open tab, since each tab has its own slots.
  if (slot < 0 || slot >= kSlots) return false;
  switch (m_nTab) {
    case TAB_TOOLS: return m_aBuyToolData[slot].m_bUsed != 0;
    case TAB_CARDS: return m_aBuyCardSlot[slot].m_bUsed != 0;
    default: return m_aSaleCardSlot[slot].m_bUsed != 0;
  }
}

int CShopDialog::ShownPrice() const {
  if (m_nSelected < 0) return 0;
  switch (m_nTab) {
    case TAB_TOOLS: return ToolPrice(m_aBuyToolData[m_nSelected].m_nIndex);
    case TAB_CARDS: return m_anBuyCardMoney[m_nSelected];
    default: return m_anSaleCardMoney[m_nSelected];
  }
}

void CShopDialog::ShowDescription(const std::string& text) {
  m_strDescription = text;
  m_txtDescription.SetText(text.c_str());
}

// Picks one of the texts 69 to 73 at random.
void CShopDialog::ShowIdleDescription() { ShowDescription(LoadResString(static_cast<UINT>(73 - plat::rand() % 5))); }

void CShopDialog::PlayTabSound() {
  (m_nTab == TAB_TOOLS ? m_sndToolClick : m_sndCardClick).Play(FALSE, FALSE);
}

void CShopDialog::PlayAssistant() {
  if (!m_flicAssistant.m_bCreated) return;
  m_flicAssistant.SetFrame(0);
  m_flicAssistant.Play();
}

// Puts the selection frame around the selected slot, with the panel's offset added because
// SetPosition calls this at every step of a slide. Tools need a larger margin on top than cards,
// as their pictures start at y 269 and the frame at 241.
void CShopDialog::PlaceFrame() {
  if (m_nSelected < 0) return;
  const int dx = m_nPanelX - kRestX;
  if (m_nTab == TAB_TOOLS) {
    const POINT at = ToolAt(m_nSelected);
    m_bmpFrame.MoveTo(at.x - 8 + dx, at.y - 28, FALSE);
  } else {
    const POINT at = CardAt(m_nSelected);
    m_bmpFrame.MoveTo(at.x - 4 + dx, at.y - 4, FALSE);
  }
}

// Makes sure a tool's animation is loaded before it is played. It first gives the loader the
// chance to finish, and only loads the file here if that did not happen.
void CShopDialog::EnsureFlic(stBuyTool& t) {
  if (t.flic.m_bCreated || t.strAnimation.empty()) return;
  g_BackgroundLoader.WaitForWindow(&t.flic);
  if (t.flic.m_bCreated) return;
  // The job is withdrawn before loading here, so that the loader does not fill the same flic at
  // the same time. The next line tests m_bCreated again, because the job may have finished in the
  // meantime.
  g_BackgroundLoader.Cancel(&t.flic);
  if (!t.flic.m_bCreated && t.flic.Load(t.strAnimation.c_str(), FALSE)) t.flic.SetPlayFlags(IMAGELIST_LOOP);
  // Clearing the name means a file that failed to load is not tried again at every click or
  // movement of the mouse.
  t.strAnimation.clear();
  if (g_BackgroundLoader.GetQueueSize() > 0) g_BackgroundLoader.Wake();
}

// Selects the first used slot of the open tab and brings price, text, sound and frame in line with
// it. It runs after a tab change and after each trade, so a caller must mark a sold slot as unused
// first, or that slot could be chosen again.
void CShopDialog::OnProcessPos() {
  m_nSelected = -1;
  for (int i = 0; i < kSlots && m_nSelected < 0; ++i)
    if (SlotUsed(i)) m_nSelected = i;
  if (m_nSelected < 0) {
    m_numBuy.SetNumber(0);
    m_numSale.SetNumber(0);
    ShowIdleDescription();
    AddDirtyRect(nullptr);
    return;
  }
  const int i = m_nSelected;
  const int price = ShownPrice();
  if (m_nTab == TAB_TOOLS) {
    m_numBuy.SetNumber(price);
    const CUnitInfor* u = ShopUnit(m_aBuyToolData[i].m_nIndex);
    ShowDescription(u ? u->m_strText1 : std::string());
    if (price == 0)
      WriteRunLogLine(
          "OnProcessPos( ): g_ZR5Data.m_apUint[m_aBuyToolData[i].m_nIndex]->m_nPrice*m_fCheapPercentage\n");
    EnsureFlic(m_aBuyToolData[i]);
    if (m_aBuyToolData[i].flic.m_bCreated) m_aBuyToolData[i].flic.Play();
  } else if (m_nTab == TAB_CARDS) {
    m_numBuy.SetNumber(price);
    if (i == kMysterySlot) {
      ShowDescription(ShopMysteryText(price));
    } else {
      ShowDescription(ShopCardText(m_aBuyCardSlot[i].card));
    }
    if (price == 0) WriteRunLogLine("OnProcessPos():m_anBuyCardMoney[i]\n");
  } else {
    m_numSale.SetNumber(price);
    const int pos = m_aSaleCardSlot[i].m_nIndex;
    // The position needs no test here: CaleSaleData marks a slot as used only after checking it
    // against m_aCard.
    ShowDescription(ShopCardText(g_MainNpc.m_aCard[static_cast<std::size_t>(pos)]));
    if (price == 0) WriteRunLogLine("OnProcessPos():m_anSaleCardMoney[i]\n");
  }
  PlayTabSound();
  PlaceFrame();
  AddDirtyRect(nullptr);
}

// m_nTab has to be set before OnProcessPos, which reads the slots and prices through it. The
// button of the open tab is disabled, so it cannot be chosen twice.
void CShopDialog::SetTab(int tab) {
  m_nTab = tab;
  m_bBuying = tab != TAB_SELL;
  m_numBuy.SetNumber(0);
  m_numSale.SetNumber(0);
  m_btnTabTools.Enable(tab != TAB_TOOLS);
  m_btnTabCards.Enable(tab != TAB_CARDS);
  m_btnTabSell.Enable(tab != TAB_SELL);
  AddDirtyRect(nullptr);
  ShowIdleDescription();
  PlayAssistant();
  OnProcessPos();
}

// Trades.

void CShopDialog::RefreshStatus() {
  if (g_pMainProc) g_pMainProc->UpdateStatus();
}

void CShopDialog::Refuse() {
  m_sndRefuse.Play(FALSE, FALSE);
  ShowMessageAt(LoadResString(kShopNoMoney), kShopBoxX, kShopBoxY, 0);
}

// The tool goes into the kind-0 bag: the entry gains one, or a new entry is
// appended. False when the bag has no room for a new entry.
bool CShopDialog::AddToolToBag(int tool) {
  CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND0];
  // The stored count is held to the size of the bag before it is used as a limit, so a bad count
  // cannot lead outside the array. With 98 entries a new tool goes to index 98 and the count
  // becomes 99.
  const int used = std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES);
  for (int e = 0; e < used; ++e)
    if (bag.m_aEntry[e].m_nId == tool) {
      ++bag.m_aEntry[e].m_nCount;
      return true;
    }
  if (used >= CUnitBag::MAX_ENTRIES) return false;
  bag.m_aEntry[used] = CUnitEntry{tool, 1, 0};
  bag.m_nCount = used + 1;
  return true;
}

// Checks the money, then the bag, and pays last, so that a refusal leaves both unchanged. The sold
// slot is not filled again, as the stock is rolled only in Create.
void CShopDialog::OnBuyTool(int slot) {
  if (slot < 0 || slot >= kSlots || !m_aBuyToolData[slot].m_bUsed) return;
  stBuyTool& t = m_aBuyToolData[slot];
  const int price = ToolPrice(t.m_nIndex);
  // A price of 0 is only logged; the purchase goes on and costs nothing.
  if (price == 0)
    WriteRunLogLine(
        "OnBuyTool( int nCurPos):(int(g_ZR5Data.m_apUint[m_aBuyToolData[nCurPos].m_nIndex]->m_nPrice*m_fCheapPercentage))"
        "\n");
  if (g_MainNpc.m_nMoney < price) {
    Refuse();
    return;
  }
  if (!AddToolToBag(t.m_nIndex)) {
    // A bag of 99 different entries has no room for another.
    WriteRunLogLine("OnBuyTool(): the item bag is full");
    m_sndRefuse.Play(FALSE, FALSE);
    ShowMessageAt(LoadResString(kShopBagFull), kShopBoxX, kShopBoxY, 0);
    return;
  }
  g_MainNpc.m_nMoney -= price;
  t.m_bUsed = 0;
  OnProcessPos();
  RefreshStatus();
  AddDirtyRect(nullptr);
}

// The price is read into a local before anything changes. The mystery card's animation runs as a
// dialog of its own, and the card is handed over only after it has ended.
void CShopDialog::OnBuyCard(int slot) {
  if (slot < 0 || slot >= kSlots || !m_aBuyCardSlot[slot].m_bUsed) return;
  stBuyCard& s = m_aBuyCardSlot[slot];
  const int price = m_anBuyCardMoney[slot];
  if (price == 0) WriteRunLogLine("OnBuyCard( int nCurPos):(int(m_anBuyCardMoney[nCurPos]*m_fCheapPercentage))\n");
  if (g_MainNpc.m_nMoney < price) {
    Refuse();
    return;
  }
  if (slot == kMysterySlot) {
    ShopSound(m_sndMystery, "Sound\\Fight\\bc.wav");
    m_sndMystery.Play(FALSE, FALSE);
    CAniShowDlg ani;
    ani.Create(0, this, 0, 0);
    if (ani.LoadAnimationCentered(ShopPath("bc.tgl"), 1, 1, 0)) ani.DoModal();
  }
  g_MainNpc.AddCardCopy(&s.card, TRUE);
  // The sell lists were built from the old set of cards. The flag makes the sell tab build them
  // again the next time its button is pressed.
  m_bCardsChanged = 1;
  s.m_bUsed = 0;
  OnProcessPos();
  g_MainNpc.m_nMoney -= price;
  RefreshStatus();
  g_MainNpc.ShuffleSlots();
  AddDirtyRect(nullptr);
}

// Price and position are copied first, because the reset below clears the slots they come from.
void CShopDialog::OnSaleCard(int slot) {
  if (slot < 0 || slot >= kSlots || !m_aSaleCardSlot[slot].m_bUsed) return;
  const int price = m_anSaleCardMoney[slot];
  const int pos = m_aSaleCardSlot[slot].m_nIndex;
  // The pictures were given addresses of cards inside m_aCard. All of them are detached before the
  // removal, since it can shift the cards behind the sold one.
  for (stSaleCard& s : m_aSaleCardSlot) s.pic.SetCard(nullptr, 0);
  g_MainNpc.RemoveCardAt(pos);
  g_MainNpc.m_nMoney += price;
  RefreshStatus();
  // A full reset, as positions behind the removed card no longer hold. The category stays the
  // same, but its page goes back to the start.
  ShowSaleCategory(m_nCategory, true);
  AddDirtyRect(nullptr);
  if (price == 0) WriteRunLogLine("OnSaleCard( int nCurPos):m_anSaleCardMoney[nCurPos]\n");
  OnProcessPos();
}

// Tries to take the selected tool or card without paying. Success clears the slot and the shop
// stays open; failure, which includes having nothing selected, shows the other message and makes
// the panel slide out.
void CShopDialog::Steal() {
  int value = 0;
  ShopOwnedSkill(kShopSkillSteal, &value);
  ShowWorkSkillEffect(kShopSkillSteal, &value, g_MainNpc.GetIndex(), false, true);
  bool won = false;
  const int slot = m_nSelected;
  if (slot >= 0 && slot < kSlots && m_nTab == TAB_TOOLS && m_aBuyToolData[slot].m_bUsed) {
    // Rolls of 0 to 80 succeed, 81 in 100. The bag is touched only after a winning roll, and a bag
    // without room turns the win into a failure.
    if (plat::rand() % 100 <= 80 && AddToolToBag(m_aBuyToolData[slot].m_nIndex)) {
      m_aBuyToolData[slot].m_bUsed = 0;
      won = true;
    }
  } else if (slot >= 0 && slot < kSlots && m_nTab == TAB_CARDS && m_aBuyCardSlot[slot].m_bUsed) {
    stBuyCard& s = m_aBuyCardSlot[slot];
    const unsigned v = s.card.GetValue();
    // Dearer cards are harder to take: above 20000 the chance is 41 in 100, from 3001 to 20000 it
    // is 61, and up to 3000 it is 81. The comparison includes the limit, which accounts for the
    // extra one.
    const int limit = v > 20000 ? 40 : v > 3000 ? 60 : 80;
    if (plat::rand() % 100 <= limit) {
      g_MainNpc.AddCardCopy(&s.card, FALSE);
      m_bCardsChanged = 1;
      s.m_bUsed = 0;
      won = true;
    }
  }
  if (won) {
    OnProcessPos();
    RefreshStatus();
    ShowMessageAt(LoadResString(kShopStealWon), kShopBoxX, kShopBoxY, 7);
    return;
  }
  ShowMessageAt(LoadResString(kShopStealLost), kShopBoxX, kShopBoxY, 7);
  StartSlideOut();
}

// Sell categories, sorting and paging.

void CShopDialog::SelectCategory(int id, bool checked) {
  // The category buttons exclude one another: checking one clears the rest. Unchecking the active
  // one goes back to category 0, the list of all free cards.
  const int b = id - ID_CAT_KIND0;
  m_nSelected = -1;
  for (int i = 0; i < 4; ++i) m_btnCategory[i].SetCheck(i == b && checked);
  if (!checked) {
    ShowSaleCategory(0, false);
    return;
  }
  for (int k = 0; k < 3; ++k)
    if (m_btnSort[k].GetCheck())
      m_StatCard.SortList(k, const_cast<CStatCard::CardList*>(&CategoryList(m_nCategory)));
  ShowSaleCategory(b + 1, false);
}

// Sorts the list of the shown category in place, so the order lasts until the lists are built
// again. Unchecking a sort button leaves the cards in their present order.
void CShopDialog::SortCategory(int id, bool checked) {
  const int k = id - ID_SORT_ATTACK;
  for (int i = 0; i < 3; ++i) m_btnSort[i].SetCheck(i == k && checked);
  if (!checked) return;
  m_StatCard.SortList(k, const_cast<CStatCard::CardList*>(&CategoryList(m_nCategory)));
  ShowSaleCategory(m_nCategory, false);
}

// Carries out a command by its id without a click, as the arrow keys do for paging. For a check
// button it passes the opposite of the present state, so calling it for an active sort switches
// that sort off.
void CShopDialog::Command(int id) {
  // A check button's click flips its state before it notifies.
  if (id >= ID_SORT_ATTACK && id <= ID_SORT_LEVEL)
    CheckCommand(id, !m_btnSort[id - ID_SORT_ATTACK].GetCheck());
  else if (id >= ID_CAT_KIND0 && id <= ID_CAT_KIND2)
    CheckCommand(id, !m_btnCategory[id - ID_CAT_KIND0].GetCheck());
  else
    CheckCommand(id, false);
}

// All commands end here, from the buttons and from Command. The checked value matters only for the
// sort and category buttons.
void CShopDialog::CheckCommand(int id, bool checked) {
  switch (id) {
    case ID_EXIT: StartSlideOut(); break;
    case ID_TAB_TOOLS: SetTab(TAB_TOOLS); break;
    case ID_TAB_CARDS: SetTab(TAB_CARDS); break;
    case ID_TAB_SELL:
      SetTab(TAB_SELL);
      // A bought or stolen card has made the old positions unreliable, so the lists are renewed in
      // the same category.
      if (m_bCardsChanged) ShowSaleCategory(m_nCategory, true);
      break;
    case ID_BUY:
      if (m_nTab == TAB_TOOLS) OnBuyTool(m_nSelected);
      else if (m_nTab == TAB_CARDS) OnBuyCard(m_nSelected);
      break;
    case ID_SELL: OnSaleCard(m_nSelected); break;
    case ID_SORT_ATTACK: case ID_SORT_DEFENCE: case ID_SORT_LEVEL: SortCategory(id, checked); break;
    case ID_CAT_KIND0: case ID_CAT_KIND1: case ID_CAT_KIND3: case ID_CAT_KIND2: SelectCategory(id, checked); break;
    case ID_PAGE_LEFT:
      // Pages move by a single card. The right button goes on while at least five cards are on the
      // page: with 8 cards the start can move from 0 to 4, where four cards remain and it stops.
      if (m_anFirst[m_nCategory] > 0) --m_anFirst[m_nCategory];
      ShowSaleCategory(m_nCategory, false);
      break;
    case ID_PAGE_RIGHT:
      if (m_anEnd[m_nCategory] - m_anFirst[m_nCategory] >= 5) ++m_anFirst[m_nCategory];
      ShowSaleCategory(m_nCategory, false);
      break;
    case ID_STEAL: Steal(); break;
    default: break;
  }
}

void CShopDialog::OnCommand(WPARAM* pW, LPARAM*) {
  // Not the base dialog's: that ends the run with the button's id. The shop ends
  // only by sliding out.
  if (!m_bArrived) return;
  // The low word carries the button's id and the high word the state of a check button after the
  // click.
  CheckCommand(static_cast<int>(LOWORD(*pW)), HIWORD(*pW) != 0);
}

// Mouse and keys.

int CShopDialog::UsedSlotAt(POINT p) const {
  for (int i = 0; i < kSlots; ++i) {
    const RECT r = SlotRect(i);
    if (SlotUsed(i) && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return i;
  }
  return -1;
}

// Selects the slot under the mouse and refreshes what OnProcessPos would, but for the clicked
// slot. Clicking the selected tool again does nothing, while a selected card plays its sound and
// the assistant once more.
void CShopDialog::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  if (!m_bArrived) return;
  const int slot = UsedSlotAt(*pPoint);
  if (slot < 0 || (m_nTab == TAB_TOOLS && slot == m_nSelected)) return;
  // Must come before ShownPrice and PlaceFrame, which both work on m_nSelected.
  m_nSelected = slot;
  const int price = ShownPrice();
  if (m_nTab == TAB_TOOLS) {
    if (price == 0) WriteRunLogLine("OnLButtonDown():Type==0\n");
    const CUnitInfor* u = ShopUnit(m_aBuyToolData[slot].m_nIndex);
    ShowDescription(u ? u->m_strText1 : std::string());
    EnsureFlic(m_aBuyToolData[slot]);
    if (m_aBuyToolData[slot].flic.m_bCreated) m_aBuyToolData[slot].flic.Play();
  } else if (m_nTab == TAB_CARDS) {
    if (slot == kMysterySlot) {
      ShowDescription(ShopMysteryText(price));
    } else {
      ShowDescription(ShopCardText(m_aBuyCardSlot[slot].card));
    }
  } else {
    ShowDescription(ShopCardText(g_MainNpc.m_aCard[static_cast<std::size_t>(m_aSaleCardSlot[slot].m_nIndex)]));
  }
  (m_nTab == TAB_SELL ? m_numSale : m_numBuy).SetNumber(price);
  PlayTabSound();
  PlaceFrame();
  PlayAssistant();
  AddDirtyRect(nullptr);
}

// Trades the slot at once, without the buy or sell button. The trading methods check the slot and
// the money themselves, so nothing is checked here.
void CShopDialog::OnLButtonDblClk(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDblClk(pFlags, pPoint);
  if (!m_bArrived) return;
  const int slot = UsedSlotAt(*pPoint);
  if (slot < 0) return;
  m_nSelected = slot;
  PlaceFrame();
  PlayTabSound();
  if (m_nTab == TAB_TOOLS)
    OnBuyTool(slot);
  else if (m_nTab == TAB_CARDS)
    OnBuyCard(slot);
  else
    OnSaleCard(slot);
}

// On the tool tab the slot under the mouse shows its text and animation without being selected.
// When the mouse leaves the slots, the text goes back to the selected tool.
void CShopDialog::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnMouseMove(pFlags, pPoint);
  if (!m_bArrived || m_nTab != TAB_TOOLS) return;
  const int under = UsedSlotAt(*pPoint);
  // Acts only when the slot changes; otherwise every small movement would play the sound and start
  // the animation again.
  if (under == m_nHovered) return;
  if (m_nHovered >= 0) {
    m_aBuyToolData[m_nHovered].m_bHover = 0;
    AddDirtyRect(nullptr);
  }
  m_nHovered = under;
  if (under >= 0) {
    stBuyTool& t = m_aBuyToolData[under];
    t.m_bHover = 1;
    const CUnitInfor* u = ShopUnit(t.m_nIndex);
    ShowDescription(u ? u->m_strText1 : std::string());
    EnsureFlic(t);
    if (t.flic.m_bCreated) t.flic.Play();
    m_sndHover.Play(FALSE, FALSE);
  } else if (m_nSelected >= 0) {
    const CUnitInfor* u = ShopUnit(m_aBuyToolData[m_nSelected].m_nIndex);
    ShowDescription(u ? u->m_strText1 : std::string());
  }
}

void CShopDialog::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  CDXDialog::OnKeyDown(pKey, pRepeat, pFlags);
  if (!m_bArrived || m_nTab != TAB_SELL) return;
  if (*pKey == DIK_LEFT) Command(ID_PAGE_LEFT);
  if (*pKey == DIK_RIGHT) Command(ID_PAGE_RIGHT);
}

void CShopDialog::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  if (m_bArrived) StartSlideOut();
}

void CShopDialog::ProcessMouse() {
  CDXDialog::ProcessMouse();
  // Outside the arrived state no button is fed, so the panel cannot be used while it slides.
  if (!m_bArrived || m_bEndModal) return;
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) {
    StartSlideOut();
    return;
  }
  // The buttons are members, not children of the dialog: each gets the mouse here,
  // those of the current mode only (the buy and sell buttons share a place). A
  // command that starts the slide out ends the input.
  C_DXButton* const buying[] = {&m_btnBuy, &m_btnSteal};
  C_DXButton* const selling[] = {&m_btnSort[0],     &m_btnSort[1],     &m_btnSort[2],     &m_btnCategory[0],
                                 &m_btnCategory[1], &m_btnCategory[2], &m_btnCategory[3], &m_btnPageLeft,
                                 &m_btnPageRight,   &m_btnSell};
  C_DXButton* const always[] = {&m_btnExit, &m_btnTabTools, &m_btnTabCards, &m_btnTabSell};
  const auto feed = [this](auto& buttons) {
    for (C_DXButton* b : buttons) {
      if (!m_bArrived || m_bEndModal) return;
      b->ProcessMouse();
    }
  };
  if (m_bBuying)
    feed(buying);
  else
    feed(selling);
  feed(always);
  // The sale cards' pictures are members as well: they get the mouse for the tips
  // that the sell tab draws.
  if (m_nTab != TAB_SELL) return;
  for (stSaleCard& s : m_aSaleCardSlot) {
    if (!m_bArrived || m_bEndModal) return;
    if (s.m_bUsed) s.pic.ProcessMouse();
  }
}

// Sliding.

void CShopDialog::SetPosition(int x, int y) {
  m_nPanelX = x;
  m_nPanelY = y;
  const int dx = x - kRestX;
  auto place = [dx](C_BaseWnd& w, int restX, int restY) { w.MoveTo(restX + dx, restY, FALSE); };
  for (C_DXBitmap& b : m_bmpBack) place(b, kRestX, kPanelY);
  place(m_btnExit, 683, 171);
  place(m_btnTabTools, 564, 273);
  place(m_btnTabCards, 564, 224);
  place(m_btnTabSell, 564, 322);
  place(m_btnBuy, 478, 351);
  place(m_btnSell, 478, 351);
  place(m_btnSteal, 400, 351);
  const int sortX[3] = {285, 353, 420};
  for (int i = 0; i < 3; ++i) place(m_btnSort[i], sortX[i], 192);
  const int catX[4] = {174, 244, 385, 315};
  for (int i = 0; i < 4; ++i) place(m_btnCategory[i], catX[i], 357);
  place(m_btnPageLeft, 485, 190);
  place(m_btnPageRight, 525, 190);
  place(m_numBuy, 136, 197);
  place(m_numSale, 136, 197);
  place(m_txtDescription, 173, 414);
  place(m_flicAssistant, 56, 384);
  place(m_bmpAssistant, 56, 384);
  place(m_bmpMystery, CardAt(kMysterySlot).x, CardAt(kMysterySlot).y);
  for (int i = 0; i < kSlots; ++i) {
    place(m_bmpSoldOut[i], ToolBoxAt(i).x, ToolBoxAt(i).y);
    place(m_aBuyToolData[i].frame, ToolBoxAt(i).x, ToolBoxAt(i).y);
    place(m_aBuyToolData[i].pic, ToolAt(i).x, ToolAt(i).y);
    // An animation still in the loader's hands is passed over; if it arrives during the slide, the
    // next step places it.
    if (m_aBuyToolData[i].flic.m_bCreated) place(m_aBuyToolData[i].flic, ToolAt(i).x, ToolAt(i).y);
    place(m_aBuyToolData[i].label, 37 + 83 * i, 216);
    place(m_aBuyCardSlot[i].label, 37 + 83 * i, 216);
    place(m_aSaleCardSlot[i].label, 63 + 83 * i, 226);
    place(m_aBuyCardSlot[i].pic, CardAt(i).x, CardAt(i).y);
    place(m_aSaleCardSlot[i].pic, CardAt(i).x, CardAt(i).y);
  }
  PlaceFrame();
  AddDirtyRect(nullptr);
}

// One step of the way in, slowing from 35 to 11 to 4 pixels. Arrival is noticed only on a 4 pixel
// step that ends at 4 or less, so the steps and kStartX must fit each other: from -14, for
// example, the panel goes to -3 and then arrives at 1.
void CShopDialog::SlideIn() {
  bool arrived = false;
  if (m_nPanelX < -93) {
    m_nPanelX += 35;
  } else if (m_nPanelX < -9) {
    m_nPanelX += 11;
  } else {
    m_nPanelX += 4;
    arrived = m_nPanelX <= 4;
  }
  SetPosition(m_nPanelX, kPanelY);
  if (!arrived) return;
  m_tmSlideIn.Pause();
  PlayAssistant();
  m_bArrived = 1;
  m_bFrameVisible = 1;
  if (m_nSelected < 0) return;
  PlaceFrame();
  int value = 0;
  if (ShopOwnedSkill(kShopSkillCheap, &value))
    ShowWorkSkillEffect(kShopSkillCheap, &value, g_MainNpc.GetIndex(), false, true);
  // The value of this skill is paid out as money. This happens once a visit, because the timer is
  // paused above and OnTimer does not call SlideIn again after arrival.
  if (ShopOwnedSkill(kShopSkillBonus, &value)) {
    ShowWorkSkillEffect(kShopSkillBonus, &value, g_MainNpc.GetIndex(), false, true);
    g_MainNpc.m_nMoney += value;
    RefreshStatus();
  }
}

// Clearing m_bArrived blocks further input at once, while the dialog itself goes on until SlideOut
// has moved the panel away and ends it.
void CShopDialog::StartSlideOut() {
  m_bArrived = 0;
  m_bFrameVisible = 0;
  m_tmSlideOut.Resume();
}

// Moves out in steps of 50, 25 and 4 pixels. From 0 the panel reaches -750 after fifteen steps,
// then -775, -800, -804 and -808, where the limit of -805 is passed and the dialog ends.
void CShopDialog::SlideOut() {
  if (m_nPanelX >= -723)
    m_nPanelX -= 50;
  else if (m_nPanelX >= -795)
    m_nPanelX -= 25;
  else
    m_nPanelX -= 4;
  SetPosition(m_nPanelX, kPanelY);
  if (m_nPanelX <= -805) {
    m_tmSlideOut.Pause();
    CancelLoads();
    EndDialog(0);
    AddDirtyRect(nullptr);
  }
}

void CShopDialog::CancelLoads() {
  g_BackgroundLoader.Pause();
  for (stBuyTool& t : m_aBuyToolData) g_BackgroundLoader.Cancel(&t.flic);
}

void CShopDialog::OnTimer(UINT* pTimerID) {
  CDXDialog::OnTimer(pTimerID);
  // m_bArrived is also 0 while the panel leaves, so the state of the other timer is needed to keep
  // SlideIn from working against SlideOut.
  if (*pTimerID == 0 && !m_bArrived && m_tmSlideOut.IsStopped())
    SlideIn();
  else if (*pTimerID == 1)
    SlideOut();
}

void CShopDialog::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (m_flicAssistant.m_bCreated && m_flicAssistant.GetPlayState() == IMAGELIST_PLAYING) m_flicAssistant.Update(pElapsedMs);
  if (m_nTab == TAB_TOOLS) {
    // The tool under the mouse goes before the selected one, and only that one animation moves on;
    // the other stands still meanwhile.
    const int shown = m_nHovered >= 0 ? m_nHovered : m_nSelected;
    if (shown >= 0 && m_aBuyToolData[shown].flic.m_bCreated) m_aBuyToolData[shown].flic.Update(pElapsedMs);
  }
  m_tmSlideIn.Update(pElapsedMs);
  m_tmSlideOut.Update(pElapsedMs);
}

int CShopDialog::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  if (m_bBuying) {
    // The tab number serves as the index of its background, so the order of the files in Create
    // has to match the tab constants.
    m_bmpBack[m_nTab].Draw();
    m_btnBuy.Draw();
    m_numBuy.Draw();
    if (m_btnSteal.m_bVisible) m_btnSteal.Draw();
  } else {
    m_bmpBack[TAB_SELL].Draw();
    for (C_DXButton& b : m_btnSort) b.Draw();
    for (C_DXButton& b : m_btnCategory)
      if (b.m_bVisible) b.Draw();
    m_btnPageLeft.Draw();
    m_btnPageRight.Draw();
    m_btnSell.Draw();
    m_numSale.Draw();
  }
  m_btnExit.Draw();
  m_btnTabTools.Draw();
  m_btnTabCards.Draw();
  m_btnTabSell.Draw();
  m_txtDescription.Draw();
  if (m_flicAssistant.m_bCreated && m_flicAssistant.GetPlayState() == IMAGELIST_PLAYING)
    m_flicAssistant.Draw();
  else
    m_bmpAssistant.Draw();
  // A sold or empty buying slot gets the sold-out picture, while an empty slot on the sell tab is
  // left blank.
  for (int i = 0; i < kSlots; ++i) {
    if (m_nTab == TAB_TOOLS) {
      stBuyTool& t = m_aBuyToolData[i];
      if (t.m_bUsed) {
        t.frame.Draw();
        // Until its animation is loaded, a selected or hovered tool is drawn with the still
        // picture.
        const bool animated = t.flic.m_bCreated && (i == m_nSelected || t.m_bHover);
        if (animated) t.flic.Draw(); else t.pic.Draw();
        t.label.Draw();
      } else {
        m_bmpSoldOut[i].Draw();
      }
    } else if (m_nTab == TAB_CARDS) {
      stBuyCard& s = m_aBuyCardSlot[i];
      if (s.m_bUsed) {
        s.label.Draw();
        if (s.m_bHidden) m_bmpMystery.Draw(); else s.pic.Draw();
      } else {
        m_bmpSoldOut[i].Draw();
      }
    } else if (m_aSaleCardSlot[i].m_bUsed) {
      m_aSaleCardSlot[i].pic.Draw();
      m_aSaleCardSlot[i].label.Draw();
    }
  }
  // Drawn after the slots so that it lies on top of them, and only between the slides, when
  // m_bFrameVisible is set.
  if (m_bFrameVisible && m_nSelected >= 0) m_bmpFrame.Draw();
  // The tips get a loop of their own at the very end, so that no neighbouring card or frame is
  // painted over one.
  if (m_nTab == TAB_SELL && m_bArrived)
    for (stSaleCard& s : m_aSaleCardSlot)
      if (s.m_bUsed) s.pic.DrawTip();
  return 0;
}
