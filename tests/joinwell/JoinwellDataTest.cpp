// The registration wizard's input rules, its profile record and its list files.
#include <gtest/gtest.h>

#include "joinwell/JoinwellData.h"
#include "joinwell/JoinwellText.h"
#include "support/TempDir.h"

namespace {

// This account passes all five input rules, and each test starts from a fresh copy and changes one
// thing, so a refusal can only come from that change. The password and its confirmation must stay
// equal, and the answer is 8 bytes, the shortest length that passes.
JOINWELL_ACCOUNT GoodAccount() {
  JOINWELL_ACCOUNT a;
  a.strName = "player1";
  a.strPassword = a.strConfirm = "abc1";
  a.strQuestion = "pet";
  a.strAnswer = "12345678";
  return a;
}

// One row of the rule table. `field` is a pointer to member, so a single loop can put `value` into
// whichever text the row is about. `rule` is the expected result of CheckAccountInput: 0 for a
// pass, else 1 name, 2 password, 3 confirmation, 4 question, 5 answer.
struct RuleCase {
  const char* what;
  std::string JOINWELL_ACCOUNT::*field;
  std::string value;
  int rule;
  UINT message;  // what the refusal shows
};

TEST(JoinwellRules, EachFieldPassesOrFailsWithItsRuleAndItsCause) {
  // Limits count bytes, not characters: five double-byte characters make 10 bytes and just fit a
  // name, six make 12 and do not.
  const std::string big5Five = JoinwellBig5("一二三四五"), big5Six = JoinwellBig5("一二三四五六");
  ASSERT_EQ(big5Five.size(), 10u);
  const RuleCase cases[] = {
      {"2 bytes", &JOINWELL_ACCOUNT::strName, "ab", 0, 0},
      {"10 bytes", &JOINWELL_ACCOUNT::strName, "abcdefghij", 0, 0},
      {"five double-byte characters", &JOINWELL_ACCOUNT::strName, big5Five, 0, 0},
      {"a lead byte last", &JOINWELL_ACCOUNT::strName, "abc\xA4", 0, 0},
      {"a space", &JOINWELL_ACCOUNT::strName, "a b", 0, 0},
      {"1 byte", &JOINWELL_ACCOUNT::strName, "a", 1, IDS_JW_NAME_BAD},
      {"11 bytes", &JOINWELL_ACCOUNT::strName, "abcdefghijk", 1, IDS_JW_NAME_BAD},
      {"six double-byte characters", &JOINWELL_ACCOUNT::strName, big5Six, 1, IDS_JW_NAME_BAD},
      {"an underscore", &JOINWELL_ACCOUNT::strName, "ab_c", 1, IDS_JW_NAME_BAD},
      {"a hyphen", &JOINWELL_ACCOUNT::strName, "ab-c", 1, IDS_JW_NAME_BAD},
      {"a brace", &JOINWELL_ACCOUNT::strName, "ab{c", 1, IDS_JW_NAME_BAD},
      {"three letters", &JOINWELL_ACCOUNT::strPassword, "abc", 2, IDS_JW_PASSWORD_BAD},
      {"a space in the password", &JOINWELL_ACCOUNT::strPassword, "abc 1", 2, IDS_JW_PASSWORD_BAD},
      {"a double-byte password", &JOINWELL_ACCOUNT::strPassword, "ab" + JoinwellBig5("一"), 2, IDS_JW_PASSWORD_BAD},
      {"a 10-byte password", &JOINWELL_ACCOUNT::strPassword, "abcdefghi1", 0, 0},
      {"an 11-byte password", &JOINWELL_ACCOUNT::strPassword, "abcdefghij1", 2, IDS_JW_PASSWORD_BAD},
      {"a confirmation differing in case", &JOINWELL_ACCOUNT::strConfirm, "ABC1", 3, IDS_JW_CONFIRM_DIFFERS},
      {"an empty question", &JOINWELL_ACCOUNT::strQuestion, "", 4, IDS_JW_QUESTION_EMPTY},
      {"a question of one space", &JOINWELL_ACCOUNT::strQuestion, " ", 0, 0},
      {"a 19-byte question", &JOINWELL_ACCOUNT::strQuestion, std::string(19, 'q'), 0, 0},
      {"a 20-byte question", &JOINWELL_ACCOUNT::strQuestion, std::string(20, 'q'), 4, IDS_JW_QUESTION_LONG},
      {"a 7-byte answer", &JOINWELL_ACCOUNT::strAnswer, "1234567", 5, IDS_JW_ANSWER_SHORT},
      {"four double-byte characters", &JOINWELL_ACCOUNT::strAnswer, JoinwellBig5("一二三四"), 0, 0},
      {"a 19-byte answer", &JOINWELL_ACCOUNT::strAnswer, std::string(19, 'a'), 0, 0},
      {"a 20-byte answer", &JOINWELL_ACCOUNT::strAnswer, std::string(20, 'a'), 5, IDS_JW_ANSWER_LONG},
  };
  for (const RuleCase& c : cases) {
    JOINWELL_ACCOUNT a = GoodAccount();
    a.*c.field = c.value;
    // The confirmation follows the password, otherwise the valid 10-byte password would be refused
    // by rule 3 for differing from "abc1".
    if (c.field == &JOINWELL_ACCOUNT::strPassword) a.strConfirm = c.value;
    const int rule = CheckAccountInput(a);
    EXPECT_EQ(rule, c.rule) << c.what;
    // The refusal needs the account as well as the rule number, because rules 4 and 5 each have
    // two messages: an empty or too long question, a short or too long answer.
    EXPECT_EQ(AccountRefusal(rule, a), c.message) << c.what;
  }
  // A pass (0) and a number past the last rule (6) both give message 0, meaning nothing to show.
  EXPECT_EQ(AccountRefusal(0, GoodAccount()), 0u);
  EXPECT_EQ(AccountRefusal(6, GoodAccount()), 0u);
  EXPECT_EQ(JoinwellString(IDS_JW_NAME_BAD), JoinwellBig5("用戶名格式錯誤,請重新輸入!"));
}

// Every single byte below 0x80 in the middle of a name: exactly NUL and the ASCII
// punctuation are refused; control characters, the space, digits and letters pass.
TEST(JoinwellRules, ANameRefusesExactlyTheAsciiPunctuation) {
  // NUL is added as a one-character string because inside the literal it would end the text. The
  // last entry, 0x7F, is a control character that is refused along with the punctuation.
  const std::string refused = std::string(1, '\0') + "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\x7F";
  for (int b = 0; b < 0x80; ++b) {
    JOINWELL_ACCOUNT a = GoodAccount();
    // Joining std::string pieces keeps a NUL in the middle; the name stays 3 bytes long, within
    // the length limits, so only the byte under test decides.
    a.strName = std::string("a") + static_cast<char>(b) + "b";
    const bool isRefused = refused.find(static_cast<char>(b)) != std::string::npos;
    EXPECT_EQ(CheckAccountInput(a), isRefused ? 1 : 0) << "byte " << b;
  }
}

TEST(JoinwellRules, PersonalValuesAreRefusedWithTheirMessages) {
  struct Case {
    const char* what;
    // Captureless lambdas convert to this plain function pointer; each edits a fresh set of start
    // values, which pass unchanged.
    void (*change)(JOINWELL_PERSONAL&);
    UINT message;
  };
  const Case cases[] = {
      {"the start values", [](JOINWELL_PERSONAL&) {}, 0},
      {"age 0", [](JOINWELL_PERSONAL& p) { p.nAge = 0; }, IDS_JW_AGE_BAD},
      {"age 100", [](JOINWELL_PERSONAL& p) { p.nAge = 100; }, IDS_JW_AGE_BAD},
      {"age 1", [](JOINWELL_PERSONAL& p) { p.nAge = 1; }, 0},
      {"age 99", [](JOINWELL_PERSONAL& p) { p.nAge = 99; }, 0},
      {"ICQ all bits", [](JOINWELL_PERSONAL& p) { p.dwICQ = 4294967295u; }, IDS_JW_ICQ_BAD},
      {"OICQ all bits", [](JOINWELL_PERSONAL& p) { p.dwOICQ = 4294967295u; }, IDS_JW_OICQ_BAD},
      {"a 31-byte e-mail", [](JOINWELL_PERSONAL& p) { p.strEmail.assign(31, 'e'); }, 0},
      {"a 32-byte e-mail", [](JOINWELL_PERSONAL& p) { p.strEmail.assign(32, 'e'); }, IDS_JW_EMAIL_LONG},
      {"a 102-byte introduction", [](JOINWELL_PERSONAL& p) { p.strIntro.assign(102, 'i'); }, 0},
      {"a 103-byte introduction", [](JOINWELL_PERSONAL& p) { p.strIntro.assign(103, 'i'); }, IDS_JW_INTRO_LONG},
  };
  for (const Case& c : cases) {
    JOINWELL_PERSONAL p;
    c.change(p);
    EXPECT_EQ(CheckPersonalInput(p), c.message) << c.what;
  }
}

// Offsets here are within the 200-byte profile. The creation request carries it from byte 52, so
// the answer at 20 here is at 72 there.
TEST(JoinwellProfile, FieldsLieAtTheirOffsetsWithZerosBehindTexts) {
  JOINWELL_ACCOUNT a = GoodAccount();
  // The longest question allowed: 19 bytes fill 0 to 18 and leave byte 19 for the closing zero,
  // just before the answer at 20.
  a.strQuestion = std::string(19, 'q');
  a.strAnswer = "answer12";
  JOINWELL_PERSONAL p;
  p.nAge = 30;
  p.byGender = 1;
  p.nFace = 7;
  p.byStar = 255;
  p.dwICQ = 0x01020304;
  p.dwOICQ = 0xA0B0C0D0;
  p.strEmail = std::string(31, 'e');
  p.strIntro = "Hi";
  const auto r = BuildProfileRecord(a, p);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[0])), std::string(19, 'q'));
  EXPECT_EQ(r[19], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[20])), "answer12");
  // The 8-byte answer ends at byte 27, so the rest of its 20-byte field must be zero.
  for (int i = 28; i < 40; ++i) EXPECT_EQ(r[i], 0) << i;
  EXPECT_EQ(r[40], 30);
  EXPECT_EQ(r[41], 1);
  EXPECT_EQ(r[42], 7);
  EXPECT_EQ(r[43], 255);
  // Numbers are stored low byte first: 0x01020304 becomes 4, 3, 2, 1.
  EXPECT_EQ((std::vector<BYTE>{r[44], r[45], r[46], r[47]}), (std::vector<BYTE>{4, 3, 2, 1}));
  EXPECT_EQ((std::vector<BYTE>{r[48], r[49], r[50], r[51]}), (std::vector<BYTE>{0xD0, 0xC0, 0xB0, 0xA0}));
  EXPECT_EQ(r[52], 12);
  for (int i = 53; i < 65; ++i) EXPECT_EQ(r[i], 0) << i;
  // The longest e-mail allowed, 31 bytes from 65 to 95, with its closing zero at 96. The
  // introduction has 97 to 199, which is why 102 bytes is its limit.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[65]), 31), std::string(31, 'e'));
  EXPECT_EQ(r[96], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[97])), "Hi");
  for (int i = 99; i < 200; ++i) EXPECT_EQ(r[i], 0) << i;
}

TEST(JoinwellLists, LinesAreReadInOrderAndAMissingFileLeavesTheListAlone) {
  testutil::TempDir dir;
  dir.Write("star.txt", "Aries\r\n\r\nTaurus\nGemini");
  std::vector<std::string> list{"kept"};
  ASSERT_TRUE(ReadJoinwellList(dir / "star.txt", list));
  // Lines are appended behind what the list already holds. Both line endings are stripped, an
  // empty line keeps its place, and a last line without a line end still counts.
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "Aries", "", "Taurus", "Gemini"}));
  EXPECT_FALSE(ReadJoinwellList(dir / "none.txt", list));
  EXPECT_EQ(list.size(), 5u);
}

TEST(JoinwellRules, WipingClearsThePasswordAndTheAnswer) {
  JOINWELL_ACCOUNT a = GoodAccount();
  a.WipeSecrets();
  EXPECT_TRUE(a.strPassword.empty());
  EXPECT_TRUE(a.strConfirm.empty());
  EXPECT_TRUE(a.strAnswer.empty());
  EXPECT_EQ(a.strName, "player1");
}

// The account message is built for sending and then goes: neither the password
// nor the profile with the recovery answer may stay behind in its memory.
TEST(JoinwellRules, TheAccountMessageWipesThePasswordAndTheProfileWhenItGoes) {
  // The message is built in storage the test owns, so the bytes can still be read after the
  // destructor has run; memory given back by delete could not be.
  alignas(QEMMSG_ACCOUNT_Create) unsigned char storage[sizeof(QEMMSG_ACCOUNT_Create)];
  auto* m = new (storage) QEMMSG_ACCOUNT_Create;
  m->password = "secret1";
  m->profile = BuildProfileRecord(GoodAccount(), JOINWELL_PERSONAL{});
  // The profile's place is measured from the object itself, since its layout in memory need not
  // match the offsets of the bytes sent.
  const std::size_t profileAt = reinterpret_cast<unsigned char*>(m->profile.data()) - storage;
  const std::size_t answerAt = profileAt + 20;
  // Proves the answer really was in this memory beforehand; without it, the zero check below could
  // pass on a profile never filled in.
  ASSERT_NE(storage[answerAt], 0);
  m->~QEMMSG_ACCOUNT_Create();
  for (std::size_t i = 0; i < QEMMSG_ACCOUNT_Create::kProfileBytes; ++i) ASSERT_EQ(storage[profileAt + i], 0) << i;
}

}  // namespace
