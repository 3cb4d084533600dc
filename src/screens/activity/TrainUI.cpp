/*
 * Runs a paid training round in two nested modal dialogs: the screen opens the payment, takes back
 * an amount or -1, and plays out a result that is already settled. DrawValues fixes the four
 * numbers at payment, and Update then drives Step through the stages, with a pause between them,
 * until the bars reach those numbers. After the last stage RunResult takes over from Step and
 * calls ApplyGain once, which changes the player's attribute. m_nAttr, m_bResult and
 * m_bGainApplied mark how far the round has come, and the input handlers and Draw read them to
 * decide what is allowed and shown. The player's data lives in g_MainNpc, so the number pictures
 * need RefreshNumbers after each change to it.
 */
#include "screens/activity/TrainUI.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/KeyCodes.h"
#include "services/BackgroundLoader.h"
#include "data/LanguageText.h"
#include "services/Board.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "engine/ImageList.h"
#include "platform/Rand.h"
#include "services/WorkSkillEffect.h"

namespace {

constexpr const char* kTrainFolder = "uidata\\pvd\\train_grid\\";
constexpr COLORREF kTrainEditColour = 0x01CCFE;
constexpr UINT kTrainIntroText = 362;
constexpr UINT kTrainSmallText = 311;
constexpr UINT kTrainRunningText = 790;
constexpr UINT kTrainLuckText = 791;
constexpr UINT kTrainClickText = 794;
constexpr int kTrainPauseMs = 1500;
constexpr int kTrainResultWaitMs = 1000;
constexpr int kTrainWinGain = 100;
// The y of the lowest segment in both columns; DrawColumn stacks upward from here.
constexpr int kTrainSegmentBase = 364;
// The same spot as m_bmpEmpty, so the chosen attribute's animation covers the empty picture.
constexpr POINT kTrainAnimAt{249, 156};
// Attribute buttons 0 to 3: reputation, intelligence, stamina, charm.
constexpr const char* kTrainAttrAnims[4] = {"ming wang.flk", "zhi li.flk", "ti li.flk", "mei li.flk"};
// Indexed by m_nAttr, so the order must stay that of the attribute buttons.
constexpr const char* kTrainRiseAnims[4] = {"mw_s.tgl", "zl_s.tgl", "tl_s.tgl", "ml_s.tgl"};
// The work skill that multiplies each attribute's gain.
constexpr int kTrainSkill[4] = {10, 34, 10, 34};

std::string TrainPath(const std::string& name) { return std::string(kTrainFolder) + name; }

// The widgets exist as members before anything is loaded into them, so the play state counts only
// for a created one.
bool TrainPlaying(C_ImageList& a) { return a.m_bCreated && a.GetPlayState() == IMAGELIST_PLAYING; }

// The right and bottom edges are exclusive, and a widget that was not created contains no point.
bool TrainInside(const C_BaseWnd& w, const POINT& p) {
  return w.m_bCreated && p.x >= w.GetX() && p.x < w.GetX() + w.m_nWidth && p.y >= w.GetY() &&
         p.y < w.GetY() + w.m_nHeight;
}

void TrainSound(C_DXSoundBuffer& sound, const char* file) {
  sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  sound.LoadSound(file, 0);
}

}  // namespace

// The payment.

int CSpendMoneyToTrain::SliderFactor(int money) { return money >= 10000 ? 76 : money / 130; }

// Negative money counts as 0, and no payment exceeds 10000, the amount DrawValues treats as a sure
// win.
int CSpendMoneyToTrain::MaxAmount() const { return std::clamp(g_MainNpc.m_nMoney, 0, 10000); }

// Only a missing frame picture makes this fail; m_bCreated then stays 0 and the caller drops the
// payment without taking money.
BOOL CSpendMoneyToTrain::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_bCreated = 0;
  m_nAmount = 0;
  m_bDragging = false;
  // Money per pixel of the 130 pixel slider, taken once here. With 5000 money it is 38. DragTo and
  // OnEditChange both convert with it, so it has to match the money the dialog opened with.
  m_nFactor = SliderFactor(g_MainNpc.m_nMoney);
  m_bmpOverlay.CreateEmpty(800, 600, 0, 0, RGB(0, 0, 0));
  m_bmpOverlay.SetAlpha(TRUE, 18);
  if (!m_bmpFrame.Create(TrainPath("dikuang.bmp").c_str(), 218, 192, FALSE)) return 0;
  m_bmpFrame.SetColorKey(0, 0, TRUE);
  m_btnStart.CreateButton(ID_START, this, 285, 308, TrainPath("spendmoney\\icon-kaishi.bmp").c_str(), FALSE);
  m_btnBack.CreateButton(ID_BACK, this, 405, 308, TrainPath("spendmoney\\icon-fanhui.bmp").c_str(), FALSE);
  m_Editor.Create(45, 12, 441, 251, ID_EDIT, this, TRUE);
  m_Editor.SetNumberOnly(TRUE);
  m_Editor.SetFont("fixedsys", 400, 12, 0);
  m_Editor.SetTextFormat(4);
  m_Editor.SetTextColor(kTrainEditColour);
  m_Editor.SetCaretColor(kTrainEditColour);
  m_Editor.SetText("0");
  m_bmpBar.Create(TrainPath("spendmoney\\xietiao.bmp").c_str(), kBarX, kKnobY, FALSE);
  m_bmpBar.SetAlpha(TRUE, 15);
  m_bmpKnob.Create(TrainPath("spendmoney\\latiao.bmp").c_str(), kBarX, kKnobY, FALSE);
  m_txtRate.Create("25%", 45, 12, 306, 281, 0, this);
  m_txtRate.SetFont("fixedsys", 400, 12, 0);
  m_txtRate.SetTextColor(kTrainEditColour);
  m_txtRate.SetAlign(5);
  SetBar(0, kBarX);
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 1;
  return 1;
}

// Shows the bar by cutting its picture to the first width pixels, while the knob is placed
// separately, so callers must pass a matching pair.
void CSpendMoneyToTrain::SetBar(int width, int knobX) {
  m_nBarWidth = width;
  if (m_bmpBar.m_bCreated) {
    const RECT src{0, 0, width, m_bmpBar.m_nHeight};
    m_bmpBar.SetSrcRect(&src, FALSE, TRUE);
  }
  m_bmpKnob.MoveTo(knobX, kKnobY, FALSE);
  AddDirtyRect(nullptr);
}

// Brings the editor and the rate text in line with m_nAmount, whichever of the two inputs changed
// it.
void CSpendMoneyToTrain::ShowAmount() {
  char text[32];
  std::snprintf(text, sizeof text, "%d", m_nAmount);
  // Writes back only on a difference. This turns a typed "007" into "7", an empty text into "0"
  // and a number above the maximum into the maximum.
  if (m_Editor.GetText() != text) m_Editor.SetText(text);
  // Starts at 25% and gains 1% for each 130 paid: 1300 shows 35%, and from 9750 on the text stays
  // at 100%. It is a display figure; DrawValues does not use it.
  std::snprintf(text, sizeof text, "%d%%", std::min(m_nAmount / 130 + 25, 100));
  m_txtRate.SetText(text);
}

// The ends are handled apart from the middle because the factor is rounded down: at 10000 money
// the last inner pixel gives 129 * 76 = 9804, and only the right end reaches the full maximum.
void CSpendMoneyToTrain::DragTo(int x) {
  const int max = MaxAmount();
  if (x <= kBarX) {
    m_nAmount = 0;
    SetBar(0, kBarX);
  } else if (x >= kBarRight) {
    m_nAmount = max;
    SetBar(135, kBarRight);
  } else {
    // With 5000 money, x = 300 gives 8 * 38 = 304. Below 130 money the factor is 0, so inner
    // positions give 0 and the right end gives all the money.
    m_nAmount = (x - kBarX) * m_nFactor;
    SetBar(x - kBarX, x);
  }
  ShowAmount();
}

// A factor of 0 (less than 130 money) leaves the bar empty for any typed amount
// below the maximum: it cannot be divided by.
void CSpendMoneyToTrain::OnEditChange() {
  const std::string text = m_Editor.GetText();
  // strtol returns the largest long for a number that does not fit, which then falls into the
  // maximum branch below.
  const long typed = text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
  const int max = MaxAmount();
  if (typed >= max) {
    m_nAmount = max;
    SetBar(130, kBarRight);
  } else if (typed <= 0) {
    m_nAmount = 0;
    SetBar(0, kBarX);
  } else {
    m_nAmount = static_cast<int>(typed);
    // The reverse of DragTo: with 5000 money a typed 1000 gives 1000 / 38 = 26, so the knob stands
    // at 318. The typed amount itself is kept, not rounded to a slider position.
    const int width = m_nFactor > 0 ? m_nAmount / m_nFactor : 0;
    SetBar(width, kBarX + width);
  }
  ShowAmount();
}

BOOL CSpendMoneyToTrain::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == MSG_EDIT_CHANGE) {
    OnEditChange();
    return TRUE;
  }
  if (*pMsg == MSG_EDIT_ENTER) {
    // Enter pays m_nAmount, which OnEditChange has already limited, rather than reading the editor
    // again.
    EndDialog(m_nAmount);
    return TRUE;
  }
  return CDXDialog::WindowProc(pMsg, pW, pL);
}

void CSpendMoneyToTrain::ProcessMouse() {
  CDXDialog::ProcessMouse();
  // The base call may have ended the dialog. During a drag the widgets get no mouse, so moving
  // across a button does not work it.
  if (m_bEndModal || m_bDragging) return;
  m_Editor.ProcessMouse();
  m_btnStart.ProcessMouse();
  m_btnBack.ProcessMouse();
}

void CSpendMoneyToTrain::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (m_Editor.IsFocus() && !m_bDragging) m_Editor.Update(pElapsedMs);
}

int CSpendMoneyToTrain::Draw() {
  if (!m_bVisible) return 0;
  m_bmpOverlay.Draw();
  m_bmpFrame.Draw();
  m_btnStart.Draw();
  m_btnBack.Draw();
  m_Editor.Draw();
  if (m_nBarWidth > 0) m_bmpBar.Draw();
  m_bmpKnob.Draw();
  m_txtRate.Draw();
  return 0;
}

void CSpendMoneyToTrain::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  // 0 is a valid payment and starts the training; -1 alone means backing out.
  if (id == ID_START) EndDialog(m_nAmount);
  else if (id == ID_BACK) EndDialog(-1);
}

void CSpendMoneyToTrain::OnLButtonDown(UINT*, POINT* pPoint) {
  if (!pPoint) return;
  const bool onEditor = TrainInside(m_Editor, *pPoint);
  // A press anywhere outside the editor and the two buttons starts a drag, not just one on the
  // knob, and the knob jumps to the pointer's x at once.
  m_bDragging = !onEditor && !TrainInside(m_btnStart, *pPoint) && !TrainInside(m_btnBack, *pPoint);
  if (!onEditor && m_Editor.IsFocus()) m_Editor.SetFocus(FALSE);
  if (m_bDragging) DragTo(pPoint->x);
}


void CSpendMoneyToTrain::OnLButtonUp(UINT*, POINT*) { m_bDragging = false; }

void CSpendMoneyToTrain::OnRButtonUp(UINT*, POINT*) { EndDialog(-1); }

void CSpendMoneyToTrain::OnMouseMove(UINT*, POINT* pPoint) {
  if (m_bDragging && pPoint) DragTo(pPoint->x);
}

void CSpendMoneyToTrain::OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  CDXDialog::OnKeyDown(pKey, pRepeat, pFlags);
  if (pKey && *pKey == DIK_ESCAPE) EndDialog(-1);
}

// The training screen.

C_Train_UI::C_Train_UI() = default;
// The loader was given pointers to m_flicAttr, so its entries must be withdrawn before these
// members are destroyed.
C_Train_UI::~C_Train_UI() { CancelLoads(); }

// Loads everything at once except the four attribute animations, which go to the background
// loader; code that uses those must check m_bCreated first.
BOOL C_Train_UI::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_bCreated = 0;
  LoadBackground(TrainPath("ditu.bmp"));
  m_bmpEmpty.Create(TrainPath("kong.bmp").c_str(), 249, 156, FALSE);
  m_bmpFrame.Create(TrainPath("kuang-1.bmp").c_str(), 228, 129, FALSE);
  m_bmpFrame.SetColorKey(0, 0, TRUE);
  m_tgaPlate.Create(0, this, 32, 77);
  m_tgaPlate.Load(TrainPath("di-ban.tgl").c_str(), FALSE);
  m_tgaPlate.MoveTo(32, 77, FALSE);
  m_tgaTalk.Create(0, this, 20, 462);
  m_tgaTalk.Load("UIData\\pvd\\comm_dialog\\duihuakuang.tgl", FALSE);
  m_tgaTalk.MoveTo(20, 462, FALSE);
  m_bmpPortrait.Create("data\\EVENT\\data\\headflc\\NUER_s.bmp", 42, 487, FALSE);
  m_txtStatus.Create(LoadResString(kTrainIntroText).c_str(), 621, 87, 135, 484, 0, this);
  m_txtStatus.SetAlign(4);
  m_txtStatus.SetTextColor(0x0E0E0E);
  m_txtStatus.SetLineSpace(5);
  m_txtSmall.Create(LoadResString(kTrainSmallText).c_str(), 76, 18, 40, 563, 0, this);
  m_txtSmall.SetFont("Arial", 400, 12, 0);
  const char* buttons[4] = {"icon-mingwang.bmp", "icon-zhilil.bmp", "icon-tili.bmp", "icon-meili.bmp"};
  // Not in index order: from top to bottom the buttons are reputation, stamina, intelligence,
  // charm. The command id stays the attribute index, and the numbers along the top follow the same
  // visual order.
  const int buttonY[4] = {164, 262, 213, 311};
  for (int i = 0; i < 4; ++i) m_btnAttr[i].CreateButton(i, this, 599, buttonY[i], TrainPath(buttons[i]).c_str(), FALSE);
  m_btnReturn.CreateButton(ID_RETURN, this, 658, 100, "uidata\\pvd\\playinfo\\playinfo\\fanhui.bmp", FALSE);
  m_btnReturn.SetColorKey(TRUE, 0, 0);
  // Reputation, intelligence, stamina, charm.
  const int numberX[4] = {303, 473, 390, 559};
  for (int i = 0; i < 4; ++i) {
    m_numAttr[i].LoadDigits(TrainPath("221.bmp"));
    m_numAttr[i].m_nWidth = 68;
    m_numAttr[i].m_nHeight = 15;
    m_numAttr[i].SetAlign(4);
    m_numAttr[i].MoveTo(numberX[i], 25, FALSE);
  }
  m_numMoney.LoadDigits(TrainPath("221.bmp"));
  m_numMoney.m_nWidth = 68;
  m_numMoney.m_nHeight = 15;
  m_numMoney.SetAlign(5);
  m_numMoney.MoveTo(626, 25, FALSE);
  m_numHp.LoadDigits(TrainPath("221.bmp"));
  m_numHp.m_nWidth = 32;
  m_numHp.m_nHeight = 15;
  m_numHp.SetAlign(5);
  m_numHp.MoveTo(737, 25, FALSE);
  // Needs the digit pictures loaded above.
  RefreshNumbers();
  for (int i = 0; i < 4; ++i) {
    m_flicAttr[i].Create(0, this, kTrainAnimAt.x, kTrainAnimAt.y);
    // Hands over the address of a member, so this screen must outlive the queued entry or cancel
    // it.
    g_BackgroundLoader.Add(&m_flicAttr[i], TrainPath(kTrainAttrAnims[i]), 0, 0);
  }
  g_BackgroundLoader.Wake();
  // Time, luck, difficulty, gold: indexed by the running stage.
  const char* reels[4] = {"shi jian.flk", "yun dao.flk", "nan du.flk", "jin qian.flk"};
  const char* labels[4] = {"time.tgl", "luck.tgl", "nan du.tgl", "gold.tgl"};
  for (int s = 0; s < 4; ++s) {
    // Time and gold share the left column, luck and difficulty the right one.
    const int reelX = s == STAGE_TIME || s == STAGE_GOLD ? 48 : 113;
    m_flicReel[s].Create(0, this, reelX, 68);
    if (m_flicReel[s].Load(TrainPath(reels[s]).c_str(), FALSE)) m_flicReel[s].MoveTo(reelX, 68, FALSE);
    m_flicReel[s].Play();
    const int labelX = s == STAGE_TIME || s == STAGE_GOLD ? 46 : 139;
    m_tgaLabel[s].Create(0, this, labelX, 330);
    m_tgaLabel[s].Load(TrainPath(labels[s]).c_str(), FALSE);
    m_tgaLabel[s].MoveTo(labelX, 330, FALSE);
    // The first label of each column starts visible; EndStage swaps in its partner when that one's
    // turn comes.
    m_tgaLabel[s].Show(s == STAGE_TIME || s == STAGE_DIFFICULTY);
  }
  m_bmpGroove.Create(TrainPath("cao.bmp").c_str(), 84, 132, FALSE);
  m_bmpGroove.SetColorKey(0, 0, TRUE);
  // The same picture without a colour key; DrawColumn lays it beneath the keyed one.
  m_bmpCleanGroove.Create(TrainPath("cao.bmp").c_str(), 84, 132, FALSE);
  const char* segments[4] = {"hong xue.bmp", "qian lan xue.bmp", "lan xue.bmp", "qian hong xue.bmp"};
  for (int s = 0; s < 4; ++s) m_bmpSegment[s].Create(TrainPath(segments[s]).c_str(), 0, 0, FALSE);
  m_bmpOverlay.CreateEmpty(800, 600, 0, 0, RGB(0, 0, 0));
  m_bmpOverlay.SetAlpha(TRUE, 15);
  m_bmpOverlay.Show(FALSE);
  TrainSound(m_sndRise, "sound\\Jtyyxcs01.Wav");
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 1;
  return 1;
}

// Call this after every change to the player's money or attributes, as StartTraining and ApplyGain
// do.
void C_Train_UI::RefreshNumbers() {
  m_numAttr[0].SetNumber(g_MainNpc.m_nReputation);
  m_numAttr[1].SetNumber(g_MainNpc.m_nIntelligence);
  m_numAttr[2].SetNumber(g_MainNpc.m_nStamina);
  m_numAttr[3].SetNumber(g_MainNpc.m_nCharm);
  m_numMoney.SetNumber(g_MainNpc.m_nMoney);
  m_numHp.SetNumber(g_MainNpc.GetCurHP());
}

int C_Train_UI::DoModal() {
  for (C_DXFlic& f : m_flicAttr) {
    // An animation still waiting in the loader is passed over here; StartTraining places it if it
    // is chosen.
    if (!f.m_bCreated) continue;
    f.MoveTo(kTrainAnimAt.x, kTrainAnimAt.y, FALSE);
    f.Pause();
  }
  C_DXDialog::DoModal();
  CancelLoads();
  return 0;
}

// Can run several times for one screen, from End, DoModal and the destructor. The loader is paused
// while the entries are taken out and woken again afterwards.
void C_Train_UI::CancelLoads() {
  g_BackgroundLoader.Pause();
  for (C_DXFlic& f : m_flicAttr) g_BackgroundLoader.Cancel(&f);
  g_BackgroundLoader.Wake();
}

void C_Train_UI::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id == ID_RETURN) {
    End();
    return;
  }
  // m_nAttr is not reset after a round, so one screen gives one training and later attribute
  // commands are ignored.
  if (id < 0 || id > 3 || m_nAttr >= 0) return;
  AddDirtyRect(nullptr);
  CSpendMoneyToTrain pay;
  if (!pay.Create(0, this, 0, 0)) return;
  const int amount = pay.DoModal();
  if (amount < 0) return;
  StartTraining(id, amount);
}

// Each rand() call has its own statement, which fixes their order. Time and difficulty lie in 1 to
// 33, and gold in 0 to 40 for the amounts the payment allows.
C_Train_UI::Draws C_Train_UI::DrawValues(int amount) {
  Draws d{};
  d.gold = amount / 250;
  d.time = plat::rand() % 33 + 1;
  d.difficulty = plat::rand() % 33 + 1;
  const int sign = plat::rand() % 2 ? -1 : 1;
  // Luck counts on the difficulty's side, so a positive one makes winning harder. Difficulty 20
  // gives luck 11 or -9, a total of 31 or 11 to reach; with difficulty 2 or 3 the negative sign
  // gives exactly 0.
  d.luck = sign * (d.difficulty / 2) + 1;
  // The full payment has gold 40. With difficulty 33, luck 17 and time 5, 5 is below 50 - 40, so
  // time becomes 11 and 11 + 40 = 51 beats 50. A time that already wins is left alone.
  if (amount == 10000 && d.time < d.difficulty + d.luck - d.gold) d.time = d.difficulty + d.luck - d.gold + 1;
  return d;
}

void C_Train_UI::StartTraining(int id, int amount) {
  // OnRButtonUp looks at this state too, so disabling the button also affects the right click.
  m_btnReturn.Enable(FALSE);
  m_txtStatus.SetText(LoadResString(kTrainRunningText).c_str());
  const Draws d = DrawValues(amount);
  m_nTime = d.time;
  m_nGold = d.gold;
  m_nDifficulty = d.difficulty;
  m_nLuck = d.luck;
  // The money goes before the bars start, and RefreshNumbers follows so that the new sum shows
  // while they run.
  g_MainNpc.AddMoney(-amount);
  RefreshNumbers();
  m_nAttr = id >= 0 && id <= 3 ? id : 0;
  C_DXFlic& anim = m_flicAttr[m_nAttr];
  // The player may pay before the loader has got to this animation, so it is waited for.
  if (!anim.m_bCreated) g_BackgroundLoader.WaitForWindow(&anim);
  if (anim.m_bCreated) {
    anim.MoveTo(kTrainAnimAt.x, kTrainAnimAt.y, FALSE);
    anim.SetPlayFlags(IMAGELIST_LOOP);
    anim.Play();
  }
  std::fill(std::begin(m_anBar), std::end(m_anBar), 0);
  m_nStage = STAGE_TIME;
  m_nShownStage = STAGE_TIME;
  m_nStepMs = m_nPauseMs = 0;
  m_bDown = false;
  m_nTurns = 0;
  AddDirtyRect(nullptr);
}

// Before a payment only the base update runs; once the result is out, the stage timing below is no
// longer reached.
void C_Train_UI::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  const int elapsed = pElapsedMs ? *pElapsedMs : 0;
  if (m_nAttr < 0) return;
  if (m_bResult) {
    // Stops being called once the gain is applied, which keeps the attribute from being raised
    // again on each update.
    if (!m_bGainApplied) RunResult(elapsed);
    if (TrainPlaying(m_tgaRise)) m_tgaRise.Update(pElapsedMs);
    return;
  }
  C_DXFlic& anim = m_flicAttr[m_nAttr];
  // The bars stand still until the chosen animation exists.
  if (!anim.m_bCreated) {
    g_BackgroundLoader.WaitForWindow(&anim);
    return;
  }
  anim.Update(pElapsedMs);
  for (C_DXFlic& reel : m_flicReel)
    if (TrainPlaying(reel)) reel.Update(pElapsedMs);
  if (m_nPauseMs > 0) {
    m_nPauseMs -= elapsed;
    if (m_nPauseMs > 0) return;
    m_nPauseMs = 0;
    // Until the pause is over m_nShownStage stays on the finished stage, so its label and its
    // stopped reel remain on view while m_nStage already names the next one.
    m_nShownStage = m_nStage;
    AddDirtyRect(nullptr);
  }
  m_nStepMs += elapsed;
  // Time and difficulty move every 50 ms, gold and luck every 100 ms. At most one step is made per
  // update and surplus time is dropped, so a slow frame delays the bars instead of making them
  // jump.
  const int stepMs = m_nStage == STAGE_TIME || m_nStage == STAGE_DIFFICULTY ? 50 : 100;
  if (m_nStepMs < stepMs) return;
  m_nStepMs = 0;
  Step();
}

// next must be one of the four stages, since it indexes the labels. STAGE_DONE has none, which is
// why the luck stage finishes inside Step instead of calling this.
void C_Train_UI::EndStage(int next) {
  m_flicReel[m_nStage].SetFrame(0);
  m_flicReel[m_nStage].Pause();
  m_nStage = next;
  m_nPauseMs = kTrainPauseMs;
  const bool left = next == STAGE_TIME || next == STAGE_GOLD;
  m_tgaLabel[next].Show(TRUE);
  // Hides the other label of the same column: gold replaces time, luck replaces difficulty.
  m_tgaLabel[left ? (next == STAGE_TIME ? STAGE_GOLD : STAGE_TIME) : (next == STAGE_LUCK ? STAGE_DIFFICULTY : STAGE_LUCK)]
      .Show(FALSE);
}

// The time bar swings with shrinking steps and settles on the time value after five turns.
void C_Train_UI::StepTime() {
  int& bar = m_anBar[STAGE_TIME];
  // The step is 6 at first and one less after each turn, down to 1.
  const int move = std::max(1, 6 - m_nTurns);
  bar += m_bDown ? -move : move;
  if (m_nTurns >= 5 && (m_bDown ? bar <= m_nTime : bar >= m_nTime)) bar = m_nTime;
  // The upper turning points are just past time + 25, + 15 and + 5, at turns 0, 2 and 4. With time
  // 10 the bar climbs by 6 to 36, falls, climbs by 4 to 29, falls, climbs by 2 to 17, then sinks
  // by 1 to 10 and stops. With a high time the first swing is cut at kMaxSegments.
  if (!m_bDown && (bar > m_nTime + 25 - 5 * m_nTurns || bar >= kMaxSegments) && !(m_nTurns >= 5 && bar == m_nTime)) {
    bar = std::min(bar, kMaxSegments);
    m_bDown = true;
    ++m_nTurns;
  } else if (m_bDown && bar <= 0) {
    // The low point is 1, so the bar does not vanish between swings.
    bar = 1;
    m_bDown = false;
    ++m_nTurns;
  }
  if (m_nTurns >= 5 && (bar == m_nTime || bar >= kMaxSegments)) EndStage(STAGE_DIFFICULTY);
}

void C_Train_UI::Step() {
  AddDirtyRect(nullptr);
  switch (m_nStage) {
    case STAGE_TIME:
      StepTime();
      break;
    case STAGE_DIFFICULTY:
      if (m_anBar[STAGE_DIFFICULTY] < m_nDifficulty) ++m_anBar[STAGE_DIFFICULTY];
      // Tested after the increment, so the last segment and the end of the stage fall in the same
      // step. In the gold stage below, a payment under 250 has gold 0 and ends at its first step.
      if (m_anBar[STAGE_DIFFICULTY] >= m_nDifficulty) EndStage(STAGE_GOLD);
      break;
    case STAGE_GOLD:
      if (m_anBar[STAGE_GOLD] < m_nGold) ++m_anBar[STAGE_GOLD];
      if (m_anBar[STAGE_GOLD] >= m_nGold) EndStage(STAGE_LUCK);
      break;
    case STAGE_LUCK: {
      int& counter = m_anBar[STAGE_LUCK];
      // Runs downward for negative luck, which Draw shows as the difficulty column shrinking. Luck
      // 0 matches at once and goes straight to the result.
      if (counter != m_nLuck) counter += m_nLuck > 0 ? 1 : -1;
      if (counter != m_nLuck) break;
      m_flicReel[STAGE_LUCK].SetFrame(0);
      m_flicReel[STAGE_LUCK].Pause();
      m_nStage = m_nShownStage = STAGE_DONE;
      // From the next update on RunResult has control; its phase and clock are reset together with
      // this flag.
      m_bResult = true;
      m_nResultPhase = 0;
      m_nResultMs = 0;
      const bool win = IsWin();
      m_tgaResult.Create(0, this, 298, 159);
      m_tgaResult.Load(TrainPath(win ? "win.tgl" : "lose.tgl").c_str(), FALSE);
      m_tgaResult.MoveTo(298, 159, FALSE);
      TrainSound(m_sndResult, win ? "sound\\xunlian01.wav" : "sound\\xunlian02.wav");
      m_sndResult.Play(FALSE, FALSE);
      if (m_nLuck > 0) m_txtStatus.SetText(LoadResString(kTrainLuckText).c_str());
      break;
    }
    default:
      break;
  }
}

// Waits, plays the attribute's rise animation once, then applies the gain; a rise
// animation that does not load is passed over.
void C_Train_UI::RunResult(int elapsed) {
  if (m_nResultPhase == 0) {
    m_nResultMs += elapsed;
    if (m_nResultMs < kTrainResultWaitMs) return;
    m_bmpOverlay.Show(TRUE);
    m_tgaRise.Create(0, this, 269, 76);
    if (m_tgaRise.Load((std::string("uidata\\pvd\\property_ani\\") + kTrainRiseAnims[m_nAttr]).c_str(), FALSE)) {
      m_tgaRise.MoveTo(269, 76, FALSE);
      // Played without the loop flag because the next phase waits for the animation to stop; a
      // looping one would hold back ApplyGain.
      m_tgaRise.SetPlayFlags(0);
      m_tgaRise.SetFrame(0);
      m_tgaRise.Play();
      m_sndRise.Play(FALSE, FALSE);
    }
    m_nResultPhase = 1;
    AddDirtyRect(nullptr);
    return;
  }
  // A failed load leaves nothing playing, so the gain follows at the next update.
  if (TrainPlaying(m_tgaRise)) return;
  ApplyGain();
}

void C_Train_UI::ApplyGain() {
  const bool win = IsWin();
  // A lost round gives 5 to 9, a single digit, which the digit code below relies on.
  m_nGain = win ? kTrainWinGain : plat::rand() % 5 + 5;
  // Taken before the skill multiplies m_nGain. At most three digits are made, as many as
  // m_bmpDigits holds.
  m_anGainDigits = win ? std::vector<int>{1, 0, 0} : std::vector<int>{m_nGain};
  for (std::size_t i = 0; i < m_anGainDigits.size(); ++i) {
    C_DXBitmap& digit = m_bmpDigits[i];
    digit.Create(TrainPath("shu.bmp").c_str(), 0, 0, FALSE);
    digit.SetColorKey(0, 0, TRUE);
    const int w = digit.m_nWidth / 10;
    // The strip holds ten equal cells, 0 to 9: a 7 uses the pixels from 7 * w up to 8 * w.
    const RECT cell{m_anGainDigits[i] * w, 0, (m_anGainDigits[i] + 1) * w, digit.m_nHeight};
    // The cell is drawn where the digit goes, not where it lies in the strip: drawn
    // at its strip offset, the win's "1" would lie under its first "0".
    digit.SetSrcRect(&cell, FALSE, TRUE);
    const int x = win ? 365 + static_cast<int>(i) * w : 395;
    digit.MoveTo(x, 370, FALSE);
  }
  int value = 0;
  const int skill = kTrainSkill[m_nAttr];
  if (g_MainNpc.GetWorkSkillValue(skill, &value)) {
    // A skill value of 2 turns a win's 100 into 200 added to the attribute, while the pictures
    // still show 100.
    m_nGain *= value;
    ShowWorkSkillEffect(skill, &value, g_MainNpc.GetIndex(), false, true);
  }
  switch (m_nAttr) {
    case 0: g_MainNpc.AddReputation(m_nGain); break;
    case 1: g_MainNpc.AddIntelligence(m_nGain); break;
    case 2: g_MainNpc.AddStamina(m_nGain); break;
    default: g_MainNpc.AddCharm(m_nGain); break;
  }
  RefreshNumbers();
  // Ends the RunResult calls, lets Draw show the digits and lets either mouse button close the
  // screen.
  m_bGainApplied = true;
  AddDirtyRect(nullptr);
}

void C_Train_UI::End() {
  // Several inputs can ask to close; the first one wins and the rest do nothing.
  if (m_bEndModal) return;
  CancelLoads();
  EndDialog(0);
}

void C_Train_UI::ProcessMouse() {
  CDXDialog::ProcessMouse();
  // Escape is polled here and does not depend on the stage, unlike the right button, which waits
  // for the gain once a training runs.
  if (!m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) {
    if (g_pMainProc) g_pMainProc->UpdateStatus();
    End();
    return;
  }
  if (m_bEndModal) return;
  m_btnReturn.ProcessMouse();
  // After a payment the attribute buttons get no more mouse input.
  if (m_nAttr < 0)
    for (C_DXButton& b : m_btnAttr) b.ProcessMouse();
}

void C_Train_UI::OnLButtonUp(UINT*, POINT*) {
  // The first release only replaces the introduction text. Later ones do nothing until the gain is
  // applied, and then close the screen.
  if (m_bIntro) {
    m_bIntro = false;
    m_txtStatus.SetText(LoadResString(kTrainClickText).c_str());
    return;
  }
  if (m_bGainApplied) {
    if (g_pMainProc) g_pMainProc->UpdateStatus();
    End();
  }
}

void C_Train_UI::OnRButtonUp(UINT*, POINT*) {
  // Before a training the right button acts as the return button and respects its disabled state.
  if (m_nAttr < 0) {
    if (m_btnReturn.GetState() != C_DXButton::STATE_DISABLED) End();
    return;
  }
  if (m_bGainApplied) {
    if (g_pMainProc) g_pMainProc->UpdateStatus();
    End();
  }
}

void C_Train_UI::DrawColumn(C_DXBitmap& groove, int x, C_DXBitmap& lower, int lowerCount, C_DXBitmap* upper,
                            int upperCount) {
  m_bmpCleanGroove.MoveTo(groove.GetX(), groove.GetY(), FALSE);
  m_bmpCleanGroove.Draw();
  groove.Draw();
  // A picture without height would otherwise stack all segments on one spot.
  const int h = std::max(1, lower.m_nHeight);
  int n = 0;
  const auto put = [&](C_DXBitmap& seg, int count) {
    // n runs on from the lower part to the upper one, so the second colour starts where the first
    // ends and both share the limit of 44. Time 30 with gold 40 shows 30 and 14. The limit affects
    // the picture, not IsWin.
    for (int i = 0; i < count && n < kMaxSegments; ++i, ++n) {
      seg.MoveTo(x, kTrainSegmentBase - n * h, FALSE);
      seg.Draw();
    }
  };
  put(lower, lowerCount);
  if (upper) put(*upper, upperCount);
}

int C_Train_UI::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_tgaPlate.Draw();
  m_bmpEmpty.Draw();
  if (m_nAttr >= 0 && m_flicAttr[m_nAttr].m_bCreated) m_flicAttr[m_nAttr].Draw();
  m_bmpFrame.Draw();
  for (C_DXButton& b : m_btnAttr) b.Draw();
  m_btnReturn.Draw();
  for (CAniBitmapNumber& n : m_numAttr) n.Draw();
  m_numMoney.Draw();
  m_numHp.Draw();
  const int h = std::max(1, m_bmpSegment[STAGE_TIME].m_nHeight);
  // Left: time then gold; right: difficulty then positive luck, or difficulty + luck.
  const int leftCount = m_anBar[STAGE_TIME] + m_anBar[STAGE_GOLD];
  const int luck = m_anBar[STAGE_LUCK];
  const int rightCount = luck > 0 ? m_anBar[STAGE_DIFFICULTY] + luck : m_anBar[STAGE_DIFFICULTY] + luck;
  m_bmpGroove.MoveTo(84, 132, FALSE);
  DrawColumn(m_bmpGroove, 98, m_bmpSegment[STAGE_TIME], m_anBar[STAGE_TIME], &m_bmpSegment[STAGE_GOLD],
             m_anBar[STAGE_GOLD]);
  m_bmpGroove.MoveTo(150, 132, FALSE);
  // Positive luck is stacked on the difficulty in its own colour; zero or negative luck is taken
  // off it instead, so difficulty 20 with luck -9 shows 11 segments.
  if (luck > 0)
    DrawColumn(m_bmpGroove, 164, m_bmpSegment[STAGE_DIFFICULTY], m_anBar[STAGE_DIFFICULTY], &m_bmpSegment[STAGE_LUCK],
               luck);
  else
    DrawColumn(m_bmpGroove, 164, m_bmpSegment[STAGE_DIFFICULTY], std::max(0, rightCount), nullptr, 0);
  if (m_nShownStage >= 0 && m_nShownStage < STAGE_DONE) {
    const bool left = m_nShownStage == STAGE_TIME || m_nShownStage == STAGE_GOLD;
    // The label rides on top of its column, one segment height up for each segment after the
    // first. The lower limit of 1 keeps it at its rest position of 330 while the column is empty.
    const int n = std::clamp(left ? leftCount : rightCount, 1, kMaxSegments);
    C_DXTGA& label = m_tgaLabel[m_nShownStage];
    label.MoveTo(left ? 46 : 139, 330 - (n - 1) * h, FALSE);
    label.Draw();
    m_flicReel[m_nShownStage].Draw();
  } else if (m_nShownStage < 0) {
    m_tgaLabel[STAGE_TIME].Draw();
    m_tgaLabel[STAGE_DIFFICULTY].Draw();
  }
  m_tgaTalk.Draw();
  m_bmpPortrait.Draw();
  m_txtStatus.Draw();
  m_txtSmall.Draw();
  // The order matters: the overlay darkens the win or lose picture and all below it, while the
  // rise animation and the digits are drawn over it at full brightness.
  if (m_bResult) {
    m_tgaResult.Draw();
    if (m_bmpOverlay.m_bVisible) m_bmpOverlay.Draw();
    if (m_tgaRise.m_bCreated) m_tgaRise.Draw();
    if (m_bGainApplied)
      for (std::size_t i = 0; i < m_anGainDigits.size(); ++i) m_bmpDigits[i].Draw();
  }
  return 0;
}
