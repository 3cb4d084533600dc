/*
 * Turns mouse presses into check states and keeps a picture, a caption and a hit rectangle in step
 * with them. A press inside the hit rectangle changes the state, shows the matching half of the
 * picture and notifies the box's notify window. When that is a group, its WindowProc takes the
 * item's id as an index, clears the item selected before and sends the group's own message. Layout
 * runs through MoveTo, which places the parts and then rebuilds both rectangles, so changes of
 * caption or size end there.
 */
#include "engine/DXCheckRadio.h"

#include <algorithm>

#include "engine/FileName.h"
#include "engine/WndWatch.h"

namespace {

constexpr int kCaptionGap = 5;
// COLORREF holds blue, green, red from the high byte down: red 0xED, green 0xD1, blue 0x93, a
// light tan.
constexpr COLORREF kCaptionColor = 0x93D1ED;
// Not empty, so Create goes on to measure it and make a caption window.
const char kItemCaption[] = "     ";

}  // namespace

// ---------------------------------------------------------------------------
// C_DXCheckRadio

C_DXCheckRadio::C_DXCheckRadio() { m_nType = WNDTYPE_CHECKRADIO; }

C_DXCheckRadio::~C_DXCheckRadio() = default;

BOOL C_DXCheckRadio::Create(int id, C_BaseWnd* notify, int x, int y, const char* file, const char* caption,
                            int width, int height, BOOL bCheckStyle) {
  if (!C_BaseWnd::Create(id, notify, x, y)) return 0;
  m_nWidth = width;
  m_nHeight = height;
  m_bCheckStyle = bCheckStyle;
  m_strCaption = caption ? caption : "";
  if (file && HasExtension(file, ".bmp")) {
    m_Bmp.Create(file, x, y, FALSE);
  } else {
    m_Tga.Load(file, FALSE);
    m_Tga.MoveTo(x, y, FALSE);
  }
  const SIZE pic = PictureSize();
  if (!m_strCaption.empty()) {
    const SIZE text = m_Caption.CalcTextSize(m_strCaption.c_str(), 640, 600);
    // A height below 1 means one strip: a picture 32 high gives 16.
    const int h = height < 1 ? pic.cy / 2 : height;
    if (text.cx > 0 && h > 0) m_Caption.Create(m_strCaption.c_str(), text.cx, h, 0, 0, 0, nullptr);
  }
  // Strip 0 is the unchecked look, strip 1 the checked one. A 16 by 32 picture gives rows 0 to 16
  // and 16 to 32.
  m_rcStrip[0] = RECT{0, 0, pic.cx, pic.cy / 2};
  m_rcStrip[1] = RECT{0, pic.cy / 2, pic.cx, pic.cy};
  m_Caption.SetAlign(TEXT_VCENTER);
  m_Caption.SetTextColor(kCaptionColor);
  // Comes after the strips and the caption are set up, since MoveTo shows a strip and centres by
  // the caption's height.
  MoveTo(x, y, TRUE);
  return 1;
}

C_BaseWnd& C_DXCheckRadio::Picture() {
  if (m_Bmp.m_bCreated) return m_Bmp;
  return m_Tga;
}

SIZE C_DXCheckRadio::PictureSize() { return Picture().GetSize(); }

int C_DXCheckRadio::CaptionHeight() { return m_Caption.m_bCreated ? m_Caption.GetSize().cy : 0; }

void C_DXCheckRadio::ShowStrip(BOOL bInvalidate) {
  Picture().SetSrcRect(&m_rcStrip[m_nChecked ? 1 : 0], bInvalidate, TRUE);
}

BOOL C_DXCheckRadio::MoveTo(int x, int y, BOOL bInvalidate) {
  // Invalidated before and after the move, so that both the old and the new place are repainted.
  if (bInvalidate) Invalidate();
  C_BaseWnd::MoveTo(x, y, FALSE);
  ShowStrip(FALSE);
  Picture().MoveTo(x, y, bInvalidate);
  // The offset is (pic.cy / 2 - caption) / 2 in one division: picture 32 and caption 12 give (32 -
  // 24) / 4 = 2. A caption taller than a strip gets a negative offset and starts above it.
  const SIZE pic = PictureSize();
  // Centred in one strip.
  m_Caption.MoveTo(x + pic.cx + kCaptionGap, y + (pic.cy - 2 * CaptionHeight()) / 4, bInvalidate);
  RecalcHitRect();
  if (bInvalidate) Invalidate();
  return 1;
}

// The hit rectangle is the picture and the caption's text, as high as the box; the
// window rectangle (what a repaint covers) holds the picture and the caption too.
void C_DXCheckRadio::RecalcHitRect() {
  const SIZE pic = PictureSize();
  const int textWidth = m_strCaption.empty() ? 0 : m_Caption.CalcTextSize(m_strCaption.c_str(), 640, 600).cx;
  // With a picture 16 wide and text 40 wide the width is 40 + 16 + 5 = 61. m_nHeight must be above
  // 0 for clicks to land, as PtInRect finds no point in an empty rectangle.
  m_rcHit = RECT{m_nX, m_nY, m_nX + textWidth + pic.cx + kCaptionGap, m_nY + m_nHeight};
  RECT shown{m_nX, m_nY, m_nX + pic.cx, m_nY + pic.cy / 2};
  if (m_Caption.m_bCreated) UnionRect(&shown, &shown, m_Caption.GetRect());
  if (!IsRectEmpty(&m_rcHit)) UnionRect(&shown, &shown, &m_rcHit);
  m_rcWnd = shown;
}

void C_DXCheckRadio::OnLButtonDown(UINT*, POINT* pPoint) {
  if (!PtInRect(&m_rcHit, *pPoint) || m_bDisabled) return;
  if (m_bCheckStyle) {
    m_nChecked = !m_nChecked;
  } else {
    // A radio button that is on stays on and reports nothing; SetCheck(0) is what turns it off.
    if (m_nChecked) return;
    m_nChecked = 1;
  }
  ShowStrip(TRUE);
  // Sent last, so a receiver that calls GetCheck already sees the new state.
  UINT msg = MSG_CHECKRADIO_CLICK;
  WPARAM w = LOWORD(m_nID);
  LPARAM l = m_nChecked;
  SendNotify(&msg, &w, &l);
}

// Sends no notification, so a group can clear an item without getting a click back.
void C_DXCheckRadio::SetCheck(int state) {
  m_nChecked = state;
  ShowStrip(TRUE);
}

void C_DXCheckRadio::RemakeCaption() {
  const SIZE pic = PictureSize();
  const int h = m_nHeight < 1 ? pic.cy / 2 : m_nHeight;
  // The caption gets what the picture and gap leave: 100 - 16 - 5 = 79. m_nWidth has to exceed
  // those two for a positive width.
  m_Caption.Create(m_strCaption.c_str(), m_nWidth - pic.cx - kCaptionGap, h, 0, 0, 0, nullptr);
}

void C_DXCheckRadio::SetCaption(const char* text) {
  m_strCaption = text ? text : "";
  if (m_Caption.m_bCreated) {
    m_Caption.SetText(m_strCaption.c_str());
  } else {
    const SIZE measured = m_Caption.CalcTextSize(m_strCaption.c_str(), 640, 600);
    // This measured size is brief: RemakeCaption creates the caption again from the box's own
    // size.
    m_Caption.Create(m_strCaption.c_str(), measured.cx, measured.cy, 0, 0, 0, nullptr);
  }
  RemakeCaption();
  RecalcHitRect();
  MoveTo(m_nX, m_nY, TRUE);
}

void C_DXCheckRadio::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  RemakeCaption();
  RecalcHitRect();
  MoveTo(m_nX, m_nY, TRUE);
}

void C_DXCheckRadio::SetFont(const char* face, int weight, int height, int width) {
  m_Caption.SetFont(face, weight, height, width);
  // The hit width comes from the measured text, so it is worked out again after a font change.
  RecalcHitRect();
}

void C_DXCheckRadio::SetAlign(int flags) {
  m_Caption.SetAlign(flags);
  RecalcHitRect();
}

BOOL C_DXCheckRadio::SetColorKey(int x, int y, BOOL bEnable) {
  if (m_Bmp.m_bCreated) m_Bmp.SetColorKey(x, y, bEnable);
  return 1;
}

int C_DXCheckRadio::Draw() {
  if (!m_bVisible) return 0;
  Picture().Draw();
  m_Caption.Draw();
  return 0;
}

// ---------------------------------------------------------------------------
// C_DXRadioGroup

C_DXRadioGroup::C_DXRadioGroup() { m_nType = WNDTYPE_RADIOGROUP; }

C_DXRadioGroup::~C_DXRadioGroup() {
  // Items given to AddItemWnd are deleted too, so they must come from new and have no other owner.
  for (C_DXCheckRadio* item : m_aItems) delete item;
}

int C_DXRadioGroup::AddItem(const char* file) {
  auto* item = new C_DXCheckRadio;
  // Taken before the push, so the id equals the item's position, which WindowProc relies on.
  // SetItemSize has to come first, as its values are read here.
  const int index = GetCount();
  item->Create(index, this, 0, 0, file, kItemCaption, m_nItemWidth, m_nItemHeight, FALSE);
  item->MoveTo(m_nX, m_nY + kItemSpacing * index, TRUE);
  item->SetNotifyWnd(this);
  m_aItems.push_back(item);
  return GetCount();
}

int C_DXRadioGroup::AddItemWnd(C_DXCheckRadio* item) {
  if (item == nullptr) return GetCount();
  // Replaces the item's id with its position; the item stays where it is until the group's MoveTo.
  item->SetID(GetCount());
  item->SetNotifyWnd(this);
  m_aItems.push_back(item);
  return GetCount();
}

void C_DXRadioGroup::Notify(int index) {
  UINT msg = MSG_RADIOGROUP_SELECT;
  WPARAM w = LOWORD(m_nID);
  LPARAM l = index;
  SendNotify(&msg, &w, &l);
}

void C_DXRadioGroup::SetSel(int index) {
  if (index == m_nSel) return;
  // With three items, 7 becomes -1: the old item is cleared and -1 is reported, even if nothing
  // was selected.
  if (!Valid(index)) index = -1;
  if (Valid(m_nSel)) m_aItems[(std::size_t)m_nSel]->SetCheck(0);
  if (index != -1) m_aItems[(std::size_t)index]->SetCheck(1);
  m_nSel = index;
  Notify(index);
}

void C_DXRadioGroup::SetItemText(int index, const char* text) {
  if (Valid(index)) m_aItems[(std::size_t)index]->SetCaption(text);
}

void C_DXRadioGroup::SetItemFont(const char* face, int weight, int height, int width, int index) {
  if (index == -1) {
    for (C_DXCheckRadio* item : m_aItems) item->SetFont(face, weight, height, width);
  } else if (Valid(index)) {
    m_aItems[(std::size_t)index]->SetFont(face, weight, height, width);
  }
}

BOOL C_DXRadioGroup::SetItemTextColor(int index, COLORREF colour) {
  if (!Valid(index)) return 0;
  m_aItems[(std::size_t)index]->SetTextColor(colour);
  return 1;
}

// An item's click (1324) selects it; the group reports the selection.
BOOL C_DXRadioGroup::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM*) {
  if (*pMsg != MSG_CHECKRADIO_CLICK) return 0;
  const int index = (int)LOWORD(*pW);
  // A click on the selected item counts as handled but is not reported again.
  if (index == m_nSel || !Valid(index)) return 1;
  // The clicked item has already turned itself on, so only the former one needs changing.
  if (Valid(m_nSel)) m_aItems[(std::size_t)m_nSel]->SetCheck(0);
  m_nSel = index;
  Notify(index);
  return 1;
}

BOOL C_DXRadioGroup::MoveTo(int x, int y, BOOL bInvalidate) {
  if (bInvalidate) Invalidate();
  C_BaseWnd::MoveTo(x, y, FALSE);
  // Starts empty, and UnionRect ignores empty rectangles, so the result is the items' bounds
  // alone.
  RECT all{x, y, x, y};
  for (std::size_t i = 0; i < m_aItems.size(); ++i) {
    m_aItems[i]->MoveTo(x, y + kItemSpacing * (int)i, bInvalidate);
    UnionRect(&all, &all, m_aItems[i]->GetRect());
  }
  m_rcWnd = all;
  if (bInvalidate) Invalidate();
  return 1;
}

// Walked by index: a notification may delete the group. The items of a hidden
// group are not drawn, and take no clicks either.
void C_DXRadioGroup::ProcessMouse() {
  const C_WndWatch watch(this);
  C_BaseWnd::ProcessMouse();
  if (!m_bVisible) return;
  // Gone() is tested before m_aItems.size(), because the vector goes away with the group.
  for (std::size_t i = 0; !watch.Gone() && i < m_aItems.size(); ++i) m_aItems[i]->ProcessMouse();
}

int C_DXRadioGroup::Draw() {
  if (!m_bVisible) return 0;
  for (C_DXCheckRadio* item : m_aItems) item->Draw();
  return 0;
}
