/*
 * Lets the player pick one of four heroines, on either of two screens. The index k ties a person
 * to her button, text and pictures on both, and a button's command comes back through OnCommand as
 * the result of the run. The event screen also counts steps: Update advances them, Draw turns them
 * into blend levels, and at the last step the live buttons replace the still pictures. The plain
 * screen has no such state and draws everything from the start.
 */
#include "screens/activity/ChooseGirl.h"

#include "data/LanguageText.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "platform/KeyCodes.h"
#include "screens/activity/Heroines.h"

namespace {

// Entry k here belongs to entry k of both kLook tables, so a change of order has to be made in all
// three.
constexpr int kPerson[4] = {HEROINE_A, HEROINE_B, HEROINE_C, HEROINE_D};

// A heroine's button answers only when the player has met her and the opponent
// table holds her (her name comes from there).
BOOL Selectable(int person) {
  return g_MainNpc.HasPeople(person) && !OpponentName(person).empty() ? TRUE : FALSE;
}

void DrawBlended(C_DXBitmap& bmp, int level) {
  if (g_lpDD && g_lpDD->GetBackBuffer()) bmp.DrawAlpha(g_lpDD->GetBackDesc(), level);
}


// The person number doubles as the button's command id. Whether the button answers is settled
// once, when the screen is created.
void MakeButton(C_DXButton& button, int person, C_BaseWnd* notify, int x, int y, const char* file) {
  button.CreateButton(person, notify, x, y, file, FALSE);
  button.SetColorKey(TRUE, 0, 0);
  button.Enable(Selectable(person));
}

// Both screens: the buttons first, then Escape.
void ProcessButtons(C_DXDialog& screen, C_DXButton (&buttons)[4]) {
  for (C_DXButton& b : buttons) {
    // Tested before each button and again before Escape: once a click has ended the run, no later
    // button and no Escape can put another result in place of the person number.
    if (screen.m_bEndModal) return;
    b.ProcessMouse();
  }
  if (!screen.m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) screen.EndDialog(0);
}

}  // namespace

// ---------------------------------------------------------------------------
// CChooseGirlEvent

BOOL CChooseGirlEvent::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 0;
  m_Ground.Create("uidata\\pvd\\love_ui\\diwen.bmp", 174, 176, FALSE);
  m_Frame.CreateKeyed("uidata\\pvd\\love_ui\\dikuang.bmp", 169, 171);
  m_Circle.CreateKeyed("uidata\\pvd\\love_ui\\mofashi.bmp", 174, 191);
  m_Title.Create(LoadResString(365).c_str(), 221, 64, 374, 220, 0, nullptr);
  m_Title.SetFont("Arial", 400, 15, 0);
  m_Title.SetAlign(0);
  m_Title.SetTextColor(0xA800FF);
  m_Prompt.Create(LoadResString(366).c_str(), 183, 20, 393, 294, 0, nullptr);
  m_Prompt.SetFont("Arial", 400, 15, 0);
  m_Prompt.SetTextColor(0x00DEFF);

  static const struct {
    const char* file;
    int x;
    int nameX;
  } kLook[4] = {
      {"uidata\\pvd\\love_ui\\icon-fenglin.bmp", 514, 515},
      {"uidata\\pvd\\love_ui\\icon-xiaoyu.bmp", 415, 415},
      {"uidata\\pvd\\love_ui\\icon-xiaowu.bmp", 316, 316},
      {"uidata\\pvd\\love_ui\\xiaollin.bmp", 217, 217},
  };
  for (int k = 0; k < 4; ++k) {
    const int person = kPerson[k];
    MakeButton(m_aButton[k], person, this, kLook[k].x, 341, kLook[k].file);
    C_DXBitmap& still = m_aStill[k];
    still.CreateKeyed(kLook[k].file, kLook[k].x, 341);
    const SIZE size = still.GetSize();
    // The button's file stacks four strips of equal height, and the still keeps the top one: a
    // file 320 high gives a rectangle from 0 to 80.
    const RECT top{0, 0, size.cx, size.cy / 4};
    still.SetSrcRect(&top, FALSE, TRUE);
    C_DXStaticText& name = m_aName[k];
    name.Create(OpponentName(person).c_str(), 75, 14, kLook[k].nameX, 425, 0, nullptr);
    name.SetFont("Arial", 400, 15, 0);
    name.SetAlign(1);
    name.SetTextColor(0x00F100);
    // Button and name stay hidden until Update has taken the last step; a hidden button is what
    // makes Draw show the still.
    m_aButton[k].Show(FALSE);
    name.Show(FALSE);
  }
  m_nStep = 0;
  m_nStepTimer = 0;
  m_bCreated = 1;
  return 1;
}

void CChooseGirlEvent::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  // The timer grows until it has reached a step's time; the update after that
  // takes the step.
  if (m_nStep < kSteps) {
    // At most one step is taken per update, and the time above 50 ms is dropped. With updates of
    // 20 ms the timer reads 20, 40, 60 and the fourth update takes the step, so a step then lasts
    // 80 ms.
    if (m_nStepTimer >= kStepMs) {
      m_nStepTimer = 0;
      ++m_nStep;
      AddDirtyRect(nullptr);
    } else {
      m_nStepTimer += pElapsedMs ? *pElapsedMs : 0;
    }
  }
  // Tested after the step is taken, so the buttons appear in the same update that reaches step 20.
  // It runs on each later update too, so a button or name hidden after the fade is shown again.
  if (m_nStep >= kSteps)
    for (int k = 0; k < 4; ++k) {
      if (!m_aButton[k].IsVisible()) m_aButton[k].Show(TRUE);
      if (!m_aName[k].IsVisible()) m_aName[k].Show(TRUE);
    }
  for (C_DXButton& b : m_aButton) b.Update(pElapsedMs);
}

void CChooseGirlEvent::ProcessMouse() {
  CDXDialog::ProcessMouse();
  ProcessButtons(*this, m_aButton);
}

int CChooseGirlEvent::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  DrawBlended(m_Ground, 20);
  m_Frame.Draw();
  // The level falls from 30 at step 0 to 10 at step 20.
  DrawBlended(m_Circle, 30 - m_nStep);
  m_Title.Draw();
  m_Prompt.Draw();
  // The still's level is twice the step: 0 at first, 26 at step 13. From step 14 on, where it
  // would be 28, the still is drawn without blending, until the button takes its place.
  for (int k = 0; k < 4; ++k) {
    if (m_aButton[k].IsVisible())
      m_aButton[k].Draw();
    else if (2 * m_nStep < 28)
      DrawBlended(m_aStill[k], 2 * m_nStep);
    else
      m_aStill[k].Draw();
    if (m_aName[k].IsVisible()) m_aName[k].Draw();
  }
  return 0;
}

// The low word is the id that MakeButton set, 22 to 25, so a choice never looks like Escape's 0.
void CChooseGirlEvent::OnCommand(WPARAM* pW, LPARAM*) { EndDialog(LOWORD(*pW)); }

// ---------------------------------------------------------------------------
// CChooseGirl

BOOL CChooseGirl::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 0;
  LoadBackground("uidata\\pvd\\dig_resource_grid\\XX1.bmp");
  MoveTo(0, 0, FALSE);
  m_Panel.Create("uidata\\pvd\\love_ui\\ditishi.bmp", 80, 60, FALSE);
  static const struct {
    const char* file;
    int x, y;
    int boxWidth;
  } kLook[4] = {
      {"uidata\\pvd\\love_ui\\icon-1.bmp", 86, 66, 100},
      {"uidata\\pvd\\love_ui\\icon-2.bmp", 402, 66, 100},
      {"uidata\\pvd\\love_ui\\icon-4.bmp", 86, 271, 180},
      {"uidata\\pvd\\love_ui\\icon-3.bmp", 402, 271, 100},
  };
  for (int k = 0; k < 4; ++k) {
    const int person = kPerson[k];
    MakeButton(m_aButton[k], person, this, kLook[k].x, kLook[k].y, kLook[k].file);
    const std::string text = FormatResText(LoadResString(364), {OpponentName(person)});
    C_DXStaticText& label = m_aLabel[k];
    label.Create(text.c_str(), kLook[k].boxWidth, 18, kLook[k].x, kLook[k].y, 0, nullptr);
    label.SetFont("Arial", 400, 15, 0);
    label.SetAlign(0);
    label.SetTextColor(0x00CCFF);
    // The box width only limits the measuring. The label is then resized to the measured text plus
    // 20, and its backing gets the same size: a text 64 wide makes both 84 wide.
    const SIZE measured = label.CalcTextSize(text.c_str(), kLook[k].boxWidth, 18);
    label.SetSize(measured.cx + 20, measured.cy);
    m_aBacking[k].CreateEmpty(measured.cx + 20, measured.cy, kLook[k].x, kLook[k].y, 0);
  }
  m_bCreated = 1;
  return 1;
}

void CChooseGirl::Update(int* pElapsedMs) { CDXDialog::Update(pElapsedMs); }

void CChooseGirl::ProcessMouse() {
  CDXDialog::ProcessMouse();
  ProcessButtons(*this, m_aButton);
}

int CChooseGirl::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_Panel.Draw();
  for (int k = 0; k < 4; ++k) {
    // Button, backing and label share one top left corner, so this order keeps the backing over
    // the picture and the text over both.
    m_aButton[k].Draw();
    DrawBlended(m_aBacking[k], 15);
    m_aLabel[k].Draw();
  }
  return 0;
}

void CChooseGirl::OnCommand(WPARAM* pW, LPARAM*) { EndDialog(LOWORD(*pW)); }
