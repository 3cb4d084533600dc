// Dialogs built from the layout file: every control type in every version, placed
// where its record says and working as its type; the widgets handed to others and
// the look-up by id; and damaged records that the building survives.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>

#include "support/WidgetWorld.h"
#include "engine/DXCheckRadio.h"
#include "engine/DXCommoBox.h"
#include "engine/DXListBox.h"
#include "engine/DXListCtrl.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "fixtures/LayoutWriter.h"
#include "platform/Sync.h"
#include "ui/ReadUIS.h"
#include "ui/UICtrlTypes.h"
#include "ui/UIDialog.h"
#include "ui/UIDlgData.h"

using namespace fixtures::layout;

namespace {

// A dialog that opens its building step to the tests.
class Built : public CDXDialog {
 public:
  using CUIDialog::CreateControl;
};

class LayoutDialog : public widgettest::WidgetWorld {
 protected:
  LayoutDialog() {
    // The pictures the fixture dialogs name, in the picture folder "pics".
    Plain("pics/dlg.bmp", 400, 300, RGB(30, 30, 30));
    Plain("pics/small.bmp", 300, 200, RGB(30, 30, 30));
    for (const char* arrow : {"up", "down", "arrow", "u2", "d2"})
      StripPicture(std::string("pics/") + arrow + ".bmp", 16, 16, {0xA0A0A0, 0xB0B0B0, 0xC0C0C0, 0x404040});
    for (const char* thumb : {"t1", "t2", "t3", "th"}) Plain(std::string("pics/") + thumb + ".bmp", 16, 8, 0xE0E0E0);
    StripPicture("pics/ok.bmp", 60, 15, {0x0000FF, 0x00FF00, 0xFF0000, 0x808080});
    StripPicture("pics/pb.bmp", 40, 16, {0x0000FF, 0x00FF00, 0xFF0000, 0x808080});
    Plain("pics/list.bmp", 350, 120, RGB(10, 10, 60));
    Plain("pics/list2.bmp", 180, 40, RGB(10, 10, 60));
    Plain("pics/drop.bmp", 80, 60, RGB(10, 60, 10));
    Plain("pics/combo.bmp", 80, 16, RGB(60, 10, 10));
    Plain("pics/pic.bmp", 20, 20, RGB(90, 90, 0));
    StripPicture("pics/check.bmp", 16, 16, {0x808080, 0xFFFFFF});
    StripPicture("pics/radio.bmp", 16, 16, {0x808080, 0xFFFFFF});
    folder.Write("pics/anim.tgl", fixtures::Tgl(fixtures::TglFromPictures(
                                      {fixtures::ArgbPicture::Filled(32, 32, 0xFF2040C0),
                                       fixtures::ArgbPicture::Filled(32, 32, 0xFFC04020)})));
    plat::SetMessageBoxHandler([this](const std::string& text, const std::string&, UINT) {
      shown.push_back(text);
      return IDOK;
    });
  }
  ~LayoutDialog() override {
    plat::SetMessageBoxHandler(nullptr);
    DropQuit();
    C_DXButton::m_pHotButton = nullptr;
  }

  // Writes the layout and reads it with its pictures in "pics".
  void Open(const File& file) {
    WriteLayout((folder.Path() / "jiemian.uis").string(), file);
    ASSERT_EQ(layout.Open("jiemian.uis", "pics"), 1);
  }
  // A quit request of a damaged file's reading is not for the runs that follow.
  static void DropQuit() {
    plat::QueuedMessage m;
    while (plat::MainThreadQueue().Peek(m)) {
    }
  }
  template <class T>
  T* Get(CUIDialog& dlg, unsigned id) {
    return dynamic_cast<T*>(dlg.GetControl(id));
  }
  // A run that nothing ends gives -1 after 60 frames.
  int Run(CDXDialog& dlg, const std::map<int, std::function<void()>>& script) { return RunModal(dlg, script, 60); }
  static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  CReadUIS layout;
  std::vector<std::string> shown;
};

class LayoutDialogVersion : public LayoutDialog, public ::testing::WithParamInterface<std::string> {};

}  // namespace

// Each control type becomes its widget at the record's place in the dialog; the
// widgets that others took are theirs and are still found by their ids.
TEST_P(LayoutDialogVersion, EveryControlTypeBuildsItsWidgetWhereTheRecordSays) {
  const std::string v = GetParam();
  Open(File{.version = v, .dialogs = {EveryControlDialog()}});
  CDXDialog dlg;
  ASSERT_TRUE(dlg.CreateFromLayout(&layout, 0, &owner));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(dlg.GetDialogID(), 0) << "the record's index, not its id field";
  EXPECT_EQ(dlg.GetDlgData(), layout.GetDialog(0));
  EXPECT_EQ(*dlg.GetRect(), (RECT{100, 80, 500, 380}));
  EXPECT_EQ(dlg.GetNotifyWnd(), &owner);
  EXPECT_TRUE(dlg.GetLayoutBackground().m_bCreated);
  EXPECT_EQ(dlg.GetLayoutBackground().GetX(), 100);

  // Entries: the controls handed to others are empty.
  const int types[] = {-1, WNDTYPE_LISTBOX, -1, WNDTYPE_STATICTEXT, WNDTYPE_IMAGELIST, -1, -1, WNDTYPE_LISTCTRL,
                       -1, -1, WNDTYPE_COMMOBOX, WNDTYPE_TEXTEDITER, WNDTYPE_CHECKRADIO, WNDTYPE_RADIOGROUP};
  ASSERT_EQ(dlg.GetCreatedCount(), 14);
  for (int i = 0; i < 14; ++i) {
    C_BaseWnd* w = dlg.GetCreated(i);
    EXPECT_EQ(w ? w->GetType() : -1, types[i]) << i;
  }
  std::vector<int> attached;
  for (const CUIDialog::AttachedWnd& a : dlg.GetAttached()) attached.push_back(a.nIndex);
  EXPECT_EQ(attached, (std::vector<int>{0, 2, 5, 6, 9, 8})) << "the drop button before the drop list";

  auto* list = Get<C_DXListBox>(dlg, 1);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetScrollBar(), dlg.GetControl(0)) << "found through the attached table";
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetRowCount(), 5);
  EXPECT_EQ(list->GetX(), 110);
  EXPECT_EQ(list->GetY(), 90);

  auto* text = Get<C_DXStaticText>(dlg, 3);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetX(), 170);
  EXPECT_EQ(text->GetY(), 85);
  EXPECT_EQ(text->GetText(), "hello");
  EXPECT_EQ(text->GetNotifyWnd(), &dlg);
  EXPECT_EQ(text->GetID(), 3);

  auto* anim = Get<C_DXTGA>(dlg, 4);
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->GetX(), 300);
  EXPECT_EQ(anim->GetFrameCount(), 2);
  EXPECT_TRUE(anim->IsOwned());

  auto* grid = Get<C_DXListCtrl>(dlg, 7);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->GetCellCount(), 2);
  EXPECT_EQ(grid->GetCell(0, 0)->m_pContain->GetWnd(), dlg.GetControl(2));
  EXPECT_EQ(grid->GetCell(1, 1)->m_pContain->GetWnd(), dlg.GetControl(5));
  EXPECT_EQ(grid->GetScrollBar(), dlg.GetControl(6));

  auto* combo = Get<C_DXCommoBox>(dlg, 10);
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->GetButton(), dlg.GetControl(9));
  EXPECT_EQ(combo->GetList(), dlg.GetControl(8));
  EXPECT_EQ(combo->GetX(), 320);

  auto* edit = Get<C_DXTextEditer>(dlg, 11);
  ASSERT_TRUE(edit);
  EXPECT_EQ((std::vector<int>{edit->GetX(), edit->GetY(), edit->m_bReadOnly, edit->m_bNumberOnly}),
            (std::vector<int>{410, 310, 1, 1}));
  auto* check = Get<C_DXCheckRadio>(dlg, 12);
  ASSERT_TRUE(check);
  EXPECT_EQ(check->GetX(), 410);
  EXPECT_EQ(check->GetCheck(), 1);
  auto* radio = Get<C_DXRadioGroup>(dlg, 13);
  ASSERT_TRUE(radio);
  EXPECT_EQ(radio->GetCount(), 3);
  EXPECT_EQ(radio->GetSel(), 1);
  EXPECT_EQ(radio->GetItem(2)->GetY(), 220 + 2 * C_DXRadioGroup::kItemSpacing);

  // The group's pages, from "5.8" on; the first page shown from "6.0" on.
  EXPECT_EQ(dlg.GetControl(14), nullptr);
  EXPECT_EQ(dlg.GetControl(5999), nullptr);
  if (v < "5.8") {
    EXPECT_TRUE(dlg.GroupViews().empty());
    EXPECT_EQ(dlg.GetControl(6000), nullptr);
  } else {
    ASSERT_EQ(dlg.GroupViews().size(), 1u);
    EXPECT_EQ(dlg.GroupViews()[0]->GetCurPage(), v >= "6.0" ? 1 : 0);
    auto* page0 = Get<C_DXButton>(dlg, 6000);
    auto* page1 = Get<C_DXButton>(dlg, 7000);
    ASSERT_TRUE(page0 && page1);
    EXPECT_EQ(page1->GetX(), 121);
    EXPECT_EQ(page1->GetY(), 230);
    auto* pageText = Get<C_DXStaticText>(dlg, 7001);
    ASSERT_TRUE(pageText);
    EXPECT_EQ(pageText->GetID(), 1) << "a page control keeps its record's id";
    EXPECT_EQ(pageText->GetY(), 251);
    EXPECT_EQ(dlg.GetControl(7002), nullptr);
    EXPECT_EQ(dlg.GetControl(8000), nullptr);
    EXPECT_EQ(dlg.GetControl(11000), nullptr);
  }

  // Everything built lives and draws with the dialog on the screen.
  screen.AddChild(&dlg, FALSE);
  AddDirtyRect(nullptr);
  Frames(3);
  EXPECT_EQ(Pixel(110 + 2, 90 + 2), ColorTo16(RGB(10, 10, 60))) << "the list box's picture";
  screen.RemoveChild(&dlg);
}

// A button clicks and a list scrolls in a modal run of a built dialog; the run's
// end takes the built widgets with it.
TEST_P(LayoutDialogVersion, BuiltWidgetsWorkAsTheirTypes) {
  Dialog d{.background = "small.bmp", .x = 50, .y = 40, .width = 300, .height = 200};
  const int bar = d.Add(At(ScrollBar{.up = "up.bmp", .down = "down.bmp", .thumb2 = "t2.bmp"}, 200, 10, 16, 100));
  d.Add(At(ListBox{.rows = 2, .scrollBar = bar, .items = {"a", "b", "c", "d", "e"}}, 10, 10, 180, 40, "list2.bmp"));
  const int button = d.Add(At(Button{}, 10, 120, 60, 15, "ok.bmp"));
  Open(File{.version = GetParam(), .dialogs = {d}});
  CDXDialog dlg;
  ASSERT_TRUE(dlg.CreateFromLayout(&layout, 0, &owner));
  ASSERT_TRUE(dlg.GetControl(button));
  EXPECT_EQ(dlg.GetControl(button)->GetX(), 60);
  EXPECT_EQ(dlg.GetControl(button)->GetY(), 160);

  int firstVisible = -1;
  POINT arrow{}, ok{};
  const int result = Run(dlg, {
      {1, [&] {
         arrow = Centre(*Get<C_DXListBox>(dlg, 1)->GetScrollBar()->GetNextButton()->GetRect());
         ok = Centre(*dlg.GetControl(button)->GetRect());
         devices.Move(arrow.x, arrow.y);
       }},
      {4, [&] { devices.Press(); }},
      {7, [&] { devices.Release(); }},
      {10, [&] { firstVisible = Get<C_DXListBox>(dlg, 1)->GetFirstVisible(); }},
      {11, [&] { devices.Move(ok.x, ok.y); }},
      {14, [&] { devices.Press(); }},
      {17, [&] { devices.Release(); }},
  });
  EXPECT_EQ(firstVisible, 1) << "the next arrow scrolled the list a row";
  EXPECT_EQ(result, button);
  for (unsigned id : {0u, 1u, 2u, 6000u}) EXPECT_EQ(dlg.GetControl(id), nullptr) << id;
  EXPECT_EQ(dlg.GetCreatedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, LayoutDialogVersion, ::testing::ValuesIn(LayoutVersions()));

// Ids of page widgets: 6000 + 5000 x group + 1000 x page + item.
TEST_F(LayoutDialog, PageWidgetsAreFoundByGroupPageAndItem) {
  Dialog d{.x = 0, .y = 0};
  d.Add(At(Bitmap{}, 1, 1, 4, 4, "pic.bmp"));
  Page many;
  for (int i = 0; i < 1000; ++i) many.Add(At(Bitmap{}, i % 40, i / 40, 2, 2));
  Page one;
  one.Add(At(Bitmap{}, 7, 7, 2, 2, "pic.bmp"));
  d.groups = {Group{.pages = {one, many}}, Group{.pages = {one}}};
  Open(File{.dialogs = {d}});
  Built dlg;
  ASSERT_TRUE(dlg.CreateFromLayout(&layout, 0, nullptr));
  ASSERT_EQ(dlg.GroupViews().size(), 2u);
  struct Case {
    unsigned id;
    C_BaseWnd* want;
  };
  const Case cases[] = {
      {0, dlg.GetCreated(0)},
      {1, nullptr},
      {5999, nullptr},
      {6000, (*dlg.GroupViews()[0]->GetPage(0))[0]},
      {6001, nullptr},
      {7000, (*dlg.GroupViews()[0]->GetPage(1))[0]},
      {7999, (*dlg.GroupViews()[0]->GetPage(1))[999]},
      {8000, nullptr},
      {11000, (*dlg.GroupViews()[1]->GetPage(0))[0]},
      {12000, nullptr},
      {16000, nullptr},
      {0xFFFFFFFFu, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(dlg.GetControl(c.id), c.want) << c.id;
  EXPECT_EQ(dlg.GetControl(11000)->GetX(), 7);

  // Deleting empties the place; a place that is empty or missing deletes nothing.
  EXPECT_TRUE(dlg.DeleteControl(7999));
  EXPECT_EQ(dlg.GetControl(7999), nullptr);
  EXPECT_FALSE(dlg.DeleteControl(7999));
  EXPECT_TRUE(dlg.DeleteControl(0));
  EXPECT_FALSE(dlg.DeleteControl(0));
  EXPECT_FALSE(dlg.DeleteControl(5999));
}

// Building again where the dialog already stands puts everything in the same
// places; a group's page count outside 1 to 5 builds none of its controls.
TEST_F(LayoutDialog, RebuildingAndGroupsOfTooManyPages) {
  Dialog d{.background = "small.bmp", .x = 100, .y = 80};
  d.Add(At(Button{}, 5, 5, 60, 15, "ok.bmp"));
  Group six;
  for (int p = 0; p < 6; ++p) six.pages.push_back(Page{.controls = {At(Bitmap{}, 1, 1, 2, 2, "pic.bmp")}});
  d.groups = {six, Group{.pages = {Page{.controls = {At(Bitmap{}, 3, 4, 2, 2, "pic.bmp")}}}}};
  Open(File{.dialogs = {d}});
  CDXDialog dlg;
  for (int build = 0; build < 2; ++build) {
    SCOPED_TRACE(build);
    ASSERT_TRUE(dlg.CreateFromLayout(&layout, 0, nullptr));
    EXPECT_EQ(dlg.GetControl(0)->GetX(), 105);
    EXPECT_EQ(dlg.GetControl(0)->GetY(), 85);
    ASSERT_EQ(dlg.GroupViews().size(), 2u);
    EXPECT_EQ(dlg.GroupViews()[0]->GetPageCount(), 0);
    EXPECT_EQ(dlg.GetControl(6000), nullptr);
    ASSERT_TRUE(dlg.GetControl(11000));
    EXPECT_EQ(dlg.GetControl(11000)->GetX(), 103);
    EXPECT_EQ(dlg.GroupViews()[1]->GetPos().x, 100) << "the dialog's place while it was built";
  }
  dlg.MoveTo(0, 0, FALSE);
  EXPECT_EQ(dlg.GetControl(11000)->GetX(), 3);
  EXPECT_EQ(dlg.GroupViews()[1]->GetPos().x, 0);
}

// A static text whose background is its text colour gets the colour's complement;
// the dialog's own colour key and alpha go to its background picture.
TEST_F(LayoutDialog, SettingsThatTheBuildingDerives) {
  Dialog d{.background = "small.bmp", .key = {1, 2, 3}, .alpha = 1, .alphaLevel = 12};
  d.Add(At(StaticText{.text = "same", .boxWidth = 40, .boxHeight = 16, .color = 0xFFFFFF, .back = 0xFFFFFF}, 0, 0, 40,
           16));
  d.Add(At(StaticText{.text = "", .boxWidth = 40, .boxHeight = 16, .color = 0x0000FF, .back = 0xFFFFFF}, 0, 20, 40,
           16));
  Open(File{.dialogs = {d}});
  CDXDialog dlg;
  ASSERT_TRUE(dlg.CreateFromLayout(&layout, 0, nullptr));
  COLORREF textColour = 0, back = 0, segment = 0;
  Get<C_DXStaticText>(dlg, 0)->GetColors(&textColour, &back, &segment);
  EXPECT_EQ(back, 0xFF000000u);
  Get<C_DXStaticText>(dlg, 1)->GetColors(&textColour, &back, &segment);
  EXPECT_EQ(back, 0xFFFFFFu);
  EXPECT_TRUE(dlg.GetLayoutBackground().IsColorKey());
}

// Damaged layouts: references to controls of the wrong kind, to cells the grid
// refuses, names that leave the picture folder, numbers far out of range, records
// that are none, and look-ups outside the layout. Nothing crashes; what cannot be
// used stays with the dialog.
TEST_F(LayoutDialog, DamagedRecordsBuildWithoutHarm) {
  Dialog d{.background = "small.bmp"};
  const int button = d.Add(At(Button{}, 0, 0, 10, 10, "ok.bmp"));
  const int list = d.Add(At(ListBox{.rows = 1, .items = {"x"}}, 0, 20, 80, 60, "drop.bmp"));
  const int edit = d.Add(At(TextEditer{}, 0, 90, 40, 16));
  d.Add(At(ListBox{.rows = 2, .scrollBar = button}, 100, 0, 80, 60, "drop.bmp"));           // a button as its bar
  d.Add(At(ComboBox{.dropList = button, .dropButton = list}, 100, 70, 80, 16, "combo.bmp"));  // kinds swapped
  d.Add(At(ListCtrl{.rows = 1, .widths = {20}, .scrollBar = list, .cells = {{0, 0, edit}}}, 200, 0, 40, 40));
  d.Add(At(Bitmap{}, 0, 0, 4, 4, "..\\outside.bmp"));
  d.Add(At(Tga{.file = "C:\\anim.tgl"}, 0, 0, 4, 4));
  // Numbers far outside anything a screen has.
  d.Add(At(ListBox{.rows = INT_MAX, .marginX = INT_MIN, .marginY = INT_MAX, .font = {.height = INT_MIN}}, INT_MAX,
           INT_MIN, INT_MAX, INT_MAX, "drop.bmp"));
  d.Add(At(ListCtrl{.rows = INT_MAX, .widths = {INT_MAX, INT_MIN}, .scrollOffset = INT_MIN,
                    .gap = INT_MAX},
           INT_MIN, INT_MIN, INT_MAX, INT_MIN));
  d.Add(At(StaticText{.text = "big", .boxWidth = INT_MAX, .boxHeight = INT_MIN,
                      .font = {.weight = INT_MAX, .height = INT_MIN, .width = INT_MAX}, .charSpace = INT_MAX,
                      .lineSpace = INT_MIN},
           0, 0, INT_MAX, INT_MAX));
  d.Add(At(RadioGroup{.sel = INT_MAX, .captions = {"a", "b"}}, 0, 0, INT_MIN, INT_MAX, "radio.bmp"));
  d.Add(At(ScrollBar{.up = "up.bmp", .down = "down.bmp", .thumb2 = "th.bmp", .singlePiece = 1, .length = INT_MAX},
           0, 0, INT_MAX, INT_MAX));
  d.Add(At(TextEditer{.font = {.height = INT_MIN, .width = INT_MAX}}, 0, 0, INT_MAX, INT_MIN));
  d.Add(At(CheckRadio{.caption = "c", .font = {.height = INT_MAX}}, INT_MAX, INT_MAX, INT_MAX, INT_MAX, "check.bmp"));
  Dialog outside{.background = "/etc/passwd"};
  Open(File{.dialogs = {d, outside}});
  DropQuit();

  Built dlg;
  ASSERT_TRUE(dlg.CreateFromLayout(&layout, 0, nullptr));
  EXPECT_TRUE(dlg.GetAttached().empty()) << "no control was of the kind its taker needs";
  EXPECT_EQ(dlg.GetCreated(button)->GetType(), WNDTYPE_BUTTON);
  EXPECT_EQ(dlg.GetCreated(list)->GetType(), WNDTYPE_LISTBOX);
  EXPECT_EQ(dlg.GetCreated(edit)->GetType(), WNDTYPE_TEXTEDITER) << "a grid takes no editor";
  EXPECT_EQ(Get<C_DXListBox>(dlg, 3)->GetScrollBar(), nullptr);
  EXPECT_EQ(Get<C_DXCommoBox>(dlg, 4)->GetList(), nullptr);
  EXPECT_EQ(Get<C_DXListCtrl>(dlg, 5)->GetCellCount(), 0);
  EXPECT_FALSE(Get<C_DXBitmap>(dlg, 6)->m_bCreated);
  const std::string log = RunLog();
  EXPECT_NE(log.find("Refused the file name ..\\outside.bmp under pics\\"), std::string::npos);
  EXPECT_NE(log.find("Refused the file name C:\\anim.tgl under pics\\"), std::string::npos);
  EXPECT_EQ(dlg.GetCreatedCount(), d.controls.size());
  screen.AddChild(&dlg, FALSE);
  AddDirtyRect(nullptr);
  Frames(2);  // the damaged widgets update and draw
  screen.RemoveChild(&dlg);

  // A record that is none gives an empty entry; so does an unknown type.
  dlg.CreateControl(nullptr);
  EXPECT_EQ(dlg.GetCreated(dlg.GetCreatedCount() - 1), nullptr);

  // A background name that leaves the picture folder is not opened.
  EXPECT_FALSE(dlg.CreateFromLayout(&layout, 1, nullptr));
  EXPECT_NE(RunLog().find("Refused the file name /etc/passwd under pics\\"), std::string::npos);
  // Outside the layout, or without one: nothing built.
  EXPECT_FALSE(dlg.CreateFromLayout(&layout, 2, nullptr));
  EXPECT_EQ(dlg.GetCreatedCount(), 0) << "the earlier widgets went first";
  EXPECT_FALSE(dlg.CreateFromLayout(&layout, -1, nullptr));
  EXPECT_FALSE(dlg.CreateFromLayout(nullptr, 0, nullptr));
  EXPECT_FALSE(dlg.BuildControls(nullptr, 0));
  CReadUIS empty;
  EXPECT_FALSE(dlg.CreateFromLayout(&empty, 0, nullptr));
}

// A radio group's font: the face, the colour, the weight, the height and the width
// of its record (a new record holds the face "新細明體", white, weight 700, height
// 15) reach every item's caption.
TEST_F(LayoutDialog, ARadioGroupsFontReachesEveryItem) {
  const std::string newMing = "\xB7\x73\xB2\xD3\xA9\xFA\xC5\xE9";  // "新細明體"
  const auto fresh = CUICtrlData::CreateByType(UICTRL_RADIOGROUP);
  const auto* made = dynamic_cast<const CUIRadioGroupData*>(fresh.get());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->m_Font.strFace, newMing);
  EXPECT_EQ(made->m_crText, 0xFFFFFFu);
  EXPECT_EQ((std::vector<int>{made->m_Font.nWeight, made->m_Font.nHeight, made->m_Font.nWidth}),
            (std::vector<int>{700, 15, 0}));

  const struct {
    Font font;
    COLORREF colour;
  } cases[] = {
      {{newMing, 700, 15, 0}, 0xFFFFFF},
      {{"Arial", 300, 13, 6}, RGB(1, 2, 3)},
      {{"Courier", 900, 21, 0}, RGB(0, 200, 0)},
      {{"Arial", 100, 9, 11}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font.face + " " + std::to_string(c.font.weight) + " " + std::to_string(c.font.height));
    Dialog d{.background = "small.bmp"};
    d.Add(At(RadioGroup{.font = c.font, .color = c.colour, .itemPicture = "radio.bmp", .captions = {"a", "b", "c"}},
             10, 10, 120, 60));
    WriteLayout((folder.Path() / "jiemian.uis").string(), File{.dialogs = {d}});
    CReadUIS read;
    ASSERT_EQ(read.Open("jiemian.uis", "pics"), 1);
    const auto* rec = dynamic_cast<const CUIRadioGroupData*>(read.GetDialog(0)->GetControl(0));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->m_Font.strFace, c.font.face);
    EXPECT_EQ(rec->m_crText, c.colour);
    EXPECT_EQ((std::vector<int>{rec->m_Font.nWeight, rec->m_Font.nHeight, rec->m_Font.nWidth}),
              (std::vector<int>{c.font.weight, c.font.height, c.font.width}));

    CDXDialog dlg;
    ASSERT_TRUE(dlg.CreateFromLayout(&read, 0, nullptr));
    auto* group = Get<C_DXRadioGroup>(dlg, 0);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
      C_DXStaticText& caption = group->GetItem(i)->GetCaption();
      const LOGFONT& f = caption.GetTextInfo().GetFont().GetLogFont();
      EXPECT_EQ(std::string(f.lfFaceName), c.font.face) << i;
      EXPECT_EQ((std::vector<int>{static_cast<int>(f.lfWeight), static_cast<int>(f.lfHeight),
                                  static_cast<int>(f.lfWidth)}),
                (std::vector<int>{c.font.weight, c.font.height, c.font.width}))
          << i;
      COLORREF text = 0, back = 0, segment = 0;
      caption.GetColors(&text, &back, &segment);
      EXPECT_EQ(text, c.colour) << i;
    }
  }
}

// Controls of a page refer to controls of their page: a page's list box takes the
// page's scroll bar, which is then found through the attached table's page place.
TEST_F(LayoutDialog, PageControlsTakeWidgetsOfTheirPage) {
  Dialog d{.background = "small.bmp"};
  Page page;
  const int bar = page.Add(At(ScrollBar{.up = "up.bmp", .down = "down.bmp", .thumb2 = "t2.bmp"}, 100, 0, 16, 60));
  page.Add(At(ListBox{.rows = 1, .scrollBar = bar, .items = {"a", "b"}}, 0, 0, 80, 60, "drop.bmp"));
  d.groups = {Group{.pages = {page}}};
  Open(File{.dialogs = {d}});
  CDXDialog dlg;
  ASSERT_TRUE(dlg.CreateFromLayout(&layout, 0, nullptr));
  auto* list = Get<C_DXListBox>(dlg, 6001);
  ASSERT_TRUE(list);
  ASSERT_TRUE(list->GetScrollBar());
  EXPECT_EQ(dlg.GetControl(6000), nullptr);
  ASSERT_EQ(dlg.GetAttached().size(), 1u);
  EXPECT_EQ(dlg.GetAttached()[0].pWnd, list->GetScrollBar());
  EXPECT_EQ(dlg.GetAttached()[0].nIndex, 0);
}
