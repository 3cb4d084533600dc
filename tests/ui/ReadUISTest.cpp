// The layout file: every control type in every version, the references between
// controls, the file object's look-ups, and damaged files (versions out of range,
// unknown control types, bad references, truncation, counts past the data).
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/LayoutWriter.h"
#include "platform/Archive.h"
#include "platform/Sync.h"
#include "platform/System.h"
#include "support/TempDir.h"
#include "ui/ReadUIS.h"
#include "ui/UICtrlTypes.h"

using namespace fixtures::layout;
using fixtures::Bytes;

namespace {

// The expected messages are built from one of these two places plus a line tail. The tails differ
// in form from message to message (",line:341", ",line711", ",line32"), so they are compared
// exactly as written.
const std::string kCtrlPlace = "D:\\Work\\Lib\\ReadUI\\UICtrlData";
const std::string kFilePlace = "D:\\Work\\Lib\\ReadUI\\ReadUIS";
// "讀介面文件出錯."
const std::string kReadError = "\xC5\xAA\xA4\xB6\xAD\xB1\xA4\xE5\xA5\xF3\xA5\x58\xBF\xF9.";
// "\n文件版本不對\n請更新編輯器."
const std::string kVersionTail =
    "\n\xA4\xE5\xA5\xF3\xAA\xA9\xA5\xBB\xA4\xA3\xB9\xEF\n\xBD\xD0\xA7\xF3\xB7\x73\xBD\x73\xBF\xE8\xBE\xB9.";
// "新細明體"
const std::string kSong = "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9";

// One message box as the player would see it. The defaulted comparison lets a test compare the
// whole list at once, which checks the number and order of messages along with both strings.
struct Shown {
  std::string text, caption;
  bool operator==(const Shown&) const = default;
};

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No window opens: the handler notes the message and answers OK at once. It captures this
    // fixture, so it has to be taken out again in TearDown before the fixture goes.
    plat::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, UINT) {
      m_shown.push_back({text, caption});
      return IDOK;
    });
    // The queue outlives a single test, so a quit request left in it would otherwise be taken for
    // this test's own.
    TakeQuit();
  }
  void TearDown() override {
    plat::SetMessageBoxHandler(nullptr);
    TakeQuit();
  }

  // The exit code of the quit request waiting in the main thread's queue (taken).
  static std::optional<int> TakeQuit() {
    std::optional<int> code;
    plat::QueuedMessage m;
    // Empties the whole queue: other messages are thrown away, and of several quit requests the
    // last one's code wins. The code passes through a signed type, so that a request made with -1
    // compares equal to -1. An empty result means no quit was asked for.
    while (plat::MainThreadQueue().Peek(m))
      if (m.message == WM_QUIT) code = static_cast<int>(static_cast<LPARAM>(m.wParam));
    return code;
  }

  BOOL Read(const File& f) { return Read(LayoutBytes(f)); }
  // Loads from memory into the same m_layout each time, so a test that reads several files also
  // checks that a new reading replaces the dialogs of the one before.
  BOOL Read(const Bytes& bytes) {
    CMemFile file(bytes);
    return m_layout.Load(file);
  }

  template <class T>
  const T* Ctrl(int dialog, int index) {
    // Gives null for a missing dialog as well as for a control of another class, so an ASSERT_TRUE
    // on the result checks the record's class too.
    const CUIDlgData* d = m_layout.GetDialog(dialog);
    return d ? dynamic_cast<const T*>(d->GetControl(index)) : nullptr;
  }

  // Grows over the whole test; tests that read more than once clear it before each reading they
  // check.
  std::vector<Shown> m_shown;
  CReadUIS m_layout;
};

class LayoutVersionTest : public LayoutTest, public ::testing::WithParamInterface<std::string> {};

}  // namespace

// The whole dialog of every control type, in each version the game reads: each
// record holds what its version carries and the rest stays as constructed.
TEST_P(LayoutVersionTest, EveryControlTypeReadsWithTheFieldsOfItsVersion) {
  // The expected values below depend on comparing this string, for example v >= "6.1", which is
  // the same byte order the reader is tested for.
  const std::string v = GetParam();
  Dialog every = EveryControlDialog();
  every.key = {1, 3, 4};
  every.alpha = 1;
  every.alphaLevel = 100;
  // The small second dialog is there to catch a first dialog read with too many or too few bytes:
  // its five numbers would then come out wrong.
  const File file{.version = v, .dialogs = {every, Dialog{.x = 1, .y = 2, .width = 30, .height = 40, .id = 9}}};
  ASSERT_EQ(Read(file), 1);
  EXPECT_TRUE(m_shown.empty());
  // Tests whether a request is present, not its value, so a quit with code 0 would fail here as
  // well.
  EXPECT_FALSE(TakeQuit());
  EXPECT_EQ(g_strUIFileVersion, v);
  EXPECT_EQ(m_layout.GetName(), "layout");
  ASSERT_EQ(m_layout.GetDialogCount(), 2);

  const CUIDlgData* d = m_layout.GetDialog(0);
  EXPECT_EQ(d->m_strBackground, "dlg.bmp");
  EXPECT_EQ((std::vector<int>{d->m_nX, d->m_nY, d->m_nWidth, d->m_nHeight, d->m_nID}),
            (std::vector<int>{100, 80, 400, 300, 77}));
  EXPECT_EQ(d->m_strName, "every");
  EXPECT_EQ((std::vector<int>{d->m_ColorKey.bEnable, d->m_ColorKey.x, d->m_ColorKey.y}), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(d->m_nExIDEnd, 14);
  EXPECT_EQ(d->m_bAlpha, v >= "6.1" ? 1 : 0);
  EXPECT_EQ(d->m_nAlpha, v >= "6.1" ? 100 : 0);

  // Indexed by z-order, which is also the control's id. Scroll bars (4) stand at 0 and 6, list
  // boxes (5) at 1 and 8 and buttons (0) at 2 and 9, because the list box, the list control and
  // the combo box refer to controls read before them.
  const int types[] = {4, 5, 0, 1, 2, 3, 4, 6, 5, 0, 7, 8, 9, 10};
  ASSERT_EQ(d->GetCount(), 14);
  for (int i = 0; i < 14; ++i) {
    const CUICtrlData* c = d->GetControl(i);
    EXPECT_EQ(c->GetType(), types[i]) << i;
    EXPECT_EQ(c->m_nType, types[i]) << i;
    EXPECT_EQ(c->m_nID, i) << i;
    // A control placed directly on a dialog knows its dialog and has no page; for a control inside
    // a page it is the other way round, as checked further down.
    EXPECT_EQ(c->GetDialog(), d);
    EXPECT_EQ(c->GetPage(), nullptr);
    EXPECT_EQ(c->m_bGroup, 0);
  }

  const auto* bar = Ctrl<CUIScrollBarData>(0, 0);
  ASSERT_TRUE(bar);
  EXPECT_EQ((std::vector<int>{bar->m_nX, bar->m_nY, bar->m_nWidth, bar->m_nHeight}),
            (std::vector<int>{370, 10, 16, 120}));
  EXPECT_EQ((std::vector<std::string>{bar->m_strUpArrow, bar->m_strDownArrow, bar->m_strThumb1, bar->m_strThumb2,
                                      bar->m_strThumb3}),
            (std::vector<std::string>{"up.bmp", "down.bmp", "t1.bmp", "t2.bmp", "t3.bmp"}));
  EXPECT_EQ((std::vector<int>{bar->m_bVertical, bar->m_bUpArrowKey, bar->m_bDownArrowKey, bar->m_bThumbKey}),
            (std::vector<int>{1, 1, 0, 1}));
  // The file carries 90 in this field only from "5.8" on; an older record leaves the constructed
  // 0.
  EXPECT_EQ(bar->m_nBarLength, v >= "5.8" ? 90 : 0);
  const auto* bar2 = Ctrl<CUIScrollBarData>(0, 6);
  ASSERT_TRUE(bar2);
  EXPECT_EQ(bar2->m_bVertical, 0);
  EXPECT_EQ(bar2->m_bSinglePiece, v >= "5.8" ? 1 : 0);

  const auto* list = Ctrl<CUIListBoxData>(0, 1);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->m_strPicture, "list.bmp");
  EXPECT_EQ(list->m_nRows, 5);
  EXPECT_EQ(list->m_nScrollBar, 0);
  // The index 0 from the file has been turned into a pointer, and the link runs both ways: the
  // scroll bar also knows the list box that uses it.
  EXPECT_EQ(list->m_pScrollBar, bar);
  EXPECT_EQ(bar->GetUsedBy(), list);
  EXPECT_EQ(list->m_astrItem, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(list->m_nMarginX, 2);
  EXPECT_EQ(list->m_nMarginY, 3);
  // Font and colour joined the list box record at "6.1". In older versions they must stay as
  // constructed, an empty face, height 0 and colour 0, and the fields around them must still be
  // read in step.
  EXPECT_EQ(list->m_Font.strFace, v >= "6.1" ? kSong : "");
  EXPECT_EQ(list->m_Font.nHeight, v >= "6.1" ? 15 : 0);
  EXPECT_EQ(list->m_crText, v >= "6.1" ? RGB(10, 20, 30) : 0u);

  const auto* button = Ctrl<CUIButtonData>(0, 2);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->m_strCaption, "OK");
  EXPECT_EQ(button->m_Font.strFace, "Arial");
  EXPECT_EQ((std::vector<int>{button->m_Font.nWeight, button->m_Font.nHeight, button->m_Font.nWidth}),
            (std::vector<int>{400, 14, 6}));
  EXPECT_EQ((std::vector<int>{button->m_ColorKey.bEnable, button->m_ColorKey.x, button->m_ColorKey.y}),
            (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(button->m_crCaption, RGB(1, 2, 3));
  EXPECT_EQ(button->m_crCaptionHover, RGB(4, 5, 6));

  const auto* text = Ctrl<CUIStaticTextData>(0, 3);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->m_strText, "hello");
  EXPECT_EQ((std::vector<int>{text->m_nBoxWidth, text->m_nBoxHeight, text->m_Font.nHeight, text->m_Font.nWeight,
                              text->m_Font.nWidth, text->m_nAlign, text->m_bTransparent, text->m_nCharSpace,
                              text->m_nLineSpace, text->m_bShadow}),
            (std::vector<int>{120, 16, 12, 400, 5, 1, 0, 1, 2, 1}));
  EXPECT_EQ(text->m_crText, RGB(200, 0, 0));
  EXPECT_EQ(text->m_crBack, RGB(0, 0, 9));

  const auto* tga = Ctrl<CUITGAData>(0, 4);
  ASSERT_TRUE(tga);
  EXPECT_EQ(tga->m_strFile, "anim.tgl");
  EXPECT_EQ(tga->m_nFrameDelay, 40);

  const auto* bmp = Ctrl<CUIBitmapData>(0, 5);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->m_strPicture, "pic.bmp");
  EXPECT_EQ((std::vector<int>{bmp->m_ColorKey.bEnable, bmp->m_bAlpha, bmp->m_nAlpha}), (std::vector<int>{1, 1, 128}));

  const auto* grid = Ctrl<CUIListCtrlData>(0, 7);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->m_nCols, 2);
  EXPECT_EQ(grid->m_nRows, 2);
  EXPECT_EQ(grid->m_anColWidth, (std::vector<int>{40, 50}));
  EXPECT_EQ(grid->m_nGap, 3);
  EXPECT_EQ(grid->m_nScrollOffset, 4);
  EXPECT_EQ(grid->m_pScrollBar, bar2);
  // The cells are a list of their own, not the full grid: 2 columns by 2 rows, yet two entries.
  // The second entry sits at (1, 1) and names control 5, the bitmap.
  ASSERT_EQ(grid->m_aCell.size(), 2u);
  EXPECT_EQ(grid->m_aCell[0].pCtrl, button);
  EXPECT_EQ(grid->m_aCell[1].pCtrl, bmp);
  EXPECT_EQ(grid->m_aCell[1].nCtrl, 5);
  EXPECT_EQ(button->GetUsedBy(), grid);
  EXPECT_EQ(grid->GetCellPos(1).x, 1);
  EXPECT_EQ(grid->GetCellPos(1).y, 1);
  EXPECT_EQ(grid->GetCellText(0), "a");
  // A cell index out of range is answered with position -1 or an empty text, both just past the
  // end (2) and below zero (-1).
  EXPECT_EQ(grid->GetCellPos(2).x, -1);
  EXPECT_EQ(grid->GetCellText(-1), "");

  const auto* combo = Ctrl<CUICommoBoxData>(0, 10);
  ASSERT_TRUE(combo);
  // The combo box is control 10 and names controls 8 and 9, both already read by then, so its
  // pointers can be set while it is being read.
  EXPECT_EQ(combo->m_pDropList, d->GetControl(8));
  EXPECT_EQ(combo->m_pDropButton, d->GetControl(9));
  EXPECT_EQ(d->GetControl(9)->GetUsedBy(), combo);
  EXPECT_EQ(combo->m_Font.strFace, v >= "6.1" ? kSong : "");
  EXPECT_EQ(combo->m_crText, v >= "6.1" ? RGB(7, 8, 9) : 0u);

  const auto* edit = Ctrl<CUITextEditerData>(0, 11);
  ASSERT_TRUE(edit);
  EXPECT_EQ((std::vector<int>{edit->m_bSingleLine, edit->m_bReadOnly, edit->m_bNumberOnly, edit->m_Font.nHeight,
                              edit->m_Font.nWidth}),
            (std::vector<int>{1, 1, 1, 13, 6}));
  EXPECT_EQ(edit->m_crText, RGB(9, 9, 9));

  const auto* check = Ctrl<CUICheckRadioData>(0, 12);
  ASSERT_TRUE(check);
  EXPECT_EQ(check->m_nCheck, 1);
  EXPECT_EQ(check->m_strCaption, "tick");
  EXPECT_EQ(check->m_strImage, "check.bmp");
  EXPECT_EQ(check->m_Font.strFace, "Arial");
  EXPECT_EQ(check->m_crCaption, RGB(0, 255, 0));
  EXPECT_EQ(check->m_bCheckStyle, 0);

  const auto* radio = Ctrl<CUIRadioGroupData>(0, 13);
  ASSERT_TRUE(radio);
  EXPECT_EQ(radio->m_strItemPicture, "radio.bmp");
  EXPECT_EQ(radio->m_nSel, 1);
  EXPECT_EQ(radio->m_Font.nWidth, 5);
  EXPECT_EQ(radio->m_crText, RGB(0, 0, 255));
  EXPECT_EQ(radio->m_astrCaption, (std::vector<std::string>{"a", "b", "c"}));

  // The group section grew in steps: groups appear from "5.8", the mark on controls in a page from
  // "5.9" and the group's first page from "6.0". A field missing from the file reads as 0.
  if (v < "5.8") {
    EXPECT_EQ(d->GetGroupCount(), 0);
  } else {
    ASSERT_EQ(d->GetGroupCount(), 1);
    const CUIGroupData* g = d->GetGroup(0);
    ASSERT_EQ(g->GetPageCount(), 2);
    EXPECT_EQ(g->GetFirstPage(), v >= "6.0" ? 1 : 0);
    EXPECT_EQ(g->GetPage(2), nullptr);
    for (int p = 0; p < 2; ++p) {
      const CUIPageData* page = g->GetPage(p);
      ASSERT_EQ(page->GetCount(), 2);
      const auto* b = dynamic_cast<const CUIButtonData*>(page->GetControl(0));
      ASSERT_TRUE(b);
      EXPECT_EQ(b->m_strCaption, "page" + std::to_string(p));
      EXPECT_EQ(b->m_nX, 20 + p);
      EXPECT_EQ(b->GetPage(), page);
      // A control in a page reaches its page only; code that starts from such a control must not
      // count on a dialog pointer.
      EXPECT_EQ(b->GetDialog(), nullptr);
      EXPECT_EQ(b->m_bGroup, v >= "5.9" ? 1 : 0);
      EXPECT_EQ(page->GetControl(1)->m_nID, 1);
      EXPECT_EQ(page->GetControl(2), nullptr);
    }
  }

  const CUIDlgData* second = m_layout.GetDialog(1);
  EXPECT_EQ(second->GetCount(), 0);
  EXPECT_EQ(second->GetGroupCount(), 0);
  EXPECT_EQ((std::vector<int>{second->m_nX, second->m_nY, second->m_nWidth, second->m_nHeight, second->m_nID}),
            (std::vector<int>{1, 2, 30, 40, 9}));
}

INSTANTIATE_TEST_SUITE_P(Versions, LayoutVersionTest, ::testing::ValuesIn(LayoutVersions()));

// Versions compare as byte strings: 5.75 lies between "5.7" and "5.8" (no scroll
// bar fields at all), 6.10 below "6.2"; outside "5.7" .. "6.4" the player is told,
// a quit is asked for and the file is still read by the same rules.
TEST_F(LayoutTest, VersionsCompareAsByteStrings) {
  struct Case {
    std::string version;
    bool outside;
    // Whether the scroll bar's own fields are expected: they begin at "5.8" in byte order, so
    // "5.75" has none although 75 is more than 8.
    bool barFields;
    bool groups;
  } cases[] = {
      {"5.75", false, false, false}, {"6.10", false, true, true}, {"6.5", true, true, true},
      {"5.6", true, false, false},  {"", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    m_shown.clear();
    Dialog d;
    d.Add(At(ScrollBar{.up = "up.bmp", .vertical = 0}, 1, 2, 3, 4));
    // Comes right after the scroll bar, so its text is right only if the reader skipped or read
    // exactly the bar fields this version holds.
    d.Add(At(StaticText{.text = "after"}, 5, 6, 7, 8));
    Group g;
    g.pages.emplace_back().Add(At(Button{.caption = "in a page"}, 0, 0, 1, 1));
    d.groups.push_back(g);
    // The dialog with id 5 follows the group section, and so shows that the section was read, or
    // passed over, to its exact end.
    ASSERT_EQ(Read(File{.version = c.version, .dialogs = {d, Dialog{.id = 5}}}), 1);
    if (c.outside) {
      // "6.5" lies above the range; "5.6" and the empty string lie below it. Each gives one
      // untitled message and a quit code of -1, yet Read still returns 1.
      EXPECT_EQ(m_shown, (std::vector<Shown>{{kFilePlace + ",line32" + kVersionTail, ""}}));
      EXPECT_EQ(TakeQuit(), -1);
    } else {
      EXPECT_TRUE(m_shown.empty());
      EXPECT_FALSE(TakeQuit());
    }
    const auto* bar = Ctrl<CUIScrollBarData>(0, 0);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->m_strUpArrow, c.barFields ? "up.bmp" : "");
    // The file holds 0 while a new record starts at 1, so 1 here proves that the field was not
    // read.
    EXPECT_EQ(bar->m_bVertical, c.barFields ? 0 : 1);
    const auto* text = Ctrl<CUIStaticTextData>(0, 1);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->m_strText, "after");
    EXPECT_EQ(m_layout.GetDialog(0)->GetGroupCount(), c.groups ? 1 : 0);
    ASSERT_EQ(m_layout.GetDialogCount(), 2);
    EXPECT_EQ(m_layout.GetDialog(1)->m_nID, 5);
  }
}

TEST_F(LayoutTest, OpenReadsTheFileAndAnswersLookUps) {
  testutil::TempDir dir;
  File f{.version = "6.4", .dialogs = {EveryControlDialog(), Dialog{.background = "two.bmp", .id = 42}}};
  WriteLayout(dir / "ui/jiemian.uis", f);
  const std::string gamePath = dir.Path() + "/ui/JieMian.uis";  // found without regard to case

  // An empty path or an empty picture folder is turned down with 0 and without a message, unlike
  // the missing file at the end of this test.
  EXPECT_EQ(m_layout.Open("", "pics"), 0);
  EXPECT_EQ(m_layout.Open(gamePath, ""), 0);
  EXPECT_TRUE(m_shown.empty());

  ASSERT_EQ(m_layout.Open(gamePath, "game\\pics"), 1);
  // A backslash is added to the folder when it has none, so a picture name can be put straight
  // after it.
  EXPECT_EQ(m_layout.GetPictureFolder(), "game\\pics\\");
  EXPECT_EQ(m_layout.GetPictureName(1), "two.bmp");
  // A picture name past the last dialog is an empty string and shows no message; asking for a
  // dialog's id out of range does show one.
  EXPECT_EQ(m_layout.GetPictureName(2), "");
  EXPECT_EQ(m_layout.GetDialogID(1), 42);
  SIZE size{};
  POINT pos{};
  ASSERT_TRUE(m_layout.GetDialogSize(0, size));
  ASSERT_TRUE(m_layout.GetDialogPos(0, pos));
  EXPECT_EQ((std::vector<int>{size.cx, size.cy, pos.x, pos.y}), (std::vector<int>{400, 300, 100, 80}));
  EXPECT_TRUE(m_shown.empty());

  // Outside the dialogs (above and below).
  EXPECT_EQ(m_layout.GetDialogID(2), -1);
  EXPECT_EQ(m_layout.GetDialogID(-1), -1);
  // One message for each of the two bad id look-ups, all with the same text whichever side of the
  // range the index fell on.
  EXPECT_EQ(m_shown, (std::vector<Shown>(2, Shown{kFilePlace + ",line:113", AfxGetAppName()})));
  EXPECT_FALSE(m_layout.GetDialogSize(2, size));
  EXPECT_FALSE(m_layout.GetDialogPos(-1, pos));
  EXPECT_EQ(m_layout.GetDialog(2), nullptr);

  // A folder that ends in a backslash keeps it; reading again replaces the dialogs.
  ASSERT_EQ(m_layout.Open(gamePath, "pics\\"), 1);
  EXPECT_EQ(m_layout.GetPictureFolder(), "pics\\");
  // Still 2 after the second Open of the same file, not 4.
  EXPECT_EQ(m_layout.GetDialogCount(), 2);

  m_shown.clear();
  EXPECT_EQ(m_layout.Open(dir / "missing.uis", "pics"), 0);
  EXPECT_EQ(m_shown, (std::vector<Shown>{{kReadError, AfxGetAppName()}}));
}

// A dialog control's id becomes its z-order; a page control keeps its own. The
// record's class comes from the type written ahead of it, whatever it repeats.
TEST_F(LayoutTest, IdsAndTypesOfRecords) {
  Dialog d;
  d.Add(At(Button{}, 0, 0, 1, 1));
  Control odd = At(Bitmap{}, 0, 0, 1, 1);
  odd.id = 99;
  // Makes the type inside the record disagree with the type written ahead of it. The class and
  // GetType follow the one ahead, while m_nType keeps the 4 found in the record.
  odd.typeField = 3 + 1;
  d.Add(odd);
  Group g;
  Control inPage = At(Button{}, 0, 0, 1, 1);
  inPage.id = 6123;
  g.pages.emplace_back().Add(inPage);
  d.groups.push_back(g);
  ASSERT_EQ(Read(File{.dialogs = {d}}), 1);
  const CUICtrlData* c = m_layout.GetDialog(0)->GetControl(1);
  // The file says 99, but the control is the second of its dialog and so gets 1.
  EXPECT_EQ(c->m_nID, 1);
  EXPECT_EQ(c->GetType(), UICTRL_BITMAP);
  EXPECT_EQ(c->m_nType, 4);
  EXPECT_TRUE(dynamic_cast<const CUIBitmapData*>(c));
  EXPECT_EQ(m_layout.GetDialog(0)->GetGroup(0)->GetPage(0)->GetControl(0)->m_nID, 6123);
  EXPECT_TRUE(m_shown.empty());
}

// References name controls read before the referring one. Each bad one is none,
// told (or not) as the reader tells it, and the reading goes on.
TEST_F(LayoutTest, BadReferencesAreNoneAndTold) {
  struct Case {
    const char* what;
    Control control;   // added after a scroll bar (0), a list box (1) and a button (2)
    std::string told;  // the message's text after the place, or nothing told
    // Some bad references are told and also ask for a quit, some are only told and some pass in
    // silence, so the message and the quit are expected separately.
    bool quit;
  };
  // A marker of its own, since an empty text would mean a message that ends right after the place.
  const std::string none = "(none)";
  // Sets the z-order in the file apart from the control's real place. With 9 there, a scroll bar
  // index of 3 is below the z-order but still beyond the three controls read, and must be refused.
  auto withZ = [](Control c, int z) {
    c.zorder = z;
    return c;
  };
  Case cases[] = {
      {"list box on itself", At(ListBox{.scrollBar = 3}, 0, 0, 1, 1), ",line:341", true},
      {"list box below -1", At(ListBox{.scrollBar = -2}, 0, 0, 1, 1), ",line:341", true},
      {"list box beyond the controls read, below its z-order", withZ(At(ListBox{.scrollBar = 3}, 0, 0, 1, 1), 9),
       ",line:341", true},
      {"list control's scroll bar after it", At(ListCtrl{.scrollBar = 5}, 0, 0, 1, 1), ",line:445", true},
      {"list control's cell at -1", At(ListCtrl{.cells = {{0, 0, -1}}}, 0, 0, 1, 1), ",line:484\nList control", true},
      {"combo box's drop list on itself", At(ComboBox{.dropList = 3}, 0, 0, 1, 1), ",line:261\n", false},
      {"combo box's drop button beyond the controls read", At(ComboBox{.dropButton = 3}, 0, 0, 1, 1), none, false},
      {"combo box's drop button below -1", At(ComboBox{.dropButton = -7}, 0, 0, 1, 1), none, false},
      {"list box of a dialog marked as in a group", [] {
         // Index 0 names a real scroll bar here; the group mark alone makes the reference none,
         // since the control belongs to no page.
         Control c = At(ListBox{.scrollBar = 0}, 0, 0, 1, 1);
         c.group = 1;
         return c;
       }(),
       none, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_shown.clear();
    Dialog d;
    d.Add(At(ScrollBar{}, 0, 0, 1, 1));
    d.Add(At(ListBox{}, 0, 0, 1, 1));
    d.Add(At(Button{}, 0, 0, 1, 1));
    d.Add(c.control);
    // Control 4, behind the tested control 3: its text shows that a refused reference did not
    // upset the reading position.
    d.Add(At(StaticText{.text = "read on"}, 0, 0, 1, 1));
    ASSERT_EQ(Read(File{.dialogs = {d}}), 1);
    if (c.told == none)
      EXPECT_TRUE(m_shown.empty());
    else
      EXPECT_EQ(m_shown, (std::vector<Shown>{{kCtrlPlace + c.told, AfxGetAppName()}}));
    EXPECT_EQ(TakeQuit(), c.quit ? std::optional<int>(-1) : std::nullopt);
    const CUIDlgData* dlg = m_layout.GetDialog(0);
    // A refused reference must leave no trace on the other side either: none of the three earlier
    // controls may be marked as used.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dlg->GetControl(i)->GetUsedBy(), nullptr);
    const CUICtrlData* r = dlg->GetControl(3);
    // Every case holds one kind of referring control, so of these three casts only the matching
    // one succeeds and checks its pointers.
    if (auto* l = dynamic_cast<const CUIListBoxData*>(r)) {
      EXPECT_EQ(l->m_pScrollBar, nullptr);
    }
    if (auto* l = dynamic_cast<const CUIListCtrlData*>(r)) {
      EXPECT_EQ(l->m_pScrollBar, nullptr);
      for (const UIListCell& cell : l->m_aCell) EXPECT_EQ(cell.pCtrl, nullptr);
    }
    if (auto* b = dynamic_cast<const CUICommoBoxData*>(r)) {
      EXPECT_EQ(b->m_pDropList, nullptr);
      EXPECT_EQ(b->m_pDropButton, nullptr);
    }
    EXPECT_EQ(Ctrl<CUIStaticTextData>(0, 4)->m_strText, "read on");
  }
}

// In a page, a reference names a control of the same page: negative or past the
// page's controls read so far is none, without a message.
TEST_F(LayoutTest, PageControlsReferToTheirPage) {
  Dialog d;
  d.Add(At(ScrollBar{}, 0, 0, 1, 1));  // of the dialog: never named from a page
  Page page;
  page.Add(At(Button{}, 0, 0, 1, 1));
  page.Add(At(ScrollBar{}, 0, 0, 1, 1));
  page.Add(At(ListBox{.scrollBar = 1}, 0, 0, 1, 1));
  page.Add(At(ComboBox{.dropList = 2, .dropButton = 0}, 0, 0, 1, 1));
  // The scroll bar index 9 and the cell at -1 both become none, while the second cell's 0 names
  // the page's button. A dialog's list control would have told of the first two.
  page.Add(At(ListCtrl{.scrollBar = 9, .cells = {{0, 0, -1}, {0, 1, 0}}}, 0, 0, 1, 1));
  d.groups.push_back(Group{.pages = {page}});
  ASSERT_EQ(Read(File{.dialogs = {d}}), 1);
  EXPECT_TRUE(m_shown.empty());
  EXPECT_FALSE(TakeQuit());
  const CUIPageData* p = m_layout.GetDialog(0)->GetGroup(0)->GetPage(0);
  const auto* list = dynamic_cast<const CUIListBoxData*>(p->GetControl(2));
  const auto* combo = dynamic_cast<const CUICommoBoxData*>(p->GetControl(3));
  const auto* grid = dynamic_cast<const CUIListCtrlData*>(p->GetControl(4));
  ASSERT_TRUE(list && combo && grid);
  EXPECT_EQ(list->m_pScrollBar, p->GetControl(1));
  EXPECT_EQ(combo->m_pDropList, list);
  EXPECT_EQ(combo->m_pDropButton, p->GetControl(0));
  EXPECT_EQ(grid->m_pScrollBar, nullptr);
  EXPECT_EQ(grid->m_aCell[0].pCtrl, nullptr);
  EXPECT_EQ(grid->m_aCell[1].pCtrl, p->GetControl(0));
  // Several controls in the page use index 0 or 1, yet the dialog's own control 0 stays unused, so
  // the indexes were looked up in the page alone.
  EXPECT_EQ(m_layout.GetDialog(0)->GetControl(0)->GetUsedBy(), nullptr);
}

// A control of an unknown type ends the reading after its message and a quit
// request; the dialogs read whole before it stay.
TEST_F(LayoutTest, AnUnknownControlTypeEndsTheReading) {
  for (bool inPage : {false, true}) {
    SCOPED_TRACE(inPage ? "in a page" : "in the dialog");
    m_shown.clear();
    Dialog bad;
    Control unknown = At(Button{}, 0, 0, 1, 1);
    // One above 10, the highest type in the dialog that holds every control type.
    unknown.typeAhead = 11;
    if (inPage)
      bad.groups.push_back(Group{.pages = {Page{.controls = {unknown}}}});
    else
      bad.Add(unknown);
    ASSERT_EQ(Read(File{.dialogs = {Dialog{.id = 1}, bad, Dialog{.id = 3}}}), 0);
    EXPECT_EQ(m_shown, (std::vector<Shown>{{kCtrlPlace + ",line:803", "Error!"}}));
    EXPECT_EQ(TakeQuit(), -1);
    // The dialog with the unknown control is dropped although it was begun, and the third is never
    // reached.
    ASSERT_EQ(m_layout.GetDialogCount(), 1);
    EXPECT_EQ(m_layout.GetDialog(0)->m_nID, 1);
  }
  // The factory asks for the quit itself, so a bad type number passed directly, with no file being
  // read, has the same effect.
  EXPECT_EQ(CUICtrlData::CreateByType(-1), nullptr);
  EXPECT_EQ(TakeQuit(), -1);
  for (int type = 0; type < UICTRL_TYPE_COUNT; ++type) {
    const auto rec = CUICtrlData::CreateByType(type);
    EXPECT_EQ(rec->GetType(), type);
    EXPECT_EQ(rec->m_nType, type);
  }
}

TEST_F(LayoutTest, AnExIDEndBelowTheControlCountIsToldAndReadingGoesOn) {
  Dialog d{.name = "board"};
  d.Add(At(Button{}, 0, 0, 1, 1));
  d.Add(At(Button{}, 0, 0, 1, 1));
  // Two controls but an end of 1. The message is titled with the dialog's name, the reading
  // returns 1 and the next dialog is read as usual.
  d.exIDEnd = 1;
  ASSERT_EQ(Read(File{.dialogs = {d, Dialog{.id = 8}}}), 1);
  // "m_nExIDEnd不對", titled "介面:board"
  EXPECT_EQ(m_shown, (std::vector<Shown>{{kCtrlPlace + ",line711\nm_nExIDEnd\xA4\xA3\xB9\xEF",
                                          "\xA4\xB6\xAD\xB1:board"}}));
  EXPECT_FALSE(TakeQuit());
  EXPECT_EQ(m_layout.GetDialog(1)->m_nID, 8);
}

// Every cut of a file ends in the read error, keeping the dialogs read whole.
TEST_F(LayoutTest, ATruncatedFileKeepsTheDialogsReadWhole) {
  for (const char* version : {"5.7", "6.4"}) {
    SCOPED_TRACE(version);
    const Bytes whole = LayoutBytes(File{.version = version, .dialogs = {Dialog{.id = 1}, EveryControlDialog()}});
    // Files with no dialog, one and two, otherwise alike: their lengths give the places where the
    // dialogs end without the test having to know the layout of a dialog.
    const Bytes first = LayoutBytes(File{.version = version, .dialogs = {Dialog{.id = 1}}});
    const Bytes none = LayoutBytes(File{.version = version});
    // A length byte and the version, a length byte and the six letters of "layout", then the
    // four-byte dialog count: 1 + 3 + 1 + 6 + 4 = 15 for "5.7". What an empty file has beyond that
    // follows the dialogs.
    const std::size_t header = 1 + std::strlen(version) + 1 + 6 + 4;
    const std::size_t trailer = none.size() - header;
    const std::size_t firstEnds = first.size() - trailer;
    const std::size_t secondEnds = whole.size() - trailer;
    for (std::size_t n = 0; n < whole.size(); ++n) {
      m_shown.clear();
      ASSERT_EQ(Read(Bytes(whole.begin(), whole.begin() + n)), 0) << n;
      ASSERT_EQ(m_shown, (std::vector<Shown>{{kReadError, AfxGetAppName()}})) << n;
      // A cut exactly at firstEnds already keeps the first dialog. A cut after the second keeps
      // both, but the reading still fails because the data after the dialogs is incomplete.
      ASSERT_EQ(m_layout.GetDialogCount(), n < firstEnds ? 0 : n < secondEnds ? 1 : 2) << n;
      if (n >= firstEnds) {
        ASSERT_EQ(m_layout.GetDialog(0)->m_nID, 1) << n;
      }
    }
    EXPECT_FALSE(TakeQuit());
  }
}

namespace {

// Where two files first differ: the field that tells them apart.
std::size_t FirstDifference(const Bytes& a, const Bytes& b) {
  // If one file is the beginning of the other, the result is the shorter length.
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

void PutDword(Bytes& b, std::size_t at, DWORD v) {
  // Lowest byte first, the order the file uses: 0x80000000 becomes 00 00 00 80. The checked at()
  // throws if the place lies too near the end of the data.
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// A count the data cannot hold ends the reading as a file that ends too soon,
// before anything is made for it; a negative column count has no widths.
TEST_F(LayoutTest, CountsPastTheDataEndTheReading) {
  struct Case {
    const char* what;
    // Both hold the same bytes up to the count, which is 0 in one and 1 in the other. With the
    // lowest byte stored first, the first difference is the count's first byte, just where the
    // four new bytes have to start.
    File small, large;  // files that differ first in the count
    DWORD count;
    bool keepsFirst;  // the first dialog was read whole before the count
  };
  auto one = [](Control c) {
    Dialog d;
    d.Add(std::move(c));
    return File{.dialogs = {d}};
  };
  auto grouped = [](int pages) {
    Dialog d;
    d.groups.push_back(Group{.pages = std::vector<Page>(pages)});
    return File{.dialogs = {d}};
  };
  // The counts include values that are negative as a signed int and large positive ones, so a
  // check for one kind would not do. The columns take the largest positive value because a
  // negative column count is valid and has no widths.
  Case cases[] = {
      {"dialogs", File{}, File{.dialogs = {Dialog{.id = 4}}}, 0xFFFFFFFF, true},
      {"controls", File{.dialogs = {Dialog{}}}, one(At(Button{}, 0, 0, 1, 1)), 0xFFFFFFFF, false},
      {"list items", one(At(ListBox{}, 0, 0, 1, 1)), one(At(ListBox{.items = {"a"}}, 0, 0, 1, 1)), 0x80000000, false},
      {"cells", one(At(ListCtrl{}, 0, 0, 1, 1)), one(At(ListCtrl{.cells = {{}}}, 0, 0, 1, 1)), 0x10000000, false},
      {"columns", one(At(ListCtrl{.columns = 0}, 0, 0, 1, 1)), one(At(ListCtrl{.columns = 1}, 0, 0, 1, 1)),
       0x7FFFFFFF, false},
      {"captions", one(At(RadioGroup{}, 0, 0, 1, 1)), one(At(RadioGroup{.captions = {"a"}}, 0, 0, 1, 1)),
       0xFFFFFFFE, false},
      {"groups", File{.dialogs = {Dialog{}}}, grouped(0), 0xFFFFFFFF, false},
      {"pages", grouped(0), grouped(1), 0x40000000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_shown.clear();
    const Bytes small = LayoutBytes(c.small);
    Bytes bytes = LayoutBytes(c.large);
    PutDword(bytes, FirstDifference(small, bytes), c.count);
    EXPECT_EQ(Read(bytes), 0);
    EXPECT_EQ(m_shown, (std::vector<Shown>{{kReadError, AfxGetAppName()}}));
    // Only the count of dialogs stands after a whole dialog can still be read; a bad count inside
    // the first dialog loses that dialog.
    EXPECT_EQ(m_layout.GetDialogCount() > 0, c.keepsFirst);
    if (c.keepsFirst) {
      EXPECT_EQ(m_layout.GetDialog(0)->m_nID, 4);
    }
  }

  m_shown.clear();
  ASSERT_EQ(Read(File{.dialogs = {[] {
                  Dialog d;
                  // The count of -3 is kept as it was read, but no widths are read for it; the
                  // caption of the button behind it shows that the reader is still in step.
                  d.Add(At(ListCtrl{.columns = -3}, 0, 0, 1, 1));
                  d.Add(At(Button{.caption = "next"}, 0, 0, 1, 1));
                  return d;
                }()}}),
            1);
  EXPECT_TRUE(m_shown.empty());
  EXPECT_EQ(Ctrl<CUIListCtrlData>(0, 0)->m_nCols, -3);
  EXPECT_TRUE(Ctrl<CUIListCtrlData>(0, 0)->m_anColWidth.empty());
  EXPECT_EQ(Ctrl<CUIButtonData>(0, 1)->m_strCaption, "next");
}

// The record-shaped twin reads a whole layout, up to version "6.3".
TEST_F(LayoutTest, TheLayoutRecordReadsAWholeLayout) {
  for (const char* version : {"6.3", "6.4"}) {
    SCOPED_TRACE(version);
    m_shown.clear();
    CMemFile file(LayoutBytes(File{.version = version, .name = "twin", .dialogs = {EveryControlDialog()}}));
    CArchive ar(&file, CArchive::load);
    CUILayoutData twin;
    twin.Serialize(ar);
    EXPECT_EQ(twin.GetVersion(), version);
    EXPECT_EQ(twin.Layout().strName, "twin");
    ASSERT_EQ(twin.Layout().apDlg.size(), 1u);
    EXPECT_EQ(twin.Layout().apDlg[0]->GetCount(), 14);
    EXPECT_EQ(twin.Layout().acrTable[1][2], 0x505050u);
    // The twin stops one version earlier than CReadUIS, which takes "6.4" without a word. Here
    // "6.4" brings the version message and the quit, but the record is still filled completely, as
    // the checks above show.
    if (std::string(version) == "6.4") {
      EXPECT_EQ(m_shown, (std::vector<Shown>{{kCtrlPlace + ",line855" + kVersionTail, ""}}));
      EXPECT_EQ(TakeQuit(), -1);
    } else {
      EXPECT_TRUE(m_shown.empty());
      EXPECT_FALSE(TakeQuit());
    }
  }
}

// Nothing writes the file: storing any of the records writes nothing.
TEST_F(LayoutTest, StoringWritesNothing) {
  ASSERT_EQ(Read(File{.dialogs = {EveryControlDialog()}}), 1);
  CMemFile out;
  CArchive ar(&out, CArchive::store);
  m_layout.Serialize(ar);
  const CUIDlgData* d = m_layout.GetDialog(0);
  // Serialize is not const, while the layout hands out its dialogs as const. The cast is harmless
  // as long as storing changes nothing.
  const_cast<CUIDlgData*>(d)->Serialize(ar);
  for (const auto& c : d->Controls()) c->Serialize(ar);
  d->GetGroup(0)->Serialize(ar);
  // An archive buffers what is written to it; closing it passes the buffer on, so only after this
  // does an empty file prove that nothing was stored.
  ar.Close();
  EXPECT_TRUE(out.Bytes().empty());
  // Storing must not empty the layout either, as a loading Serialize does before it reads.
  EXPECT_EQ(m_layout.GetDialogCount(), 1);
}
