// The phone book: "phone.ini" names each person's event file, whose events fill
// the six slots by their group; a person's talk text comes from a picked event.
#include <gtest/gtest.h>

#include "support/EventTestSupport.h"
#include "data/NpcData.h"
#include "data/PhoneBook.h"
#include "fixtures/SceneFiles.h"
#include "support/ResourceTexts.h"

namespace {

using fixtures::KeywordFunction;

CTrigEvent PhoneEvent(const std::string& name, const std::string& group, const std::string& text, bool passes = true) {
  CTrigPartEvent part = fixtures::MakeTrgPart(0, -1, name, 0);
  part.m_strGroup = group;
  part.m_bRepeat = 1;
  part.AddTest(KeywordFunction(281, {}, "", {}, passes ? "0" : "999"));
  part.AddAction(KeywordFunction(286, {}, "Her", {}, text));
  return fixtures::MakeTrgEvent({part});
}

class PhoneBook : public eventtest::EventWorld {
 protected:
  void SetUp() override {
    EventWorld::SetUp();
    support::AddResStrings({{304, "greet"}, {305, "spare"}, {306, "name"}, {307, "date"}, {308, "hello"},
                            {309, "sorry"}});
    g_apNpcData.clear();
    for (int i = 0; i < 3; ++i) g_apNpcData.push_back(std::make_unique<CNpcData>());
  }
  void TearDown() override {
    g_apNpcData.clear();
    EventWorld::TearDown();
  }
  void PutTrg(const std::string& name, const std::vector<CTrigEvent>& events) {
    fixtures::WriteHostFile(m_Dir.Host("Data/event/script/phone/" + name), fixtures::TrgBytes(events));
  }
};

TEST_F(PhoneBook, AnEmptyBookFindsNothing) {
  CPhoneBook& book = g_AllEventPool.m_PhoneBook;
  EXPECT_EQ(book.FindText(1, 2), "");
  EXPECT_EQ(book.PickEvent(1, 0), nullptr);
  EXPECT_EQ(g_AllEventPool.FindPhoneData(1), nullptr);
  g_MainNpc.m_aPeople = {1};
  g_MainNpc.UpdatePeopleNames();
  ASSERT_EQ(g_MainNpc.m_aPeopleName.size(), 1u);
  EXPECT_EQ(g_MainNpc.m_aPeopleName[0].m_strName, "");
}

// "phone.ini" with its files: the talk text of slot 2; a slot's events that all
// fail give nothing; slot 6 is none; a "GirlID" that names no person and an unsafe
// file name are left out; loading again loads nothing more.
TEST_F(PhoneBook, ThePhoneFilesGiveTheirTalkTexts) {
  PutTrg("her.trg", {PhoneEvent("n1", "name", "Call me Ai"), PhoneEvent("d1", "date", "Not today", false),
                     PhoneEvent("x", "other", "Lost"), PhoneEvent("n2", "name", "Call me Ai")});
  PutTrg("again.trg", {PhoneEvent("g", "greet", "Hi")});
  Write("data/event/phone.ini",
        "[phone0]\r\nGirlID=1\r\nFileName=her.trg\r\nBackGround=her.bmp\r\n"
        "[phone1]\r\nGirlID=7\r\nFileName=again.trg\r\n"
        "[phone2]\r\nGirlID=2\r\nFileName=..\\..\\her.trg\r\n"
        "[phone3]\r\nGirlID=1\r\nFileName=again.trg\r\n");
  ASSERT_EQ(g_AllEventPool.LoadPhoneEvents(), 1);
  CPhoneBook& book = g_AllEventPool.m_PhoneBook;
  ASSERT_EQ(book.m_apPhoneData.size(), 3u) << "person 7 does not exist";
  EXPECT_EQ(g_apNpcData[1]->m_strBackground, "her.bmp");
  EXPECT_EQ(book.FindText(1, 2), "Call me Ai");
  EXPECT_EQ(book.Find(1)->m_Event[2].m_apAlternative.size(), 1u);
  EXPECT_EQ(book.FindText(1, 3), "") << "its one event fails its test";
  EXPECT_EQ(book.PickEvent(1, 6), nullptr);
  EXPECT_EQ(book.Find(1), book.m_apPhoneData[0].get()) << "the first of two entries of one person";
  EXPECT_EQ(book.FindText(2, 2), "") << "the unsafe file read nothing";
  EXPECT_NE(m_Dir.Log().find("GirlID 7"), std::string::npos);
  g_MainNpc.m_aPeople = {1};
  g_MainNpc.UpdatePeopleNames();
  EXPECT_EQ(g_MainNpc.m_aPeopleName.at(0).m_strName, "Call me Ai");

  Write("data/event/phone.ini", "[phone0]\r\nGirlID=2\r\nFileName=again.trg\r\n");
  g_AllEventPool.LoadPhoneEvents();
  EXPECT_EQ(book.m_apPhoneData.size(), 3u) << "loaded once";
  g_AllEventPool.Clear();
  EXPECT_TRUE(book.m_apPhoneData.empty());
}

}  // namespace
