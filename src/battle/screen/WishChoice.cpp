/*
 * Shows a picture panel with a message and two picture buttons, and turns a press or a timeout
 * into a dialog result. Create comes first, because the loaded panel's size places everything
 * else; SetText then fills the message. Both OnCommand and OnTimer finish in EndDialog, so the
 * caller gets one kind of answer either way.
 */
#include "battle/screen/WishChoice.h"

#include "engine/DirtyRect.h"

namespace {

constexpr const char* kPanel = "Data\\trw\\Fight\\wqtx\\wqshDlg.tgl";
constexpr const char* kFirstPicture = "Data\\trw\\Fight\\wqtx\\WqshDlg\\jian01.TGL";
constexpr const char* kSecondPicture = "Data\\trw\\Fight\\wqtx\\WqshDlg\\jian02.TGL";
constexpr SIZE kMessage{208, 60};
constexpr POINT kMessageAt{33, 33};
constexpr POINT kFirstAt{33, 125};
constexpr POINT kSecondAt{165, 125};
constexpr int kOffset = 10;

}  // namespace

CDXWishChoice::CDXWishChoice() = default;
CDXWishChoice::~CDXWishChoice() = default;

BOOL CDXWishChoice::Create(int id, C_BaseWnd* notify, int, int) {
  m_tgaPanel.Load(kPanel, FALSE);
  const SIZE size = m_tgaPanel.GetSize();
  const int w = g_rcScreen.right - g_rcScreen.left, h = g_rcScreen.bottom - g_rcScreen.top;
  // Centred, then shifted 10 pixels right and down: a panel 300 wide on a screen 800 wide starts
  // at 250 + 10 = 260.
  const int x0 = (w - size.cx) / 2 + kOffset;
  const int y0 = (h - size.cy) / 2 + kOffset;
  C_BaseWnd::Create(id, notify, x0, y0);
  SetSize(size.cx, size.cy);
  m_tgaPanel.MoveTo(x0, y0, FALSE);
  m_tgaPanel.SetPlayFlags(IMAGELIST_LOOP);
  m_tgaPanel.Play();
  AddChild(&m_tgaPanel, FALSE);
  m_txtMessage.Create("", kMessage.cx, kMessage.cy, x0 + kMessageAt.x, y0 + kMessageAt.y, 0, nullptr);
  AddChild(&m_txtMessage, FALSE);
  m_btnFirst.CreateButton(ID_FIRST, this, x0 + kFirstAt.x, y0 + kFirstAt.y, kFirstPicture, FALSE);
  m_btnFirst.SetColorKey(1, 0, 0);
  AddChild(&m_btnFirst, FALSE);
  m_btnSecond.CreateButton(ID_SECOND, this, x0 + kSecondAt.x, y0 + kSecondAt.y, kSecondPicture, FALSE);
  m_btnSecond.SetColorKey(1, 0, 0);
  AddChild(&m_btnSecond, FALSE);
  m_Timer.Create(0, this, kAnswerMs, FALSE);
  return 1;
}

void CDXWishChoice::SetText(const std::string& text) { m_txtMessage.SetText(text.c_str()); }

void CDXWishChoice::EnableButtons(BOOL bEnable) {
  m_bEnabled = bEnable;
  m_btnFirst.Enable(bEnable);
  m_btnSecond.Enable(bEnable);
}

void CDXWishChoice::OnActivate() {
  m_tgaPanel.Stop();
  m_tgaPanel.Play();
}

void CDXWishChoice::Update(int* pElapsedMs) {
  C_DXDialog::Update(pElapsedMs);
  // The timer is not added as a child, so it is handed its elapsed time here.
  if (pElapsedMs) m_Timer.Update(pElapsedMs);
}

void CDXWishChoice::OnCommand(WPARAM* pW, LPARAM*) {
  // The low word carries the button's id, which becomes the result as it stands.
  if (pW) EndDialog(LOWORD(static_cast<DWORD>(*pW)));
}

void CDXWishChoice::OnTimer(UINT*) { EndDialog(ID_FIRST); }
