/*
 * Lists cards with their level gains in pages of six rows and closes itself after the last page.
 * AddCard fills two parallel vectors, one with card copies and one with the levels gained, and a
 * card and its gain share an index. On activation the page start goes back to 0 and ShowPage binds
 * the rows to the copies, then Layout positions them. A click or Enter moves the page start on by
 * a whole page through NextPage. Cards have to be added before the activation or page turn that
 * should show them, because rows are filled only in ShowPage.
 */
#include "battle/screen/CardUpgradeDialog.h"

#include <algorithm>
#include <cstdio>

#include "data/LanguageText.h"
#include "data/GameDoc.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "platform/KeyCodes.h"

namespace {

constexpr const char* kUpgradeBackground = "data\\trw\\CardUpgrade\\ditu.bmp";
constexpr const char* kUpgradeTitle = "data\\trw\\CardUpgrade\\wenzi.bmp";
constexpr const char* kPageSound = "Sound\\Fight\\ka01.wav";
constexpr COLORREF kUpgradeTextColour = 0x1FECC;
// Entry 0 is a placeholder: ShowPage loads texts only for stages 1 and 2, so a stage 0 level is
// shown as a bare number.
constexpr UINT kStagePrefixText[3] = {0, 14, 15};
constexpr UINT kCollectionCardText = 876;
constexpr int kCardUpgradeCollectionKind = 3;
constexpr int kLevelsInStage = 99;

bool UpgradeKeyPressed(int key) { return g_pInput && g_pInput->IsKeyPressed(key); }

}  // namespace

CCardUpgradeDialog::CCardUpgradeDialog() = default;

CCardUpgradeDialog::~CCardUpgradeDialog() {
  // The card pictures show the owned cards: they let go of them first.
  for (CCardBitmap& card : m_aCardBitmap) card.SetCard(nullptr, 0);
  // m_apCard is declared after m_aCardBitmap, so member destruction alone would free the cards
  // before the pictures that show them.
  m_apCard.clear();
  m_anLevels.clear();
}

// The card is copied, so the caller's object may change or go away afterwards. Both vectors grow
// together, which keeps ShowPage's shared index valid.
void CCardUpgradeDialog::AddCard(CCardData* card, int levels) {
  if (card == nullptr || levels <= 0) return;
  m_apCard.push_back(std::make_unique<CCardData>(*card));
  m_anLevels.push_back(levels);
}

BOOL CCardUpgradeDialog::Create(int id, C_BaseWnd* notify, int, int) {
  if (m_bmpBackground.Create(kUpgradeBackground, 0, 0, FALSE)) m_bmpBackground.SetColorKey(0, 0, TRUE);
  m_bmpBackground.Show(TRUE);
  FitToBitmap(&m_bmpBackground);
  if (m_bmpTitle.Create(kUpgradeTitle, 0, 0, FALSE)) m_bmpTitle.SetColorKey(0, 0, TRUE);
  for (int i = 0; i < kRows; ++i) {
    m_atxtName[i].Create("Name", 104, 21, 0, 0, 0, nullptr);
    m_atxtName[i].SetTextColor(kUpgradeTextColour);
    m_atxtLevel[i].Create("Level", 120, 21, 0, 0, 0, nullptr);
    m_atxtLevel[i].SetTextColor(kUpgradeTextColour);
    m_atxtLevel[i].SetFont("Arial", 400, 13, 0);
  }
  if (g_DXSound.IsReady()) {
    m_sndPage.Init(0, &g_DXSound, notify);
    m_sndPage.SetVolumePtr(&g_docGame.m_nSoundVolume);
    m_sndPage.LoadSound(kPageSound, 0);
  }
  // Centring uses the dialog's own size, so it has to follow FitToBitmap.
  const int x = (g_rcScreen.right - g_rcScreen.left - m_nWidth) / 2;
  const int y = (g_rcScreen.bottom - g_rcScreen.top - m_nHeight) / 2;
  return CUIDialog::Create(id, notify, x, y);
}

void CCardUpgradeDialog::Layout(int x, int y) {
  CDXDialog::MoveTo(x, y, TRUE);
  m_bmpBackground.MoveTo(x, y, TRUE);
  m_bmpTitle.MoveTo(x + 111, y + 18, TRUE);
  // The row height comes from the first card picture, which is why ShowPage calls Layout last,
  // once the pictures exist. Rows fill left to right in two columns: i = 3 gives the right column
  // (x + 180) and the second line (y + h).
  const int h = m_aCardBitmap[0].GetSize().cy + 8;
  for (int i = 0; i < kRows && m_nFirst + i < GetCardCount(); ++i) {
    const int c = i % 2 ? x + 180 : x;
    const int r = y + (i / 2) * h;
    m_aCardBitmap[i].MoveTo(c + 21, r + 59, TRUE);
    m_atxtName[i].MoveTo(c + 91, r + 85, TRUE);
    m_atxtLevel[i].MoveTo(c + 86, r + 105, TRUE);
  }
}

void CCardUpgradeDialog::ShowPage() {
  if (m_sndPage.IsReady()) {
    m_sndPage.Stop(FALSE);
    m_sndPage.Play(FALSE, FALSE);
  }
  std::string prefix[3];
  for (int s = 1; s < 3; ++s) prefix[s] = LoadResString(kStagePrefixText[s]);
  for (int i = 0; i < kRows; ++i) {
    const int index = m_nFirst + i;
    // A short last page unbinds and hides its leftover rows, which may still hold cards of the
    // page before. With 8 cards the second page starts at 6, so i = 2 reaches index 8 and rows 2
    // to 5 are cleared.
    if (index >= GetCardCount()) {
      for (int j = i; j < kRows; ++j) {
        m_aCardBitmap[j].SetCard(nullptr, 0);
        m_aCardBitmap[j].Show(FALSE);
        m_atxtName[j].Show(FALSE);
        m_atxtLevel[j].Show(FALSE);
      }
      break;
    }
    CCardData& card = *m_apCard[static_cast<std::size_t>(index)];
    // Each picture is created on first use and kept for later pages; a failed creation is tried
    // again on the next page shown.
    if (!m_abCardMade[i]) m_abCardMade[i] = m_aCardBitmap[i].Create(0, this, 0, 0) != 0;
    m_aCardBitmap[i].SetCard(&card, 0);
    m_aCardBitmap[i].Show(TRUE);
    std::string level;
    if (card.GetKind() == kCardUpgradeCollectionKind) {
      level = LoadResString(kCollectionCardText);
    } else {
      const int stage = std::clamp(card.GetStage(), 0, 2);
      int oldLevel = card.GetLevel() - m_anLevels[static_cast<std::size_t>(index)];
      int oldStage = stage;
      // Levels count from 0 within a stage, so a negative old level means the card crossed into a
      // new stage. A stage 1 card at level 2 that gained 5 gives -3, which becomes stage 0, level
      // 96, and reads as 97 before the arrow and the stage 1 prefix with 3 after it.
      if (oldLevel < 0) {
        oldStage = std::max(stage - 1, 0);
        oldLevel += kLevelsInStage;
      }
      char text[160];
      std::snprintf(text, sizeof text, "%s%d-->%s%d", prefix[oldStage].c_str(), oldLevel + 1, prefix[stage].c_str(),
                    card.GetLevel() + 1);
      level = text;
    }
    m_atxtLevel[i].SetText(level.c_str());
    m_atxtName[i].SetText(card.GetName().c_str());
    m_atxtLevel[i].Show(TRUE);
    m_atxtName[i].Show(TRUE);
  }
  Layout(m_nX, m_nY);
}

void CCardUpgradeDialog::NextPage() {
  // Tested before the start moves, so no empty page appears: with 12 cards the second page has 6 +
  // 6 >= 12 and ends the dialog.
  if (m_nFirst + kRows >= GetCardCount()) {
    EndDialog(0);
    return;
  }
  m_nFirst += kRows;
  ShowPage();
}

void CCardUpgradeDialog::OnActivate() {
  C_DXDialog::OnActivate();
  // Only the page start is reset; the card list stays, so another run shows the same cards again.
  m_nFirst = 0;
  ShowPage();
}

void CCardUpgradeDialog::OnLButtonUp(UINT*, POINT*) { NextPage(); }

void CCardUpgradeDialog::ProcessMouse() {
  if (UpgradeKeyPressed(DIK_ESCAPE)) {
    EndDialog(0);
    return;
  }
  if (UpgradeKeyPressed(DIK_RETURN)) NextPage();
  CDXDialog::ProcessMouse();
}

int CCardUpgradeDialog::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_bmpBackground.Draw();
  m_bmpTitle.Draw();
  for (int i = 0; i < kRows; ++i) {
    m_aCardBitmap[i].Draw();
    m_atxtLevel[i].Draw();
    m_atxtName[i].Draw();
  }
  return 0;
}
