// History files of private conversations: the format byte for byte, damaged files
// that keep the records read, names from the server that would leave the folder,
// and the atomic write.
#include <gtest/gtest.h>

#include <fstream>

#include "community/ChatHistory.h"
#include "engine/RunLog.h"
#include "fixtures/ChatHistoryFile.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace {

using fixtures::ChatHistoryBytes;
using fixtures::HistoryRecord;

// These tests hold the history writer, reader, naming and saving code against bytes and names
// spelled out beside them. This helper turns a fixture record, whose four strings come in the
// order sender, date, time, text, into the program's own message type, so that one set of records
// feeds both the fixture's encoder and WriteChatHistory. The reading tests work on byte vectors in
// memory, while the saving tests first move the working directory to a temporary folder, because
// ChatHistoryPath returns a relative path.
CHAT_HISTORYMSG HistoryMsg(const HistoryRecord& r) {
  CHAT_HISTORYMSG m;
  m.sender = r[0];
  m.date = r[1];
  m.time = r[2];
  m.text = r[3];
  return m;
}

TEST(ChatHistoryFile, RecordsWriteAsTheFixtureAndReadBackWithEveryLengthForm) {
  // The text lengths choose the form: 6 fits the single length byte, 255 needs the 16-bit form,
  // and 0x10000 is one more than 16 bits can hold, so it takes the 32-bit form. The empty date and
  // time cover length 0.
  const std::vector<HistoryRecord> records = {{"tester2", "2004/05/06", "07:08:09", "newest"},
                                              {"tester1", "2004/05/05", "01:02:03", std::string(255, 'a')},
                                              {"tester2", "", "", std::string(0x10000, 'b')}};
  std::vector<CHAT_HISTORYMSG> msgs;
  for (const HistoryRecord& r : records) msgs.push_back(HistoryMsg(r));
  const std::vector<std::uint8_t> bytes = WriteChatHistory(msgs);
  EXPECT_EQ(bytes, ChatHistoryBytes(records));
  // The 255-byte string: 0xFF and a 16-bit length.
  std::vector<std::uint8_t> one;
  fixtures::PutHistoryString(one, std::string(255, 'a'));
  // 255 cannot stand in the single byte, since 0xFF there announces a wider length; the 16-bit
  // value 0x00FF follows with its low byte first.
  EXPECT_EQ(std::vector<std::uint8_t>(one.begin(), one.begin() + 3), (std::vector<std::uint8_t>{0xFF, 0xFF, 0x00}));
  std::vector<CHAT_HISTORYMSG> read;
  EXPECT_TRUE(ReadChatHistory(bytes.data(), bytes.size(), read));
  EXPECT_EQ(read, msgs);
}

TEST(ChatHistoryFile, ACountOrStringPastTheEndKeepsTheRecordsRead) {
  testutil::TempDir dir;
  g_RunLogFile.Open((dir.Path() + "/RunLog.txt").c_str(), TRUE);
  const HistoryRecord whole = {"a", "2004/01/01", "00:00:01", "hi"};
  // The count says 2 but one whole record follows, so the bytes appended next are read as the
  // start of the second.
  std::vector<std::uint8_t> huge16 = ChatHistoryBytes({whole}, 2);
  // The sender "x" is complete; the date then claims 0xFFF0 (65520) bytes and only 'y' is left.
  huge16.insert(huge16.end(), {1, 'x', 0xFF, 0xF0, 0xFF, 'y'});  // a 16-bit length beyond the end
  std::vector<std::uint8_t> huge32 = ChatHistoryBytes({whole}, 2);
  // 0xFF and then 0xFFFF lead to the 32-bit form, whose value here is 0x7FFFFFFF.
  huge32.insert(huge32.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});  // a 32-bit length beyond the end
  std::vector<std::uint8_t> byteLength = ChatHistoryBytes({whole}, 2);
  // 0xF0 is below the 0xFF marker, so it is a plain length of 240 with one byte behind it.
  byteLength.insert(byteLength.end(), {0xF0, 'z'});
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"a count of 2^32-1", ChatHistoryBytes({whole}, 0xFFFFFFFFLL)},
      {"a 16-bit length", huge16},
      {"a 32-bit length", huge32},
      {"a one-byte length", byteLength},
      {"a cut count", {2, 0}}};
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    std::vector<CHAT_HISTORYMSG> read;
    EXPECT_FALSE(ReadChatHistory(bytes.data(), bytes.size(), read));
    // The cut count has two bytes and yields no record; every other case holds the whole first
    // record, which must survive the failure.
    if (bytes.size() > 4) {
      ASSERT_EQ(read.size(), 1u);
      EXPECT_EQ(read[0], HistoryMsg(whole));
    } else {
      EXPECT_TRUE(read.empty());
    }
  }
  g_RunLogFile.Open("", FALSE);
  std::ifstream in(dir.Path() + "/RunLog.txt");
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("chat history file ends early"), std::string::npos);
}

TEST(ChatHistoryFile, NamesFromTheServerStayInsideTheFolder) {
  // In these pairs a separator, a colon or a control character becomes '_', and so does a dot
  // followed by another dot: "..." gives "__.", while "a.b" stays. The literal "a\x01" "b" is
  // split because 'b' is a hex digit and would join the escape.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"tester2", "tester2"},   {"..", "_."},        {"../x", "_._x"}, {"a\\..\\b", "a__._b"},
      {"c:x", "c_x"},           {"a\x01" "b", "a_b"}, {"", "_"},        {".", "_"},
      {"...", "__."},           {"a.b", "a.b"}};
  for (const auto& [name, safe] : cases) EXPECT_EQ(ChatHistoryFileName(name), safe) << name;
  EXPECT_EQ(ChatHistoryPath("me", "..\\..\\boot"), "NetChatData\\me\\_.__._boot.dat");
}

TEST(ChatHistoryFile, SavingReplacesTheFileWholeAndCreatesItsFolders) {
  testutil::TempDir dir;
  // Declared after the folder, so it is destroyed first, before the folder it points into.
  testutil::ScopedCwd cwd(dir.Path());
  const std::string path = ChatHistoryPath("me", "you");
  std::vector<CHAT_HISTORYMSG> msgs = {HistoryMsg({"me", "2004/01/01", "00:00:01", std::string(400, 'l')}),
                                       HistoryMsg({"you", "2004/01/01", "00:00:00", "first"})};
  ASSERT_TRUE(SaveChatHistory(path, msgs));
  // The second save is far shorter than the first, which held a 400-character text, so leftover
  // bytes would show.
  msgs.resize(1);
  msgs[0].text = "short";
  ASSERT_TRUE(SaveChatHistory(path, msgs));
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(plat::ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, WriteChatHistory(msgs)) << "no tail of the longer file stays";
  EXPECT_EQ(LoadChatHistory(path), msgs);
  EXPECT_TRUE(LoadChatHistory(ChatHistoryPath("me", "nobody")).empty());
}

// A file where the history's folder should be: the write fails, says so in the
// run log, and leaves that file as it was.
TEST(ChatHistoryFile, AWriteThatFailsIsLogged) {
  testutil::TempDir dir;
  testutil::ScopedCwd cwd(dir.Path());
  g_RunLogFile.Open((dir.Path() + "/RunLog.txt").c_str(), TRUE);
  { std::ofstream("NetChatData") << "not a folder"; }
  const bool saved = SaveChatHistory(ChatHistoryPath("me", "you"),
                                     {HistoryMsg({"me", "2004/01/01", "00:00:01", "lost"})});
  g_RunLogFile.Open("", FALSE);
  EXPECT_FALSE(saved);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(plat::ReadWholeFile("NetChatData", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "not a folder");
  std::ifstream in(dir.Path() + "/RunLog.txt");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("A chat history file cannot be written"), std::string::npos);
}

}  // namespace
