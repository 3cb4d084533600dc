/*
 * Slides two card snapshots together and then reveals the resulting card, using two nested modal
 * dialogs. SetCards or SetCard prepares the pictures, Create loads the animations, and DoModal
 * runs the loop, in which Update advances a progress counter in timed steps and Draw paints
 * whatever positions it left. When the slide is over, the mixing dialog hides itself and runs the
 * reveal from inside its own Update, so its own run ends after the reveal has closed. Both dialogs
 * write to one shared log.
 */
#include "screens/character/cards/MixCard.h"

#include "services/BeginData.h"
#include "data/LanguageText.h"
#include "data/CardData.h"
#include "data/GameDoc.h"
#include "data/TextFormat.h"
#include "engine/CallLog.h"
#include "engine/DXSound.h"
#include "engine/DialogList.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"

namespace {

// Mixing: where the two animations start, and the snapshots inside them.
constexpr POINT kAnimationA{120, 215};
constexpr POINT kAnimationB{571, 215};
constexpr POINT kSnapshotA{140, 235};
constexpr POINT kSnapshotB{591, 235};
// The snapshots start at the animation corner plus this inset (120 + 20 = 140, 215 + 20 = 235).
// Change the positions together, or the pictures jump at the first step.
constexpr POINT kInside{20, 20};
// The progress after which the two cards have met.
constexpr int kMeetProgress = 240;
constexpr int kShadeLevel = 15;

// Appearance.
constexpr POINT kAppearAt{347, 211};
constexpr POINT kPlateAt{325, 300};
constexpr int kShownProgress = 80;
constexpr COLORREF kCaptionColour = 0x00FFFF;
constexpr int kCaptionAlign = 5;  // centred both ways

constexpr UINT kTextNew = 666, kTextMixed = 665, kTextCollection = 745;

int ScreenWidth() { return g_rcScreen.right - g_rcScreen.left; }
int ScreenHeight() { return g_rcScreen.bottom - g_rcScreen.top; }

// A dim layer over everything below the dialog.
void DrawShade(C_DXBitmap& shade) {
  if (g_lpDD && g_lpDD->GetBackBuffer()) shade.DrawAlpha(g_lpDD->GetBackDesc(), kShadeLevel);
}

// Whether an animation runs a step at this update: the elapsed time is gathered and
// one 25 ms step taken at most per frame.
bool TakeStep(int& timer, const int* pElapsedMs, int stepMs) {
  timer += pElapsedMs ? *pElapsedMs : 0;
  if (timer <= stepMs) return false;
  // One step is subtracted and the surplus kept: a 60 ms frame leaves 35, so the next update steps
  // again however short it is.
  timer -= stepMs;
  return true;
}

bool FramesCanRun() { return g_DialogList.m_pfnIdle != nullptr; }

}  // namespace

std::vector<std::string>& CardScreenLog() {
  static std::vector<std::string> log;
  return log;
}

// ---- C_MixCard_UI ----

C_MixCard_UI::C_MixCard_UI() = default;
C_MixCard_UI::~C_MixCard_UI() = default;

BOOL C_MixCard_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  // Stays 0 until the animations are loaded, so a failed base Create leaves the dialog marked as
  // not created.
  m_bCreated = 0;
  if (!CUIDialog::Create(id, notify, x, y)) return 0;
  // As the top screen it takes a click anywhere.
  SetSize(ScreenWidth(), ScreenHeight());
  m_bmpShade.CreateEmpty(ScreenWidth(), ScreenHeight(), 0, 0, RGB(0, 0, 0));
  m_aniA.Load(kAnimation, FALSE);
  m_aniB.Load(kAnimation, TRUE);
  m_aniA.MoveTo(kAnimationA.x, kAnimationA.y, FALSE);
  m_aniB.MoveTo(kAnimationB.x, kAnimationB.y, FALSE);
  for (C_DXTGA* a : {&m_aniA, &m_aniB}) {
    a->SetPlayFlags(IMAGELIST_LOOP);
    a->Play();
    // Runs the animation at three fifths of its delay. The division truncates first: 100 becomes
    // 60, but 42 becomes 24.
    a->SetFrameDelay(a->GetFrameDelay() / 5 * 3);
  }
  m_bCreated = 1;
  return 1;
}

int C_MixCard_UI::SetCards(CCardCalcData* cardA, CCardCalcData* cardB, CCardCalcData* result) {
  if (!cardA || !cardB || !result) return 0;
  m_pCardA = cardA;
  m_pCardB = cardB;
  m_pResult = result;
  SIZE size{0, 0};
  {
    // The picture window lives for this block alone. It is drawn once into the snapshot surface,
    // which can then be moved and blended without it.
    CCardBitmap picture;
    picture.Create(0, this, 0, 0);
    picture.SetCard(cardA, 0);
    size = picture.GetSize();
    m_bmpA.CreateEmpty(size.cx, size.cy, kSnapshotA.x, kSnapshotA.y, RGB(0, 0, 0));
    if (LPDIRECTDRAWSURFACE7 surface = m_bmpA.GetSurface()) picture.DrawAt(surface, 0, 0);
  }
  {
    CCardBitmap picture;
    picture.Create(0, this, 0, 0);
    picture.SetCard(cardB, 0);
    // The first picture's size serves here too, so both snapshots have equal dimensions.
    m_bmpB.CreateEmpty(size.cx, size.cy, kSnapshotB.x, kSnapshotB.y, RGB(0, 0, 0));
    if (LPDIRECTDRAWSURFACE7 surface = m_bmpB.GetSurface()) picture.DrawAt(surface, 0, 0);
  }
  return 1;
}

int C_MixCard_UI::DoModal() {
  if (!m_pCardA || !m_pCardB || !m_pResult) return 0;
  RecordCall(CardScreenLog(), "mix:" + std::to_string(m_pResult->GetCardIndex()));
  if (!FramesCanRun()) return 0;
  return C_DXDialog::DoModal();
}

void C_MixCard_UI::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  if (!TakeStep(m_nStepTimer, pElapsedMs, kStepMs)) return;
  CDXDialog::Update(pElapsedMs);
  // Hidden animations mean the cards have already met; without this test the reveal could be
  // started again.
  if (!m_aniA.IsVisible() || !m_aniB.IsVisible()) return;
  m_aniA.Update(pElapsedMs);
  m_aniB.Update(pElapsedMs);
  const int p = m_nProgress;
  m_nProgress = p + p / 40 + 1;
  // Speed grows with progress: below 40 a step adds 1 to the progress and moves each side 6
  // pixels, from 40 on it adds 2 and moves 12.
  const int d = 6 * (p / 40) + 6;
  // Crossing ends the slide as well as the progress limit. From 120 and 571 the gap of 451 closes
  // by 12 a step, so after 38 steps A is at 348 and B at 343, and the next step goes on to the
  // reveal.
  if (m_nProgress <= kMeetProgress && m_aniA.GetX() <= m_aniB.GetX()) {
    m_aniA.MoveTo(m_aniA.GetX() + d, m_aniA.GetY(), TRUE);
    m_aniB.MoveTo(m_aniB.GetX() - d, m_aniB.GetY(), TRUE);
    m_bmpA.MoveTo(m_aniA.GetX() + kInside.x, m_aniA.GetY() + kInside.y, TRUE);
    m_bmpB.MoveTo(m_aniB.GetX() + kInside.x, m_aniB.GetY() + kInside.y, TRUE);
    return;
  }
  m_aniA.Show(FALSE);
  m_aniB.Show(FALSE);
  m_bmpA.Show(FALSE);
  m_bmpB.Show(FALSE);
  // Hidden while the nested loop runs, so that Update and Draw of this dialog return early and its
  // shade is not laid over the screen twice.
  Show(FALSE);
  {
    C_CardAppear_UI appear;
    appear.SetCard(m_pResult, 1);
    appear.Create(0, this, 0, 0);
    appear.DoModal();
  }
  EndDialog(0);
  Show(TRUE);
}

int C_MixCard_UI::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  DrawShade(m_bmpShade);
  // The blend level drops by one per 16 of progress: 30 at the start, 28 at progress 32.
  const int level = 30 - m_nProgress / 16;
  const bool toBack = g_lpDD && g_lpDD->GetBackBuffer();
  m_aniA.Draw();
  if (toBack && m_bmpA.IsVisible()) m_bmpA.DrawAlpha(g_lpDD->GetBackDesc(), level);
  m_aniB.Draw();
  if (toBack && m_bmpB.IsVisible()) m_bmpB.DrawAlpha(g_lpDD->GetBackDesc(), level);
  return 0;
}

void C_MixCard_UI::OnLButtonUp(UINT*, POINT*) {
  if (m_nProgress > kClickProgress) EndDialog(0);
}

// ---- C_CardAppear_UI ----

C_CardAppear_UI::C_CardAppear_UI() = default;
C_CardAppear_UI::~C_CardAppear_UI() = default;

int C_CardAppear_UI::SetCard(CCardCalcData* card, int mode) {
  if (!card) return 0;
  m_pCard = card;
  m_Card.Create(0, this, 0, 0);
  m_Card.SetCard(card, 0);
  m_Card.Show(FALSE);

  m_aniPlate.C_BaseWnd::Create(0, this, kPlateAt.x, kPlateAt.y);
  m_aniPlate.Load(kNamePlate, FALSE);
  // The plate is loaded before this so that the caption can take its size and position; the
  // centred text then sits in the middle of the plate.
  const SIZE plate = m_aniPlate.GetSize();
  m_txtName.Create("", plate.cx, plate.cy, kPlateAt.x, kPlateAt.y, 0, nullptr);
  m_txtName.SetFont("Arial", 400, 12, 0);
  m_txtName.SetTextColor(kCaptionColour);
  m_txtName.SetAlign(kCaptionAlign);
  std::string text;
  // A kind 3 card at level 0 gets the collection text whatever the mode. For other cards a mode
  // besides 0 and 1 leaves the caption empty.
  if (card->GetKind() == 3 && card->GetLevel() == 0)
    text = LoadResString(kTextCollection);
  else if (mode == 0 || mode == 1)
    text = FormatResText(LoadResString(mode == 0 ? kTextNew : kTextMixed), {card->GetName()});
  m_txtName.SetText(text.c_str());
  m_aniPlate.Show(FALSE);
  m_txtName.Show(FALSE);
  return 1;
}

BOOL C_CardAppear_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_bCreated = 0;
  if (!CUIDialog::Create(id, notify, x, y)) return 0;
  SetSize(ScreenWidth(), ScreenHeight());
  m_bmpShade.CreateEmpty(ScreenWidth(), ScreenHeight(), 0, 0, RGB(0, 0, 0));
  m_ani.Load(kAnimation, FALSE);
  m_ani.MoveTo(kAppearAt.x, kAppearAt.y, FALSE);
  m_ani.SetPlayFlags(0);
  m_ani.Play();
  m_ani.SetFrameDelay(m_ani.GetFrameDelay() / 5 * 2);
  m_bCreated = 1;
  return 1;
}

int C_CardAppear_UI::DoModal() {
  if (!m_pCard) return 0;
  RecordCall(CardScreenLog(), "appear:" + std::to_string(m_pCard->GetCardIndex()));
  // SetCard has hidden the picture by now, so this asks whether it is ready, not whether it is
  // visible.
  if (!m_Card.IsShown()) return 0;
  // The shared one-shot effect sound.
  if (C_DXSoundBuffer* sound = g_pSoundYzdjgw) {
    sound->LoadSound(kSound, 0);
    sound->SetVolumePtr(&g_docGame.m_nSoundVolume);
    sound->Play(FALSE, FALSE);
  }
  if (!FramesCanRun()) return 0;
  return C_DXDialog::DoModal();
}

void C_CardAppear_UI::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  if (!TakeStep(m_nStepTimer, pElapsedMs, kStepMs)) return;
  CDXDialog::Update(pElapsedMs);
  if (!m_ani.IsVisible() && !m_Card.IsVisible()) return;
  m_ani.Update(pElapsedMs);
  m_nProgress += 4;
  // An animation that was not created counts as finished, so the card still appears after the
  // minimum rise.
  const bool playing = m_ani.GetPlayState() == IMAGELIST_PLAYING && m_ani.m_bCreated;
  if (m_nProgress <= kShownProgress || playing) {
    const int oldY = m_ani.GetY();
    m_ani.MoveTo(m_ani.GetX(), oldY - 2, TRUE);
    // The picture rises with the animation while still hidden, so it is in place when shown.
    m_Card.MoveTo(m_ani.GetX() + 20, oldY + 19, TRUE);
    return;
  }
  if (!m_Card.IsVisible()) m_Card.Show(TRUE);
  if (m_ani.IsVisible()) m_ani.Show(FALSE);
  if (!m_aniPlate.IsVisible()) m_aniPlate.Show(TRUE);
  if (!m_txtName.IsVisible()) m_txtName.Show(TRUE);
  // Once the card is shown a step counts 44 instead of 4. If the animation is over by step 21,
  // progress goes from 84 to 124 there and passes 1600 after 34 more steps, which is when input
  // starts to count.
  m_nProgress += 40;
}

int C_CardAppear_UI::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  DrawShade(m_bmpShade);
  m_ani.Draw();
  m_Card.Draw();
  m_aniPlate.Draw();
  m_txtName.Draw();
  return 0;
}

void C_CardAppear_UI::OnKeyDown(UINT*, UINT*, UINT*) {
  if (m_nProgress > kInputProgress) EndDialog(0);
}

void C_CardAppear_UI::OnLButtonUp(UINT*, POINT*) {
  if (m_nProgress > kInputProgress) EndDialog(0);
}
