/*
 * Runs an exam on question bank A, then a short scene showing whether it was passed. CTestDlg
 * draws a random question, and a click on an answer's button or text reaches Judge, which starts a
 * tick or cross. Update waits for that mark to finish, then loads the next question or closes the
 * exam and runs CTestResult modally. CTestResult gets its two animations through the background
 * loader and steps through them in its own Update. In the exam m_bAwaiting marks whose turn it is:
 * true while the player may answer, false while a mark plays.
 */
#include "screens/activity/TestDlg.h"

#include <algorithm>
#include <cstdio>

#include "services/BackgroundLoader.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "ui/AniShowDlg.h"
#include "data/MainNpcData.h"
#include "data/QuestionBank.h"
#include "engine/DirtyRect.h"
#include "engine/ImageList.h"
#include "engine/RunLog.h"
#include "event/SceneChange.h"
#include "platform/Rand.h"

namespace {

constexpr const char* kExamFolder = "uidata\\pvd\\examination_grid\\";
constexpr const char* kExamHelp = "uidata\\help\\help_kaoshi.tgl";
constexpr int kExamHelpPlayMode = 16;
constexpr int kExamHelpEntry = 1;
constexpr COLORREF kExamTextColour = 0xFEE2B4;
constexpr COLORREF kExamLabelColour = 0x0000FF;
constexpr UINT kPerfectText = 1044;
constexpr int kPerfectCard = 47;
constexpr POINT kTickAt{280, 260};
// The score digits' places: hundreds (shown for 100 only), tens, units.
constexpr POINT kScoreAt[3] = {{472, 158}, {493, 158}, {518, 158}};
constexpr const char* kSpeakers[3] = {"SPEAK01.flk", "SPEAK02.flk", "SPEAK03.flk"};

std::string ExamPath(const std::string& name) { return std::string(kExamFolder) + name; }

// An animation that was never created counts as not playing, so the waits built on this test end
// instead of hanging on a missing file.
bool ExamPlaying(C_ImageList& a) { return a.m_bCreated && a.GetPlayState() == IMAGELIST_PLAYING; }

bool Inside(const RECT& r, const POINT& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void LoadExamFlic(C_DXFlic& flic, C_BaseWnd* owner, const std::string& file, POINT at) {
  flic.Create(0, owner, at.x, at.y);
  if (flic.Load(file.c_str(), FALSE)) flic.MoveTo(at.x, at.y, FALSE);
  flic.SetPlayFlags(0);
  flic.Pause();
}

}  // namespace

// The result scene.

CTestResult::CTestResult() = default;
// The loader was handed the addresses of these two members, so their requests are cancelled before
// the members are destroyed. Wake then lets the loader go on, also after the Pause in Finish.
CTestResult::~CTestResult() {
  g_BackgroundLoader.Pause();
  g_BackgroundLoader.Cancel(&m_flicSpeaker);
  g_BackgroundLoader.Cancel(&m_flicResult);
  g_BackgroundLoader.Wake();
}

BOOL CTestResult::Create(int id, C_BaseWnd* notify, int x, int y) {
  m_bSpeakerArrived = m_bResultStarted = m_bOverlayShown = m_bFinished = false;
  m_nCountdown = 3;
  LoadBackground("uidata\\pvd\\dig_resource_grid\\XX1.bmp");
  m_bmpBoard.Create(ExamPath("bei.bmp").c_str(), m_ptOrigin.x, m_ptOrigin.y, FALSE);
  const char* speaker = kSpeakers[plat::rand() % 3];
  m_flicSpeaker.Create(0, this, 720, 260);
  g_BackgroundLoader.Add(&m_flicSpeaker, ExamPath(speaker), 0, 0);
  m_flicSpeaker.SetPlayFlags(0);
  m_flicSpeaker.Play();
  m_flicResult.Create(0, this, m_ptOrigin.x + 8, m_ptOrigin.y + 18);
  // The result is read here, so SetResult must come before Create; 0 picks the pass animation and
  // any other value the failure one.
  g_BackgroundLoader.Add(&m_flicResult, ExamPath(m_nResult == 0 ? "OK_PASS.flk" : "NO_PASS.flk"), 0, 0);
  g_BackgroundLoader.Wake();
  m_flicResult.SetPlayFlags(0);
  m_flicResult.Pause();
  m_bmpBlack.CreateEmpty(800, 600, 0, 0, RGB(0, 0, 0));
  m_bmpBlack.Show(FALSE);
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 1;
  return 1;
}

// An animation the loader could not load is passed over: the scene still ends.
void CTestResult::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (m_bFinished) return;
  if (!m_bSpeakerArrived) {
    if (!m_flicSpeaker.m_bCreated) g_BackgroundLoader.WaitForWindow(&m_flicSpeaker);
    if (m_flicSpeaker.m_bCreated) {
      m_flicSpeaker.MoveTo(720, 260, FALSE);
      m_flicSpeaker.Play();
    }
    m_bSpeakerArrived = true;
  }
  // The speaker slides in by 10 pixels a call, from x = 720 until it reaches 530, which takes 19
  // calls. Each stage returns early, so the next one starts only when the one before it is done.
  if (m_flicSpeaker.m_bCreated && m_flicSpeaker.GetX() > 530) {
    m_flicSpeaker.Update(pElapsedMs);
    m_flicSpeaker.MoveTo(m_flicSpeaker.GetX() - 10, m_flicSpeaker.GetY(), TRUE);
    return;
  }
  if (ExamPlaying(m_flicSpeaker)) {
    m_flicSpeaker.Update(pElapsedMs);
    return;
  }
  if (!m_bResultStarted) {
    if (!m_flicResult.m_bCreated) g_BackgroundLoader.WaitForWindow(&m_flicResult);
    if (m_flicResult.m_bCreated) {
      m_flicResult.MoveTo(m_ptOrigin.x + 8, m_ptOrigin.y + 18, FALSE);
      m_flicResult.SetFrame(0);
      m_flicResult.Play();
    }
    m_bResultStarted = true;
    return;
  }
  if (ExamPlaying(m_flicResult)) {
    m_flicResult.Update(pElapsedMs);
    return;
  }
  m_bOverlayShown = true;
  m_bmpBlack.Show(TRUE);
  m_flicSpeaker.Show(FALSE);
  AddDirtyRect(nullptr);
  // The old value is compared before it is lowered: from 3, the calls see 3, 2, 1, 0 and -1, so
  // the black overlay stands for four calls and the fifth ends the scene.
  if (m_nCountdown-- <= -1) Finish();
}

void CTestResult::Finish() {
  m_bFinished = true;
  g_BackgroundLoader.Pause();
  g_BackgroundLoader.Cancel(&m_flicSpeaker);
  g_BackgroundLoader.Cancel(&m_flicResult);
  EndDialog(0);
}

int CTestResult::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_bmpBoard.Draw();
  if (m_bOverlayShown) m_bmpBlack.Draw();
  if (m_flicSpeaker.m_bCreated && m_flicSpeaker.m_bVisible) m_flicSpeaker.Draw();
  // Drawn only while playing, so the result picture does not show during the speaker's part or
  // behind the overlay.
  if (ExamPlaying(m_flicResult)) m_flicResult.Draw();
  return 0;
}

// The exam.

CTestDlg::CTestDlg() = default;
CTestDlg::~CTestDlg() = default;

bool CTestDlg::BuildScreen(int id, C_BaseWnd* notify, int x, int y) {
  // The bank must hold at least as many questions as are asked, because LoadQuestion never repeats
  // one. The check comes before anything is built, so a refusal leaves no half-made screen.
  const int need = QuestionsToAsk();
  if (static_cast<int>(g_apQuesAData.size()) < need) {
    WriteRunLogLine("CTestDlg::Create(): question bank A holds " + std::to_string(g_apQuesAData.size()) +
                    " questions, fewer than the " + std::to_string(need) + " asked");
    return false;
  }
  LoadBackground(ExamPath("zr_class.BMP"));
  m_bmpFrame.Create(ExamPath("dikuang.bmp").c_str(), m_ptOrigin.x + 150, m_ptOrigin.y + 56, FALSE);
  m_bmpFrame.SetColorKey(0, 0, TRUE);
  m_txtName.Create(g_MainNpc.GetName().c_str(), NameWidth(), 14, m_ptOrigin.x + 205, m_ptOrigin.y + 112, 0, this);
  m_txtName.SetTextColor(kExamLabelColour);
  m_txtName.SetAlign(5);
  m_txtProgress.Create("", 75, 20, m_ptOrigin.x + 311, m_ptOrigin.y + 111, 0, this);
  m_txtProgress.SetTextColor(kExamLabelColour);
  m_txtQuestion.Create("", 307, 480, m_ptOrigin.x + 174, m_ptOrigin.y + 143, 0, this);
  // The question and the answers stand from their places down and right: an
  // answer's text where its hit rectangle is.
  m_txtQuestion.SetAlign(0);
  m_txtQuestion.SetFont("Arial", 400, 15, 0);
  m_txtQuestion.SetTextColor(kExamTextColour);
  m_txtQuestion.SetLineSpace(TextLineSpace());
  for (int i = 0; i < kAnswers; ++i) {
    AnswerRow& row = m_aRow[i];
    // The button's id is the answer's index, which OnCommand passes to Judge unchanged.
    row.button.CreateButton(i, this, 254, 223, ExamPath("xuankuang.bmp").c_str(), FALSE);
    row.button.SetColorKey(TRUE, 0, 0);
    row.text.Create("", 300, 480, 278, 223, 0, this);
    row.text.SetAlign(0);
    row.text.SetFont("Arial", 400, 12, 0);
    row.text.SetTextColor(kExamTextColour);
    row.text.SetLineSpace(TextLineSpace());
  }
  for (C_DXBitmap& digit : m_bmpScore) digit.Show(FALSE);
  LoadExamFlic(m_flicTick, this, ExamPath("A_GOU.FLC"), kTickAt);
  LoadExamFlic(m_flicCross, this, ExamPath("A_CHA.FLC"), kTickAt);
  m_anAsked.clear();
  m_nRight = 0;
  m_bRightShown = m_bWrongShown = m_bFinished = false;
  m_bPass = 0;
  ShowScore();
  LoadQuestion();
  m_bAwaiting = true;
  CUIDialog::Create(id, notify, x, y);
  m_bCreated = 1;
  return true;
}

BOOL CTestDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  if (!BuildScreen(id, notify, x, y)) return 0;
  auto& flags = g_MainNpc.m_aStartFlag;
  // The help plays while its start flag is set and clears it afterwards, so it is not shown again
  // until the flag is set anew. The size test guards the access to entry 1.
  if (flags.size() >= 2 && flags[kExamHelpEntry]) {
    CAniShowDlg help;
    help.Create(0, this, 0, 0);
    help.LoadAnimation(kExamHelp, 0, 0, kExamHelpPlayMode);
    help.SetEndOptions(1, 10000);
    help.DoModal();
    flags[kExamHelpEntry] = 0;
  }
  return 1;
}

int CTestDlg::DoModal() {
  if (!m_bCreated) return 0;
  BeginSceneExchange();
  return C_DXDialog::DoModal();
}

std::string CTestDlg::ProgressText(int number) const {
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", number, 10);
  return text;
}

void CTestDlg::LoadQuestion() {
  const int count = static_cast<int>(g_apQuesAData.size());
  if (count <= 0 || GetAsked() >= count) return;
  int index = plat::rand() % count;
  // Draws again until the index is one not yet asked. The return above, taken when the whole bank
  // has been asked, keeps this loop from running forever.
  if (!m_anAsked.empty())
    while (std::find(m_anAsked.begin(), m_anAsked.end(), index) != m_anAsked.end()) index = plat::rand() % count;
  const CQuesAData& q = *g_apQuesAData[static_cast<std::size_t>(index)];
  const int number = GetAsked() + 1;
  const std::string question = std::to_string(number) + ". " + q.m_strQuestion;
  m_txtQuestion.SetText(question.c_str());
  const int h = m_txtQuestion.CalcTextSize(question.c_str(), 307, 480).cy;
  m_txtProgress.SetText(ProgressText(number).c_str());
  for (int i = 0; i < kAnswers; ++i) {
    AnswerRow& row = m_aRow[i];
    // Answers start below the measured question, 30 pixels apart: a question 40 high puts them at
    // y = 263, 293, 323 and so on. Text, button, hit rectangle and mark position all use this y
    // and must move together.
    const int y = 223 + h + 30 * i;
    row.bRight = q.m_aAnswer[i].m_bRight;
    row.button.MoveTo(254, y, FALSE);
    row.button.Show(TRUE);
    row.text.SetText(q.m_aAnswer[i].m_strText.c_str());
    row.text.MoveTo(278, y, FALSE);
    row.text.Show(TRUE);
    const SIZE size = row.text.CalcTextSize(q.m_aAnswer[i].m_strText.c_str(), 300, 480);
    row.rcHit = RECT{281, y, 281 + size.cx, y + size.cy};
    row.ptJudge = POINT{254, y};
  }
  m_anAsked.push_back(index);
  AddDirtyRect(nullptr);
}

void CTestDlg::Judge(int i) {
  // One answer counts per question. A click may arrive through OnCommand or through OnLButtonDown,
  // and whichever comes second finds m_bAwaiting false and is dropped, so the score cannot rise
  // twice.
  if (!m_bAwaiting || i < 0 || i >= kAnswers) return;
  m_bAwaiting = false;
  const AnswerRow& row = m_aRow[i];
  C_DXFlic& mark = row.bRight ? m_flicTick : m_flicCross;
  // The mark sits slightly up and left of the button: for an answer at y = 263 it goes to (243,
  // 261).
  mark.MoveTo(row.ptJudge.x - 11, row.ptJudge.y - 2, TRUE);
  mark.SetFrame(0);
  mark.Play();
  if (row.bRight) {
    m_bRightShown = true;
    ++m_nRight;
    ShowScore();
  } else {
    m_bWrongShown = true;
  }
}

// The number of right answers, then a 0: ten right show 1, 0, 0.
void CTestDlg::ShowScore() {
  // Each right answer is worth ten points on screen: 7 gives the digits 0, 7, 0 with the first
  // hidden, which reads 70. The clamp keeps each digit within a single picture file.
  const int right = std::clamp(m_nRight, 0, 10);
  const int digits[3] = {right / 10, right % 10, 0};
  for (int i = 0; i < 3; ++i) {
    C_DXBitmap& d = m_bmpScore[i];
    const bool shown = i > 0 || right == 10;
    if (shown) {
      d.Create(ExamPath(std::to_string(digits[i]) + ".bmp").c_str(), kScoreAt[i].x, kScoreAt[i].y, FALSE);
      d.SetColorKey(0, 0, TRUE);
      d.Invalidate();
    }
    d.Show(shown);
  }
}

std::string CTestDlg::GetScoreDigit(int i) const {
  const C_DXBitmap& d = m_bmpScore[i];
  if (!d.m_bVisible) return "";
  // Gives the bare file name, such as "7.bmp" for the tens after seven right answers.
  const std::string file = d.GetFileName();
  const std::size_t slash = file.find_last_of("\\/");
  return file.substr(slash == std::string::npos ? 0 : slash + 1);
}

void CTestDlg::HideAnswers() {
  for (AnswerRow& row : m_aRow) {
    row.button.Show(FALSE);
    row.text.Show(FALSE);
  }
}

void CTestDlg::RunResult(int result) {
  // The exam hides itself first, then stays in this call until the result scene has ended.
  Show(FALSE);
  m_Result.SetResult(result);
  if (m_Result.Create(0, this, 0, 0)) m_Result.DoModal();
}

void CTestDlg::OnAllAnswered() {
  // The two codes run opposite ways: a pass ends the dialog with 1 but is 0 for RunResult. The
  // message and card come only when every question was right, and before the scene.
  if (m_nRight >= RightToPass()) {
    EndDialog(1);
    if (m_nRight == QuestionsToAsk()) {
      ShowMessage(LoadResString(kPerfectText), 7);
      g_MainNpc.AddCard(kPerfectCard, 0, TRUE);
    }
    RunResult(0);
    m_bPass = 1;
  } else {
    EndDialog(0);
    RunResult(1);
    m_bPass = 0;
  }
}

void CTestDlg::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (m_bFinished || m_bAwaiting) return;
  if (m_bRightShown) m_flicTick.Update(pElapsedMs);
  if (m_bWrongShown) m_flicCross.Update(pElapsedMs);
  // Holds the next question back until the tick or cross has played out; m_bAwaiting stays false
  // meanwhile, so clicks do nothing.
  if (ExamPlaying(m_flicTick) || ExamPlaying(m_flicCross)) return;
  m_bRightShown = m_bWrongShown = false;
  if (GetAsked() < QuestionsToAsk()) {
    m_bAwaiting = true;
    LoadQuestion();
    return;
  }
  // Set before OnAllAnswered, which runs the result scene modally from inside this Update: a
  // further Update of the exam then returns at once instead of starting the ending again.
  m_bFinished = true;
  HideAnswers();
  OnAllAnswered();
}

void CTestDlg::ProcessMouse() {
  CDXDialog::ProcessMouse();
  if (!m_bVisible || !m_bAwaiting) return;
  for (AnswerRow& row : m_aRow) row.button.ProcessMouse();
}

int CTestDlg::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_bmpFrame.Draw();
  m_txtName.Draw();
  m_txtProgress.Draw();
  for (C_DXBitmap& d : m_bmpScore)
    if (d.m_bVisible) d.Draw();
  m_txtQuestion.Draw();
  for (AnswerRow& row : m_aRow) {
    // The button's visibility stands for the whole row, so HideAnswers removes the text as well.
    if (!row.button.m_bVisible) continue;
    row.button.Draw();
    row.text.Draw();
  }
  if (m_bRightShown) m_flicTick.Draw();
  if (m_bWrongShown) m_flicCross.Draw();
  return 0;
}

void CTestDlg::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id >= 0 && id < kAnswers) Judge(id);
}

void CTestDlg::OnLButtonDown(UINT*, POINT* pPoint) {
  if (!m_bAwaiting || !pPoint) return;
  for (int i = 0; i < kAnswers; ++i)
    if (Inside(m_aRow[i].rcHit, *pPoint)) {
      Judge(i);
      return;
    }
}

void CTestDlg::OnLButtonUp(UINT*, POINT*) {
  // Once the exam is finished, releasing the button ends the dialog with the pass flag; before
  // that a release does nothing.
  if (m_bFinished) EndDialog(m_bPass);
}
