/*
 * Shows a game's outcome step by step and then hands the changes to the player. m_nStep drives it:
 * 0 before the run, 1 while the result animation shows, 2 while the rows stand. Clicks and keys
 * all lead to NextStep, which the subclasses replace to use their own pictures. Callers use
 * Create, then SetResult and AddChange, then DoModal. The rows are built from m_apChanges on entry
 * to step 2, and Finish passes the same list to g_MainNpc once the wait kept by Update has run
 * out.
 */
#include "games/timed/EndGame.h"

#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "data/PlayerCommand.h"
#include "games/timed/SGameBase.h"
#include "platform/KeyCodes.h"

namespace {

constexpr const char* kEndGameFolder = "Data\\event\\SGame\\g\\";
constexpr int kShadeLevel = 15;
constexpr int kRowStep = 50;
// Rows of the base screen: animation at x 180, amount at x 480, from y 260.
constexpr int kRowX = 180, kNumberX = 480, kFirstRowY = 260;
// Rows of the coin and sea screens: picture at x 280 (10 above the row), from y 270.
constexpr int kPictureRowX = 280, kFirstPictureRowY = 270, kPictureRaise = 10;
constexpr int kResultRaise = 20;

// The row animation and the attribute animation of each change type.
struct ChangeArt {
  // Null when the type has no row animation; the base screen then shows just the amount in that
  // row.
  const char* rowAnimation;
  // 0 when the type has no attribute animation, in which case AddChange queues none.
  unsigned animationKind;
};
ChangeArt ArtOf(int type) {
  switch (type) {
    case PARAM_REPUTATION:
      return {"V_MING.FLC", PROPERTY_ANI_REPUTATION};
    case PARAM_INTELLIGENCE:
      return {"V_ZHI.FLC", PROPERTY_ANI_INTELLIGENCE};
    case PARAM_STAMINA:
      return {"V_TI.FLC", PROPERTY_ANI_STAMINA};
    case PARAM_CHARM:
      return {"V_MEI.FLC", PROPERTY_ANI_CHARM};
    case PARAM_MONEY:
      return {"V_JIN.FLC", PROPERTY_ANI_MONEY};
    case CEndGame::CHANGE_BADGES:
      return {"YINXIONG.FLC", 0};
    case CEndGame::CHANGE_FAVOUR:
      return {nullptr, PROPERTY_ANI_FAVOUR};
    case CEndGame::CHANGE_HITPOINTS:
      return {nullptr, PROPERTY_ANI_HITPOINTS};
    default:
      return {nullptr, 0};
  }
}

const char* ResultAnimation(int kind) {
  switch (kind) {
    case CEndGame::RESULT_WON:
      return "WIN.FLC";
    case CEndGame::RESULT_LOST:
      return "LOSE.FLC";
    case CEndGame::RESULT_GAMEOVER:
    case CEndGame::RESULT_GAMEOVER2:
      return "GAMEOVER.FLC";
    default:
      // Covers a result that was not set (0): NextStep then shows no animation but still passes
      // through step 1.
      return nullptr;
  }
}

// Relies on the result kinds being consecutive, 1 to 4. A kind added outside that range would get
// no animation on the coin and sea screens.
bool IsResultKind(int kind) { return kind >= CEndGame::RESULT_GAMEOVER && kind <= CEndGame::RESULT_LOST; }

}  // namespace

CEndGame::CEndGame() = default;

CEndGame::~CEndGame() {
  // The vector holds plain pointers made by AddChange, so they have to be freed by hand.
  for (CChange_Paramater* change : m_apChanges) delete change;
}

BOOL CEndGame::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_nStep = 0;
  m_pResultAni.reset();
  m_bmpShade.CreateEmpty(CSGameBase::kFieldWidth, CSGameBase::kFieldHeight, CSGameBase::kFieldX, CSGameBase::kFieldY,
                         0);
  Resize(RectWidth(g_rcScreen), RectHeight(g_rcScreen));
  m_PropertyAni.Create(0, this, 0, 0);
  return CUIDialog::Create(id, notify, x, y);
}

void CEndGame::AddChange(int type, int amount) {
  // Clamped before both uses, so the row, the player's change and the attribute animation work
  // with the same amount.
  if (amount < 0) amount = 0;
  m_apChanges.push_back(new CChange_Paramater(std::string(), type, amount));
  if (const unsigned kind = ArtOf(type).animationKind) m_PropertyAni.AddProperty(kind, amount > 0, amount);
}

int CEndGame::DoModal() {
  // Leaves step 0 before the modal loop begins, so the result animation is in place from the first
  // frame.
  NextStep();
  C_DXDialog::DoModal();
  return 0;
}

void CEndGame::NextStep() {
  switch (m_nStep) {
    case 0:
      if (const char* file = ResultAnimation(m_nResult)) ShowResultAnimation(std::string(kEndGameFolder) + file, 0);
      m_nStep = 1;
      break;
    case 1:
      m_nStep = 2;
      for (std::size_t i = 0; i < m_apChanges.size(); ++i) {
        // Rows stand 50 apart: the third change (i = 2) goes to y 260 + 100 = 360.
        const int y = kFirstRowY + kRowStep * static_cast<int>(i);
        auto row = std::make_unique<C_DXFlic>();
        if (const char* file = ArtOf(m_apChanges[i]->m_nType).rowAnimation)
          row->Load((std::string(kEndGameFolder) + file).c_str(), FALSE);
        row->MoveTo(kRowX, y, FALSE);
        AddRow(std::move(row), m_apChanges[i]->m_nValue, std::string(), kNumberX, y);
      }
      break;
    default:
      // m_nStep stays 2, so after Finish has turned down an early advance, a later one comes back
      // here and tries again.
      m_PropertyAni.DoModal();
      Finish(1);
      break;
  }
  AddDirtyRect(nullptr);
}

void CEndGame::ShowResultAnimation(const std::string& file, int raise) {
  m_pResultAni = std::make_unique<C_DXFlic>();
  m_pResultAni->Load(file.c_str(), FALSE);
  m_pResultAni->SetPlayFlags(0);
  m_pResultAni->Play();
  // Centring needs the size, which is there only after Load. A 200 wide animation on an 800 wide
  // screen goes to x 300.
  const int x = (RectWidth(g_rcScreen) - m_pResultAni->m_nWidth) / 2;
  const int y = (RectHeight(g_rcScreen) - m_pResultAni->m_nHeight) / 2;
  m_pResultAni->MoveTo(x, y - raise, FALSE);
}

// The list takes over the picture, and keeps it even when no number picture could be made; that
// row then has no amount. The number picture, when there is one, is owned by the list too.
void CEndGame::AddRow(std::unique_ptr<C_BaseWnd> picture, int amount, const std::string& strip, int numberX, int y) {
  m_lstRows.push_back(std::move(picture));
  std::unique_ptr<C_DXBitmap> number(MakeNumberPicture(amount, strip));
  if (!number) return;
  number->MoveTo(numberX, y, FALSE);
  number->SetColorKey(0, 0, TRUE);
  m_lstRows.push_back(std::move(number));
}

void CEndGame::ShowPictureRows(const std::string& folder, const char* attributeRow, const std::string& strip) {
  for (std::size_t i = 0; i < m_apChanges.size(); ++i) {
    const int y = kFirstPictureRowY + kRowStep * static_cast<int>(i);
    const int type = m_apChanges[i]->m_nType;
    auto row = std::make_unique<C_DXBitmap>();
    // The range test needs the codes from PARAM_REPUTATION to PARAM_MONEY to be consecutive. A
    // type that is neither in the range nor badges keeps an empty picture beside its amount.
    const char* name = type >= PARAM_REPUTATION && type <= PARAM_MONEY ? attributeRow
                       : type == CHANGE_BADGES                         ? "hui zhang.bmp"
                                                                       : nullptr;
    if (name) row->Create((folder + name).c_str(), 0, 0, FALSE);
    row->SetColorKey(0, 0, TRUE);
    row->MoveTo(kPictureRowX, y - kPictureRaise, FALSE);
    AddRow(std::move(row), m_apChanges[i]->m_nValue, strip.empty() ? folder + "shu zi.bmp" : strip, kNumberX, y);
  }
}

void CEndGame::Finish(int code) {
  if (m_nStepTimer > 0 || m_bFinished) return;
  m_bFinished = true;
  if (!m_apChanges.empty()) g_MainNpc.ShowParamChanges(m_apChanges, FALSE);
  if (m_pNotifyWnd) m_pNotifyWnd->Show(TRUE);
  EndDialog(code);
}

void CEndGame::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  CDXDialog::Update(pElapsedMs);
  m_nStepTimer -= pElapsedMs ? *pElapsedMs : 0;
  if (m_nStep == 1) {
    if (m_pResultAni) m_pResultAni->Update(pElapsedMs);
    // Refilled after the subtraction above in each update of step 1, so the wait really starts
    // with step 2. With updates of 50 ms the 40th brings it to 0, and Finish accepts the next
    // advance.
    m_nStepTimer = kStepWaitMs;
  }
}

void CEndGame::ProcessMouse() {
  CDXDialog::ProcessMouse();
  if (g_pInput && g_pInput->GetPressedKey()) NextStep();
}

void CEndGame::OnLButtonDown(UINT*, POINT*) { NextStep(); }

void CEndGame::OnKeyUp(UINT* pKey, UINT*, UINT*) {
  if (pKey && (*pKey == DIK_RETURN || *pKey == DIK_NUMPADENTER)) NextStep();
}

int CEndGame::Draw() {
  CDXDialog::Draw();
  // The game's picture is redrawn here as a backdrop, and the shade goes over it before the result
  // or the rows, which therefore stay undimmed. The cast gives null for a notify window that is no
  // CDXDialog, and the background is then left out.
  if (auto* game = dynamic_cast<CDXDialog*>(m_pNotifyWnd)) {
    if (C_DXBitmap* background = game->GetBackground()) background->Draw();
  }
  if (m_pNotifyWnd) m_pNotifyWnd->Draw();
  if (g_lpDD && g_lpDD->GetBackBuffer()) m_bmpShade.DrawAlpha(g_lpDD->GetBackDesc(), kShadeLevel);
  if (m_nStep == 1 && m_pResultAni) m_pResultAni->Draw();
  if (m_nStep == 2)
    for (const auto& row : m_lstRows) row->Draw();
  return 0;
}

// ---------------------------------------------------------------------------
// The coin and sea screens

void CMoneyGameEnd::NextStep() {
  switch (m_nStep) {
    case 0:
      // The four result kinds share one animation here, raised by 20 pixels where the base screen
      // uses 0.
      if (IsResultKind(m_nResult)) ShowResultAnimation("Data\\event\\SGame\\g1\\GAME OVER.FLk", kResultRaise);
      m_nStep = 1;
      break;
    case 1:
      m_nStep = 2;
      ShowPictureRows("Data\\event\\SGame\\g1\\");
      break;
    default:
      Finish(1);
      return;
  }
  AddDirtyRect(nullptr);
}

void CFishGameEnd::NextStep() {
  switch (m_nStep) {
    case 0:
      if (IsResultKind(m_nResult)) ShowResultAnimation("Data\\event\\SGame\\g2\\game over.flk", kResultRaise);
      m_nStep = 1;
      break;
    case 1:
      m_nStep = 2;
      ShowPictureRows("Data\\event\\SGame\\g2\\");
      break;
    default:
      Finish(1);
      // Skips the redraw request: Finish has either ended the screen or turned the advance down
      // and changed nothing.
      return;
  }
  AddDirtyRect(nullptr);
}
