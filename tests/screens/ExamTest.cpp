// The exam: the pass mark and the score digits, the perfect run's message and
// card, a second click while the tick plays, the one-time help, the real mouse on
// an answer's text, and a bank too small to give ten questions.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "HeroineTestUtil.h"
#include "services/BackgroundLoader.h"
#include "ui/AniShowDlg.h"
#include "fixtures/AssetSet.h"
#include "fixtures/ExamScreensArt.h"
#include "screens/activity/SchollTest.h"
#include "screens/activity/TestDlg.h"

namespace {

constexpr UINT kPerfectText = 1044;
constexpr COLORREF kExamText = 0xFEE2B4;  // the question's and the answers'

class Exam : public heroinetest::HeroineWorld {
 protected:
  Exam() {
    fixtures::WriteExamArt(folder.Path().string());
    support::AddResStrings({{kPerfectText, "A perfect exam"}});
    fixtures::GameTableSizes sizes;
    sizes.cards = 50;  // the perfect run's card is 47
    fixtures::FillTables(g_ZR5Data, sizes);
    g_apQuesAData = fixtures::ExamBank(12);
    g_MainNpc.m_aStartFlag = {0, 0, 0};
    g_BackgroundLoader.Start();
  }
  ~Exam() override {
    g_BackgroundLoader.Stop();
    g_apQuesAData.clear();
  }

  static int RightAnswer(const CTestDlg& exam) {
    const CQuesAData& q = *g_apQuesAData[static_cast<std::size_t>(exam.GetAskedIndexes().back())];
    for (int i = 0; i < CTestDlg::kAnswers; ++i)
      if (q.m_aAnswer[i].m_bRight) return i;
    return -1;
  }
  static void Command(CTestDlg& exam, int id) {
    WPARAM w = static_cast<WPARAM>(id);
    LPARAM l = 0;
    exam.OnCommand(&w, &l);
  }

  // The pixels of a rectangle of the screen that show the exam's text colour.
  int TextPixels(const RECT& r) {
    const plat::Surface& back = driver.BackBuffer();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += fixtures::ShowsColour(back.Row(y)[x], back.Format(), kExamText);
    return n;
  }

  // Runs the exam to its end answering `right` questions right (the first ones) by
  // the answers' buttons; anything else on top (message, card box, result scene)
  // is clicked or left to run. Returns the run's code.
  // `ready`, when given, is asked before each answer with the exam's age on top;
  // the answer waits while it says false.
  int RunExam(CTestDlg& exam, int right, const std::function<bool(int)>& ready = nullptr) {
    int answered = 0;
    m_Script = [&, phase = 0](C_BaseWnd* top, int age) mutable {
      if (top == &exam) {
        if (!exam.IsAwaiting() || (ready && !ready(age))) return;
        const int r = RightAnswer(exam);
        Command(exam, answered++ < right ? r : (r + 1) % CTestDlg::kAnswers);
        return;
      }
      if (dynamic_cast<CTestResult*>(top)) return;
      AnswerBox(top, age, CDXMessageBox::ID_OK);
      if (!dynamic_cast<CDXMessageBox*>(top)) ClickStep(phase++ % 8, 400, 300);
    };
    const int code = exam.DoModal();
    m_Script = nullptr;
    return code;
  }
};

// Six right pass with 60, five fail with 50; ten show 100, the message and card
// 47; nine give no card. The result scene runs to its end each time.
TEST_F(Exam, ThePassMarkTheScoreAndThePerfectRunsCard) {
  struct Case {
    int right, code;
    std::vector<std::string> digits;  // hundreds, tens, units
    bool card;
  };
  const Case cases[] = {
      {6, 1, {"", "6.bmp", "0.bmp"}, false},
      {5, 0, {"", "5.bmp", "0.bmp"}, false},
      {10, 1, {"1.bmp", "0.bmp", "0.bmp"}, true},
      {9, 1, {"", "9.bmp", "0.bmp"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    heroinetest::FreshPlayer();
    g_MainNpc.m_aStartFlag = {0, 0, 0};
    ShownMessages().clear();
    CTestDlg exam;
    ASSERT_EQ(exam.Create(0, &screen, 0, 0), 1);
    EXPECT_EQ(exam.GetAsked(), 1);
    EXPECT_EQ(exam.GetProgressText().GetText(), "1/10");
    EXPECT_EQ(RunExam(exam, c.right), c.code);
    EXPECT_EQ(exam.GetAsked(), 10);
    EXPECT_EQ(exam.GetRight(), c.right);
    EXPECT_EQ(exam.GetPassFlag(), c.code);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(exam.GetScoreDigit(i), c.digits[i]) << i;
    std::vector<int> asked = exam.GetAskedIndexes();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(std::unique(asked.begin(), asked.end()), asked.end()) << "no question twice";
    EXPECT_EQ(g_MainNpc.HasCard(47) != 0, c.card);
    const std::vector<std::string> shown = Shown();
    EXPECT_EQ(!shown.empty() && shown.front() == "A perfect exam", c.card) << "the message before the card's";
  }
}

// A second command while the tick plays counts nothing; a press on an answer's
// text judges it as its button does; the answer buttons take no command then.
TEST_F(Exam, ASecondClickWhileTheTickPlaysCountsNothing) {
  CTestDlg exam;
  ASSERT_EQ(exam.Create(0, &screen, 0, 0), 1);
  const int right = RightAnswer(exam);
  Command(exam, right);
  Command(exam, right);
  Command(exam, (right + 1) % 4);
  EXPECT_EQ(exam.GetRight(), 1);
  EXPECT_FALSE(exam.IsAwaiting());
  EXPECT_EQ(exam.GetScoreDigit(1), "1.bmp");

  // The next question through a press inside the right answer's text.
  CTestDlg second;
  ASSERT_EQ(second.Create(0, &screen, 0, 0), 1);
  const RECT r = second.GetAnswerRect(RightAnswer(second));
  UINT flags = 0;
  POINT inside{r.left + 1, r.top + 1}, outside{r.left - 40, r.top + 1};
  second.OnLButtonDown(&flags, &outside);
  EXPECT_TRUE(second.IsAwaiting());
  second.OnLButtonDown(&flags, &inside);
  EXPECT_EQ(second.GetRight(), 1);
}

// The first question and its answers are drawn from their places down and right:
// each answer's text in the rectangle where a press chooses it, beside its button.
TEST_F(Exam, EachTextStandsWhereItIsPressed) {
  CTestDlg exam;
  ASSERT_EQ(exam.Create(0, &screen, 0, 0), 1);
  std::vector<int> pixels;  // the first question's own, then each answer's
  RunExam(exam, 10, [&](int age) {
    if (age < 2) return false;  // drawn by then
    if (!pixels.empty()) return true;
    C_DXStaticText& question = exam.GetQuestionText();
    const SIZE size = question.CalcTextSize(question.GetText().c_str(), 307, 480);
    pixels.push_back(
        TextPixels(RECT{question.GetX(), question.GetY(), question.GetX() + size.cx, question.GetY() + size.cy}));
    for (int i = 0; i < CTestDlg::kAnswers; ++i) pixels.push_back(TextPixels(exam.GetAnswerRect(i)));
    return true;
  });
  ASSERT_EQ(pixels.size(), 1u + CTestDlg::kAnswers);
  for (std::size_t i = 0; i < pixels.size(); ++i) EXPECT_GT(pixels[i], 5) << (i == 0 ? "the question" : "an answer");
}

// The help shows while its flag is set and clears it: the next exam has none.
TEST_F(Exam, TheHelpShowsOncePerGame) {
  g_MainNpc.m_aStartFlag = {1, 1, 1};
  int helps = 0;
  C_BaseWnd* seen = nullptr;
  m_Script = [&](C_BaseWnd* top, int age) {
    if (!dynamic_cast<CAniShowDlg*>(top)) return;
    if (top != seen) ++helps, seen = top;
    ClickStep(age, 400, 300);
  };
  {
    CTestDlg exam;
    ASSERT_EQ(exam.Create(0, &screen, 0, 0), 1);
  }
  EXPECT_EQ(helps, 1);
  EXPECT_EQ(g_MainNpc.m_aStartFlag[1], 0);
  EXPECT_EQ(g_MainNpc.m_aStartFlag[0], 1) << "only the exam's entry";
  seen = nullptr;
  CTestDlg again;
  ASSERT_EQ(again.Create(0, &screen, 0, 0), 1);
  m_Script = nullptr;
  EXPECT_EQ(helps, 1);
}

// Nine questions cannot give ten different ones: the exam refuses to open with a
// run-log line, and its run answers 0 at once.
TEST_F(Exam, ABankOfNineRefusesTheExam) {
  g_apQuesAData = fixtures::ExamBank(9);
  CTestDlg exam;
  EXPECT_EQ(exam.Create(0, &screen, 0, 0), 0);
  const int frames = driver.FramesRun();
  EXPECT_EQ(exam.DoModal(), 0);
  EXPECT_EQ(driver.FramesRun(), frames);
  EXPECT_NE(RunLog().find("question bank A holds 9"), std::string::npos);
}

// ---- The school test: three questions, all three right to pass.

class SchoolTest : public Exam {
 protected:
  // Runs the test pressing key C whenever a question awaits its answer; a question
  // still awaiting 20 frames after its press is answered wrong by its button.
  int RunWithKeyC(C_SchollTest& test, std::vector<int>& ignored) {
    m_Script = [&, phase = 0](C_BaseWnd* top, int age) mutable {
      if (top != &test) {
        if (dynamic_cast<CTestResult*>(top)) return;
        ClickStep(age, 400, 300);
        return;
      }
      if (!test.IsAwaiting()) {
        phase = 0;
        return;
      }
      KeyStep(phase, C_SchollTest::kKeyC);
      if (++phase == 20) {
        ignored.push_back(test.GetAsked());
        Command(test, (RightAnswer(test) + 1) % CTestDlg::kAnswers);
      }
    };
    const int code = test.DoModal();
    m_Script = nullptr;
    return code;
  }
};

// Two right of three fail with 20; three pass with 30 and give no card and no
// message. The progress counts against the three questions.
TEST_F(SchoolTest, AllThreeRightPass) {
  struct Case {
    int right, code;
    const char* tens;
  };
  for (const Case& c : {Case{2, 0, "2.bmp"}, Case{3, 1, "3.bmp"}}) {
    SCOPED_TRACE(c.right);
    ShownMessages().clear();
    g_MainNpc.m_aStartFlag = {1, 1, 1};
    C_SchollTest test;
    ASSERT_EQ(test.Create(0, &screen, 0, 0), 1) << "no help shown: nothing answers one";
    EXPECT_EQ(test.GetProgressText().GetText(), "1/3");
    EXPECT_EQ(RunExam(test, c.right), c.code);
    EXPECT_EQ(test.GetAsked(), 3);
    EXPECT_EQ(test.GetPassFlag(), c.code);
    EXPECT_EQ(test.GetScoreDigit(1), c.tens);
    EXPECT_EQ(test.GetScoreDigit(2), "0.bmp");
    EXPECT_FALSE(g_MainNpc.HasCard(47));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(g_MainNpc.m_aStartFlag[1], 1) << "the exam's help is not the school test's";
  }
}

// Key C answers each question right and the test passes; on a question whose
// answers are all marked wrong the key is ignored.
TEST_F(SchoolTest, KeyCAnswersRightUnlessNoAnswerIs) {
  {
    C_SchollTest test;
    ASSERT_EQ(test.Create(0, &screen, 0, 0), 1);
    std::vector<int> ignored;
    EXPECT_EQ(RunWithKeyC(test, ignored), 1);
    EXPECT_EQ(test.GetRight(), 3);
    EXPECT_TRUE(ignored.empty());
  }
  for (auto& q : g_apQuesAData)
    for (auto& a : q->m_aAnswer) a.m_bRight = 0;
  C_SchollTest test;
  ASSERT_EQ(test.Create(0, &screen, 0, 0), 1);
  std::vector<int> ignored;
  EXPECT_EQ(RunWithKeyC(test, ignored), 0);
  EXPECT_EQ(ignored, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(test.GetRight(), 0);
}

}  // namespace
