// The title screen's new-game panel: the player's name, a blood type of four and a
// second choice of twelve, the starting attributes they give, and the start of a
// new game on the main board.
#include "app/FirstUI.h"

#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "app/PlayWnd.h"
#include "services/BeginData.h"
#include "services/GameMessageBox.h"
#include "app/MainProc.h"
#include "app/GameTables.h"
#include "data/GameData.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DXBGWavePlayer.h"
#include "engine/DialogList.h"
#include "engine/RunLog.h"
#include "event/EventVideo.h"
#include "data/SceneData.h"
#include "platform/Rand.h"
#include "platform/System.h"

namespace {

constexpr COLORREF kChoiceColour = RGB(45, 228, 255);
constexpr const char* kArrowClickSound = "sound\\icon01.wav";
constexpr const char* kBloodTypeTexts[C_First_UI::kBloodTypes] = {"A", "B", "AB", "O"};
constexpr UINT kDefaultName = 16;
// The twelve choice names are consecutive text resources, 173 to 184. Their order must match the
// groups of four rows in InitAttributeTable.
constexpr UINT kFirstSecondChoice = 173;
constexpr UINT kEmptyName = 456;

struct ArrowDef {
  const char* picture;
  int x, y;
  void (C_First_UI::*onClick)();
};
// The first pair steps the blood type and the second pair the other choice. The position in this
// table is also the index into m_aArrow.
constexpr ArrowDef kArrows[4] = {
    {"uidata\\pvd\\_begin_ui\\button-up.tgl", 498, 359, &C_First_UI::PrevBloodType},
    {"uidata\\pvd\\_begin_ui\\button-down.tgl", 498, 371, &C_First_UI::NextBloodType},
    {"uidata\\pvd\\_begin_ui\\button-up.tgl", 498, 308, &C_First_UI::PrevSecondChoice},
    {"uidata\\pvd\\_begin_ui\\button-down.tgl", 498, 320, &C_First_UI::NextSecondChoice},
};

void NewGameProgress(int percent) {
  if (g_pPlayWnd) g_pPlayWnd->SetLoadingProgress(percent);
}

void ShowCursor(BOOL bShow) {
  if (g_pInput) g_pInput->ShowMouse(bShow);
}

}  // namespace

// Row = blood type (A, B, AB, O) + 4 x second choice: reputation, stamina,
// intelligence, charm, money.
const C_First_UI::InitialGains C_First_UI::InitAttributeTable[kBloodTypes * kSecondChoices] = {
    {40, 20, 20, -10, 0},     {0, 20, 20, 10, 0},      {30, 0, 20, 10, 0},      {30, 0, 30, -10, 0},
    {30, 40, 10, 0, 0},       {-10, 40, 10, 20, 0},    {20, 20, 10, 20, 0},     {20, 20, 20, 0, 0},
    {20, 20, 30, 0, -200},    {-20, 20, 30, 20, -200}, {10, 0, 30, 20, -200},   {10, 0, 40, 0, -200},
    {20, 10, 20, 20, 500},    {-20, 10, 20, 40, 500},  {10, -10, 20, 40, 500},  {10, -10, 30, 20, 500},
    {50, 30, 10, -10, -200},  {10, 30, 10, 10, -200},  {40, 10, 10, 10, -200},  {40, 10, 20, -10, -200},
    {20, 10, 30, 10, 500},    {-20, 10, 30, 30, 500},  {10, -10, 10, 30, 500},  {10, -10, 40, 10, 500},
    {20, 20, 30, 0, 0},       {-20, 20, 30, 20, 0},    {10, 0, 30, 20, 0},      {10, 0, 40, 0, 0},
    {30, 20, 10, 20, 0},      {-10, 20, 10, 40, 0},    {20, 0, 10, 40, 0},      {20, 0, 20, 20, 0},
    {40, 20, 10, 0, -200},    {0, 20, 10, 20, -200},   {30, 0, 10, 20, -200},   {30, 0, 20, 0, -200},
    {20, 30, 20, 0, 500},     {-20, 30, 20, 20, 500},  {10, 10, 20, 20, 500},   {10, 10, 30, 0, 500},
    {30, 30, 30, -10, -200},  {-10, 30, 30, 10, -200}, {20, 10, 30, 10, -200},  {20, 10, 40, -10, -200},
    {20, 10, 10, 30, -200},   {-20, 10, 10, 50, -200}, {10, -10, 10, 50, -200}, {10, -10, 20, 30, -200},
};

void C_First_UI::CreateNewGamePanel() {
  m_NewGameFrame.Load("uidata\\pvd\\_begin_ui\\wjzl.tgl", FALSE);
  m_NewGameFrame.MoveTo(192, 206, FALSE);
  for (int i = 0; i < 4; ++i) {
    MakeButton(m_aArrow[i], 0, kArrows[i].x, kArrows[i].y, kArrows[i].picture, FALSE, kArrows[i].onClick);
    m_aArrow[i].SetSelfSound(kArrowClickSound, nullptr);
  }
  MakeButton(m_StartButton, 0, 264, 421, "uidata\\pvd\\_begin_ui\\button-ksyx.tgl", FALSE, &C_First_UI::StartNewGame);
  MakeButton(m_NewGameBack, 0, 446, 421, "uidata\\pvd\\_begin_ui\\button-fanhui.tgl", FALSE,
             &C_First_UI::CloseNewGamePanel);
  CreateTga(m_NewGameAnimation, 274, 251, "uidata\\pvd\\_begin_ui\\a-icon.tgl");
  m_NewGameAnimation.SetPlayFlags(IMAGELIST_LOOP);
  m_NewGameAnimation.Play();

  m_editName.Create(86, 16, 430, 260, 0, this, TRUE);
  m_editName.SetFont("Arial", 700, 15, 0);
  m_editName.SetTextFormat(4);
  m_editName.SetTextColor(kChoiceColour);
  m_editName.SetText(LoadResString(kDefaultName).c_str());
  m_editName.SetLimitText(kNameBytes);

  for (int i = 0; i < kBloodTypes; ++i) m_astrBloodType[i] = kBloodTypeTexts[i];
  for (int k = 0; k < kSecondChoices; ++k) m_astrSecondChoice[k] = LoadResString(kFirstSecondChoice + k);
  // Both choices start at random, 0 to 3 and 0 to 11. They must be drawn before the labels are
  // made below, since the labels take their first text from them.
  m_nBloodType = plat::rand() % kBloodTypes;
  m_nSecondChoice = plat::rand() % kSecondChoices;

  m_BloodTypeLabel.Create(m_astrBloodType[m_nBloodType].c_str(), 27, 15, 0, 0, 0, nullptr);
  m_BloodTypeLabel.SetFont("Fixedsys", 700, 12, 0);
  m_BloodTypeLabel.MoveTo(436, 362, TRUE);
  m_BloodTypeLabel.SetAlign(0);
  m_BloodTypeLabel.SetTextColor(kChoiceColour);
  m_SecondChoiceLabel.Create(m_astrSecondChoice[m_nSecondChoice].c_str(), 67, 17, 0, 0, 0, nullptr);
  m_SecondChoiceLabel.SetFont("Arial", 700, 15, 0);
  m_SecondChoiceLabel.MoveTo(436, 311, TRUE);
  m_SecondChoiceLabel.SetAlign(0);
  m_SecondChoiceLabel.SetTextColor(kChoiceColour);

  AddControl(&m_NewGameFrame);
  for (C_DXButton& b : m_aArrow) AddControl(&b);
  AddControl(&m_StartButton);
  AddControl(&m_NewGameBack);
  AddControl(&m_editName);
  AddControl(&m_NewGameAnimation);
  AddControl(&m_BloodTypeLabel);
  AddControl(&m_SecondChoiceLabel);
}

// ---------------------------------------------------------------------------
// Choices

void C_First_UI::SetChoiceLabels() {
  m_BloodTypeLabel.SetText(m_astrBloodType[m_nBloodType].c_str());
  m_SecondChoiceLabel.SetText(m_astrSecondChoice[m_nSecondChoice].c_str());
}

void C_First_UI::PrevBloodType() {
  // Steps back with wrap-around: from 0 (A) it goes to 3 (O).
  m_nBloodType = m_nBloodType == 0 ? kBloodTypes - 1 : m_nBloodType - 1;
  SetChoiceLabels();
}

void C_First_UI::NextBloodType() {
  // Steps forward with wrap-around: from 3 (O) it goes to 0 (A).
  m_nBloodType = m_nBloodType == kBloodTypes - 1 ? 0 : m_nBloodType + 1;
  SetChoiceLabels();
}

void C_First_UI::PrevSecondChoice() {
  // Wraps from 0 to 11, so the first choice is followed by the last one.
  m_nSecondChoice = m_nSecondChoice == 0 ? kSecondChoices - 1 : m_nSecondChoice - 1;
  SetChoiceLabels();
}

void C_First_UI::NextSecondChoice() {
  // Wraps from 11 to 0.
  m_nSecondChoice = m_nSecondChoice == kSecondChoices - 1 ? 0 : m_nSecondChoice + 1;
  SetChoiceLabels();
}

// Turns the two choices into one table row and adds its gains to the player. Because it adds, it
// must run once per new game and after the character has been set up.
void C_First_UI::ApplyInitialAttributes() {
  // An index outside the table falls back to 0 before it is used, so the lookup below stays within
  // the 48 rows.
  if (m_nBloodType < 0 || m_nBloodType >= kBloodTypes) m_nBloodType = 0;
  if (m_nSecondChoice < 0 || m_nSecondChoice >= kSecondChoices) m_nSecondChoice = 0;
  // Blood type AB (2) with second choice 3 gives row 2 + 4 * 3 = 14, which is {10, -10, 20, 40,
  // 500}. The highest pair, 3 and 11, gives 47, the last row.
  const InitialGains& g = InitAttributeTable[m_nBloodType + kBloodTypes * m_nSecondChoice];
  AddInitialGains(g, g.money);
}

// The gains are added to the present values, and negative ones lower them. The money comes from
// its own parameter; gains.money is not read here, so a caller can give a different sum with the
// same attributes.
void C_First_UI::AddInitialGains(const InitialGains& gains, int money) {
  g_MainNpc.AddReputation(gains.reputation);
  g_MainNpc.AddStamina(gains.stamina);
  g_MainNpc.AddIntelligence(gains.intelligence);
  g_MainNpc.AddCharm(gains.charm);
  g_MainNpc.AddMoney(money);
}

// Needs g_pMainProc to exist already; StartNewGame makes it beforehand. The new game begins on the
// first entry of g_aPass, which becomes g_CurPass before the board is sent there.
void C_First_UI::OpenBoardOnFirstPass() {
  g_pMainProc->Create(0, nullptr, 0, 0);
  if (g_aPass.empty())
    MessageBoxA(nullptr, "try to get pass not existing", "", MB_OK);
  else
    g_CurPass = g_aPass.front();
  // A board that cannot be played on has put a fresh title in this one's place.
  if (!MainProc()->GoToPass(g_CurPass.m_strPass)) return;
  // The board is pushed only once GoToPass has succeeded. After a failure another title is already
  // in place and this function must leave the screens alone.
  g_DialogList.Push(g_pMainProc, TRUE);
}

// ---------------------------------------------------------------------------
// The start

void C_First_UI::StartNewGame() {
  const std::string name = m_editName.GetText();
  // The name is checked before anything changes, so after the message the player is still on the
  // title with the same choices.
  if (name.empty()) {
    ShowMessage(LoadResString(kEmptyName), 0);
    return;
  }
  g_ZR5Data.m_bNewCardRule = 0;
  Show(FALSE);
  m_editName.SetFocus(FALSE);

  // The title's music stops before the opening video, and the cursor is hidden only around the
  // PlayAvi call. A new early return between the two ShowCursor calls would leave the mouse
  // hidden.
  g_BGWavePlayer.Stop(2);
  ShowCursor(FALSE);
  PlayAvi("SO.avi", 2, 0, 0, 0, 0);
  ShowCursor(TRUE);

  if (g_pPlayWnd) g_pPlayWnd->BeginLoading(0, 0, 0);
  NewGameProgress(10);
  // Returns at once if the title already loaded the tables because a save file existed. They must
  // be ready before NewGameData builds the game from them.
  InitGameData();
  NewGameProgress(20);
  if (g_pMainProc == nullptr) g_pMainProc = new CMainProc;
  WriteRunLogLine("g_docGame.NewGameData() start");
  // The order matters from here: the character and the game data are set up first, then the name
  // and the starting attributes go on top, and the board opens last. Applying the attributes
  // earlier would leave them exposed to the set-up calls.
  g_MainNpc.Create(0, 0, TRUE);
  g_docGame.NewGameData(0);
  WriteRunLogLine("g_docGame.NewGameData() end");
  NewGameProgress(30);
  g_MainNpc.SetName(name);
  ApplyInitialAttributes();
  OpenBoardOnFirstPass();
}
