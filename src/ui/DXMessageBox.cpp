/*
 * Builds and runs a message box whose type decides its buttons and which input ends it.
 * CreateBox() loads the pictures, makes the buttons, then centres the box through SetNotifyWnd()
 * and MoveBox() before it places the text. The input handlers look at m_nBoxType and end the run
 * with ID_OK or ID_CANCEL. MoveBox() carries the frame, text and shadow along, so a move has to go
 * through it.
 */
#include "ui/DXMessageBox.h"

#include "engine/BaseInput.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "platform/KeyCodes.h"

namespace {

constexpr const char* kFramePicture = "UIData\\pvd\\comm_dialog\\kuang_s.tgl";
constexpr const char* kShadowPicture = "uidata\\pvd\\modulate_card\\dialog_ui\\yinying.bmp";
constexpr POINT kFramePos{252, 216};
constexpr int kTextLeft = 25, kTextTop = 20;
constexpr int kInnerInset = 7;

bool IsEndKey(UINT key) { return key == DIK_ESCAPE || key == DIK_RETURN || key == DIK_NUMPADENTER; }

int ScreenWidth() { return g_rcScreen.right - g_rcScreen.left; }
int ScreenHeight() { return g_rcScreen.bottom - g_rcScreen.top; }

}  // namespace

CDXMessageBox::CDXMessageBox() { Show(FALSE); }

CDXMessageBox::~CDXMessageBox() { DeleteButtons(); }

// m_aControls holds the same button pointers, so both lists are emptied together; a button left
// there would be drawn after its deletion.
void CDXMessageBox::DeleteButtons() {
  for (C_DXButton* b : m_apButtons) delete b;
  m_apButtons.clear();
  // Controls a subclass added belong to it; the box only lets go of them.
  m_aControls.clear();
}

BOOL CDXMessageBox::CreateBox(int id, C_BaseWnd* notify, int x, int y, const std::string& text, int type) {
  if (!Create(id, notify, x, y)) return 0;
  // Lets CreateBox() run again on the same box without doubling its buttons.
  DeleteButtons();
  m_Frame.Load(kFramePicture, FALSE);
  m_Frame.MoveTo(kFramePos.x, kFramePos.y, TRUE);
  // Set before the buttons are made, since AddButton() centres by type.
  m_nBoxType = type;

  auto* background = new C_DXBitmap;
  if (!background->LoadFile(m_strBackground.c_str(), FALSE)) {
    delete background;
    return 0;
  }
  background->SetColorKey(0, 0, TRUE);
  SetBackground(background);
  m_Shadow.SetEffectMode(TRUE);
  m_Shadow.LoadFile(kShadowPicture, FALSE);

  if (type == TYPE_OK) {
    AddButton(ID_OK, m_strOKPicture, m_ptOK);
  } else if (type == TYPE_OKCANCEL) {
    AddButton(ID_OK, m_strOKPicture, m_ptOK);
    AddButton(ID_CANCEL, m_strCancelPicture, m_ptCancel);
  }
  // Types 0 to 4 get a text area 25 pixels lower in height than the others, such as type 7, which
  // has no buttons below the text.
  const int textHeight = type >= 0 && type <= 4 ? 85 : 110;
  // Centres the box, replacing the x and y given to Create(). The text is placed from m_nX and
  // m_nY, so it has to come after this.
  SetNotifyWnd(notify);

  m_Text.Create(text.c_str(), m_nWidth - 2 * kTextLeft, textHeight, 0, 0, 0, nullptr);
  m_Text.MoveTo(m_nX + kTextLeft, m_nY + kTextTop, TRUE);
  m_Text.SetTextColor(0x93D1ED);
  m_Text.SetFont("Arial", 300, 15, 0);
  m_Text.SetTextColor(0x28FFFF);
  m_Text.SetAlign(5);  // centred both ways
  m_Text.SetLineSpace(2);
  m_Text.SetCharSpace(2);
  m_bCreated = 1;
  return 1;
}

// A box with one button centres it across the box at the OK button's height.
void CDXMessageBox::AddButton(int id, const std::string& picture, POINT pos) {
  auto* button = new C_DXButton;
  button->CreateButton(id, this, 0, 0, picture.c_str(), FALSE);
  // In a box 300 wide a button of 60 lands at x = 120. m_ptOK is updated as well, so GetOKPos()
  // answers the place really used.
  if (m_nBoxType == TYPE_OK) pos.x = m_ptOK.x = (m_nWidth - button->m_nWidth) / 2;
  button->MoveTo(pos.x, pos.y, FALSE);
  button->SetColorKey(TRUE, 0, 0);
  m_apButtons.push_back(button);
  AddControl(button);  // placed relative to the box
}

void CDXMessageBox::SetButtonImages(const std::string& okPicture, const std::string& cancelPicture) {
  if (!okPicture.empty()) m_strOKPicture = okPicture;
  if (!cancelPicture.empty()) m_strCancelPicture = cancelPicture;
}

BOOL CDXMessageBox::MoveBox(int x, int y) {
  // On an 800 x 600 screen a 300 x 200 box asked to x = 600 would end at 900, so it goes to (250,
  // 200) instead. A negative coordinate therefore serves as a request to centre.
  if (x < 0 || y < 0 || x + m_nWidth > g_rcScreen.right || y + m_nHeight > g_rcScreen.bottom) {
    x = g_rcScreen.left + (ScreenWidth() - m_nWidth) / 2;
    y = g_rcScreen.top + (ScreenHeight() - m_nHeight) / 2;
  }
  if (!CDXDialog::MoveTo(x, y, TRUE)) return 0;
  m_Frame.MoveTo(m_nX, m_nY, TRUE);
  m_Text.MoveTo(m_nX + kTextLeft, m_nY + kTextTop, TRUE);
  if (m_pBackground && m_pBackground->m_bCreated) {
    m_rcInner = *m_pBackground->GetRect();
    // Negative amounts shrink the rectangle: 250 to 550 becomes 257 to 543.
    InflateRect(&m_rcInner, -kInnerInset, -kInnerInset);
  }
  m_Shadow.MoveTo(m_nX - 6, m_nY, TRUE);
  m_rcWnd = g_rcScreen;
  return 1;
}

C_BaseWnd* CDXMessageBox::SetNotifyWnd(C_BaseWnd* owner) {
  C_BaseWnd* old = CDXDialog::SetNotifyWnd(owner);
  if (owner == nullptr) {
    MoveBox(-1, -1);  // centred on the screen
    return old;
  }
  int width = owner->m_nWidth, height = owner->m_nHeight;
  if (width == 0 || height == 0) {
    width = ScreenWidth();
    height = ScreenHeight();
  }
  // An owner at x = 100, 400 wide, puts a box of 300 at x = 150. If the result leaves the screen,
  // MoveBox() centres the box there instead.
  MoveBox(owner->m_nX + (width - m_nWidth) / 2, owner->m_nY + (height - m_nHeight) / 2);
  return old;
}

// An OK-and-Cancel box takes Esc as Cancel from the frame's key event, before the
// dispatch (which gives its key handlers nothing for that type).
void CDXMessageBox::ProcessMouse() {
  if (m_bVisible && m_nBoxType == TYPE_OKCANCEL && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) EndDialog(ID_CANCEL);
  CDXDialog::ProcessMouse();
}

int CDXMessageBox::Draw() {
  if (!m_bVisible) return 0;
  // Alone on the stack, nothing else paints what lies around the box.
  if (g_DialogList.GetBottom() == this && g_lpDD && !IsRectEmpty(&g_rcDirty)) g_lpDD->FillBackBuf(&g_rcDirty, 0);
  // Painted from back to front, so the text comes last and lies over the frame and the controls.
  if (m_pBackground) m_pBackground->Draw();
  m_Frame.Draw();
  for (std::size_t i = 0; i < m_aControls.size(); ++i) m_aControls[i]->Draw();
  m_Text.Draw();
  return 0;
}

void CDXMessageBox::OnKeyDown(UINT* pKey, UINT*, UINT*) {
  // Enter does nothing in an OK-and-Cancel box; its Esc is handled in ProcessMouse().
  if ((m_nBoxType == TYPE_OK || m_nBoxType == TYPE_ANYINPUT) && IsEndKey(*pKey)) EndDialog(ID_OK);
}

void CDXMessageBox::OnKeyUp(UINT*, UINT*, UINT*) {
  // Esc and Enter already end this type when pressed; other keys end it here, on release.
  if (m_nBoxType == TYPE_ANYINPUT) EndDialog(ID_OK);
}

void CDXMessageBox::OnLButtonDown(UINT*, POINT*) {
  if (m_nBoxType == TYPE_ANYINPUT) EndDialog(ID_OK);
}

void CDXMessageBox::OnRButtonUp(UINT*, POINT*) {
  // A right click counts as Cancel here, while a box with only OK ignores it.
  if (m_nBoxType == TYPE_OKCANCEL) EndDialog(ID_CANCEL);
  if (m_nBoxType == TYPE_ANYINPUT) EndDialog(ID_OK);
}
