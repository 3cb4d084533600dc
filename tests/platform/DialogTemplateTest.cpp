// Dialog templates in both forms, read back field by field, and templates cut or
// overstated that must be refused whole.
#include <gtest/gtest.h>

#include "fixtures/LanguageDll.h"
#include "platform/CodePage.h"
#include "platform/DialogTemplate.h"

namespace {

// Adds a fourth item to the three of the text prompt and sets help ids, weight, italic and
// charset, which only the extended form can store. The same definition therefore has to read back
// differently in the two forms.
fixtures::DialogDef RichDialog(bool extended) {
  fixtures::DialogDef d = fixtures::TextPromptDialog();
  d.extended = extended;
  d.title = "输入";
  d.menu = "MENU1";
  d.helpId = 77;
  d.weight = 700;
  d.italic = 1;
  d.charset = 134;
  fixtures::DialogItemDef custom;
  custom.className = "SysListView32";
  custom.text = "list";
  // 70000 is above 65535, the most a 16-bit id can hold, so the plain form gets an id that fits.
  custom.id = extended ? 70000 : 1001;
  // The negative x shows whether the 16-bit coordinates keep their sign.
  custom.x = -3, custom.y = 4, custom.cx = 50, custom.cy = 60;
  custom.exStyle = 0x200;
  custom.helpId = 5;
  custom.creationData = {1, 2, 3};
  d.items.push_back(custom);
  return d;
}

TEST(DialogTemplate, BothFormsReadBackWhole) {
  // Set before parsing, because the template's UTF-16 texts are turned into the active code page:
  // under 936 the title reads back as the four bytes CA E4 C8 EB.
  plat::SetACP(936);
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "plain");
    plat::DialogTemplate t;
    ASSERT_TRUE(plat::ParseDialogTemplate(fixtures::DialogTemplateBytes(RichDialog(extended)), t));
    EXPECT_EQ(t.extended, extended);
    EXPECT_EQ(t.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    EXPECT_EQ(t.helpId, extended ? 77u : 0u);
    EXPECT_EQ((std::vector<short>{t.x, t.y, t.cx, t.cy}), (std::vector<short>{190, 218, 132, 41}));
    EXPECT_EQ(t.menu.text, "MENU1");
    EXPECT_FALSE(t.windowClass.isNumber);
    EXPECT_EQ(t.windowClass.text, "");
    EXPECT_EQ(t.title, "\xCA\xE4\xC8\xEB") << "texts come in the code page in use";
    EXPECT_EQ(t.pointSize, 10);
    EXPECT_EQ(t.faceName, "System");
    EXPECT_EQ(t.weight, extended ? 700 : 0);
    EXPECT_EQ(t.charset, extended ? 134 : 0);
    // Fatal on a mismatch, because items[3] is indexed below.
    ASSERT_EQ(t.items.size(), 4u);

    const plat::DialogItem* edit = t.Item(1000);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->windowClass.isNumber);
    EXPECT_EQ(edit->windowClass.number, plat::kDlgEdit);
    EXPECT_EQ((std::vector<short>{edit->x, edit->y, edit->cx, edit->cy}), (std::vector<short>{7, 8, 72, 12}));
    EXPECT_TRUE(edit->style & ES_AUTOHSCROLL);
    const plat::DialogItem* ok = t.Item(1);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->windowClass.number, plat::kDlgButton);
    EXPECT_EQ(ok->title.text, "OK");
    EXPECT_TRUE(ok->style & BS_DEFPUSHBUTTON);
    ASSERT_TRUE(t.Item(1005));
    EXPECT_EQ(t.Item(1005)->windowClass.number, plat::kDlgStatic);

    // Taken by position, since its id differs between the forms.
    const plat::DialogItem& custom = t.items[3];
    EXPECT_EQ(custom.id, extended ? 70000u : 1001u) << "ids are 32 bits only in the extended form";
    EXPECT_EQ(custom.windowClass.text, "SysListView32");
    EXPECT_EQ(custom.title.text, "list");
    EXPECT_EQ(custom.x, -3);
    EXPECT_EQ(custom.exStyle, 0x200u);
    EXPECT_EQ(custom.helpId, extended ? 5u : 0u);
    EXPECT_EQ(custom.creationData, (std::vector<std::uint8_t>{1, 2, 3}));
  }
}

// Without DS_SETFONT in the style the template carries no point size or face name, so the parser
// has to go straight on to the items and leave both at their empty values.
TEST(DialogTemplate, NumberedFieldsAndNoFont) {
  fixtures::DialogDef d;
  d.style = WS_POPUP;  // no font block
  fixtures::DialogItemDef icon;
  icon.classNumber = plat::kDlgStatic;
  icon.id = 3;
  d.items = {icon};
  std::vector<std::uint8_t> bytes = fixtures::DialogTemplateBytes(d);
  plat::DialogTemplate t;
  ASSERT_TRUE(plat::ParseDialogTemplate(bytes, t));
  EXPECT_EQ(t.faceName, "");
  EXPECT_EQ(t.pointSize, 0);
  ASSERT_EQ(t.items.size(), 1u);

  // The item's title as a number (a picture's resource number): 0xFFFF and the number.
  const std::size_t titleAt = bytes.size() - 4;  // the empty title and the creation-data count
  bytes.resize(titleAt);
  // Little-endian words: FFFF marks a number, 0080 is 128, and the final 0000 puts back the
  // creation-data count that was cut off with the title.
  for (std::uint8_t b : {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00}) bytes.push_back(b);
  ASSERT_TRUE(plat::ParseDialogTemplate(bytes, t));
  EXPECT_TRUE(t.items[0].title.isNumber);
  EXPECT_EQ(t.items[0].title.number, 128);
}

// Every cut of a template, and a count of items larger than it holds, is refused
// whole: no dialog opens with half its items.
TEST(DialogTemplate, CutOrOverstatedTemplatesAreRefused) {
  for (bool extended : {false, true}) {
    const std::vector<std::uint8_t> whole = fixtures::DialogTemplateBytes(RichDialog(extended));
    // Runs from no bytes at all to one byte short of the whole, so a cut inside the last item's
    // creation data counts too.
    for (std::size_t n = 0; n < whole.size(); ++n) {
      plat::DialogTemplate t;
      // Filled beforehand, so that a refusal which leaves the output untouched is caught.
      t.title = "left over";
      EXPECT_FALSE(plat::ParseDialogTemplate(std::span(whole.data(), n), t)) << n;
      EXPECT_TRUE(t.items.empty() && t.title.empty()) << n;
    }
    std::vector<std::uint8_t> more = whole;
    // The low byte of the count is at 8 in the plain form, after two 4-byte style fields, and at
    // 16 in the extended one, after version, signature, help id and both styles. Five items are
    // claimed where four follow.
    more[extended ? 16 : 8] = 5;  // the item count
    plat::DialogTemplate t;
    EXPECT_FALSE(plat::ParseDialogTemplate(more, t));
    // A text without its terminating zero before the end.
    std::vector<std::uint8_t> open(whole.begin(), whole.begin() + (extended ? 26 : 18));
    // The cut at 18 or 26 falls right after the position and size, where the menu name begins.
    // Twenty bytes make ten units of 0x4141, neither zero nor the FFFF marker, so the text runs to
    // the end of the data.
    for (int i = 0; i < 20; ++i) open.push_back('A');
    EXPECT_FALSE(plat::ParseDialogTemplate(open, t));
  }
}

}  // namespace
