/*
 * Slides a job list in and out and answers scrolling, hovering and clicks on its entries.
 * m_bOpened splits its life: while it is 0 the two timers push m_nPosX through SetPosition, and
 * while it is 1 hit tests, Escape and the blinking frame are active. Scroll bar messages arrive in
 * WindowProc, which stores m_nScrollPos and then calls ScrollTo. ScrollTo derives the shifted
 * rectangles m_rcItemView from the fixed m_rcItem, and hit tests, hover frame and blinking frame
 * read the shifted ones. Frames and crowns of works are painted by BakeFrames into the list
 * picture itself, so Draw gets them with that one picture.
 */
#include "screens/character/jobs/PlayInfo.h"

#include <string>

#include "platform/KeyCodes.h"
#include "services/GameMessageBox.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/WndWatch.h"
#include "screens/character/jobs/ListInfo.h"
#include "screens/character/jobs/WorkLookup.h"

namespace {

constexpr const char* kPlayInfoArt = "uidata\\pvd\\userinfo_ui\\occupation-list\\";
constexpr const char* kPlayInfoGrid = "uidata\\pvd\\list_grid\\lie4biao3-beijing.bmp";

void PlayInfoSound(C_DXSoundBuffer& sound, C_BaseWnd* owner, const char* file) {
  sound.Init(0, &g_DXSound, owner);
  sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  sound.LoadSound(file, 0);
}

void PlayInfoText(C_DXStaticText& text, int w, int h) {
  text.Create("", w, h, 0, 0, 0, nullptr);
  text.SetTextColor(RGB(215, 215, 215));
  text.SetFont("Arial", 400, 12, 0);
}

void PlayInfoSet(C_DXStaticText& text, const std::string& value) {
  text.SetText(value.c_str());
  text.Invalidate();
}

}  // namespace

CPlayInfo::CPlayInfo() {
  if (!m_Entries.Build(kEntries, &m_rcClip, POINT{61, 211}))
    ShowMessage("List_index is not match whit g_mainNpc index!", 0);
  m_bHover = 0;
  PlayInfoText(m_txtInfo, 134, 43);
  PlayInfoText(m_txtName, 65, 11);
  PlayInfoText(m_txtValue, 65, 11);
  m_bmpTipBox.CreateEmpty(140, 33, 0, 0, RGB(0, 0, 0));
  m_bmpHover.CreateKeyed(std::string(kPlayInfoArt) + "shankuang3.bmp", 0, 0);
  m_bmpHover.SetArea(&m_rcClip);
  m_bmpTipBack.CreateKeyed(std::string(kPlayInfoArt) + "tip-ditu.bmp", 0, 0);
}

CPlayInfo::~CPlayInfo() = default;

// Order matters here: SelectItem uses the scroll bar, the entry rectangles and the hover picture,
// so it follows their setup, and SetPosition then puts the parts at the hidden start x of -806.
// The slide-out timer is paused at once, otherwise both timers would pull on m_nPosX while the
// panel comes in.
BOOL CPlayInfo::Create(int id, C_BaseWnd* notify, int x, int y) {
  CDXDialog::Create(id, notify, x, y);
  PlayInfoSound(m_sndHover, this, "sound\\Jydkxzy.Wav");
  PlayInfoSound(m_sndHoverBasic, this, "sound\\anjian02.WAV");
  PlayInfoSound(m_sndClick, this, "sound\\Jdxbkxzy.Wav");
  PlayInfoSound(m_sndSpare, this, "sound\\Jdxbkxzy.Wav");
  if (LoadBackground("uidata\\pvd\\list_grid\\ditu.bmp")) m_pBackground->SetColorKey(0, 0, TRUE);
  m_btnExit.CreateButton(ID_EXIT, this, 0, 0, "uidata\\pvd\\list_grid\\icon-tuichu.bmp", FALSE);
  m_btnExit.SetColorKey(TRUE, 1, 27);
  m_timerIn.Create(TIMER_IN, this, 20, TRUE);
  m_timerOut.Create(TIMER_OUT, this, 20, TRUE);
  m_timerOut.Pause();
  m_scroll.C_BaseWnd::Create(0, this, 0, 0);
  m_scroll.SetButtonImages("uidata\\pvd\\playinfo\\wealth\\tuo-u.bmp", 541, 209,
                           "uidata\\pvd\\playinfo\\wealth\\tuo-d.bmp", 541, 474, TRUE, 0, 0, 0, 0);
  m_scroll.SetThumbImage("uidata\\pvd\\playinfo\\wealth\\tuo-zhong.bmp", FALSE, 0, 0, FALSE);
  m_scroll.SetRange(541, 239, 541, 447, m_nScrollCount, m_nScrollPos);
  m_bmpList.CreateKeyed(kPlayInfoGrid, 0, 0);
  m_bmpList.SetNotifyWnd(this);
  m_bmpList.SetArea(&m_rcClip);
  m_rcList = RECT{64, 215, 514, 487};
  m_bmpBlink[0].CreateKeyed(std::string(kPlayInfoArt) + "kuang.bmp", 0, 0);
  m_bmpBlink[1].CreateKeyed(std::string(kPlayInfoArt) + "shankuang2.bmp", 0, 0);
  m_bmpFrame.CreateKeyed(std::string(kPlayInfoArt) + "kuang.bmp", 0, 0);
  for (C_DXBitmap* b : {&m_bmpBlink[0], &m_bmpBlink[1], &m_bmpFrame}) b->SetArea(&m_rcClip);
  m_bmpCrown.Create((std::string(kPlayInfoArt) + "huanguan.bmp").c_str(), 0, 0, FALSE);
  m_bmpCrown.SetArea(&m_rcClip);
  // Loaded from the same file as m_bmpList but not painted on: BakeFrames copies it over the list
  // to wipe old frames before it draws the new ones.
  m_bmpClean.Create(kPlayInfoGrid, 0, 0, FALSE);
  m_bmpClean.SetArea(&m_rcClip);
  // With -1 here SelectItem cannot take its early return for an unchanged entry, so the hover
  // frame gets placed for the first selection.
  m_nHoverIndex = -1;
  SelectItem(g_MainNpc.GetIndex());
  SetPosition(-806, 138);
  m_nPosX = -806;
  m_nPosY = 138;
  return 1;
}

// Carries the parts along with the panel during a slide. Only x moves them; apart from the dialog
// itself they keep fixed heights. The offsets fit the resting x of 3: the list then stands at 3 +
// 61 = 64 and an icon at left + 3, just where ScrollTo puts them. m_nPosX is left to the caller.
BOOL CPlayInfo::SetPosition(int x, int y) {
  CDXDialog::MoveTo(x, y, TRUE);
  m_btnExit.MoveTo(x + 684, 171, TRUE);
  m_bmpList.MoveTo(x + 61, 215 - 20 * m_nScrollPos, TRUE);
  for (int i = 0; i < kEntries; ++i)
    m_Entries.m_bmpIcon[i].MoveTo(x + m_Entries.m_rcItemView[i].left, m_Entries.m_rcItemView[i].top + 4, TRUE);
  m_scroll.MoveTo(x - 4, 0);
  ShowTip(x + 578, 214, FALSE);
  ShowTip(x + 578, 214, TRUE);
  return 1;
}

// The timers get time only while the panel is not open, and the scroll bar and blinking frame only
// while it is. Setting m_bOpened is therefore enough to switch between sliding and normal work.
void CPlayInfo::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_btnExit.Update(pElapsedMs);
  if (!m_bOpened) {
    m_timerIn.Update(pElapsedMs);
    m_timerOut.Update(pElapsedMs);
    return;
  }
  m_scroll.Update(pElapsedMs);
  // Time is collected until it passes 100 ms, and the following call swaps the two frame pictures.
  // The new picture must be moved too, since the entry may have scrolled while the other one was
  // showing.
  if (m_nBlinkTime <= 100) {
    m_nBlinkTime += *pElapsedMs;
    return;
  }
  m_nBlinkTime /= 100;
  m_nBlink ^= 1;
  m_bmpBlink[m_nBlink].Invalidate();
  const int current = g_MainNpc.GetIndex();
  if (current >= 0 && current < kEntries)
    m_bmpBlink[m_nBlink].MoveTo(m_Entries.m_rcItemView[current].left, m_Entries.m_rcItemView[current].top, TRUE);
}

// Both slides slow down towards their end. Inwards from -806, 21 steps of 35 reach -71, 6 steps of
// 11 reach -5, and the next step gives -1, which is set to 3 and opens the panel. Outwards from 3,
// 15 steps of 50 reach -747, 2 of 25 reach -797, then steps of 4 give -801, -805 and -809, where
// the dialog ends without another move.
void CPlayInfo::OnTimer(UINT* pTimerID) {
  int x = m_nPosX;
  if (*pTimerID == TIMER_IN) {
    if (x < -93) {
      x += 35;
    } else if (x < -9) {
      x += 11;
    } else {
      x += 4;
      if (x <= 4) {
        x = 3;
        m_timerIn.Pause();
        m_bOpened = 1;
        if (m_bHover) m_bmpHover.Invalidate();
      }
    }
  } else if (*pTimerID == TIMER_OUT) {
    if (x >= -723) {
      x -= 50;
    } else if (x >= -795) {
      x -= 25;
    } else {
      x -= 4;
      if (x < -805) {
        EndDialog(0);
        return;
      }
    }
  } else {
    return;
  }
  m_nPosX = x;
  SetPosition(x, m_nPosY);
}

// Clearing m_bOpened does most of the work: Update goes back to the timers, EntryAt stops finding
// entries and a second Escape or right click is ignored. The slide-in timer already paused itself
// on arrival, so only the slide-out timer runs.
void CPlayInfo::StartClose() {
  m_bOpened = 0;
  m_timerOut.Resume();
}

void CPlayInfo::OnCommand(WPARAM* pW, LPARAM* pL) {
  if (LOWORD(*pW) != ID_EXIT) return;
  StartClose();
  m_bHover = 0;
  m_bmpTipBox.Invalidate();
  m_bmpTipBack.Invalidate();
}

void CPlayInfo::ProcessMouse() {
  const C_WndWatch watch(this);
  CDXDialog::ProcessMouse();
  // Handlers called while the mouse is processed can end the dialog or make it go away, so this is
  // tested after each call, before another member is touched.
  if (watch.Gone() || m_bEndModal) return;
  if (m_bOpened) {
    m_btnExit.ProcessMouse();
    if (watch.Gone() || m_bEndModal) return;
    m_scroll.ProcessMouse();
    if (watch.Gone() || m_bEndModal) return;
  }
  if (m_bOpened && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) StartClose();
}

void CPlayInfo::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  if (m_bOpened) StartClose();
}

// Needs the point inside m_rcList as well as in an entry, because scrolled entries have rectangles
// that reach beyond the visible list. Gives -1 for no entry and while the panel slides.
int CPlayInfo::EntryAt(POINT p) const {
  if (!m_bOpened || !PtInRect(&m_rcList, p)) return -1;
  for (int i = 0; i < kEntries; ++i)
    if (PtInRect(&m_Entries.m_rcItemView[i], p)) return i;
  return -1;
}

void CPlayInfo::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  const int i = EntryAt(*pPoint);
  // Leaving the entries keeps the last tip, and staying on one entry does not replay the sound.
  if (i < 0 || i == m_nHoverIndex) return;
  (i <= 2 ? m_sndHoverBasic : m_sndHover).Play(FALSE, FALSE);
  m_bHover = 1;
  m_nHoverIndex = i;
  m_bmpHover.MoveTo(m_Entries.m_rcItemView[i].left, m_Entries.m_rcItemView[i].top, TRUE);
  ShowTip(582, 214, m_Entries.IsFullCard(i));
}

void CPlayInfo::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  const int i = EntryAt(*pPoint);
  // Covers the -1 of a miss together with works 0 to 2, which have no page.
  if (i <= 2) return;
  m_sndClick.Play(FALSE, FALSE);
  CListInfo page;
  if (page.Create(i, this, 0, 0)) page.DoModal();
}

BOOL CPlayInfo::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  switch (*pMsg) {
    case WM_MOUSEWHEEL:
      return m_scroll.WindowProc(pMsg, pW, pL);
    case MSG_SIMPLESCROLL: {
      const int code = LOWORD(*pW);
      // At either end of the range a step is ignored. Otherwise the bar has already moved and its
      // position is read back, while a jump brings the position in the high word.
      if ((code == CSimpleScrollBar::ID_UP && m_nScrollPos != 0) ||
          (code == CSimpleScrollBar::ID_DOWN && m_nScrollPos != m_nScrollCount)) {
        m_scroll.GetPos(&m_nScrollPos);
        ScrollTo(m_nScrollPos);
      } else if (code == CSimpleScrollBar::CODE_JUMP) {
        m_nScrollPos = HIWORD(*pW);
        ScrollTo(m_nScrollPos);
      }
      return 1;
    }
    case MSG_DETAIL_WORK_CHANGED:
      SelectItem(HIWORD(*pW));
      return 1;
    default:
      return CDXDialog::WindowProc(pMsg, pW, pL);
  }
}

// m_nScrollPos must already equal pos, because the list picture moves by pos but the entries by
// m_nScrollPos. One position is 20 pixels: at 3 the list stands at 215 - 60 = 155. Entries are
// shifted from m_rcItem each time, so no error adds up.
void CPlayInfo::ScrollTo(int pos) {
  m_bmpList.MoveTo(64, 215 - 20 * pos, TRUE);
  for (int i = 0; i < kEntries; ++i) {
    RECT& r = m_Entries.m_rcItemView[i];
    r = m_Entries.m_rcItem[i];
    OffsetRect(&r, 0, -20 * m_nScrollPos);
    m_Entries.m_bmpIcon[i].MoveTo(r.left + 3, r.top + 4, TRUE);
  }
  if (m_bHover && m_nHoverIndex >= 0 && m_nHoverIndex < kEntries)
    m_bmpHover.MoveTo(m_Entries.m_rcItemView[m_nHoverIndex].left, m_Entries.m_rcItemView[m_nHoverIndex].top, TRUE);
  BakeFrames();
  const int current = g_MainNpc.GetIndex();
  if (current >= 0 && current < kEntries) {
    m_bmpBlink[m_nBlink].MoveTo(m_Entries.m_rcItemView[current].left, m_Entries.m_rcItemView[current].top, TRUE);
    m_bmpBlink[m_nBlink].Invalidate();
  }
}

void CPlayInfo::SelectItem(int w) {
  if (w < 0 || w >= kEntries) w = 0;
  const int bottom = m_Entries.m_rcItem[w].bottom;
  // Finds the smallest scroll that brings the entry's bottom above 486. A bottom of 505 gives 19 /
  // 20 + 1 = 1 and ends at 485; 506 gives 2 and ends at 466.
  m_scroll.SetPos(bottom < m_rcList.bottom ? 0 : (bottom - 486) / 20 + 1);
  if (w == m_nHoverIndex) return;
  m_bHover = 1;
  m_nHoverIndex = w;
  m_bmpHover.MoveTo(m_Entries.m_rcItemView[w].left, m_Entries.m_rcItemView[w].top, TRUE);
  if (m_bOpened) ShowTip(582, 214, m_Entries.IsFullCard(w));
}

void CPlayInfo::ShowTip(int x, int y, BOOL bFull) {
  const int i = m_nHoverIndex;
  if (i < 0 || i >= kEntries) return;
  if (bFull) {
    m_bmpTipBox.Invalidate();
    PlayInfoSet(m_txtName, m_Entries.m_strName[i]);
    PlayInfoSet(m_txtValue, m_Entries.m_strValue[i]);
    PlayInfoSet(m_txtInfo, m_Entries.m_strInfo[i]);
    m_bmpTipBack.MoveTo(x, y + 30, TRUE);
    if (m_Entries.m_bmpTypeIcon[i].GetBmp()) m_Entries.m_bmpTypeIcon[i].MoveTo(x, y + 34, TRUE);
    m_txtName.MoveTo(x + 78, y + 54, TRUE);
    m_txtValue.MoveTo(x + 78, y + 88, TRUE);
    m_txtInfo.MoveTo(x + 7, y + 109, TRUE);
  } else {
    m_bmpTipBack.Invalidate();
    PlayInfoSet(m_txtInfo, m_Entries.m_strInfo[i]);
    m_bmpTipBox.MoveTo(x, y + 30, TRUE);
    m_txtInfo.MoveTo(x, y + 30, TRUE);
  }
}

// Repaints the list picture from the clean grid. It works from the unscrolled rectangles, so the
// result does not depend on the scroll position.
void CPlayInfo::BakeFrames() {
  if (!m_pBackground) return;
  LPDIRECTDRAWSURFACE7 list = m_bmpList.GetSurface();
  if (!list) return;
  m_bmpClean.DrawTo(list, 0, 0);
  for (int i = 3; i < kEntries; ++i) {
    const CMainNpcData::CWorkData* e = jobs::WorkEntry(i);
    if (!e) continue;
    // Turns screen coordinates into pixels of the list picture: an entry at left 163, top 314 is
    // framed at 100, 100.
    const int fx = m_Entries.m_rcItem[i].left - 63, fy = m_Entries.m_rcItem[i].top - 214;
    if (e->m_byLevel >= 1) {
      m_bmpFrame.DrawTo(list, fx, fy);
      if (e->m_byLevel >= 3) m_bmpCrown.DrawTo(list, fx + 4, fy - m_bmpCrown.m_nHeight);
    } else if (CanChangeTo(i)) {
      m_bmpFrame.DrawTo(list, fx, fy);
    }
  }
}

// Later parts cover earlier ones: icons lie on the list, the blinking and hover frames on the
// icons, and the tip on top of these.
int CPlayInfo::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_btnExit.Draw();
  m_bmpList.Draw();
  for (int i = 0; i < kEntries; ++i) m_Entries.m_bmpIcon[i].Draw();
  if (m_bOpened) m_bmpBlink[m_nBlink].Draw();
  if (m_bHover && m_bOpened) m_bmpHover.Draw();
  const int i = m_nHoverIndex;
  if (i >= 0 && i < kEntries) {
    if (!m_Entries.IsFullCard(i)) {
      if (g_lpDD && g_lpDD->GetBackBuffer()) m_bmpTipBox.DrawAlpha(g_lpDD->GetBackDesc(), 30);
      m_txtInfo.Draw();
    } else {
      m_bmpTipBack.Draw();
      if (m_Entries.m_bmpTypeIcon[i].GetBmp()) m_Entries.m_bmpTypeIcon[i].Draw();
      m_txtName.Draw();
      m_txtValue.Draw();
      m_txtInfo.Draw();
    }
  }
  m_scroll.Draw();
  return 0;
}
