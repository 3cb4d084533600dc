/*
 * Turns the gift bag into a scrolling strip and takes one piece out of the bag when the player
 * confirms a double click. The constructor makes one strip item per bag entry, so a strip index is
 * also a bag index until a gift is made, which ends the run. The loader fills the animations
 * meanwhile, so the other methods reach them through LoadedAnimation, which gives null until a
 * load is done. m_nFirst sets the window of items shown, m_nHovered the one that animates, and
 * m_bGiftMode whether the strip takes part. Create must succeed before DoModal will run.
 */
#include "screens/activity/GiftDlg.h"

#include <algorithm>
#include <string>

#include "platform/KeyCodes.h"
#include "services/BackgroundLoader.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/RunLog.h"
#include "ui/DXMessageBox.h"

namespace {

constexpr COLORREF kGrey = 0xB3B3B3;

CUnitBag& GiftBag() { return g_MainNpc.m_aBag[CRoleCalcData::BAG_KIND1]; }
// Clamped to the entry array, so loops and index checks built on it stay inside m_aEntry even if
// the stored count is negative or too large.
int GiftCount() { return std::clamp(GiftBag().m_nCount, 0, CUnitBag::MAX_ENTRIES); }

// The id is the index into the item table. Null stands for an id outside it or a place without a
// record, so callers test the result first.
const CUnitInfor* Item(int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= g_ZR5Data.m_apUint.size()) return nullptr;
  return g_ZR5Data.m_apUint[static_cast<std::size_t>(id)].get();
}
// A file the item table names (from the program folder, as the packages hold it);
// none for a name that could leave the program folder.
std::string ItemFile(const std::string& name) {
  if (name.empty()) return {};
  if (!IsSafeDataName(name)) {
    WriteRunLogLine("Refused the file name " + name + " under the program folder");
    return {};
  }
  return name;
}
// The item record's still picture, animation and description.
std::string PictureOf(const CUnitInfor& u) { return ItemFile(u.m_astrExtra[0]); }
std::string AnimationOf(const CUnitInfor& u) { return ItemFile(u.m_astrExtra[1]); }
const std::string& TipOf(const CUnitInfor& u) { return u.m_strText1; }

void Font12(C_DXStaticText& text, COLORREF colour) {
  text.SetFont("Arial", 400, 12, 0);
  text.SetTextColor(colour);
}


}  // namespace

CGiftDlg::CGiftDlg() {
  const CUnitBag& bag = GiftBag();
  for (int i = 0; i < GiftCount(); ++i) {
    // Each item has its own heap block because the loader is given the address of its animation:
    // growth of the vector moves the pointers, not the items.
    auto item = std::make_unique<stGiftItem>();
    const CUnitEntry& entry = bag.m_aEntry[i];
    const CUnitInfor* record = Item(entry.m_nId);
    if (record) item->pic.Create(PictureOf(*record).c_str(), 0, 0, FALSE);
    item->pic.Show(FALSE);
    item->count.Create(std::to_string(entry.m_nCount).c_str(), 30, 12, 0, 0, 0, nullptr);
    Font12(item->count, kGrey);
    item->count.SetAlign(0);
    item->count.Show(FALSE);
    // The animation is hidden and made before its load is queued: from then on
    // only the loader touches it until its load is done.
    item->ani.Create(0, this, 0, 0);
    item->ani.Show(FALSE);
    if (record) {
      const std::string animation = AnimationOf(*record);
      if (!animation.empty()) g_BackgroundLoader.Add(&item->ani, animation, 1, 0);
    }
    m_apItem.push_back(std::move(item));
  }
  g_BackgroundLoader.Wake();
  // Slots are 66 wide on a pitch of 82, so the 16 pixels between two belong to neither: slot 0
  // spans x 205 to 271 and slot 1 starts at 287.
  for (int k = 0; k < kSlots; ++k) m_rcSlot[k] = RECT{205 + 82 * k, 265, 271 + 82 * k, 333};
}

CGiftDlg::~CGiftDlg() { StopLoading(); }

// The loader works on animations owned by m_apItem, so requests are withdrawn while the items
// still exist. The call from the destructor also covers a screen whose Create failed.
void CGiftDlg::StopLoading() {
  g_BackgroundLoader.Pause();
  for (auto& item : m_apItem) g_BackgroundLoader.Cancel(&item->ani);
}

BOOL CGiftDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 0;
  if (m_apItem.empty()) {
    ShowMessage(LoadResString(372), 0);
    return 0;
  }
  // The picture is loaded twice: labels are stamped into m_StripFrame, and m_StripClean is the
  // source that wipes them off again.
  m_StripFrame.CreateKeyed("uidata\\pvd\\love_ui\\liwukuang.bmp", 183, 224);
  m_StripClean.CreateKeyed("uidata\\pvd\\love_ui\\liwukuang.bmp", 183, 224);
  m_CountLabel.Create(LoadResString(216).c_str(), 51, 11, 0, 0, 0, nullptr);
  Font12(m_CountLabel, kGrey);

  static const struct {
    int id;
    const char* file;
    int x, y;
    bool keyed;
  } kButtons[] = {
      {ID_PREV, "uidata\\pvd\\shop_grid\\l-1.bmp", 186, 279, false},
      {ID_NEXT, "uidata\\pvd\\shop_grid\\r-a.bmp", 597, 279, false},
      {ID_GIFT, "uidata\\pvd\\love_ui\\icon-songli.bmp", 679, 497, true},
      {ID_CHAT, "uidata\\pvd\\love_ui\\icon-liaotian.bmp", 682, 524, true},
      {ID_BACK, "uidata\\pvd\\love_ui\\icon-fanhui.bmp", 682, 551, true},
  };
  for (const auto& b : kButtons) {
    C_DXButton& button = GetButton(b.id);
    button.CreateButton(b.id, this, b.x, b.y, b.file, FALSE);
    if (b.keyed) button.SetColorKey(TRUE, 0, 0);
  }

  m_TipBack.CreateKeyed("data\\bitmap\\trw\\FIGHT\\tip\\ditu.bmp", 0, 0);
  const SIZE tip = m_TipBack.GetSize();
  m_TipText.Create("", tip.cx, tip.cy, 0, 0, 0, nullptr);
  Font12(m_TipText, kGrey);
  m_Dialogue.Create("", 440, 70, 144, 499, 0, nullptr);
  Font12(m_Dialogue, 0x0E0E0E);
  m_Dialogue.SetLineSpace(4);
  m_Dialogue.SetAlign(0);
  m_SpeechFrame.CreateKeyed("uidata\\pvd\\train_grid\\duihuakuang.bmp", 19, 443);
  m_ButtonFrame.CreateKeyed("uidata\\pvd\\game_grid\\ANNIUKUANG.bmp", 648, 472);

  ShowStrip(0, 1);
  m_bCreated = 1;
  return 1;
}

int CGiftDlg::DoModal() {
  if (!m_bCreated) return -1;
  return C_DXDialog::DoModal();
}

// Copies the label into the frame's own surface, so positions count from the frame's corner: slot
// 2 gets its label at 190, 11 in the picture, which is 373, 235 on the screen with the frame at
// 183, 224.
void CGiftDlg::StampCountLabel(int k) {
  const LPDIRECTDRAWSURFACE7 frame = m_StripFrame.GetSurface();
  C_DibBmp* label = m_CountLabel.GetBmp();
  if (!frame || !label) return;
  if (m_CountLabel.m_bRenderPending) m_CountLabel.RenderText();
  const SIZE size = m_StripFrame.GetSize();
  const RECT clip{0, 0, size.cx, size.cy};
  // The whole label is copied, whatever part is currently visible; the visible rectangle is put
  // back afterwards.
  label->SetSrcRect(nullptr);
  label->DrawClipped(24 + 83 * k, 11, frame, &clip, m_CountLabel.IsTransparent());
  label->SetSrcRect(&m_CountLabel.m_rcVisible);
}

void CGiftDlg::ShowStrip(int first, int forward) {
  // The frame picture as loaded, then the labels of the slots in use.
  if (m_StripFrame.GetBmp() && m_StripClean.GetBmp() && m_StripFrame.GetSurface()) {
    m_StripClean.GetBmp()->SetSrcRect(nullptr);
    m_StripClean.GetBmp()->Draw(0, 0, m_StripFrame.GetSurface());
  }
  const int count = GetItemCount();
  // Stops at the last item: with three items, only slots 0 to 2 are filled. Items that left the
  // window are not hidden here; Draw skips them by walking the window from m_nFirst.
  for (int i = std::max(first, 0); i < first + kSlots && i < count; ++i) {
    const int k = i - first;
    stGiftItem& item = GetItem(i);
    item.at = POINT{205 + 82 * k, 265};
    item.pic.MoveTo(item.at.x, item.at.y, TRUE);
    item.pic.Show(TRUE);
    item.count.MoveTo(205 + 83 * k, 260, TRUE);
    item.count.Show(TRUE);
    if (C_DXFlic* ani = LoadedAnimation(i)) ani->Show(TRUE);
    StampCountLabel(k);
  }
  m_StripFrame.Invalidate();
}

C_DXFlic* CGiftDlg::LoadedAnimation(int i) {
  if (i < 0 || i >= GetItemCount()) return nullptr;
  stGiftItem& item = GetItem(i);
  // The flag is shared with the loader; acquire order keeps the reads of the animation below from
  // moving ahead of this check.
  if (!item.ani.m_bCreated.load(std::memory_order_acquire)) return nullptr;
  // A load can finish after ShowStrip placed the item, so the animation catches up with its slot
  // here.
  if (item.ani.GetX() != item.at.x || item.ani.GetY() != item.at.y) item.ani.MoveTo(item.at.x, item.at.y, TRUE);
  return &item.ani;
}

int CGiftDlg::ItemAt(POINT pt) const {
  for (int k = 0; k < kSlots; ++k) {
    const int i = m_nFirst + k;
    // The size check keeps empty slots from giving an index. With m_nFirst 2, the point 300, 300
    // lies in slot 1 and answers item 3.
    if (i < static_cast<int>(m_apItem.size()) && PtInRect(&m_rcSlot[k], pt)) return i;
  }
  return -1;
}

void CGiftDlg::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  for (C_DXButton& b : m_aButton) b.Update(pElapsedMs);
  // Animations advance only while an item is hovered; then the loaded ones in the window all
  // advance, though only the hovered one is drawn.
  if (!m_bGiftMode || m_nHovered < 0) return;
  const int count = GetItemCount();
  for (int i = m_nFirst; i < m_nFirst + kSlots && i < count; ++i)
    if (C_DXFlic* ani = LoadedAnimation(i)) ani->Update(pElapsedMs);
}

void CGiftDlg::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (int id : {ID_PREV, ID_NEXT, ID_GIFT, ID_CHAT, ID_BACK}) {
    // A button's command can close the screen, after which the remaining buttons must not act.
    if (m_bEndModal) return;
    if (!m_bGiftMode && (id == ID_PREV || id == ID_NEXT)) continue;
    GetButton(id).ProcessMouse();
  }
  if (!m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) Close(-1);
}

int CGiftDlg::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  if (m_bGiftMode) {
    m_StripFrame.Draw();
    const int count = GetItemCount();
    for (int i = m_nFirst; i < m_nFirst + kSlots && i < count; ++i) {
      stGiftItem& item = GetItem(i);
      if (i != m_nHovered) item.pic.Draw();
      if (i == m_nHovered)
        if (C_DXFlic* ani = LoadedAnimation(i)) ani->Draw();
      item.count.Draw();
    }
    GetButton(ID_PREV).Draw();
    GetButton(ID_NEXT).Draw();
    if (m_nHovered >= 0) {
      if (g_lpDD && g_lpDD->GetBackBuffer()) m_TipBack.DrawAlpha(g_lpDD->GetBackDesc(), 20);
      m_TipText.Draw();
    }
  }
  m_Dialogue.Draw();
  m_SpeechFrame.Draw();
  m_ButtonFrame.Draw();
  for (int id : {ID_GIFT, ID_CHAT, ID_BACK}) GetButton(id).Draw();
  return 0;
}

void CGiftDlg::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnMouseMove(pFlags, pPoint);
  if (!m_bGiftMode || !pPoint) return;
  const int hovered = ItemAt(*pPoint);
  // Acting only on a change leaves the tip where the pointer entered the slot and keeps further
  // moves from restarting the animation.
  if (hovered == m_nHovered) return;
  m_nHovered = hovered;
  AddDirtyRect(nullptr);
  if (hovered < 0 || hovered >= GiftCount()) return;
  const CUnitInfor* record = Item(GiftBag().m_aEntry[hovered].m_nId);
  m_TipText.SetText(record ? TipOf(*record).c_str() : "");
  m_TipBack.MoveTo(pPoint->x, pPoint->y, TRUE);
  m_TipText.MoveTo(pPoint->x, pPoint->y, TRUE);
  if (C_DXFlic* ani = LoadedAnimation(hovered))
    if (ani->GetPlayState() != 4) {
      ani->SetFrame(0);
      ani->Play();
    }
}

void CGiftDlg::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case ID_PREV:
      if (m_bGiftMode && m_nFirst > 0) ShowStrip(--m_nFirst, 0);
      break;
    case ID_NEXT:
      // With seven items the last window starts at 2, since 2 + 5 is not below 7.
      if (m_bGiftMode && m_nFirst + kSlots < GetItemCount()) ShowStrip(++m_nFirst, 1);
      break;
    case ID_GIFT:
      if (m_bGiftMode) break;
      m_bGiftMode = 1;
      GetButton(ID_GIFT).Enable(FALSE);
      AddDirtyRect(nullptr);
      break;
    case ID_CHAT:
      if (!m_bGiftMode) break;
      m_bGiftMode = 0;
      // Without this, Update would go on and the old tip would reappear with the strip.
      m_nHovered = -1;
      GetButton(ID_GIFT).Enable(TRUE);
      AddDirtyRect(nullptr);
      break;
    case ID_BACK:
      Close(-1);
      break;
    default:
      break;
  }
}

void CGiftDlg::Close(int code) {
  StopLoading();
  EndDialog(code);
  AddDirtyRect(nullptr);
}

void CGiftDlg::OnLButtonDblClk(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDblClk(pFlags, pPoint);
  if (!m_bGiftMode || !pPoint) return;
  const int index = ItemAt(*pPoint);
  if (index < 0) return;
  CDXMessageBox box;
  if (!box.CreateBox(0, this, 150, 150, LoadResString(373), CDXMessageBox::TYPE_OKCANCEL)) return;
  box.MoveBox(150, 150);
  if (box.DoModal() != CDXMessageBox::ID_OK) return;

  // The bag is what it was when the screen was built: the strip index is its entry.
  CUnitBag& bag = GiftBag();
  const int used = GiftCount();
  if (index >= used) return;
  CUnitEntry& entry = bag.m_aEntry[index];
  // Saved first, because the last entry may overwrite this one below.
  const int id = entry.m_nId;
  if (entry.m_nCount > 1) {
    --entry.m_nCount;
  } else {
    // The last entry fills the gap, so entries stay contiguous but change order: giving the only
    // piece of entry 0 of 3 moves entry 2 to 0 and leaves 2.
    entry.m_nId = bag.m_aEntry[used - 1].m_nId;
    entry.m_nCount = bag.m_aEntry[used - 1].m_nCount;
    bag.m_nCount = used - 1;
  }
  Close(Item(id) ? id : -1);
}
