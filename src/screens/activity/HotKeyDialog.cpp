/*
 * Lets the player reassign ten keys on a working copy, m_abyKey, which Create fills from the
 * document and only Save writes back. A click on a field makes its row the waiting row;
 * ProcessMouse then polls the keyboard and hands the first key to TakeKey, which ends the wait.
 * m_bWaiting and m_nWaitRow change together, and the blinking marker shows at the waiting field.
 * While a row waits, Escape and the right button end the wait instead of the dialog.
 */
#include "screens/activity/HotKeyDialog.h"

#include <cstdio>

#include "data/GameDoc.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/RunLog.h"
#include "platform/KeyCodes.h"

namespace {

constexpr int kBlinkMs = 500;
constexpr int kPanelLevel = 20;
constexpr COLORREF kKeyColour = RGB(0x48, 0xFE, 0x00);
constexpr const char* kBackground = "uidata\\pvd\\systerm_ui\\save\\ditu.bmp";
constexpr const char* kHotKeyFolder = "uidata\\pvd\\systerm_ui\\hotkey\\";

std::string HotKeyPath(const char* name) { return std::string(kHotKeyFolder) + name; }

// Names by scan code, 0 to 88; null where a key has no name.
constexpr const char* kKeyNames[89] = {
    nullptr, "Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "BackSpace", "TAB",
    "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "enter", "CTL",
    "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", nullptr, "Shift", nullptr,
    "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "Shife", nullptr, nullptr, "space", nullptr,
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
    nullptr, nullptr, nullptr, nullptr, nullptr, "-", nullptr, nullptr, nullptr, "+",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "F11", "F12",
};

// The key fields: six rows on the left, four on the right.
RECT KeyRect(int row) {
  // Row 7 is the second field on the right: j is 1, so its field is (549, 261) to (589, 281).
  if (row < 6) return RECT{339, 227 + 34 * row, 379, 247 + 34 * row};
  const int j = row - 6;
  return RECT{549, 227 + 34 * j, 589, 247 + 34 * j};
}
POINT KeyTextAt(int row) { return row < 6 ? POINT{339, 227 + 34 * row} : POINT{549, 227 + 33 * (row - 6)}; }

}  // namespace

std::string GetKeyName(int scanCode) {
  const int code = plat::KeypadAsMainKey(scanCode);
  // The range is tested after the keypad translation, since the translated code is the index.
  // Codes from 89 up and unnamed keys give an empty string.
  if (code < 0 || code >= static_cast<int>(std::size(kKeyNames)) || !kKeyNames[code]) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%s", kKeyNames[code]);
  return text;
}

CHotKeyDialog::CHotKeyDialog() = default;
CHotKeyDialog::~CHotKeyDialog() = default;

BOOL CHotKeyDialog::Create(int id, C_BaseWnd* notify, int x, int y) {
  if (LoadBackground(kBackground)) m_pBackground->SetColorKey(0, 0, TRUE);
  CUIDialog::Create(id, notify, 171, 181);
  m_bmpPanel.CreateEmpty(448, 296, 178, 189, RGB(0, 0, 0));
  m_bmpLabel.Create(HotKeyPath("canshu.bmp").c_str(), 193, 204, FALSE);
  m_bmpLabel.SetColorKey(15, 26, TRUE);
  struct ButtonDef {
    C_DXButton& button;
    int id;
    const char* picture;
    int x, y;
  };
  const ButtonDef buttons[] = {{m_btnDefaults, ID_DEFAULTS, "icon-shushisheding.bmp", 254, 446},
                               {m_btnOk, ID_OK, "icon-queding.bmp", 397, 446},
                               {m_btnBack, ID_BACK, "icon-fanhui.bmp", 507, 446}};
  for (const ButtonDef& d : buttons) {
    d.button.CreateButton(d.id, this, d.x, d.y, HotKeyPath(d.picture).c_str(), FALSE);
    d.button.SetColorKey(TRUE, 0, 0);
  }
  m_bmpMarker.Create(HotKeyPath("01.bmp").c_str(), 0, 0, FALSE);
  m_bmpMarker.SetColorKey(0, 15, TRUE);

  m_tmBlink.Create(0, this, kBlinkMs, TRUE);
  // The same object may be created again for another run, so a wait left from the last one is
  // cleared here.
  m_bWaiting = 0;
  m_nWaitRow = -1;
  m_bMarkerShown = 0;

  for (int row = 0; row < kRows; ++row) {
    C_DXStaticText& text = m_atxtKey[row];
    const POINT at = KeyTextAt(row);
    text.Create("", 50, 20, at.x, at.y, 0, this);
    text.SetTextColor(kKeyColour);
    text.SetFont("Arial", 400, 15, 0);
    text.SetCharSpace(0);
    m_arcKey[row] = KeyRect(row);
    m_abyKey[row] = g_docGame.GetHotKey(kRowSetting[row]);
    ShowKey(row);
  }
  m_bCreated = 1;
  return 1;
}

void CHotKeyDialog::ShowKey(int row) { m_atxtKey[row].SetText(GetKeyName(m_abyKey[row]).c_str()); }

void CHotKeyDialog::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_btnDefaults.Update(pElapsedMs);
  m_btnOk.Update(pElapsedMs);
  m_btnBack.Update(pElapsedMs);
  m_tmBlink.Update(pElapsedMs);
}

void CHotKeyDialog::StopWaiting() {
  // The marker's place is invalidated while a row still waits, so the marker is painted away.
  if (m_nWaitRow >= 0) m_bmpMarker.Invalidate();
  m_bWaiting = 0;
  m_nWaitRow = -1;
}

// The old owner is cleared before the new one is set. If row 5 waits and row 2 holds 30 (A), row 2
// becomes 0 and shows "--", then row 5 shows "A". Pressing the key the waiting row already has
// clears and restores that row. StopWaiting comes last because it sets m_nWaitRow to -1, which is
// no index.
void CHotKeyDialog::TakeKey(int key) {
  for (int row = 0; row < kRows; ++row) {
    if (m_abyKey[row] != key) continue;
    m_abyKey[row] = 0;
    m_atxtKey[row].SetText("--");
    break;
  }
  m_abyKey[m_nWaitRow] = static_cast<BYTE>(key);
  ShowKey(m_nWaitRow);
  StopWaiting();
}

void CHotKeyDialog::ProcessMouse() {
  if (!m_bVisible) return;
  CDXDialog::ProcessMouse();
  for (C_DXButton* b : {&m_btnDefaults, &m_btnOk, &m_btnBack}) {
    // A button's command can end the dialog, so the flag is tested before each further button.
    if (m_bEndModal) return;
    b->ProcessMouse();
  }
  if (m_bEndModal || !g_pInput) return;
  // Escape is handled before the key is taken, so it can never be assigned to a row.
  if (g_pInput->IsKeyPressed(DIK_ESCAPE)) {
    if (m_bWaiting)
      StopWaiting();
    else
      EndDialog(0);
    return;
  }
  if (!m_bWaiting || m_nWaitRow < 0) return;
  // 0 means that no key was pressed; passed on, it would match the rows that have no key.
  if (const int key = g_pInput->GetPressedKey(); key != 0) TakeKey(key);
}

void CHotKeyDialog::OnRButtonUp(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnRButtonUp(pFlags, pPoint);
  if (m_bWaiting)
    StopWaiting();
  else
    EndDialog(0);
}

void CHotKeyDialog::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  CDXDialog::OnLButtonDown(pFlags, pPoint);
  for (int row = 0; row < kRows; ++row) {
    const RECT& r = m_arcKey[row];
    if (!PtInRect(&r, *pPoint)) continue;
    // A click on another field moves the wait there, so the marker's old place is invalidated
    // before it moves. A click outside the fields leaves the wait as it is.
    if (m_nWaitRow >= 0) m_bmpMarker.Invalidate();
    m_nWaitRow = row;
    m_bWaiting = 1;
    m_bmpMarker.MoveTo((r.left + r.right) / 2, r.top, TRUE);
    return;
  }
}

void CHotKeyDialog::OnTimer(UINT* pTimerID) {
  CDXDialog::OnTimer(pTimerID);
  if (!m_bWaiting) return;
  // Both phases need a repaint, one to show the marker and one to remove it.
  m_bMarkerShown = !m_bMarkerShown;
  m_bmpMarker.Invalidate();
}

void CHotKeyDialog::Save() {
  for (int row = 0; row < kRows; ++row) g_docGame.SetHotKey(kRowSetting[row], m_abyKey[row]);
  // Setting 2 belongs to no row, so it is written here on its own.
  g_docGame.SetHotKey(2, static_cast<BYTE>(DIK_ESCAPE));
  // A failed write is only logged; the document has already been given the new keys and the dialog
  // still closes.
  if (!g_docGame.SaveSettings()) WriteRunLogLine("CHotKeyDialog: the hot keys could not be written to the registry");
}

void CHotKeyDialog::OnCommand(WPARAM* pW, LPARAM*) {
  switch (LOWORD(*pW)) {
    case ID_DEFAULTS:
      for (int row = 0; row < kRows; ++row) {
        // Only the working rows change; leaving by back afterwards drops the defaults again.
        m_abyKey[row] = g_docGame.GetHotKeyDefault(kRowSetting[row]);
        ShowKey(row);
      }
      return;
    case ID_OK:
      Save();
      EndDialog(0);
      return;
    case ID_BACK:
      EndDialog(0);
      return;
    default:
      return;
  }
}

int CHotKeyDialog::Draw() {
  if (!m_bCreated || !m_bVisible) return 0;
  // The panel is blended straight into the back buffer, so it needs one, and it comes first to lie
  // under everything else.
  if (g_lpDD && g_lpDD->GetBackBuffer()) m_bmpPanel.DrawAlpha(g_lpDD->GetBackDesc(), kPanelLevel);
  CDXDialog::Draw();
  m_bmpLabel.Draw();
  m_btnDefaults.Draw();
  m_btnOk.Draw();
  m_btnBack.Draw();
  for (C_DXStaticText& text : m_atxtKey) text.Draw();
  if (m_bWaiting && m_bMarkerShown) m_bmpMarker.Draw();
  return 0;
}
