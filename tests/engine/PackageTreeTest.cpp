// The entry tree of a package and its path helpers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/GameFolder.h"
#include "engine/TreeList.h"

using pkgtest::ShownBox;

namespace {

// The fixture for trees built with FALSE, whose nodes carry display texts and record renames and
// removals by entry number. The message box log is emptied before and after each test, because
// several tests check which boxes an operation showed and a box left by an earlier test would
// mislead them.
class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ClearMessageBoxLog();
    // The root's own name is no part of a path: look-ups start at the folders below it, so a full
    // path reads "ui/pic/sub" and not "ui.zip/ui/pic/sub".
    tree.CreateRoot("ui.zip");
  }
  void TearDown() override { plat::ClearMessageBoxLog(); }
  // Finds or makes the file, then ties it to an entry number, the key by which GetNewName and
  // IsEntryRemoved report on it later. Tests that read those reports call SetEntryCount first,
  // with a count above the highest number they use.
  TREE_NODEtag* File(const char* path, int entry) {
    TREE_NODEtag* n = tree.Lookup(path, CTreeList::FIND_OR_CREATE_FILE);
    tree.SetEntryNumber(n, entry);
    return n;
  }
  CTreeList tree{FALSE};
};

// The fixture for trees built with TRUE, which answer file look-ups from a path index. It keeps no
// watch on message boxes, as its tests check none.
class IndexedTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { tree.CreateRoot("ui.zip"); }
  CTreeList tree{TRUE};
};

// Follows the sibling links from the first child, so the names come in the order of the list
// itself and a test can check where nodes were put. A folder without children gives an empty
// vector; the folder itself must not be null.
std::vector<std::string> ChildNames(const TREE_NODEtag* folder) {
  std::vector<std::string> names;
  for (const TREE_NODEtag* c = folder->pFirstChild; c; c = c->pNext) names.push_back(c->strName);
  return names;
}

}  // namespace

TEST_F(IndexedTreeTest, LookupFoldsCaseAndNeverCreatesWhenFinding) {
  TREE_NODEtag* a = tree.Lookup("ui/pic/a.bmp", CTreeList::FIND_OR_CREATE_FILE);
  ASSERT_NE(a, nullptr);
  // The offset marks the node: reading it back after the look-ups below shows that finding a file
  // leaves its data alone.
  tree.SetDataOffset(a, 1234);
  EXPECT_EQ(tree.Lookup("UI\\Pic\\A.BMP", CTreeList::FIND_FILE), a);
  EXPECT_EQ(tree.Lookup("ui/pic\\a.bmp", CTreeList::FIND_FILE), a);
  EXPECT_EQ(tree.GetDataOffset(a), 1234u);
  EXPECT_EQ(tree.GetFileKind(a), FILE_KIND_BMP);

  // Counted before the failing look-ups and compared after them, so that a folder "other" left
  // behind by a failed find would show. The count of 1 under "ui" does the same for "nothere" one
  // level down.
  const int before = CTreeList::GetChildCount(tree.GetRoot());
  EXPECT_EQ(tree.Lookup("ui/nothere/a.bmp", CTreeList::FIND_FILE), nullptr);
  EXPECT_EQ(tree.Lookup("other/a.bmp", CTreeList::FIND_FILE), nullptr);
  EXPECT_EQ(tree.Lookup("ui/pic/b.bmp", CTreeList::FIND_FILE), nullptr);
  EXPECT_EQ(tree.Lookup("ui/pic", CTreeList::FIND_FILE), nullptr);  // a folder is not a file
  EXPECT_EQ(CTreeList::GetChildCount(tree.GetRoot()), before);
  EXPECT_EQ(CTreeList::GetChildCount(tree.Lookup("ui", CTreeList::FIND_FOLDER)), 1);

  // Empty components, a leading separator and a trailing one find nothing.
  EXPECT_EQ(tree.Lookup("ui//pic/a.bmp", CTreeList::FIND_FILE), nullptr);
  EXPECT_EQ(tree.Lookup("/ui/pic/a.bmp", CTreeList::FIND_FILE), nullptr);
  EXPECT_EQ(tree.Lookup("", CTreeList::FIND_FILE), nullptr);
}

TEST_F(IndexedTreeTest, SameNamesShareANodeAndFoldersSitBesideFiles) {
  TREE_NODEtag* first = tree.Lookup("ui/a.bmp", CTreeList::FIND_OR_CREATE_FILE);
  tree.SetDataOffset(first, 10);
  TREE_NODEtag* again = tree.Lookup("UI/A.bmp", CTreeList::FIND_OR_CREATE_FILE);
  EXPECT_EQ(first, again);
  tree.SetDataOffset(again, 20);  // the later entry's data replaces the earlier's
  EXPECT_EQ(tree.GetDataOffset(tree.Lookup("ui/a.bmp", CTreeList::FIND_FILE)), 20u);

  // Here a.bmp is used as a folder although a file of that name exists. The two live side by side,
  // and the kind asked for in the look-up decides which one is given.
  TREE_NODEtag* folder = tree.Lookup("ui/a.bmp/x.txt", CTreeList::FIND_OR_CREATE_FILE);
  ASSERT_NE(folder, nullptr);
  TREE_NODEtag* ui = tree.Lookup("ui", CTreeList::FIND_FOLDER);
  EXPECT_EQ(CTreeList::GetChildCount(ui), 2);
  EXPECT_EQ(tree.Lookup("ui/a.bmp", CTreeList::FIND_FILE), first);
  EXPECT_TRUE(CTreeList::IsFolder(tree.Lookup("ui/a.bmp", CTreeList::FIND_FOLDER)));

  // A path ending in a separator makes its folders and gives no node.
  EXPECT_EQ(tree.Lookup("ui/new/deeper/", CTreeList::FIND_OR_CREATE_FILE), nullptr);
  EXPECT_NE(tree.Lookup("ui/new/deeper", CTreeList::FIND_FOLDER), nullptr);
  // Folders go to the head of the child list, files to the tail.
  tree.Lookup("ui/z.txt", CTreeList::FIND_OR_CREATE_FILE);
  // The file a.bmp came first, the folder a.bmp went in front of it, then the folder "new" in
  // front of both, and z.txt went to the end.
  EXPECT_EQ(ChildNames(ui), (std::vector<std::string>{"new", "a.bmp", "a.bmp", "z.txt"}));
  // Both middle entries have the same name, so the name list alone can't tell their order; this
  // shows that the folder is the earlier one.
  EXPECT_TRUE(CTreeList::IsFolder(ui->pFirstChild->pNext));
}

TEST_F(IndexedTreeTest, NameCaseModes) {
  // Mode 2 folds names to capitals, mode 1 to small letters, and mode 0 keeps them as given. The
  // mode applies to the names a look-up makes as well as to those it searches for.
  tree.SetNameCase(2);
  TREE_NODEtag* up = tree.Lookup("Ui/Pic.Bmp", CTreeList::FIND_OR_CREATE_FILE);
  EXPECT_STREQ(CTreeList::GetName(up), "PIC.BMP");
  EXPECT_EQ(tree.GetFileKind(up), FILE_KIND_BMP);
  tree.SetNameCase(0);
  TREE_NODEtag* kept = tree.Lookup("Mixed/Case.Txt", CTreeList::FIND_OR_CREATE_FILE);
  EXPECT_STREQ(CTreeList::GetName(kept), "Case.Txt");
  // In mode 0 nothing is folded on either side, so another spelling is another name.
  EXPECT_EQ(tree.Lookup("mixed/case.txt", CTreeList::FIND_FILE), nullptr);
  EXPECT_EQ(tree.Lookup("Mixed/Case.Txt", CTreeList::FIND_FILE), kept);
}

// Paths are folded a byte at a time by the C library's case tables, whatever their
// length: random names of letters of either case, digits and bytes from 0x80 up
// (which stay as they are), joined by either separator, in each case mode.
TEST_F(IndexedTreeTest, PathsFoldByteForByteInEachCaseMode) {
  // The fixed seed gives the same paths on every run, so a failure can be repeated.
  std::mt19937 rng(28);
  const std::string alphabet = "AZaz.09_-~ \x80\xC1\xDA\xE1\xFA\xFF\x5B\x60\x7B\x40";
  for (int mode : {0, 1, 2}) {
    // Each mode gets an empty tree, since names stored under one mode would not match look-ups
    // folded by another.
    tree.CreateRoot("ui.zip");
    tree.SetNameCase(mode);
    // The expected result, worked out apart from the tree. The parameter is unsigned because the C
    // case functions are undefined for negative values, which bytes from 0x80 up would be in a
    // signed char. Both separators become "/", the one GetFullPath joins with.
    auto fold = [&](unsigned char c) {
      if (c == '\\') return '/';
      return static_cast<char>(mode == 1 ? std::tolower(c) : mode == 2 ? std::toupper(c) : c);
    };
    for (int round = 0; round < 300; ++round) {
      std::string path;
      const int parts = 1 + static_cast<int>(rng() % 4);
      for (int p = 0; p < parts; ++p) {
        if (p) path += rng() % 2 ? '/' : '\\';
        // At least one byte in each part: an empty part would make the path unfindable, and the
        // look-up below must give a node.
        const int length = 1 + static_cast<int>(rng() % 14);
        for (int k = 0; k < length; ++k) path += alphabet[rng() % alphabet.size()];
      }
      std::string folded, flipped;
      for (unsigned char c : path) {
        folded += fold(c);
        // Swaps the case of each letter, which gives a second spelling that folds to the same
        // path.
        flipped += static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
      }
      TREE_NODEtag* node = tree.Lookup(path, CTreeList::FIND_OR_CREATE_FILE);
      ASSERT_NE(node, nullptr) << path;
      ASSERT_EQ(tree.GetFullPath(node), folded) << mode << " " << path;
      // Left out in mode 0, where the swapped spelling names a different file.
      if (mode) ASSERT_EQ(tree.Lookup(flipped, CTreeList::FIND_FILE), node) << mode << " " << path;
    }
  }
}

// A file made by a look-up takes the kind GetFileKind gives its name's C string: by
// the three characters after its last dot, as far as a NUL.
TEST_F(IndexedTreeTest, MadeFilesTakeTheKindOfTheirName) {
  struct Kind {
    std::string name;
    int kind;
  };
  // The lengths given to std::string keep the bytes after an embedded NUL: "a.bmp\0.txt" has 10
  // characters, but as a C string it ends at "a.bmp" and so is kind 8, not the 2 of a .txt.
  // "x.\\mp" has three characters after its dot, yet a backslash among them means there is no
  // extension.
  const Kind kinds[] = {{"a.bmp", 8}, {"A.Bmp", 8}, {".wav", 15}, {"a.b.mp3", 16}, {"a..txt", 2}, {"a.bm", 0},
                        {"a.bmpx", 0}, {"a.bmp.", 0}, {"bmp", 0}, {"a.", 0}, {"a.b.m", 0}, {"long name.idx", 1},
                        {"x.bm\\p", 0}, {"x.\\mp", 0}, {std::string("a.bmp\0.txt", 10), 8},
                        {std::string("a.txt\0", 6), 2}, {std::string("pic.jpg\0x.tga", 14), 12}};
  TREE_NODEtag* root = tree.GetRoot();
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    // FindChild takes the name directly below the root, which goes around Lookup's splitting at
    // separators, so a backslash can be part of the tested name.
    TREE_NODEtag* node = tree.FindChild(root, k.name, CTreeList::FIND_OR_CREATE_FILE);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(tree.GetFileKind(node), k.kind);
    // The kind stored in the node and the one worked out from the plain C string must agree, as
    // they are reached by separate calls.
    EXPECT_EQ(GetFileKind(std::string(k.name).c_str()), k.kind);
  }
  EXPECT_EQ(tree.GetFileKind(tree.Lookup("ui/Pic.TGA", CTreeList::FIND_OR_CREATE_FILE)), 11);
}

TEST_F(IndexedTreeTest, DeepNamesAreFreedWithoutRecursion) {
  std::string deep;
  // Makes 20000 folders inside one another. Freeing them with one nested call per level could use
  // up the stack, so Clear has to work without recursion.
  for (int i = 0; i < 20000; ++i) deep += "a/";
  deep += "f.bmp";
  ASSERT_NE(tree.Lookup(deep, CTreeList::FIND_OR_CREATE_FILE), nullptr);
  EXPECT_NE(tree.Lookup(deep, CTreeList::FIND_FILE), nullptr);
  tree.Clear();
  EXPECT_EQ(tree.GetRoot(), nullptr);
}

// Thousands of files made in folder groups, then found by the path index in any case
// and with either separator; paths that differ by a letter or a folder at either end
// find nothing.
TEST_F(IndexedTreeTest, ManyFilesAreFoundByTheirWholePathOnly) {
  // Keeps each node's address beside its path. The later comparisons rely on nodes staying where
  // they are while others are added.
  std::vector<std::pair<std::string, TREE_NODEtag*>> files;
  for (int d = 0; d < 40; ++d)
    for (int f = 0; f < 60; ++f) {
      // 40 folders of 60 files make 2400 paths that differ by just a digit or two, with folders d0
      // to d39; d40 below is the first number past the end.
      const std::string path = "ui/d" + std::to_string(d) + "/p" + std::to_string(f) + ".bmp";
      files.emplace_back(path, tree.Lookup(path, CTreeList::FIND_OR_CREATE_FILE));
      ASSERT_NE(files.back().second, nullptr);
    }
  // Called once the batch is in. It does not close the tree: a file is still added afterwards and
  // has to be found.
  tree.FinishBuilding();
  for (const auto& [path, node] : files) {
    std::string upper = path;
    for (char& c : upper) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(tree.Lookup(upper, CTreeList::FIND_FILE), node) << upper;
  }
  // Each path is a near miss of ui/d3/p7.bmp or its neighbours: a letter short at the end or the
  // start, a letter too many, a separator or a folder left out, a folder put in, a trailing
  // separator, and a folder number that was not made.
  for (const char* missing : {"ui/d3/p7.bm", "i/d3/p7.bmp", "xui/d3/p7.bmp", "ui/d3p7.bmp", "d3/p7.bmp",
                              "ui/d3/x/p7.bmp", "ui/d3/p7.bmp/", "ui/d40/p7.bmp"})
    EXPECT_EQ(tree.Lookup(missing, CTreeList::FIND_FILE), nullptr) << missing;
  TREE_NODEtag* later = tree.Lookup("ui/d3/late.bmp", CTreeList::FIND_OR_CREATE_FILE);
  EXPECT_EQ(tree.Lookup("UI/D3/LATE.BMP", CTreeList::FIND_FILE), later) << "added after the first look-ups";
}

TEST(TreePathHelpers, KindsAndParts) {
  struct Kind {
    const char* name;
    int kind;
  };
  // The extension must be exactly three characters in the last path part: "a.jpeg" has four, and
  // the dot in "a.b/c" belongs to the folder, so both give 0.
  for (const Kind& k : {Kind{"a.idx", 1}, Kind{"a.BMP", 8}, Kind{"x/y.Flc", 9}, Kind{"s.mp3", 16},
                        Kind{"noext", 0}, Kind{"a.b/c", 0}, Kind{"a.jpeg", 0}, Kind{"a.", 0}}) {
    EXPECT_EQ(GetFileKind(k.name), k.kind) << k.name;
  }
  EXPECT_EQ(GetFileExtension("a.b/c"), nullptr);
  EXPECT_EQ(GetFileExtension("a.b\\c"), nullptr);
  // The extension starts after the last dot of the file name, and dots in folder names don't
  // count. GetFileTitlePart below cuts at the first dot instead, so a.tar.gz has the title "a" and
  // the extension "gz".
  EXPECT_STREQ(GetFileExtension("dir.x/a.tar.gz"), "gz");

  EXPECT_STREQ(GetFirstPathComponent("ui/pic/a.bmp"), "ui");
  // One leading separator is skipped, so the first part is "ui" and not an empty string.
  EXPECT_STREQ(GetFirstPathComponent("\\ui\\pic"), "ui");
  EXPECT_STREQ(GetFirstPathComponent("a\\b/c"), "a\\b");  // "/" is looked for first
  // Without a separator there is no first part and nothing to skip to, so both helpers give null,
  // while GetFileNamePart gives the whole string. Callers have to check the first two.
  EXPECT_EQ(GetFirstPathComponent("a.bmp"), nullptr);
  EXPECT_STREQ(SkipPathComponent("ui/pic/a.bmp"), "pic/a.bmp");
  EXPECT_STREQ(SkipPathComponent("ui\\pic"), "pic");
  EXPECT_EQ(SkipPathComponent("a.bmp"), nullptr);
  EXPECT_STREQ(GetFileNamePart("ui/pic/a.bmp"), "a.bmp");
  EXPECT_STREQ(GetFileNamePart("ui\\pic\\a.bmp"), "a.bmp");
  EXPECT_STREQ(GetFileNamePart("a.bmp"), "a.bmp");
  EXPECT_STREQ(GetFileTitlePart("ui/pic/a.tar.gz"), "a");
  EXPECT_STREQ(GetFileTitlePart("ui/noext"), "noext");
  // Copies are cut at 255 characters.
  EXPECT_EQ(std::strlen(GetFirstPathComponent((std::string(300, 'x') + "/y").c_str())), 255u);
}

TEST(TreePathHelpers, CheckEntryName) {
  plat::ClearMessageBoxLog();
  const std::string badChars = "The name can't include below characters:\n\t\\ / : * ? \" < > |";
  struct Case {
    std::string in;
    bool ok;
    std::string out;
    std::string box;
  };
  // Spaces at both ends and dots at the end are stripped before the name is judged, so "..."
  // counts as empty. A leading dot is not stripped but refused, with the same message as an empty
  // name.
  const Case cases[] = {
      {"  name.bmp  ", true, "name.bmp", ""},
      {"name...", true, "name", ""},
      {"   ", false, "", "You must input name."},
      {"...", false, "", "You must input name."},
      {".hidden", false, ".hidden", "You must input name."},
      {"a:b", false, "a:b", badChars},
      {"a|b", false, "a|b", badChars},
      {"a\\b", false, "a\\b", badChars},
  };
  for (const Case& c : cases) {
    // Several cases expect the same text, so a box left from an earlier case could pass for this
    // one's.
    plat::ClearMessageBoxLog();
    std::string name = c.in;
    EXPECT_EQ(CheckEntryName(name), c.ok ? TRUE : FALSE) << c.in;
    // The name is trimmed in place, and a refused name keeps the trimming: "   " comes back empty.
    EXPECT_EQ(name, c.out);
    if (!c.box.empty()) {
      EXPECT_TRUE(ShownBox(c.box)) << c.in;
    }
  }
  plat::ClearMessageBoxLog();
}

TEST_F(TreeTest, PlainNodesCarryDisplayTexts) {
  TREE_NODEtag* n = File("ui/a.bmp", 0);
  // Month, day and hour are shown without padding, minutes with two digits: 7, 14, 9 and 5 give
  // "7-14 9:05".
  tree.SetDateTime(n, 2003, 7, 14, 9, 5, 30);
  tree.SetSizes(n, 123, 123);
  // Three of the five flags are set and give three letters; a clear flag leaves no gap in the
  // text.
  tree.SetAttributes(n, FALSE, TRUE, TRUE, FALSE, TRUE);
  tree.SetComment(n, "note");
  EXPECT_STREQ(tree.GetDateText(n), "2003-7-14 9:05:30");
  EXPECT_STREQ(tree.GetSizeText(n), "123B");
  EXPECT_STREQ(tree.GetAttrText(n), "SRA");
  EXPECT_STREQ(tree.GetComment(n), "note");
  TREE_NODEtag* folder = tree.Lookup("ui", CTreeList::FIND_FOLDER);
  EXPECT_EQ(tree.GetDateText(folder), nullptr);  // folders carry no information
}

TEST_F(TreeTest, RenameAndMoveRecordNewFullNames) {
  // Makes room for entry numbers 0 to 3 before any is recorded.
  tree.SetEntryCount(4);
  TREE_NODEtag* a = File("ui/pic/a.bmp", 0);
  File("ui/pic/sub/b.bmp", 1);
  TREE_NODEtag* c = File("ui/c.txt", 2);
  TREE_NODEtag* pic = tree.Lookup("ui/pic", CTreeList::FIND_FOLDER);
  TREE_NODEtag* ui = tree.Lookup("ui", CTreeList::FIND_FOLDER);

  EXPECT_TRUE(tree.Rename(a, "A2.BMP"));
  EXPECT_STREQ(tree.GetNewName(0), "ui/pic/a2.bmp");
  // Null means that the entry still has its old name, which tells untouched entries from renamed
  // ones.
  EXPECT_EQ(tree.GetNewName(2), nullptr);

  // Renaming a folder changes the full name of each entry below it, at any depth here: entry 1
  // lies one folder further down. Entry 0 keeps its own earlier rename, so both changes show in
  // "ui/art/a2.bmp".
  EXPECT_TRUE(tree.Rename(pic, "art"));
  EXPECT_STREQ(tree.GetNewName(0), "ui/art/a2.bmp");
  EXPECT_STREQ(tree.GetNewName(1), "ui/art/sub/b.bmp");
  EXPECT_EQ(tree.Lookup("ui/art/sub/b.bmp", CTreeList::FIND_FILE), tree.Lookup("UI/ART/SUB/B.BMP", CTreeList::FIND_FILE));

  EXPECT_TRUE(tree.Move(c, pic));
  EXPECT_STREQ(tree.GetNewName(2), "ui/art/c.txt");
  // Only the folder is left under ui, so the move took the file out of its old list as well as
  // putting it into the new one.
  EXPECT_EQ(CTreeList::GetChildCount(ui), 1);
  EXPECT_EQ(tree.Lookup("ui/c.txt", CTreeList::FIND_FILE), nullptr);
  EXPECT_EQ(tree.Lookup("ui/art/c.txt", CTreeList::FIND_FILE), c);
  // A file as destination stands for its folder; already there is fine.
  EXPECT_TRUE(tree.Move(c, a));
  EXPECT_TRUE(tree.GetFullPath(c) == "ui/art/c.txt");
  EXPECT_TRUE(pkgtest::Boxes().empty());
}

// A walk may start from the folder the last one ended in, but never from one that
// has since been moved or removed (whose place a new node may have taken).
TEST_F(TreeTest, WalksDoNotStartFromAFolderThatMovedOrWent) {
  tree.SetEntryCount(5);
  TREE_NODEtag* other = tree.Lookup("ui/other", CTreeList::FIND_OR_CREATE_FOLDER);
  File("ui/pic/a.bmp", 0);
  TREE_NODEtag* pic = tree.Lookup("ui/pic", CTreeList::FIND_FOLDER);
  File("ui/pic/b.bmp", 1);  // the last walk ended in ui/pic
  ASSERT_TRUE(tree.Move(pic, other));
  // The path ui/pic no longer exists at this point, so the walk has to make a new folder. Starting
  // from the remembered one would put c.bmp into ui/other/pic.
  TREE_NODEtag* c = File("ui/pic/c.bmp", 2);
  EXPECT_TRUE(tree.GetFullPath(c) == "ui/pic/c.bmp");
  EXPECT_NE(c->pParent, pic) << "a new ui/pic, not the moved one";
  EXPECT_EQ(tree.Lookup("ui/other/pic/b.bmp", CTreeList::FIND_FILE)->pParent, pic);

  File("ui/pic/d.bmp", 3);
  // Removes the new ui/pic with c.bmp and d.bmp in it, so c must not be used after this.
  ASSERT_TRUE(tree.Remove(c->pParent));
  EXPECT_EQ(tree.Lookup("ui/pic/d.bmp", CTreeList::FIND_FILE), nullptr);
  TREE_NODEtag* e = File("ui/pic/e.bmp", 4);
  EXPECT_TRUE(tree.GetFullPath(e) == "ui/pic/e.bmp");
  // Just e.bmp: the files of the removed folder did not come back with its name.
  EXPECT_EQ(CTreeList::GetChildCount(tree.Lookup("ui/pic", CTreeList::FIND_FOLDER)), 1);
}

TEST_F(TreeTest, MovesThatCannotBeAreRefused) {
  File("ui/pic/sub/b.bmp", 1);
  TREE_NODEtag* pic = tree.Lookup("ui/pic", CTreeList::FIND_FOLDER);
  TREE_NODEtag* sub = tree.Lookup("ui/pic/sub", CTreeList::FIND_FOLDER);
  // A folder put below its own sub-folder would form a loop cut off from the root, so the move is
  // refused and both stay in place.
  EXPECT_FALSE(tree.Move(pic, sub));
  EXPECT_TRUE(ShownBox(
      "Can't remove selected item.\nThe destination folder is the sub-folder\nof the selected item."));
  EXPECT_EQ(tree.GetFullPath(sub), "ui/pic/sub");

  TREE_NODEtag* other = File("ui/b.bmp", 2);
  // The destination already holds a b.bmp. Move refuses equal names, whereas Rename lets two files
  // in a folder share one.
  EXPECT_FALSE(tree.Move(other, sub));
  EXPECT_TRUE(ShownBox("\nCan't move b.bmp to sub, \nin b.bmp was has a same name file."));
  EXPECT_EQ(tree.GetFullPath(other), "ui/b.bmp");
}

TEST_F(TreeTest, RemoveMarksEveryEntryBelow) {
  tree.SetEntryCount(3);
  File("ui/pic/a.bmp", 0);
  File("ui/pic/sub/b.bmp", 1);
  File("ui/c.txt", 2);
  TREE_NODEtag* ui = tree.Lookup("ui", CTreeList::FIND_FOLDER);
  EXPECT_TRUE(tree.Remove(tree.Lookup("ui/pic", CTreeList::FIND_FOLDER)));
  // Removal is recorded by entry number, so it can still be asked about after the nodes have left
  // the tree.
  EXPECT_TRUE(tree.IsEntryRemoved(0));
  EXPECT_TRUE(tree.IsEntryRemoved(1));
  EXPECT_FALSE(tree.IsEntryRemoved(2));
  EXPECT_EQ(CTreeList::GetChildCount(ui), 1);
  EXPECT_EQ(tree.Lookup("ui/pic/a.bmp", CTreeList::FIND_FILE), nullptr);
  // A folder of the same name made again is a new, empty one.
  TREE_NODEtag* again = tree.Lookup("ui/pic", CTreeList::FIND_OR_CREATE_FOLDER);
  EXPECT_EQ(CTreeList::GetChildCount(again), 0);
}

TEST_F(TreeTest, FilesMadeEqualByARenameAreFoundFromTheTail) {
  TREE_NODEtag* a = File("ui/a.bmp", 0);
  TREE_NODEtag* b = File("ui/b.bmp", 1);
  tree.Rename(a, "b.bmp");
  // Files are added at the tail and searched for from there, so b, added after a, is met first.
  // Removing b uncovers a.
  EXPECT_EQ(tree.Lookup("ui/b.bmp", CTreeList::FIND_FILE), b);
  tree.Remove(b);
  EXPECT_EQ(tree.Lookup("ui/b.bmp", CTreeList::FIND_FILE), a);
}

// Indexed trees answer file look-ups from a path index: nodes added, renamed, moved
// or removed by other means must be found exactly as the walk finds them.
TEST_F(IndexedTreeTest, LookupsAgreeWithTheTreeAfterEveryChange) {
  TREE_NODEtag* a = tree.Lookup("ui/pic/a.bmp", CTreeList::FIND_OR_CREATE_FILE);
  EXPECT_EQ(tree.Lookup("UI/PIC/A.BMP", CTreeList::FIND_OR_CREATE_FILE), a);
  TREE_NODEtag* pic = tree.Lookup("ui/pic", CTreeList::FIND_FOLDER);
  // Adds a file without going through Lookup, so the index has to learn of it some other way to
  // find it below.
  TREE_NODEtag* direct = tree.FindChild(pic, "Direct.BMP", CTreeList::FIND_OR_CREATE_FILE);
  EXPECT_EQ(tree.Lookup("ui\\pic\\direct.bmp", CTreeList::FIND_FILE), direct);
  // One rename changes the path of each file below the folder: the old path must stop working and
  // the new one must lead to the same node.
  tree.Rename(pic, "art");
  EXPECT_EQ(tree.Lookup("ui/pic/a.bmp", CTreeList::FIND_FILE), nullptr);
  EXPECT_EQ(tree.Lookup("ui/art/a.bmp", CTreeList::FIND_FILE), a);
  tree.Remove(a);
  EXPECT_EQ(tree.Lookup("ui/art/a.bmp", CTreeList::FIND_FILE), nullptr);
  tree.SetNameCase(2);
  EXPECT_EQ(tree.Lookup("ui/art/direct.bmp", CTreeList::FIND_FILE), nullptr);  // folded to capitals now
  // A new root drops the old nodes and their paths but keeps the case mode, so b.bmp is stored in
  // capitals.
  tree.CreateRoot("again.zip");
  TREE_NODEtag* b = tree.Lookup("x/b.bmp", CTreeList::FIND_OR_CREATE_FILE);
  EXPECT_STREQ(CTreeList::GetName(b), "B.BMP");
  EXPECT_EQ(tree.Lookup("X\\b.bmp", CTreeList::FIND_FILE), b);
  // An answer from the index must refuse an empty part just as a walk does.
  EXPECT_EQ(tree.Lookup("x//b.bmp", CTreeList::FIND_FILE), nullptr);
}

// The path index grows while look-ups go on (files made between them): every file is
// still found, by every spelling, and no path finds another's file.
TEST_F(IndexedTreeTest, FilesAddedBetweenLookUpsAreAllFound) {
  std::vector<std::pair<std::string, TREE_NODEtag*>> files;
  for (int round = 0; round < 4; ++round) {
    // Rounds of 3, 700, 1400 and 2100 files.
    const int count = round == 0 ? 3 : 700 * round;  // each round outgrows the table
    for (int f = 0; f < count; ++f) {
      const std::string path = "ui/r" + std::to_string(round) + "/d" + std::to_string(f % 9) + "/p" +
                               std::to_string(f) + ".bmp";
      files.emplace_back(path, tree.Lookup(path, CTreeList::FIND_OR_CREATE_FILE));
    }
    // Goes over the files of earlier rounds too, since those are the ones that could be lost when
    // the table grows.
    for (const auto& [path, node] : files) {
      std::string spelled = path;
      for (char& c : spelled) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      ASSERT_EQ(tree.Lookup(spelled, CTreeList::FIND_FILE), node) << spelled << " after round " << round;
    }
    // File f goes into folder f % 9, so p0 is in d0. Both d1 and p0.bmp exist, but not together,
    // so a match on parts of the path would show here.
    EXPECT_EQ(tree.Lookup("ui/r" + std::to_string(round) + "/d1/p0.bmp", CTreeList::FIND_FILE), nullptr);
  }
}
