/*
 * Runs a sliding panel that lists the player's restoring items and tools, three cells to a row,
 * page by page, and uses the chosen one. m_aItem and m_aTool hold the pictures in the order of the
 * two bags' entries, and one running number counts through the items first, then the tools. The
 * constructor queues the pictures with the background loader; a hover or a selection loads its
 * picture at once if it is still missing. Using an item restores hit points and leaves the panel
 * open. Using a tool makes its kind the result of the run and closes the panel.
 */
#include "screens/activity/IncreaseBlood.h"

#include <algorithm>
#include <cstdio>

#include "platform/KeyCodes.h"
#include "services/BackgroundLoader.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "services/Board.h"
#include "engine/DataPath.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"

namespace {

constexpr int kSlideMs = 20;
constexpr int kTipLevel = 20;
constexpr UINT kToolEffect = 583, kNoWorkForTool = 590, kWorkTooHigh = 591;
constexpr int kWorkTool = 4;
constexpr int kToolKinds = 7;
constexpr COLORREF kCountColour = 0xB6FFC2;
constexpr COLORREF kTipColour = RGB(255, 255, 255);
constexpr const char* kToolFolder = "uidata\\pvd\\tools";
constexpr const char* kBloodFolder = "uidata\\pvd\\blood\\";
constexpr POINT kLargeViewAt{609, 243};  // x relative to the panel

// Cells run left to right and then down: cell 5 is column 2, row 1.
int Column(int c) { return c % 3; }
int Row(int c) { return c / 3; }

CUnitBag& ItemBag() { return g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND0]; }
CUnitBag& ToolBag() { return g_MainNpc.m_aBag[CRoleCalcData::BAG_TOOL]; }
// The stored count is clamped to the array's size, so loops bounded by it stay inside m_aEntry
// even when it is negative or too large.
int EntriesOf(const CUnitBag& bag) { return std::clamp(bag.m_nCount, 0, CUnitBag::MAX_ENTRIES); }

// Null when the id lies outside the table or its slot is empty, so callers test the result before
// reading a name, value or file.
const CUnitInfor* ItemInfo(int id) {
  return id >= 0 && static_cast<std::size_t>(id) < g_ZR5Data.m_apUint.size()
             ? g_ZR5Data.m_apUint[static_cast<std::size_t>(id)].get()
             : nullptr;
}
// The hit points an item restores.
int RestoreValue(const CUnitInfor& item) { return item.m_nValue3; }
const std::string& ItemAnimation(const CUnitInfor& item) { return item.m_astrExtra[1]; }
const std::string& ItemLargeAnimation(const CUnitInfor& item) { return item.m_astrExtra[2]; }
const std::string& ItemDescription(const CUnitInfor& item) { return item.m_strText1; }

// A tool of the tool list by kind; a kind outside the kinds is tool 0. None when the
// list does not hold it.
const CGameDoc::stTool* ToolInfo(int kind) {
  if (kind < 0 || kind >= kToolKinds) kind = 0;
  const auto& tools = g_docGame.m_apTool;
  return static_cast<std::size_t>(kind) < tools.size() ? tools[static_cast<std::size_t>(kind)].get() : nullptr;
}

// An empty name stays empty instead of becoming a bare folder path; QueuePicture takes an empty
// path to mean that there is nothing to load.
std::string ToolPicture(const std::string& name) { return name.empty() ? std::string() : MakeDataName(kToolFolder, name); }
std::string ItemPicture(const std::string& name) { return name.empty() ? std::string() : MakeDataName("", name); }

void InitSound(C_DXSoundBuffer& sound, const char* file) {
  sound.Init(0, &g_DXSound, nullptr);
  // The buffer gets the address of the volume setting, not a copy of its value.
  sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  sound.LoadSound(file, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pictures

bool CIncreaseBlood::Picture::Loaded() const {
  // The flag is atomic because the loader fills pictures from another thread. Reading it with
  // acquire order makes what was written before a matching release store visible once this returns
  // true.
  const C_BaseWnd* w = Wnd();
  return w && w->m_bCreated.load(std::memory_order_acquire);
}

void CIncreaseBlood::Picture::Play() {
  if (player)
    player->Play();
  else if (tga)
    tga->Play();
}

void CIncreaseBlood::Picture::Stop() {
  if (player)
    player->Stop();
  else if (tga)
    tga->Stop();
}

// Creates the window here and leaves only the file to the loader, which is handed a plain window
// pointer. The picture must therefore live until it is loaded or its request is cancelled. The
// path is kept so that EnsureLoaded can load the file itself.
void CIncreaseBlood::QueuePicture(Picture& picture, const std::string& file, bool tool) {
  if (tool) {
    picture.tga = std::make_unique<C_DXTGA>();
    picture.tga->Create(0, this, 0, 0);
    picture.tga->SetPlayFlags(IMAGELIST_LOOP);
    picture.tga->Pause();
  } else {
    picture.player = std::make_unique<C_DXPlayer>();
    picture.player->Create(0, this, 0, 0);
  }
  picture.file = file;
  if (!file.empty()) g_BackgroundLoader.Add(picture.Wnd(), file, 0, 0);
}

void CIncreaseBlood::CancelLoad(Picture& picture) {
  if (C_BaseWnd* w = picture.Wnd(); w && !picture.Loaded()) g_BackgroundLoader.Cancel(w);
}

// Makes a picture usable now: it waits for the loader and, if that did not bring the picture,
// loads the file on the calling thread.
void CIncreaseBlood::EnsureLoaded(Picture& picture) {
  C_BaseWnd* w = picture.Wnd();
  if (!w || picture.Loaded() || picture.file.empty()) return;
  g_BackgroundLoader.WaitForWindow(w);
  if (picture.Loaded()) return;
  // The worker will not load it now: it is withdrawn and loaded here, once.
  g_BackgroundLoader.Cancel(w);
  // Tested again because the loader may have finished between the last test and the cancel; the
  // file would then be loaded twice.
  if (!picture.Loaded()) {
    if (picture.player)
      picture.player->Load(picture.file.c_str(), FALSE);
    else
      picture.tga->Load(picture.file.c_str(), FALSE);
  }
  // With the path gone, a file that cannot be loaded is tried here once and not again at every
  // hover.
  picture.file.clear();
  if (g_BackgroundLoader.GetQueueSize() > 0) g_BackgroundLoader.Wake();
}

// Runs from Close and again from the destructor. Pictures already loaded are passed over, so they
// can still be drawn while the panel slides out.
void CIncreaseBlood::CancelLoads() {
  g_BackgroundLoader.Pause();
  for (std::vector<Entry>* list : {&m_aItem, &m_aTool})
    for (Entry& e : *list) {
      CancelLoad(e.cell);
      CancelLoad(e.large);
    }
  // Other screens' requests go on.
  if (g_BackgroundLoader.GetQueueSize() > 0) g_BackgroundLoader.Wake();
}

// ---------------------------------------------------------------------------
// Construction

CIncreaseBlood::CIncreaseBlood() {
  // The bag itself is sorted, not a copy, and before any picture is queued, so entry i and
  // m_aItem[i] belong together from the start.
  CUnitBag& items = ItemBag();
  const int n = EntriesOf(items);
  // Sorted by id; the third values stay where they are.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (items.m_aEntry[j].m_nId < items.m_aEntry[i].m_nId) {
        std::swap(items.m_aEntry[i].m_nId, items.m_aEntry[j].m_nId);
        std::swap(items.m_aEntry[i].m_nCount, items.m_aEntry[j].m_nCount);
      }
  m_aItem.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const CUnitInfor* info = ItemInfo(items.m_aEntry[i].m_nId);
    Entry& e = m_aItem[static_cast<std::size_t>(i)];
    // An id without table data still gets its pictures, left unloaded. Skipping it would shift all
    // later pictures against the bag.
    QueuePicture(e.cell, info ? ItemPicture(ItemAnimation(*info)) : std::string(), false);
    QueuePicture(e.large, info ? ItemPicture(ItemLargeAnimation(*info)) : std::string(), false);
  }

  CUnitBag& tools = ToolBag();
  // The limit is written back to the bag, so the bag and m_aTool have the same length and an index
  // is good for both.
  tools.m_nCount = std::min(EntriesOf(tools), kMaxTools);
  m_aTool.resize(static_cast<std::size_t>(tools.m_nCount));
  for (int i = 0; i < tools.m_nCount; ++i) {
    const CGameDoc::stTool* info = ToolInfo(tools.m_aEntry[i].m_nId);
    Entry& e = m_aTool[static_cast<std::size_t>(i)];
    QueuePicture(e.cell, info ? ToolPicture(info->m_strFileName) : std::string(), true);
    QueuePicture(e.large, info ? ToolPicture(info->m_strBigFileName) : std::string(), true);
  }
  g_BackgroundLoader.Wake();
}

CIncreaseBlood::~CIncreaseBlood() {
  // A run cut short (the end of the program) did not close: nothing may still be
  // loaded into the pictures that go now.
  CancelLoads();
}

BOOL CIncreaseBlood::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  InitSound(m_sndRestore, "sound\\Jtyyxhp01.Wav");
  InitSound(m_sndHover, "sound\\Sydsp.Wav");
  InitSound(m_sndClick, "sound\\button01.Wav");
  if (LoadBackground(std::string(kBloodFolder) + "ditu-1.bmp")) m_pBackground->SetColorKey(0, 0, TRUE);
  m_btnClose.CreateButton(ID_CLOSE, this, m_nPanelX + 684, 171, "uidata\\pvd\\playinfo\\playinfo\\fanhui.bmp", FALSE);
  m_btnClose.SetColorKey(TRUE, 27, 1);
  m_btnUse.CreateButton(ID_USE, this, m_nPanelX + 564, 370, (std::string(kBloodFolder) + "icon-buxie.bmp").c_str(),
                        FALSE);
  // The slide-in timer runs from here on; the slide-out timer stays paused until Close resumes it.
  m_tmSlideIn.Create(TIMER_SLIDE_IN, this, kSlideMs, TRUE);
  m_tmSlideOut.Create(TIMER_SLIDE_OUT, this, kSlideMs, TRUE);
  m_tmSlideOut.Pause();

  m_ScrollBar.C_BaseWnd::Create(0, this, 0, 0);
  m_ScrollBar.SetButtonImages("uidata\\pvd\\playinfo\\wealth\\tuo-u.bmp", 539, 209,
                              "uidata\\pvd\\playinfo\\wealth\\tuo-d.bmp", 539, 474, FALSE, 0, 0, 0, 0);
  m_ScrollBar.SetThumbImage("uidata\\pvd\\playinfo\\wealth\\tuo-zhong.bmp", FALSE, 0, 0, FALSE);
  m_bmpLargeFrame.CreateEmpty(103, 87, m_nPanelX + kLargeViewAt.x, kLargeViewAt.y, RGB(0, 0, 0));
  m_bmpLargeFrame.SetColorKeyColor(RGB(0, 0, 0), TRUE);

  for (int c = 0; c < kCells; ++c) {
    Cell& cell = m_aCell[c];
    const int col = Column(c), row = Row(c);
    // The rectangles are screen positions of the resting panel and do not move with it, unlike the
    // texts below. Cell 4 (column 1, row 1) is (293, 320) to (351, 371). Hits are therefore tested
    // only once the panel has arrived.
    cell.rect = RECT{142 + 151 * col, 229 + 91 * row, 200 + 151 * col, 280 + 91 * row};
    cell.name.Create("", 55, 16, m_nPanelX + 69 + 151 * col, 229 + 91 * row, 0, nullptr);
    cell.count.Create("", 55, 16, m_nPanelX + 160 + 151 * col, 265 + 91 * row, 0, this);
    cell.count.SetTextColor(kCountColour);
    cell.effect.Create("", 50, 15, m_nPanelX + 68 + 151 * col, 263 + 91 * row, 0, nullptr);
  }
  m_bmpTip.Create("data\\trw\\FIGHT\\tip\\ditu.bmp", 0, 0, FALSE);
  m_bmpTip.SetColorKey(0, 0, TRUE);
  // The text is 10 smaller than the tip picture each way, which leaves the margin of 5 used in
  // UpdateTip. The lower bound of 1 covers a picture without a size.
  m_txtTip.Create("", std::max(m_bmpTip.m_nWidth - 10, 1), std::max(m_bmpTip.m_nHeight - 10, 1), 0, 0, 0, nullptr);
  m_txtTip.SetTextColor(kTipColour);
  m_txtTip.SetFont("Arial", 400, 12, 0);
  m_txtTip.SetAlign(4);
  m_tgaEmpty.Create(0, this, 0, 0);
  m_tgaEmpty.Load((std::string(kBloodFolder) + "Empty.tgl").c_str(), FALSE);
  RefreshList();
  m_bCreated = 1;
  return 1;
}

int CIncreaseBlood::ItemCount() const { return static_cast<int>(m_aItem.size()); }
int CIncreaseBlood::ToolCount() const { return static_cast<int>(m_aTool.size()); }

// Turns a running number into its pictures. With 5 items and 3 tools, 4 is the last item, 6 is
// tool 1, and 8 gives null.
CIncreaseBlood::Entry* CIncreaseBlood::EntryOf(int n) {
  if (n < 0) return nullptr;
  if (n < ItemCount()) return &m_aItem[static_cast<std::size_t>(n)];
  n -= ItemCount();
  return n < ToolCount() ? &m_aTool[static_cast<std::size_t>(n)] : nullptr;
}

// ---------------------------------------------------------------------------
// Pages

void CIncreaseBlood::RefreshList() {
  const int total = ItemCount() + ToolCount();
  // Pages count from 0: exactly kCells entries give last page 0, one more gives 1. If removing an
  // entry leaves the current page past the end, the list goes back to page 0.
  m_nLastPage = total > 0 ? (total - 1) / kCells : 0;
  if (m_nPage > m_nLastPage) m_nPage = 0;
  m_ScrollBar.SetRange(540, 239, 540, 445, m_nLastPage, m_nPage);
  ShowPage(m_nPage);
}

// Fills the cells from the bags. The selection is dropped because m_nSelected is a cell number and
// would mean another entry on another page. Cells past the end are emptied and marked unused,
// which keeps UsedCellAt from returning them.
void CIncreaseBlood::ShowPage(int page) {
  m_nPage = page;
  m_nSelected = -1;
  const int total = ItemCount() + ToolCount();
  const CUnitBag& items = ItemBag();
  const CUnitBag& tools = ToolBag();
  char text[32];
  for (int c = 0; c < kCells; ++c) {
    Cell& cell = m_aCell[c];
    const int n = kCells * page + c;
    if (n < 0 || n >= total) {
      cell.used = cell.hover = cell.selected = 0;
      for (C_DXStaticText* t : {&cell.name, &cell.count, &cell.effect}) {
        t->Invalidate();
        t->SetText("");
      }
      continue;
    }
    cell.used = 1;
    cell.hover = cell.selected = 0;
    if (n < ItemCount()) {
      const CUnitEntry& entry = items.m_aEntry[n];
      const CUnitInfor* info = ItemInfo(entry.m_nId);
      cell.name.SetText(info ? info->m_strName.c_str() : "");
      std::snprintf(text, sizeof text, "%d", entry.m_nCount);
      cell.count.SetText(text);
      // The two special ids show a share of the maximum, as UseItem works it out. Other items show
      // their own value, and one without table data shows +0HP.
      if (entry.m_nId == kHalfItem)
        std::snprintf(text, sizeof text, "+%d%%HP", 50);
      else if (entry.m_nId == kFullItem)
        std::snprintf(text, sizeof text, "+%d%%HP", 100);
      else
        std::snprintf(text, sizeof text, "+%dHP", info ? RestoreValue(*info) : 0);
      cell.effect.SetText(text);
    } else {
      const CUnitEntry& entry = tools.m_aEntry[n - ItemCount()];
      const CGameDoc::stTool* info = ToolInfo(entry.m_nId);
      cell.name.SetText(info ? info->m_strName.c_str() : "");
      std::snprintf(text, sizeof text, "%d", entry.m_nCount);
      cell.count.SetText(text);
      cell.effect.SetText(LoadResString(kToolEffect).c_str());
    }
  }
  SetPosition(m_nPanelX, kPanelY);
}

// Moves the panel sideways: y reaches only the base dialog, while the parts keep fixed heights.
// The offsets of the buttons and cell texts repeat those in Create, so a change must be made in
// both places.
void CIncreaseBlood::SetPosition(int x, int y) {
  CDXDialog::MoveTo(x, y, TRUE);
  m_btnClose.MoveTo(x + 684, 171, TRUE);
  m_btnUse.MoveTo(x + 564, 370, TRUE);
  m_ScrollBar.MoveTo(x - 2, 0);
  m_bmpLargeFrame.MoveTo(x + kLargeViewAt.x, kLargeViewAt.y, TRUE);
  for (int c = 0; c < kCells; ++c) {
    Cell& cell = m_aCell[c];
    const int col = Column(c), row = Row(c);
    cell.name.MoveTo(x + 69 + 151 * col, 229 + 91 * row, TRUE);
    cell.count.MoveTo(x + 160 + 151 * col, 265 + 91 * row, TRUE);
    cell.effect.MoveTo(x + 68 + 151 * col, 263 + 91 * row, TRUE);
  }
  // The pictures are placed as they are drawn: one still loading is not touched.
  AddDirtyRect(nullptr);
}

// ---------------------------------------------------------------------------
// Sliding and closing

void CIncreaseBlood::OnTimer(UINT* pTimerID) {
  CDXDialog::OnTimer(pTimerID);
  if (*pTimerID == TIMER_SLIDE_OUT) {
    SlideOut();
    return;
  }
  if (*pTimerID != TIMER_SLIDE_IN) return;
  // The steps shrink as the panel nears its place: 35 below -93, 11 below -9, then 4. From -20 the
  // ticks give -9 and then -5, which is set to kRestX.
  if (m_nPanelX < -93) {
    m_nPanelX += 35;
  } else if (m_nPanelX < -9) {
    m_nPanelX += 11;
  } else {
    m_nPanelX += 4;
    if (m_nPanelX <= 4) {
      m_nPanelX = kRestX;
      m_tmSlideIn.Pause();
      // Mouse and key handling wait for this flag, since the cell rectangles fit only the resting
      // panel.
      m_bArrived = 1;
    }
  }
  SetPosition(m_nPanelX, kPanelY);
}

// Steps of 50, then 25, then 4 take the panel out. From -700 the ticks give -750, -775, -800, -804
// and -808, and only the last is below -805 and ends the dialog.
void CIncreaseBlood::SlideOut() {
  if (m_nPanelX >= -723)
    m_nPanelX -= 50;
  else if (m_nPanelX >= -795)
    m_nPanelX -= 25;
  else
    m_nPanelX -= 4;
  SetPosition(m_nPanelX, kPanelY);
  if (m_nPanelX < -805) {
    // Paused first, so that no later tick calls EndDialog again.
    m_tmSlideOut.Pause();
    EndDialog(m_nUseResult);
  }
}

// Only starts the way out; the dialog ends in SlideOut. Clearing m_bArrived at once shuts off
// further input, so the panel cannot be closed twice or another entry used while it moves.
void CIncreaseBlood::Close() {
  CancelLoads();
  for (Cell& cell : m_aCell) cell.hover = 0;
  AddDirtyRect(nullptr);
  m_bArrived = 0;
  m_nHovered = -1;
  m_tmSlideOut.Resume();
}

// ---------------------------------------------------------------------------
// Input

int CIncreaseBlood::UsedCellAt(POINT p) const {
  // Unused cells are passed over, so a result of 0 or more stands for an existing entry of the
  // current page.
  for (int c = 0; c < kCells; ++c)
    if (m_aCell[c].used && PtInRect(&m_aCell[c].rect, p)) return c;
  return -1;
}

BOOL CIncreaseBlood::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  // The wheel works the bar wherever the mouse is, but before arrival and during closing the
  // message is swallowed.
  if (*pMsg == WM_MOUSEWHEEL) return m_bArrived ? m_ScrollBar.WindowProc(pMsg, pW, pL) : 1;
  if (*pMsg != MSG_SIMPLESCROLL) return CDXDialog::WindowProc(pMsg, pW, pL);
  switch (LOWORD(*pW)) {
    case CSimpleScrollBar::ID_UP:
    case CSimpleScrollBar::ID_DOWN:
      // After an arrow step the bar already holds the new page and is asked for it; a jump carries
      // the page in the high word. The clamp below keeps either within the list.
      m_ScrollBar.GetPos(&m_nPage);
      break;
    case CSimpleScrollBar::CODE_JUMP:
      m_nPage = HIWORD(*pW);
      break;
    default:
      return 1;
  }
  ShowPage(std::clamp(m_nPage, 0, m_nLastPage));
  return 1;
}

void CIncreaseBlood::ProcessMouse() {
  CDXDialog::ProcessMouse();
  if (!m_bArrived || m_bEndModal) return;
  for (C_BaseWnd* w : {static_cast<C_BaseWnd*>(&m_btnUse), static_cast<C_BaseWnd*>(&m_btnClose),
                       static_cast<C_BaseWnd*>(&m_ScrollBar)}) {
    w->ProcessMouse();
    // A button's command may have closed the panel, so the flags are tested after each part.
    // Otherwise the next part or Escape would act on a panel that is already leaving.
    if (!m_bArrived || m_bEndModal) return;
  }
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) Close();
}

void CIncreaseBlood::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnMouseMove(pFlags, pPoint);
  if (!m_bArrived) return;
  const int under = UsedCellAt(*pPoint);
  for (int c = 0; c < kCells; ++c) {
    Cell& cell = m_aCell[c];
    if (c == under || !cell.hover) continue;
    cell.hover = 0;
    // A selected cell keeps its animation when the mouse leaves it; Update goes on advancing it.
    if (!cell.selected)
      if (Entry* e = EntryOf(kCells * m_nPage + c); e && e->cell.Loaded()) e->cell.Stop();
  }
  // Done only on entering a cell, so the sound and the animation start once and not at each mouse
  // move.
  if (under >= 0 && !m_aCell[under].hover) {
    m_aCell[under].hover = 1;
    const int n = kCells * m_nPage + under;
    if (n >= ItemCount()) {
      const int kind = ToolBag().m_aEntry[n - ItemCount()].m_nId;
      // ToolInfo shows such a kind as tool 0, so this log line is what tells the real number.
      if (kind < 0 || kind >= kToolKinds) {
        char line[64];
        std::snprintf(line, sizeof line, "CIncreaseBlood::OnMouseMove()::it=%d", kind);
        WriteRunLogLine(line);
      }
    }
    if (Entry* e = EntryOf(n)) {
      EnsureLoaded(e->cell);
      if (e->cell.Loaded()) {
        e->cell.Play();
      } else if (n >= ItemCount()) {
        char line[64];
        std::snprintf(line, sizeof line, "CIncreaseBlood::OnMouseMove()::m_ptgaTools[%d]=NULL", n - ItemCount());
        WriteRunLogLine(line);
      }
    }
    m_sndHover.Play(FALSE, FALSE);
  }
  m_nHovered = under;
  UpdateTip();
}

void CIncreaseBlood::UpdateTip() {
  if (m_nHovered < 0) {
    // Without a hovered cell Draw leaves the tip out; its old place only needs repainting.
    m_bmpTip.Invalidate();
    return;
  }
  const int n = kCells * m_nPage + m_nHovered;
  std::string text;
  if (n < ItemCount()) {
    if (const CUnitInfor* info = ItemInfo(ItemBag().m_aEntry[n].m_nId)) text = ItemDescription(*info);
  } else if (const CGameDoc::stTool* info = ToolInfo(ToolBag().m_aEntry[n - ItemCount()].m_nId)) {
    text = info->m_strInfo;
  }
  const RECT& r = m_aCell[m_nHovered].rect;
  // The tip's lower edge meets the top of the cell. The move comes before the final Invalidate, so
  // the new place is the one repainted.
  m_bmpTip.MoveTo(r.left, r.top - m_bmpTip.m_nHeight, TRUE);
  m_txtTip.MoveTo(r.left + 5, r.top - m_bmpTip.m_nHeight + 5, TRUE);
  // Compared first, because this runs at every mouse move and the text seldom changes.
  if (m_txtTip.GetText() != text) m_txtTip.SetText(text.c_str());
  m_bmpTip.Invalidate();
}

// A point outside the used cells keeps the old selection. A second click on the selected cell
// neither plays the sound nor restarts the large picture.
void CIncreaseBlood::SelectAt(POINT p) {
  const int at = UsedCellAt(p);
  if (at < 0) return;
  for (int c = 0; c < kCells; ++c) {
    if (c == at) continue;
    m_aCell[c].selected = 0;
  }
  if (!m_aCell[at].selected) {
    m_aCell[at].selected = 1;
    m_sndClick.Play(FALSE, FALSE);
    if (Entry* e = EntryOf(kCells * m_nPage + at)) {
      EnsureLoaded(e->large);
      if (e->large.Loaded()) e->large.Play();
    }
    AddDirtyRect(nullptr);
  }
  m_nSelected = at;
}

void CIncreaseBlood::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  if (m_bArrived) SelectAt(*pPoint);
}

void CIncreaseBlood::OnLButtonUp(UINT* pFlags, POINT* pPoint) { CDXDialog::OnLButtonUp(pFlags, pPoint); }

void CIncreaseBlood::OnLButtonDblClk(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDblClk(pFlags, pPoint);
  if (!m_bArrived) return;
  SelectAt(*pPoint);
  // SelectAt keeps an older selection when the point hits no cell, so the point is tested again; a
  // double click beside the cells would otherwise use that entry.
  if (m_nSelected >= 0 && PtInRect(&m_aCell[m_nSelected].rect, *pPoint)) RestoreHp();
}

void CIncreaseBlood::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  if (m_bArrived) Close();
}

void CIncreaseBlood::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case ID_USE: RestoreHp(); return;
    case ID_CLOSE: Close(); return;
    default: return;
  }
}

// ---------------------------------------------------------------------------
// Using

void CIncreaseBlood::RestoreHp() {
  if (m_nSelected < 0 || !m_aCell[m_nSelected].used || !m_aCell[m_nSelected].selected) return;
  const int n = kCells * m_nPage + m_nSelected;
  if (n >= ItemCount())
    UseTool(n - ItemCount());
  else
    UseItem(n);
}

void CIncreaseBlood::UseTool(int tool) {
  CUnitBag& bag = ToolBag();
  if (tool < 0 || tool >= std::min(EntriesOf(bag), ToolCount())) return;
  CUnitEntry& entry = bag.m_aEntry[tool];
  // This kind is refused while GetIndex() is 0 to 2 or the work level is 3 or more. Both tests
  // come before the count is lowered, so a refusal costs nothing and the panel stays open.
  if (entry.m_nId == kWorkTool) {
    const int work = g_MainNpc.GetIndex();
    if (work >= 0 && work <= 2) {
      ShowMessage(LoadResString(kNoWorkForTool), 0);
      return;
    }
    if (g_MainNpc.GetWorkLevel(work) >= 3) {
      ShowMessage(LoadResString(kWorkTooHigh), 0);
      return;
    }
  }
  // A refused tool leaves the result as it was: closing then uses nothing.
  m_nUseResult = entry.m_nId;
  // When the last piece goes, the bag's last entry fills the gap: with 3 entries, using up entry 0
  // moves entry 2 there and leaves a count of 2. m_aTool is not rearranged to match, which works
  // only because the panel closes now and the page is not filled again.
  if (--entry.m_nCount <= 0) {
    const int last = EntriesOf(bag) - 1;
    entry = bag.m_aEntry[last];
    bag.m_aEntry[last] = CUnitEntry{-1, 0, 0};
    bag.m_nCount = last;
  }
  Cell& cell = m_aCell[m_nSelected];
  cell.used = cell.hover = cell.selected = 0;
  m_nSelected = -1;
  Close();
}

void CIncreaseBlood::UseItem(int item) {
  CUnitBag& bag = ItemBag();
  if (item < 0 || item >= EntriesOf(bag)) return;
  CUnitEntry& entry = bag.m_aEntry[item];
  const CUnitInfor* info = ItemInfo(entry.m_nId);
  // Nothing is spent on an entry without table data or with no pieces left.
  if (!info || entry.m_nCount <= 0) return;
  const int cur = g_MainNpc.GetCurHP(), max = g_MainNpc.GetMaxHP();
  // Summed as long long, so a large item value cannot overflow before the clamp. With 70 of 101
  // hit points, the half item gives 70 + 50 = 120, which becomes 101. The maximum itself is taken
  // as at least 0, since clamp needs its upper bound not below its lower one.
  long long hp = 0;
  if (entry.m_nId == kHalfItem)
    hp = 0LL + cur + max / 2;
  else if (entry.m_nId == kFullItem)
    hp = max;
  else
    hp = 0LL + cur + RestoreValue(*info);
  g_MainNpc.SetCurHP(static_cast<int>(std::clamp<long long>(hp, 0, std::max(max, 0))));
  m_sndRestore.Play(FALSE, FALSE);
  if (g_pMainProc) g_pMainProc->UpdateStatus();
  // While pieces remain only the count text changes and the cell stays selected, so the next use
  // needs no new click.
  if (--entry.m_nCount > 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", entry.m_nCount);
    m_aCell[m_nSelected].count.SetText(text);
    return;
  }
  // The entry has to leave the bag and m_aItem before RefreshList counts the pages and refills the
  // cells from them.
  RemoveItem(item);
  RefreshList();
}

// The item's entry and pictures go; the later ones move up.
void CIncreaseBlood::RemoveItem(int item) {
  CUnitBag& bag = ItemBag();
  Entry& gone = m_aItem[static_cast<std::size_t>(item)];
  // Cancelled before the erase, which destroys the windows the loader was given. The pictures that
  // move up are held by pointer, so requests still waiting for them stay valid.
  CancelLoad(gone.cell);
  CancelLoad(gone.large);
  m_aItem.erase(m_aItem.begin() + item);
  if (g_BackgroundLoader.GetQueueSize() > 0) g_BackgroundLoader.Wake();
  const int n = EntriesOf(bag);
  // Shifting keeps the order by id and the match with m_aItem. With 4 entries, removing entry 1
  // moves 2 and 3 to 1 and 2, clears slot 3 and leaves a count of 3.
  for (int i = item; i + 1 < n; ++i) bag.m_aEntry[i] = bag.m_aEntry[i + 1];
  bag.m_aEntry[n - 1] = CUnitEntry{-1, 0, 0};
  bag.m_nCount = n - 1;
}

// ---------------------------------------------------------------------------
// Frames

void CIncreaseBlood::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (m_bArrived) {
    for (int c = 0; c < kCells; ++c) {
      const Cell& cell = m_aCell[c];
      // Only hovered or selected cells advance; the others stand still on their current frame.
      if (!cell.used || !(cell.hover || cell.selected)) continue;
      if (Entry* e = EntryOf(kCells * m_nPage + c); e && e->cell.Loaded()) e->cell.Wnd()->Update(pElapsedMs);
    }
    if (m_nSelected >= 0)
      if (Entry* e = EntryOf(kCells * m_nPage + m_nSelected); e && e->large.Loaded()) e->large.Wnd()->Update(pElapsedMs);
  }
  // Outside the test for arrival, because these timers do the sliding while m_bArrived is 0.
  m_tmSlideIn.Update(pElapsedMs);
  m_tmSlideOut.Update(pElapsedMs);
}

int CIncreaseBlood::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_btnUse.Draw();
  m_btnClose.Draw();
  for (int c = 0; c < kCells; ++c) {
    Cell& cell = m_aCell[c];
    const int col = Column(c), row = Row(c);
    if (!cell.used) {
      if (m_bArrived) {
        // One picture serves all empty cells and is moved before each drawing. It follows the
        // fixed rectangles, so it is left out while the panel slides.
        m_tgaEmpty.MoveTo(cell.rect.left - 3, cell.rect.top - 1, FALSE);
        m_tgaEmpty.Draw();
      }
      continue;
    }
    if (Entry* e = EntryOf(kCells * m_nPage + c)) {
      if (e->cell.Loaded()) {
        // Placed at each drawing from the current panel position, so a picture that finished
        // loading during the slide appears in the right place.
        e->cell.Wnd()->MoveTo(m_nPanelX + 138 + 151 * col, 229 + 91 * row, FALSE);
        e->cell.Wnd()->Draw();
      }
      if (cell.selected) {
        // The frame is drawn even while the large picture is not loaded, so a selection always
        // shows its view.
        m_bmpLargeFrame.Draw();
        if (e->large.Loaded()) {
          e->large.Wnd()->MoveTo(m_nPanelX + kLargeViewAt.x, kLargeViewAt.y, FALSE);
          e->large.Wnd()->Draw();
        }
      }
    }
    cell.name.Draw();
    cell.count.Draw();
    cell.effect.Draw();
  }
  m_ScrollBar.Draw();
  if (m_nHovered >= 0 && m_bArrived) {
    // Drawn last so that the tip lies over the cells; the blending needs a back buffer, while the
    // text is drawn either way.
    if (g_lpDD && g_lpDD->GetBackBuffer()) m_bmpTip.DrawAlpha(g_lpDD->GetBackDesc(), kTipLevel);
    m_txtTip.Draw();
  }
  return 0;
}
