/*
 * Offers four pictures with a button each and passes through three states: 1 waits for a choice,
 * 10 has one recorded, 20 waits for the closing click. OnCommand stores the result, the next
 * Update changes the label and shows the push prompt, and OnLButtonUp ends the game.
 */
#include "games/event/SellectClothes.h"

#include <string>

namespace {

const std::string kSellectClothesFolder = "UIData\\zoq\\clothes\\";

constexpr int kPictureX[CSellectClothes::kClothes] = {90, 249, 407, 564};
constexpr int kButtonX[CSellectClothes::kClothes] = {105, 266, 424, 582};

enum : UINT { SELLECTCLOTHES_TEXT_OPENING = 872, TEXT_CHOSEN = 873 };

}  // namespace

CSellectClothes::~CSellectClothes() = default;

BOOL CSellectClothes::Create(int id, C_BaseWnd* notify, int x, int y) {
  CreateStage(id, notify, x, y);
  for (int i = 0; i < kClothes; ++i) {
    const std::string n = std::to_string(i + 1);
    m_aClothes[i].Create((kSellectClothesFolder + n + ".bmp").c_str(), kPictureX[i], 64, FALSE);
    // Ids run from 1, matching the picture file numbers and the result names; OnCommand relies on
    // this.
    CreateButton(m_aChoice[i], i + 1, kButtonX[i], 323, (kSellectClothesFolder + "btn" + n + ".bmp").c_str());
  }
  CreateLabel(SELLECTCLOTHES_TEXT_OPENING, 36);
  m_nState = 1;
  return 1;
}

void CSellectClothes::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_Stage.Update(pElapsedMs);
  // State 10 lasts until this Update only, so label and prompt are set once.
  if (m_nState != 10) return;
  SetLabel(TEXT_CHOSEN);
  ShowPush(TRUE);
  m_nState = 20;
}

void CSellectClothes::ProcessMouse() {
  CDXDialog::ProcessMouse();
  for (C_DXButton& choice : m_aChoice) choice.ProcessMouse();
}

int CSellectClothes::Draw() {
  if (!DrawStage()) return 0;
  for (C_DXBitmap& clothes : m_aClothes) clothes.Draw();
  for (C_DXButton& choice : m_aChoice) choice.Draw();
  m_Label.Draw();
  return 0;
}

void CSellectClothes::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_BaseWnd::OnLButtonUp(pFlags, pPoint);
  if (m_nState == 20) EndGame();
}

// Only the first choice counts: the buttons stay enabled, and the closing click
// made on another one must not set a second switch.
void CSellectClothes::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (m_nState != 1 || id < 1 || id > kClothes) return;
  // The id is the last digit: button 3 gives "yifu03".
  SetResult(("yifu0" + std::to_string(id)).c_str());
  m_nState = 10;
}
