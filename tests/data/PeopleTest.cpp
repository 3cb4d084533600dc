// The people file and its picture table, and the people look-ups that load their
// pictures: default expressions, first matches, and names that would leave their
// picture folders.
#include <gtest/gtest.h>

#include "support/SceneTestSupport.h"
#include "engine/DXBitmap.h"
#include "data/SceneLookup.h"
#include "fixtures/SceneFiles.h"
#include "fixtures/ZipWriter.h"
#include "support/HeadlessDriver.h"

namespace {

using fixtures::MakePeople;

class People : public eventtest::SceneWorld {
 protected:
  void WritePeople(const std::vector<CPeople>& people) {
    fixtures::WriteHostFile(m_Dir.Host("data/event/people.inf"), fixtures::PeopleBytes(people));
  }
  std::string Body(const std::string& file) const { return Exe() + "\\Data\\event\\data\\bodybmp\\" + file; }
};

TEST_F(People, PicturePathsSkipUnnamedExpressionsAndEmptyHeads) {
  CPeople cook = MakePeople(1, "Cook", "The cook", "", {{"normal", "c0.bmp"}, {"", "c1.bmp"}, {"\x81", "c2.bmp"}},
                            "runs the inn");
  cook.m_astrParam = {"kept"};
  WritePeople({cook, MakePeople(2, "Bad", "Bad", "..\\..\\head.flc", {{"normal", "C:\\body.bmp"}})});
  LoadPeople();

  ASSERT_EQ(g_aPeople.size(), 2u);
  EXPECT_EQ(g_aPeople[0].m_astrParam, (std::vector<std::string>{"kept"}));
  EXPECT_EQ(g_aPeople[0].m_strName, "The cook");
  ASSERT_EQ(g_aPeople[0].m_aExpression.size(), 3u);
  const std::string shown = plat::Utf16ToAnsi(plat::AnsiToUtf16("\x81"));
  EXPECT_EQ(g_aPeople[0].m_aExpression[2].m_strName, shown);  // converted to the code page

  ASSERT_EQ(g_aPeopleBmp.size(), 2u);
  const CPeopleBmp& bmp = g_aPeopleBmp[0];
  EXPECT_EQ(bmp.m_strScriptName, "Cook");
  EXPECT_EQ(bmp.m_nId, 1);
  EXPECT_EQ(bmp.m_strIntroduce, "runs the inn");
  EXPECT_EQ(bmp.m_strHeadFlc, "");
  ASSERT_EQ(bmp.m_aExpressionBmp.size(), 2u);
  EXPECT_EQ(bmp.m_aExpressionBmp[0].m_strBodyBmp, Body("c0.bmp"));
  EXPECT_EQ(bmp.m_aExpressionBmp[1].m_strName, shown);
  EXPECT_EQ(bmp.m_aExpressionBmp[1].m_strBodyBmp, Body("c2.bmp"));

  // Names that would leave their folders give no path.
  EXPECT_EQ(g_aPeopleBmp[1].m_strHeadFlc, "");
  ASSERT_EQ(g_aPeopleBmp[1].m_aExpressionBmp.size(), 1u);
  EXPECT_EQ(g_aPeopleBmp[1].m_aExpressionBmp[0].m_strBodyBmp, "");
  EXPECT_EQ(m_Dir.LogLines(),
            (std::vector<std::string>{"Refused the file name ..\\..\\head.flc under Data\\event\\data\\headflc",
                                      "Refused the file name C:\\body.bmp under Data\\event\\data\\bodybmp"}));
}

TEST_F(People, ADamagedFileKeepsThePeopleBeforeTheDamage) {
  const std::vector<CPeople> people = {MakePeople(1, "A", "Ann", "a.flc", {{"normal", "a.bmp"}}),
                                       MakePeople(2, "B", "Bea", "b.flc", {{"normal", "b.bmp"}})};
  fixtures::Bytes bytes = fixtures::PeopleBytes(people);
  bytes.resize(bytes.size() - 3);
  fixtures::WriteHostFile(m_Dir.Host("data/event/people.inf"), bytes);
  LoadPeople();
  ASSERT_EQ(g_aPeople.size(), 1u);
  ASSERT_EQ(g_aPeopleBmp.size(), 1u);
  EXPECT_EQ(g_aPeopleBmp[0].m_strScriptName, "A");
  EXPECT_EQ(m_Dir.LogLines(), (std::vector<std::string>{"LoadPeople(Data\\event\\people.inf)::An attempt was made "
                                                        "to access Data\\event\\people.inf past its end."}));

  // A count larger than the bytes left: the people the file holds are kept, and the
  // file's end is reported where the next person should start.
  for (const std::uint8_t high : {0x00, 0x40, 0x7F}) {
    fixtures::Bytes counts = fixtures::PeopleBytes(people);
    counts[0] = 0x03;
    counts[3] = high;  // 3, 0x40000003 or 0x7F000003 people
    fixtures::WriteHostFile(m_Dir.Host("data/event/people.inf"), counts);
    LoadPeople();
    ASSERT_EQ(g_aPeople.size(), 2u) << int{high};
    ASSERT_EQ(g_aPeopleBmp.size(), 2u);
    EXPECT_EQ(g_aPeopleBmp[1].m_strScriptName, "B");
    EXPECT_EQ(g_aPeopleBmp[1].m_aExpressionBmp.size(), 1u);
    EXPECT_EQ(m_Dir.LogLines().back(), m_Dir.LogLines().front());
  }

  // A missing file leaves both tables empty and says nothing.
  std::filesystem::remove(m_Dir.Host("data/event/people.inf"));
  LoadPeople();
  EXPECT_TRUE(g_aPeopleBmp.empty());
  EXPECT_EQ(m_Dir.LogLines().size(), 4u);
}

class PeoplePictures : public People {
 protected:
  void SetUp() override {
    People::SetUp();
    support::SetResString(484, "normal");
    for (const char* file : {"cook0.bmp", "cook1.bmp", "bea1.bmp"})
      Write(std::string("data/event/data/bodybmp/") + file, fixtures::MakeBmp(8, 6, 24));
    Write("data/event/data/headflc/cook.bmp", fixtures::MakeBmp(4, 4, 24));
    WritePeople({MakePeople(1, "Cook", "The cook", "cook.bmp", {{"normal", "cook0.bmp"}, {"smile", "cook1.bmp"}},
                            "runs the inn"),
                 MakePeople(22, "Girl", "Ann", "", {{"normal", "missing.bmp"}}),
                 MakePeople(23, "Girl", "Bea", "cook.bmp", {{"angry", "bea0.bmp"}, {"angry", "bea1.bmp"}})});
    LoadPeople();
  }
  support::HeadlessDriver m_Driver;
};

TEST_F(PeoplePictures, HeadAndBodyPicturesByNameAndById) {
  auto head = GetPeopleHeadBitmap("Cook");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->GetSize().cx, 4);
  // The first person named "Girl" has no head file: no picture, though a later one has.
  EXPECT_EQ(GetPeopleHeadBitmap("Girl"), nullptr);
  EXPECT_NE(GetPeopleHeadBitmapById(23), nullptr);
  EXPECT_EQ(GetPeopleHeadBitmap("Nobody"), nullptr);

  std::string expression;
  auto body = GetPeopleBodyBitmap("Cook", expression);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(expression, "normal");  // the default expression, left in the caller's text
  EXPECT_EQ(body->GetFileName(), Exe() + "\\Data\\event\\data\\bodybmp\\cook0.bmp");
  expression = "smile";
  EXPECT_NE(GetPeopleBodyBitmapById(1, expression), nullptr);
  expression = "frown";
  EXPECT_EQ(GetPeopleBodyBitmap("Cook", expression), nullptr);
  expression = "";
  EXPECT_EQ(GetPeopleBodyBitmap("Girl", expression), nullptr);  // its file is missing
  expression = "angry";
  EXPECT_EQ(GetPeopleBodyBitmapById(23, expression), nullptr);  // the first "angry" is missing
}

TEST_F(PeoplePictures, ExpressionPathsDescriptionsAndNames) {
  std::string picture = "unchanged", description = "unchanged";
  EXPECT_EQ(GetExpressionPicture("Cook", "smile", &picture, &description), Body("cook1.bmp"));
  EXPECT_EQ(picture, Body("cook1.bmp"));
  EXPECT_EQ(description, "runs the inn");
  picture = description = "unchanged";
  EXPECT_EQ(GetExpressionPicture("Cook", "frown", &picture, &description), "");
  EXPECT_EQ(GetExpressionPicture("", "smile", &picture, &description), "");
  EXPECT_EQ(picture, "unchanged");
  EXPECT_EQ(description, "unchanged");

  // By id the last expression of the name wins; every result is the caller's own.
  std::string expression = "angry";
  std::string first = GetExpressionPictureById(23, expression);
  EXPECT_EQ(first, Body("bea1.bmp"));
  expression = "";
  EXPECT_EQ(GetExpressionPictureById(1, expression), Body("cook0.bmp"));
  EXPECT_EQ(expression, "normal");
  EXPECT_EQ(GetExpressionPictureById(1, expression = "frown"), "");
  EXPECT_EQ(GetExpressionPictureById(99, expression), "");
  EXPECT_EQ(first, Body("bea1.bmp"));

  EXPECT_EQ(GetPeopleName(23), "Bea");
  EXPECT_EQ(GetPeopleName(5), "");
}

}  // namespace
