// The layout file: the first byte picks the file object or its record-shaped twin,
// the rest is the file. Whatever is read, every reference between controls must
// name a record read before the referring one in the same list, at the index the
// record keeps.
#include <cstdint>
#include <cstdlib>

#include "FuzzSeeds.h"
#include "fixtures/LayoutWriter.h"
#include "platform/Archive.h"
#include "platform/Sync.h"
#include "ui/ReadUIS.h"
#include "ui/UICtrlTypes.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// A link and its index: none, or the record at that index of the list, before the
// referring record (at position self).
void CheckRef(const UICtrlList& list, int self, int index, const CUICtrlData* link) {
  if (!link) return;
  Check(index >= 0 && index < self && list[index].get() == link);
}

void CheckList(const UICtrlList& list) {
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const CUICtrlData* c = list[i].get();
    if (auto* l = dynamic_cast<const CUIListBoxData*>(c)) CheckRef(list, i, l->m_nScrollBar, l->m_pScrollBar);
    if (auto* l = dynamic_cast<const CUIListCtrlData*>(c)) {
      CheckRef(list, i, l->m_nScrollBar, l->m_pScrollBar);
      for (const UIListCell& cell : l->m_aCell) CheckRef(list, i, cell.nCtrl, cell.pCtrl);
      Check(l->m_anColWidth.size() == static_cast<std::size_t>(l->m_nCols > 0 ? l->m_nCols : 0));
    }
    if (auto* b = dynamic_cast<const CUICommoBoxData*>(c)) {
      CheckRef(list, i, b->m_nDropList, b->m_pDropList);
      CheckRef(list, i, b->m_nDropButton, b->m_pDropButton);
    }
  }
}

void CheckDialog(const CUIDlgData& d) {
  CheckList(d.Controls());
  for (int i = 0; i < d.GetCount(); ++i) Check(d.GetControl(i)->m_nID == d.GetControl(i)->m_nZOrder);
  for (int g = 0; g < d.GetGroupCount(); ++g)
    for (int p = 0; p < d.GetGroup(g)->GetPageCount(); ++p) CheckList(d.GetGroup(g)->GetPage(p)->Controls());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietMessageBoxes();
  if (size == 0) return 0;
  CMemFile file(std::vector<std::uint8_t>(data + 1, data + size));
  if (data[0] % 2 == 0) {
    CReadUIS layout;
    layout.Load(file);
    for (int i = -1; i <= layout.GetDialogCount(); ++i) {
      SIZE s{};
      POINT p{};
      Check(layout.GetDialogSize(i, s) == (layout.GetDialog(i) != nullptr));
      Check(layout.GetDialogPos(i, p) == (layout.GetDialog(i) != nullptr));
      if (layout.GetDialog(i)) CheckDialog(*layout.GetDialog(i));
      (void)layout.GetDialogID(i);
      (void)layout.GetPictureName(i);
    }
  } else {
    try {
      CArchive ar(&file, CArchive::load);
      CUILayoutData twin;
      twin.Serialize(ar);
      for (const auto& d : twin.Layout().apDlg) CheckDialog(*d);
    } catch (const CException&) {
    }
  }
  plat::QueuedMessage m;
  while (plat::MainThreadQueue().Peek(m)) {
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> ZR5FuzzSeeds() {
  using namespace fixtures::layout;
  std::vector<std::vector<std::uint8_t>> seeds;
  for (const std::string& v : LayoutVersions()) {
    auto bytes = LayoutBytes(File{.version = v, .dialogs = {EveryControlDialog(), Dialog{.id = 1}}});
    bytes.insert(bytes.begin(), static_cast<std::uint8_t>(seeds.size() % 2));
    seeds.push_back(std::move(bytes));
  }
  // References at the last control read before the referring one and one past it
  // (the referring control's own place), in the dialog and in a page; the last
  // control type and one past it (a seed of its own: it ends the reading); the group's first page at its last page and one
  // past it.
  const auto limits = [](bool past, bool typePast) {
    const int over = past ? 1 : 0;
    Dialog d{.id = 2};
    const int bar = d.Add(At(ScrollBar{}, 0, 0, 16, 100));
    const int list = d.Add(At(ListBox{.scrollBar = bar + over, .items = {"a"}}, 20, 0, 80, 100));
    const int button = d.Add(At(Button{.caption = "b"}, 0, 120, 40, 20));
    const int combo = d.Add(At(ComboBox{.dropList = list, .dropButton = button + over}, 50, 120, 80, 20));
    d.Add(At(ListCtrl{.widths = {10, 20}, .scrollBar = bar, .cells = {Cell{.control = combo + over}}}, 0, 150, 90, 40));
    RadioGroup group;
    group.captions = {"x"};
    Control radio = At(group, 0, 200, 40, 40);
    radio.typeAhead = UICTRL_TYPE_COUNT - (typePast ? 0 : 1);
    radio.typeField = radio.typeAhead;
    Page page;
    const int first = page.Add(At(ScrollBar{}, 0, 0, 16, 50));
    page.Add(At(ListBox{.scrollBar = first + over}, 20, 0, 50, 50));
    d.groups = {Group{.pages = {page, Page{}}, .firstPage = 1 + over}};
    d.Add(radio);
    return d;
  };
  // The record-shaped twin reads the same controls: it gets the seed past the limits.
  for (std::uint8_t twin : {0, 1})
    for (int past = twin; past < 3 - twin; ++past) {
      auto bytes = LayoutBytes(File{.dialogs = {limits(past == 1, past == 2), Dialog{.id = 3}}});
      bytes.insert(bytes.begin(), twin);
      seeds.push_back(std::move(bytes));
    }
  return seeds;
}
