// The event model: argument lists, parts and their copies, the part tree with its
// four child slots, and event files read into exactly the trees they describe,
// including damaged files that add nothing.
#include <gtest/gtest.h>

#include "support/SceneTestSupport.h"
#include "data/StoryServices.h"
#include "data/TrigFile.h"
#include "fixtures/SceneFiles.h"

namespace {

using datatest::B;
using fixtures::MakeTrgFunction;
using fixtures::MakeTrgPart;

// The ids of a tree, each node followed by its children in brackets by slot
// ("-" for an empty slot before a taken one).
std::string Shape(const CTrigNode* node) {
  // An event without a root gives an empty text, which keeps it apart from a tree that has only a
  // root.
  if (!node) return "";
  std::string s = std::to_string(node->m_Data.m_nId);
  // Empty slots after the last taken one are not printed, while those before it are, so the text
  // shows the exact slot of a child: 6(- - - 7) has 7 in the fourth slot.
  int last = -1;
  for (int i = 0; i < CTrigNode::kChildren; ++i)
    if (node->m_pChild[i]) last = i;
  if (last < 0) return s;
  s += "(";
  for (int i = 0; i <= last; ++i) {
    if (i) s += " ";
    s += node->m_pChild[i] ? Shape(node->m_pChild[i]) : "-";
  }
  return s + ")";
}

class TrigEvents : public eventtest::SceneWorld {
 protected:
  // Reads an event file written into the folder "001".
  int Read(const fixtures::Bytes& bytes, std::vector<CTrigEvent>& events) {
    // The folder and file name are fixed because they are repeated in the name passed to
    // ReadTrgFile, and they appear again in the log lines that the tests expect.
    fixtures::WriteTrgFile(m_Dir.Path(), "001", "a.trg", bytes);
    return CEventPool().ReadTrgFile(events, "001\\a.trg");
  }
};

TEST(TrigObject, ParametersAndTexts) {
  CTrigObject o;
  EXPECT_EQ(o.GetValue(), -1);
  o.m_astrParam = {"x", "\xB3\xC7"};
  EXPECT_EQ(o.GetParam(1), "\xB3\xC7");
  // A missing parameter reads as "ON", also for a negative index, so a caller cannot tell it from
  // a stored "ON". GetParamPtr returns null in that case and makes the difference visible.
  EXPECT_EQ(o.GetParam(2), "ON");
  EXPECT_EQ(o.GetParam(3), "ON");
  EXPECT_EQ(o.GetParam(-1), "ON");
  EXPECT_STREQ(o.GetParamPtr(0), "x");
  EXPECT_EQ(o.GetParamPtr(3), nullptr);
  EXPECT_EQ(o.GetParamPtr(-1), nullptr);
  EXPECT_EQ(o.HasParam("x"), 1);
  EXPECT_EQ(o.HasParam("X"), 0);
  EXPECT_EQ(o.JoinParams(), "x\xB3\xC7");
  // Setting a parameter past the end is refused and does not lengthen the list; index 2 is the
  // first one beyond the two entries.
  EXPECT_EQ(o.SetParam(2, "y"), 0);
  EXPECT_EQ(o.SetParam(0, "y"), 1);
  std::vector<std::string> all = {"first"};
  o.AppendParamsTo(all);
  // The texts are added behind what the target already holds, and the y set above has replaced x.
  EXPECT_EQ(all, (std::vector<std::string>{"first", "y", "\xB3\xC7"}));

  // An argument's text, or its parameters joined when it has none.
  const CTrigFunction f = MakeTrgFunction("test", {"a", "b"}, "", {"c"}, "own");
  EXPECT_EQ(f.GetArg1Text(), "ab");
  EXPECT_EQ(f.GetArg2Text(), "own");
}

TEST(TrigPart, CopiesKeepEveryFieldButTheSecondReservedValue) {
  CTrigPartEvent part = MakeTrgPart(3, 1, "name", 4);
  part.m_nReserved1 = 11;
  part.m_nReserved2 = 22;
  part.m_strGroup = "group";
  part.m_strRecordText = "record";
  part.m_listAction.push_back(MakeTrgFunction("act"));
  const CTrigPartEvent copy = part;
  EXPECT_EQ(copy.m_nReserved1, 11);
  // A new copy starts the second reserved value at 0, and assignment leaves the target's own value
  // alone, which is why 5 survives below.
  EXPECT_EQ(copy.m_nReserved2, 0);
  EXPECT_EQ(copy.m_strGroup, "group");
  EXPECT_EQ(copy.m_listAction.size(), 1u);
  CTrigPartEvent assigned;
  assigned.m_nReserved2 = 5;
  assigned = part;
  EXPECT_EQ(assigned.m_nReserved2, 5);
  EXPECT_EQ(assigned.m_nKind, 4);

  assigned.m_strGroup = "kept";
  // Reset is partial: the group and the parent id stay, so a part that is used again still carries
  // both from its earlier content.
  assigned.Reset();
  EXPECT_EQ(assigned.m_nId, -1);
  EXPECT_EQ(assigned.m_nKind, 0);
  EXPECT_TRUE(assigned.m_strName.empty());
  EXPECT_TRUE(assigned.m_strRecordText.empty());
  EXPECT_TRUE(assigned.m_listAction.empty());
  EXPECT_EQ(assigned.m_strGroup, "kept");
  EXPECT_EQ(assigned.m_nParentId, 1);
}

TEST(TrigPart, KeywordTestsAndTalkActions) {
  // The keyword is looked up as resource string 48, so it has to be set before the first question.
  // It is shared state and is cleared again at the end of the test.
  support::SetResString(48, "keyword");
  CTrigPartEvent root = MakeTrgPart(0, -1);
  root.AddTest(MakeTrgFunction("t1", {"a"}));
  EXPECT_EQ(root.HasKeywordTest(), 0);
  // The word sits in the parameters of the second argument, so looking through the first argument
  // alone would miss it.
  root.AddTest(MakeTrgFunction("t2", {}, "", {"b", "keyword"}));
  EXPECT_EQ(root.HasKeywordTest(), 1);
  // Talk actions are recognised by these exact bytes as their name. Two of the three actions added
  // here carry it, hence the count of 2.
  root.AddAction(MakeTrgFunction("\xBB\xA1\xB8\xDC"));
  root.AddAction(MakeTrgFunction("other"));
  root.AddAction(MakeTrgFunction("\xBB\xA1\xB8\xDC"));
  CTrigEvent event;
  // An event that has no root yet answers both questions with 0.
  EXPECT_EQ(event.RootHasKeywordTest(), 0);
  EXPECT_EQ(event.CountTalkActions(), 0);
  event.AddPart(root, -1);
  EXPECT_EQ(event.RootHasKeywordTest(), 1);
  EXPECT_EQ(event.CountTalkActions(), 2);
  support::ClearResStrings();
}

TEST(TrigTree, SlotsParentsAndCounts) {
  CTrigEvent event;
  EXPECT_EQ(event.AddPart(MakeTrgPart(0, 5), 3), 1);  // the first part is the root whatever it asks
  EXPECT_EQ(event.m_pRoot->m_Data.m_nParentId, -1);
  // With -1 the part goes into the first free slot of the current node, and the current node does
  // not move, so all five are offered to the root. The parent id of 9 that they ask for is
  // overwritten with that of the real parent.
  for (int id = 1; id <= 5; ++id) event.AddPart(MakeTrgPart(id, 9), -1);
  EXPECT_EQ(Shape(event.m_pRoot), "0(1 2 3 4)");  // the fifth child had no slot
  EXPECT_EQ(event.GetCount(), 5);
  EXPECT_EQ(event.m_pRoot->m_pChild[2]->m_Data.m_nParentId, 0);
  EXPECT_EQ(event.m_pRoot->m_pChild[2]->m_pParent, event.m_pRoot);
  EXPECT_EQ(event.m_pCurrent, event.m_pRoot);

  // A slot number goes down into that slot; a taken slot has its part replaced.
  EXPECT_EQ(event.AddPart(MakeTrgPart(6, -1, "new"), 2), 1);
  EXPECT_EQ(event.m_pCurrent->m_Data.m_strName, "new");
  EXPECT_EQ(event.GetCount(), 5);
  // The current node is now 6, so slot 4 is taken below it, not below the root. A new node is made
  // there and becomes the current one.
  EXPECT_EQ(event.AddPart(MakeTrgPart(7, -1), 4), 1);
  EXPECT_EQ(event.GetCount(), 6);
  EXPECT_EQ(Shape(event.m_pRoot), "0(1 6(- - - 7) 3 4)");
  EXPECT_EQ(event.m_pCurrent->m_Data.m_nParentId, 6);
  EXPECT_EQ(event.AddPart(MakeTrgPart(8, -1), 0), 0);
  EXPECT_EQ(event.AddPart(MakeTrgPart(8, -1), 5), 0);
  EXPECT_EQ(event.GetCount(), 6);

  CTrigPartEvent probe;
  probe.m_nId = 42;
  // A failed search clears the current node. Whoever wants to go on adding parts must first find
  // an existing one, since the calls below change nothing without a current node.
  EXPECT_EQ(event.FindPart(probe), 0);
  EXPECT_EQ(event.m_pCurrent, nullptr);
  EXPECT_EQ(event.AddPart(MakeTrgPart(8, -1), -1), 0);  // no current node to add to
  event.SetCurrentPart(MakeTrgPart(9, -1));               // nothing to replace
  EXPECT_EQ(Shape(event.m_pRoot), "0(1 6(- - - 7) 3 4)");
}

TEST(TrigTree, FindPartPrefersTheNodeThenTheLaterSlot) {
  // Ids repeat: 0(1(2) 2(3) 3 2).
  CTrigEvent event = fixtures::MakeTrgEvent({MakeTrgPart(0, -1, "root"), MakeTrgPart(1, 0, "a"),
                                             MakeTrgPart(2, 0, "b"), MakeTrgPart(3, 0, "c"),
                                             MakeTrgPart(2, 0, "d")});
  event.AddPart(MakeTrgPart(9, -1), -1);  // the root is full
  CTrigPartEvent probe;
  probe.m_nId = 1;
  ASSERT_EQ(event.FindPart(probe), 1);
  // FindPart has just made "a" the current node, so -1 adds the part below it.
  event.AddPart(MakeTrgPart(2, -1, "under a"), -1);
  probe.m_nId = 3;
  ASSERT_EQ(event.FindPart(probe), 1);
  event.AddPart(MakeTrgPart(3, -1, "under c"), -1);
  ASSERT_EQ(Shape(event.m_pRoot), "0(1(2) 2 3(3) 2)");

  const struct {
    // Id 2 occurs three times, under a, as b and as d, and the last slot wins, so d is found. Id 3
    // occurs as c and again below c, and there the node comes before its own child.
    int id;
    const char* found;
  } cases[] = {{0, "root"}, {2, "d"}, {3, "c"}, {1, "a"}};
  for (const auto& c : cases) {
    // FindPart overwrites the probe with the part it found, so a fresh one is used for each
    // search.
    probe = CTrigPartEvent();
    probe.m_nId = c.id;
    ASSERT_EQ(event.FindPart(probe), 1) << c.id;
    EXPECT_EQ(probe.m_strName, c.found) << c.id;
    EXPECT_EQ(event.m_pCurrent->m_Data.m_strName, c.found) << c.id;
  }
}

TEST(TrigTree, CopiesAreDeepAndDeepTreesAreSafe) {
  // A chain of parts, each in the first slot of the one before.
  CTrigEvent deep;
  // Slot 1 moves the current node down each time, giving a tree 20000 levels deep. Copying,
  // searching or freeing it with one nested call for each level would need as many stack frames.
  for (int id = 0; id < 20000; ++id) deep.AddPart(MakeTrgPart(id, -1), 1);
  ASSERT_EQ(deep.GetCount(), 20000);
  CTrigEvent copy;
  // The target already owns a tree, which the assignment has to replace and not extend.
  copy.AddPart(MakeTrgPart(77, -1), -1);
  copy = deep;
  EXPECT_EQ(copy.GetCount(), 20000);
  // The current node of deep is its last one, yet the copy starts at its own root and not at a
  // node of the other tree.
  EXPECT_EQ(copy.m_pCurrent, copy.m_pRoot);
  EXPECT_NE(copy.m_pRoot, deep.m_pRoot);
  deep.m_pRoot->m_Data.m_strName = "changed";
  EXPECT_TRUE(copy.m_pRoot->m_Data.m_strName.empty());
  CTrigPartEvent probe;
  probe.m_nId = 19999;
  ASSERT_EQ(copy.FindPart(probe), 1);
  // The parent links must be rebuilt inside the copy, and the deepest node is the one furthest
  // from the root to show it.
  EXPECT_EQ(copy.m_pCurrent->m_pParent->m_Data.m_nId, 19998);
  const CTrigEvent& itself = copy;
  // Assigning an event to itself must not free the tree before it has been copied.
  copy = itself;
  EXPECT_EQ(copy.GetCount(), 20000);
}

TEST_F(TrigEvents, AFileLoadsIntoExactlyItsTrees) {
  CTrigPartEvent root = MakeTrgPart(0, -1, "meet the cook", 5);
  root.m_bRepeat = 1;
  root.m_nReserved1 = 7;
  root.m_strGroup = "cook";
  root.m_strBackground = "inn.bmp";
  root.m_strMusic = "inn.mp3";
  root.m_strText3 = "t3";
  root.m_strText4 = "t4";
  root.m_strRecordText = "heard";
  root.m_Param.m_astrParam = {"p"};
  root.m_Record.m_strText = "Tales";
  root.m_Record.m_astrParam = {"the cook"};
  root.m_Record.m_nValue = 3;
  root.AddTest(MakeTrgFunction("test", {"a", "b"}, "t", {"c"}, "u"));
  root.AddAction(MakeTrgFunction("act1"));
  root.AddAction(MakeTrgFunction("act2", {}, "", {"x"}));
  const CTrigEvent first = fixtures::MakeTrgEvent(
      {root, MakeTrgPart(1, 0, "yes"), MakeTrgPart(2, 0, "no"), MakeTrgPart(3, 1, "yes, again")});
  const CTrigEvent second = fixtures::MakeTrgEvent({MakeTrgPart(10, -1, "alone")});

  std::vector<CTrigEvent> events(1);  // the file's events are appended
  ASSERT_EQ(Read(fixtures::TrgBytes({first, second}), events), 1);
  ASSERT_EQ(events.size(), 3u);
  // Part 3 names part 1 as its parent and is found below it, although part 2 lies between them in
  // the file.
  EXPECT_EQ(Shape(events[1].m_pRoot), "0(1(3) 2)");
  EXPECT_EQ(events[1].GetCount(), 4);
  EXPECT_EQ(events[1].m_pCurrent, events[1].m_pRoot);
  EXPECT_EQ(Shape(events[2].m_pRoot), "10");
  const CTrigPartEvent& r = events[1].m_pRoot->m_Data;
  for (auto [got, want] : std::vector<std::pair<std::string, std::string>>{
           {r.m_strName, "meet the cook"}, {r.m_strGroup, "cook"}, {r.m_strBackground, "inn.bmp"},
           {r.m_strMusic, "inn.mp3"}, {r.m_strText3, "t3"}, {r.m_strText4, "t4"}, {r.m_strRecordText, "heard"},
           {r.m_Record.m_strText, "Tales"}, {r.m_Record.GetParam(0), "the cook"}, {r.m_Param.GetParam(0), "p"},
           {r.m_listTest[0].m_Arg1.JoinParams(), "ab"}, {r.m_listTest[0].m_Arg2.m_strText, "u"},
           {r.m_listAction[1].m_strName, "act2"}, {r.m_listAction[1].m_Arg2.GetParam(0), "x"}})
    EXPECT_EQ(got, want);
  EXPECT_EQ(r.m_nKind, 5);
  EXPECT_EQ(r.m_bRepeat, 1);
  EXPECT_EQ(r.m_nReserved1, 7);
  EXPECT_EQ(r.m_Record.m_nValue, 3);
  EXPECT_EQ(r.m_listTest.size(), 1u);
  EXPECT_EQ(r.m_listAction.size(), 2u);
  EXPECT_EQ(events[1].m_pRoot->m_pChild[0]->m_pChild[0]->m_Data.m_strName, "yes, again");
}

TEST_F(TrigEvents, TheReaderAttachesPartsByTheirParentIds) {
  // A root with a parent id; a fifth child of one node; a part whose parent is
  // missing, with its own child after it; a later part under a child.
  const std::vector<CTrigPartEvent> parts = {
      MakeTrgPart(0, 5, "root"),    MakeTrgPart(1, 0),  MakeTrgPart(2, 0),
      MakeTrgPart(3, 0),            MakeTrgPart(4, 0),  MakeTrgPart(5, 0, "fifth"),
      MakeTrgPart(6, 99, "orphan"), MakeTrgPart(7, 6),  MakeTrgPart(8, 3)};
  std::vector<CTrigEvent> events;
  ASSERT_EQ(Read(fixtures::TrgBytesFromParts({parts, {}, {}}), events), 1);
  ASSERT_EQ(events.size(), 1u);  // events without parts are left out
  // The fifth child finds no free slot, and the orphan and its child 7 have no parent in the tree.
  // All three are dropped and reading still succeeds. Part 8 is attached afterwards, which leaves
  // 0, 1, 2, 3, 4 and 8, the six counted below.
  EXPECT_EQ(Shape(events[0].m_pRoot), "0(1 2 3(8) 4)");
  EXPECT_EQ(events[0].m_pRoot->m_Data.m_nParentId, -1);
  EXPECT_EQ(events[0].GetCount(), 6);
  EXPECT_EQ(m_Dir.LogLines(),
            (std::vector<std::string>{"CEventPool::ReadTrgFile(001\\a.trg)::event 1 has no part",
                                      "CEventPool::ReadTrgFile(001\\a.trg)::event 2 has no part"}));

  events.clear();
  // A file that holds no events is valid, so success comes with an empty list.
  ASSERT_EQ(Read(B().i32(0), events), 1);
  EXPECT_TRUE(events.empty());
}

TEST_F(TrigEvents, StringsOfEveryLengthForm) {
  // The lengths sit at the limits of the stored forms: 254 is the last to fit the single byte, 255
  // needs 16 bits, and 70000 is too long for those as well.
  const std::string s254(254, 'a'), s255(255, 'b'), s70000(70000, 'c');
  CTrigPartEvent part = MakeTrgPart(0, -1, s254);
  part.m_strGroup = s255;
  part.m_strMusic = s70000;
  const fixtures::Bytes bytes = fixtures::TrgBytesFromParts({{part}});
  // The name's single length byte; the group's 0xFF and 16-bit length.
  const std::size_t name = 4 + 4 + 6 * 4;
  ASSERT_GT(bytes.size(), name + 255 + 4 + 1 + 4 + 3);
  EXPECT_EQ(bytes[name], 0xFE);
  // After the name come the parameter count, an empty text of one byte and a value, so the group
  // starts at 32 + 1 + 254 + 4 + 1 + 4 = 296.
  const std::size_t group = name + 1 + 254 + 4 + 1 + 4;
  EXPECT_EQ(fixtures::Bytes(bytes.begin() + group, bytes.begin() + group + 3), (fixtures::Bytes{0xFF, 0xFF, 0x00}));

  std::vector<CTrigEvent> events;
  ASSERT_EQ(Read(bytes, events), 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].m_pRoot->m_Data.m_strName, s254);
  EXPECT_EQ(events[0].m_pRoot->m_Data.m_strGroup, s255);
  EXPECT_EQ(events[0].m_pRoot->m_Data.m_strMusic, s70000);

  // A name stored as 16-bit characters behind the marker 0xFF 0xFFFE.
  B wide;
  wide.i32(1).i32(1).i32s({0, 0, 0, -1, 0, 0});
  wide.u8(0xFF).i16(static_cast<std::int16_t>(0xFFFE)).u8(3).i16(0x57CE).i16(0x5E02).i16('A');  // 城市A
  wide.i32(0).ar("").i32(-1);                                  // parameters
  wide.ar("").ar("").ar("").ar("").ar("").ar("");              // group to record text
  wide.i32(0).ar("").i32(-1).i32(0).i32(0);                    // record, no tests, no actions
  events.clear();
  ASSERT_EQ(Read(wide, events), 1);
  ASSERT_EQ(events.size(), 1u);
  // The 16-bit characters arrive as double-byte text, two bytes for each Chinese character and one
  // for the A. The literal is split because A is a hex digit and would otherwise be read as part
  // of the escape before it.
  EXPECT_EQ(events[0].m_pRoot->m_Data.m_strName, "\xB3\xC7\xCA\xD0"
                                                  "A");
}

TEST_F(TrigEvents, DamagedFilesAddNothingAndSaySo) {
  CTrigPartEvent part = MakeTrgPart(0, -1, "whole");
  part.AddAction(MakeTrgFunction("act", {"p1", "p2"}));
  const fixtures::Bytes good = fixtures::TrgBytesFromParts({{part}, {part}});
  fixtures::Bytes huge = good;
  // These are the two low bytes of the count, which turns it into 65535 parts.
  huge[4] = 0xFF;  // the first event's part count
  huge[5] = 0xFF;
  fixtures::Bytes params = good;
  // The offset skips the two counts (8 bytes), six integers (24) and the name with its length byte
  // (6). The extra 1 reaches the second byte of the count, making it at least 0x7F00, or 32512.
  params[8 + 24 + 6 + 1] = 0x7F;  // the part's parameter count
  const struct {
    const char* what;
    fixtures::Bytes bytes;
  } cases[] = {{"cut in the second event", fixtures::Bytes(good.begin(), good.end() - 3)},
               {"cut in a count", fixtures::Bytes(good.begin(), good.begin() + 2)},
               {"a part count past the end", huge},
               {"a parameter count past the end", params},
               {"an event count past the end", B().i32(1000).i32(1)}};
  for (const auto& c : cases) {
    // The list starts with two events to show that it is left as it was. In the first case one
    // event is read whole before the damage is met, and even that one must not be added.
    std::vector<CTrigEvent> events(2);
    EXPECT_EQ(Read(c.bytes, events), 0) << c.what;
    EXPECT_EQ(events.size(), 2u) << c.what;
  }
  const auto lines = m_Dir.LogLines();
  // Each damaged file leaves exactly one log line.
  ASSERT_EQ(lines.size(), std::size(cases));
  EXPECT_EQ(lines[0], "CEventPool::ReadTrgFile(001\\a.trg)::An attempt was made to access 001\\a.trg past its end.");

  std::vector<CTrigEvent> events;
  EXPECT_EQ(CEventPool().ReadTrgFile(events, "001\\missing.trg"), 0);
  // A name that climbs out of the script folder is turned down with a message of its own,
  // different from that for a file that cannot be opened.
  EXPECT_EQ(CEventPool().ReadTrgFile(events, "..\\..\\a.trg"), 0);
  EXPECT_TRUE(events.empty());
  const auto after = m_Dir.LogLines();
  ASSERT_EQ(after.size(), lines.size() + 2);
  EXPECT_EQ(after[after.size() - 2], "CEventPool::ReadTrgFile(001\\missing.trg)::open return false");
  EXPECT_EQ(after.back(), "Refused the file name ..\\..\\a.trg under \\Data\\event\\script\\");
}

}  // namespace
