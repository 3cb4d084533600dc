/*
 * Shows up to kSlots tools in three columns and sells them for the player's badges, which are kept
 * in g_MainNpc.m_nExtraParam. Create lays out the slots and selects the first tool; after that a
 * press selects, and a double click or the buy button leads to Buy. One index runs through it all:
 * the slot, the tool in g_docGame.m_apTool and the id in the player's tool bag are the same
 * number, so reordering one of them would sell the wrong tool.
 */
#include "screens/activity/TradeTools.h"

#include <algorithm>
#include <cstdio>

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "engine/CallLog.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"

namespace {

constexpr const char* kSelectSound = "sound\\Yzdjdj.wav";
constexpr const char* kRefuseSound = "sound\\Yzhzbg.wav";
constexpr const char* kDigits = "uidata\\pvd\\game_grid\\222.bmp";

int TradeToolsColumn(int i) { return i % 3; }
int TradeToolsRow(int i) { return i / 3; }
// Slot 4 is column 1, row 1, so its picture sits at 489, 167. The hit areas, the frame and the
// labels follow the same grid.
POINT PictureAt(int i) { return POINT{292 + 197 * TradeToolsColumn(i), 84 + 83 * TradeToolsRow(i)}; }

int& TradeToolsBadges() { return g_MainNpc.m_nExtraParam; }

// A tool's picture from the list, under the tools folder as the packages hold it;
// none for a name that could leave that folder.
std::string TradeToolsToolPicture(const std::string& name) {
  static constexpr const char* kToolFolder = "uidata\\pvd\\tools";
  // A refused name gives an empty path, for which FillTools loads no picture; the tool is still
  // listed and can be bought.
  if (!IsSafeDataName(name)) {
    WriteRunLogLine("Refused the file name " + name + " under " + kToolFolder);
    return {};
  }
  return std::string(kToolFolder) + "\\" + name;
}

void SetupLabel(C_DXStaticText& text, const char* caption, int width, int height, int x, int y) {
  text.Create(caption, width, height, x, y, 0, nullptr);
  text.SetFont("Arial", 400, 12, 0);
  text.SetTextColor(0xB6FFC2);
  text.SetAlign(5);
}

void SetupNumber(CBitmapNumber& number, int x, int y) {
  number.LoadDigits(kDigits);
  number.SetAlign(CBitmapNumber::ALIGN_VCENTER);
  number.SetSize(60, 17);
  number.MoveTo(x, y, FALSE);
}

// A displayed number follows a value that may also fall (SetNumber alone keeps a
// shown value only when it is the same).
void ShowNumber(CBitmapNumber& number, int value) { number.SetNumber(std::max(value, 0)); }

}  // namespace

std::vector<std::string>& TradeToolsSoundsPlayed() {
  static std::vector<std::string> played;
  return played;
}

CTradeTools::~CTradeTools() { delete m_pClickSound; }

BOOL CTradeTools::Create(int id, C_BaseWnd* notify, int x, int y) {
  // The flag stays 0 while the widgets are being built. The release store at the end means that a
  // thread which reads 1 with acquire order also sees the finished slots. A missing background
  // does not stop the panel.
  m_bCreated = 0;
  CUIDialog::Create(id, notify, x, y);
  if (LoadBackground("uidata\\pvd\\trade_tools_ui\\ditu.bmp")) {
    GetBackground()->SetColorKey(0, 0, TRUE);
    GetBackground()->MoveTo(174, 3, FALSE);
  }
  for (int i = 0; i < kSlots; ++i) {
    const POINT at = PictureAt(i);
    m_rcHit[i] = RECT{at.x, at.y, at.x + 59, at.y + 52};
  }
  m_Description.Create("", 485, 68, 245, 350, 0, nullptr);
  m_Description.SetFont("Arial", 400, 15, 0);
  m_Description.SetAlign(0);
  m_Description.SetLineSpace(2);
  m_Description.SetTextColor(0xAA4000);
  m_BuyButton.CreateButton(ID_BUY, this, 520, 263, "uidata\\pvd\\trade_tools_ui\\icon-goumai.bmp", FALSE);
  SetupNumber(m_Money, 276, 27);
  SetupNumber(m_Counter, 285, 28);
  m_Frame.Create("uidata\\pvd\\trade_tools_ui\\xuankuang.bmp", PictureAt(0).x - 1, PictureAt(0).y - 1, FALSE);
  m_Frame.SetColorKey(10, 10, TRUE);
  m_Frame.Show(FALSE);
  FillTools();
  // The frame was created at slot 0 already, so this first selection neither moves it nor plays a
  // sound.
  if (m_nTools > 0) Select(0, false, false);
  // Published last: the talk box touches the panel only from then on.
  m_bCreated.store(1, std::memory_order_release);
  return 1;
}

void CTradeTools::FillTools() {
  const auto& tools = g_docGame.m_apTool;
  m_nTools = static_cast<int>(std::min<std::size_t>(tools.size(), kSlots));
  for (int i = 0; i < m_nTools; ++i) {
    const CGameDoc::stTool& tool = *tools[static_cast<std::size_t>(i)];
    Slot& slot = m_aSlot[i];
    // A negative price counts as 0, so a purchase cannot add badges.
    slot.price = std::max(tool.m_nPrice, 0);
    slot.info = tool.m_strInfo;
    const int x = 223 + 197 * TradeToolsColumn(i), y = 85 + 83 * TradeToolsRow(i);
    SetupLabel(slot.name, tool.m_strName.c_str(), 60, 16, x, y);
    SetupLabel(slot.priceText, std::to_string(slot.price).c_str(), 47, 20, x, y + 30);
    const POINT at = PictureAt(i);
    const std::string path = TradeToolsToolPicture(tool.m_strFileName);
    if (!path.empty()) slot.picture.Load(path.c_str(), FALSE);
    slot.picture.MoveTo(at.x, at.y, FALSE);
    slot.picture.SetPlayFlags(1);
    slot.picture.Pause();
  }
}

// Ids outside 0 to 6 and tools not in the bag give 0. The entry count is clamped to keep the
// search inside the bag's array.
int CTradeTools::GetOwned(int kind) {
  if (kind < 0 || kind > 6) return 0;
  const CUnitBag& bag = g_MainNpc.m_aBag[CRoleCalcData::BAG_TOOL];
  const int used = std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES);
  for (int i = 0; i < used; ++i)
    if (bag.m_aEntry[i].m_nId == kind) return bag.m_aEntry[i].m_nCount;
  return 0;
}

void CTradeTools::Describe(int i) {
  const CGameDoc::stTool& tool = *g_docGame.m_apTool[static_cast<std::size_t>(i)];
  const long long owned = std::max(GetOwned(i), 0);
  const std::string text = FormatResText(LoadResString(877), {tool.m_strName, owned}) + "\n" + m_aSlot[i].info;
  m_Description.SetText(text.c_str());
  m_Description.Invalidate();
}

// The one sound buffer is made at first use, reloaded for each sound and deleted by the
// destructor.
void CTradeTools::PlaySound(const char* file) {
  RecordCall(TradeToolsSoundsPlayed(), std::string(file), 256);
  if (!m_pClickSound) {
    m_pClickSound = new C_DXSoundBuffer;
    m_pClickSound->Init(0, &g_DXSound, this);
    m_pClickSound->SetVolumePtr(&g_docGame.m_nSoundVolume);
  }
  m_pClickSound->LoadSound(file, 0);
  m_pClickSound->Play(FALSE, FALSE);
}

// The old picture is paused before m_nSelected changes, as its index is lost afterwards. The index
// i has to be below m_nTools, because Describe uses it on the tool list unchecked.
void CTradeTools::Select(int i, bool moveFrame, bool sound) {
  if (m_nSelected >= 0 && m_aSlot[m_nSelected].picture.GetPlayState() == 4) m_aSlot[m_nSelected].picture.Pause();
  m_nSelected = i;
  m_aSlot[i].picture.Play();
  m_Frame.Show(TRUE);
  if (moveFrame) {
    const POINT at = PictureAt(i);
    // The third column's frame sits to the right of its picture.
    const int x = TradeToolsColumn(i) == 2 ? at.x + 3 : at.x - 1;
    m_Frame.MoveTo(x, at.y - 1, TRUE);
  }
  Describe(i);
  if (sound) PlaySound(kSelectSound);
}

int CTradeTools::ToolAt(POINT pt) const {
  for (int i = 0; i < m_nTools; ++i)
    if (PtInRect(&m_rcHit[i], pt)) return i;
  return -1;
}

void CTradeTools::OnLButtonDown(UINT*, POINT* pPoint) {
  if (!pPoint) return;
  const int i = ToolAt(*pPoint);
  if (i >= 0 && i != m_nSelected) Select(i, true, true);
}

// Buy works on m_nSelected, so the tool under the pointer becomes the selection first.
void CTradeTools::OnLButtonDblClk(UINT*, POINT* pPoint) {
  if (!pPoint) return;
  const int i = ToolAt(*pPoint);
  if (i < 0) return;
  if (i != m_nSelected) Select(i, false, false);
  Buy();
}

void CTradeTools::OnCommand(WPARAM* pW, LPARAM*) {
  if (LOWORD(*pW) == ID_BUY) Buy();
}

void CTradeTools::Buy() {
  if (m_nSelected < 0 || m_nSelected >= m_nTools) return;
  const int price = m_aSlot[m_nSelected].price;
  if (TradeToolsBadges() < price) {
    PlaySound(kRefuseSound);
    ShowMessage(LoadResString(711), 0);
    return;
  }
  const std::string& name = g_docGame.m_apTool[static_cast<std::size_t>(m_nSelected)]->m_strName;
  if (ShowMessage(FormatResText(LoadResString(727), {name}), 4) == 7) return;
  // The badges can change while the question is on screen, so the price is tested again; without
  // this the subtraction could go below 0.
  if (TradeToolsBadges() < price) return;
  TradeToolsBadges() -= price;
  ShowNumber(m_Counter, TradeToolsBadges());
  m_Counter.Invalidate();
  g_MainNpc.AddTool(m_nSelected, FALSE);
  // Follows AddTool so that the text shows the new count owned.
  Describe(m_nSelected);
}

// The money number is refreshed only here, the badge number also after a purchase, so the panel
// has to be shown through this call to display current values.
void CTradeTools::ShowPanel(BOOL bShow) {
  Show(bShow);
  if (!bShow) return;
  ShowNumber(m_Money, g_MainNpc.GetMoney());
  ShowNumber(m_Counter, TradeToolsBadges());
  AddDirtyRect(nullptr);
}

void CTradeTools::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  for (int i = 0; i < m_nTools; ++i) m_aSlot[i].picture.Update(pElapsedMs);
  m_BuyButton.Update(pElapsedMs);
}

// Only the buy button is polled; slots are picked through the mouse button handlers.
void CTradeTools::ProcessMouse() { m_BuyButton.ProcessMouse(); }

int CTradeTools::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  for (int i = 0; i < m_nTools; ++i) {
    m_aSlot[i].picture.Draw();
    m_aSlot[i].name.Draw();
    m_aSlot[i].priceText.Draw();
  }
  if (m_nSelected >= 0) m_Frame.Draw();
  m_Description.Draw();
  m_BuyButton.Draw();
  m_Money.Draw();
  m_Counter.Draw();
  return 0;
}
