// Building a CUIDialog from a dialog record of the layout file: one engine widget
// per control record, the widgets that list boxes, list controls and combo boxes
// take from the dialog, the group views with their pages, and the look-up by id.
#include <algorithm>
#include <cstdio>

// The layout's picture names come from the file: the one data-path check refuses
// those that could leave the picture folder.
#include "engine/DataPath.h"
#include "engine/DXButton.h"
#include "engine/DXCheckRadio.h"
#include "engine/DXCommoBox.h"
#include "engine/DXListBox.h"
#include "engine/DXListCtrl.h"
#include "engine/DXScrollBar.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "engine/DXTextEditer.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"
#include "platform/System.h"
#include "ui/ReadUIS.h"
#include "ui/UICtrlTypes.h"
#include "ui/UIDialog.h"

namespace {

// Every number a record gives a widget is kept within the 16-bit range: no layout
// for an 800 by 600 screen comes near it, and within it no widget's arithmetic on
// positions, sizes, counts, margins or fonts can overflow or run away.
constexpr int kNumberLimit = 32767;
int Bounded(int v) { return std::clamp(v, -kNumberLimit, kNumberLimit); }
// Font sizes and the visible rows of a list stay within more pixel lines than the
// screen has: a damaged record neither renders glyphs of many megabytes nor makes
// thousands of rows that could never show.
constexpr int kLineLimit = 1024;
int Lines(int v) { return std::clamp(v, -kLineLimit, kLineLimit); }

// The ids of group pages: 6000 + 5000 x group + 1000 x page + item.
constexpr unsigned kGroupIdBase = 6000, kGroupIdSpan = 5000, kPageIdSpan = 1000;

// Button caption colours for the states the record does not give: the background
// of every state, and the pressed and disabled texts.
constexpr COLORREF kCaptionBack = 0x006F00;
constexpr COLORREF kUIDialogLayoutPressedText = 0xFF0000, kUIDialogLayoutDisabledText = 0x808080, kStateBack = 0x0A0A0A;

}  // namespace

// Turns control records into widgets for one dialog; a friend of CUIDialog.
class CUIWidgetBuilder {
 public:
  using List = std::vector<C_BaseWnd*>;

  CUIWidgetBuilder(CUIDialog& dlg, const CUICtrlData& rec, List& list) : m_dlg(dlg), m_rec(rec), m_list(list) {}

  C_BaseWnd* Build() {
    switch (m_rec.GetType()) {
      case UICTRL_BUTTON: return Button();
      case UICTRL_STATICTEXT: return StaticText();
      case UICTRL_TGA: return Tga();
      case UICTRL_BITMAP: return Bitmap();
      case UICTRL_SCROLLBAR: return ScrollBar();
      case UICTRL_LISTBOX: return ListBox();
      case UICTRL_LISTCTRL: return ListCtrl();
      case UICTRL_COMMOBOX: return CommoBox();
      case UICTRL_TEXTEDITER: return TextEditer();
      case UICTRL_CHECKRADIO: return CheckRadio();
      case UICTRL_RADIOGROUP: return RadioGroup();
      default: return nullptr;
    }
  }

 private:
  template <class T>
  const T& Rec() const {
    return static_cast<const T&>(m_rec);  // the record's class is its type's
  }
  // The record's place counted from where the dialog stands while it is built.
  int X() const { return m_dlg.m_nX + Bounded(m_rec.m_nX); }
  int Y() const { return m_dlg.m_nY + Bounded(m_rec.m_nY); }
  int W() const { return Bounded(m_rec.m_nWidth); }
  int H() const { return Bounded(m_rec.m_nHeight); }
  int Id() const { return m_rec.m_nID; }

  // A picture of the layout: under the picture folder; none for an empty name or
  // one that would leave the folder.
  std::string Picture(const std::string& name) const {
    if (name.empty()) return {};
    if (!IsSafeDataName(name)) {
      WriteRunLogLine("Refused the file name " + name + " under " + m_dlg.m_strPicFolder);
      return {};
    }
    return m_dlg.m_strPicFolder + name;
  }

  static void SetFont(C_DXStaticText& text, const UIFont& f, bool withWidth) {
    text.SetFont(f.strFace.c_str(), Bounded(f.nWeight), Lines(f.nHeight), withWidth ? Lines(f.nWidth) : 0);
  }

  // The entry of the list being built that holds the widget of a control the
  // record refers to: the referred record's place among the controls of their
  // dialog (or page), counted in this list. None unless it was built before.
  C_BaseWnd** Referred(const CUICtrlData* referred) {
    if (referred == nullptr) return nullptr;
    const UICtrlList* owners = m_rec.GetPage()     ? &m_rec.GetPage()->Controls()
                               : m_rec.GetDialog() ? &m_rec.GetDialog()->Controls()
                                                   : nullptr;
    if (owners == nullptr) return nullptr;
    auto place = [&](const CUICtrlData* r) {
      for (std::size_t i = 0; i < owners->size(); ++i)
        if ((*owners)[i].get() == r) return static_cast<long>(i);
      return -1L;
    };
    const long self = place(&m_rec), other = place(referred);
    const long first = static_cast<long>(m_list.size()) - self;  // where this dialog's (page's) entries begin
    if (self < 0 || other < 0 || other >= self || first < 0) return nullptr;
    C_BaseWnd** entry = &m_list[static_cast<std::size_t>(first + other)];
    return *entry ? entry : nullptr;
  }

  // The widget of a referred control when it is of the kind the taker needs.
  template <class T>
  T* Take(const CUICtrlData* referred, C_BaseWnd**& entry) {
    entry = Referred(referred);
    return entry ? dynamic_cast<T*>(*entry) : nullptr;
  }

  // The widget now belongs to the one that took it: its entry empties and the
  // attached table remembers where it was.
  void Attach(C_BaseWnd** entry) {
    m_dlg.m_aAttached.push_back({*entry, static_cast<int>(entry - m_list.data())});
    *entry = nullptr;
  }

  C_BaseWnd* Button() {
    const auto& r = Rec<CUIButtonData>();
    auto* b = new C_DXButton;
    b->CreateButton(Id(), &m_dlg, X(), Y(), Picture(r.m_strPicture).c_str(), FALSE);
    b->SetSize(W(), H());
    if (!r.m_strCaption.empty()) {
      b->SetTextButton(r.m_strCaption.c_str(), r.m_crCaption, kCaptionBack, nullptr);
      b->SetTextColors(r.m_crCaption, kCaptionBack, r.m_crCaptionHover, kCaptionBack, kUIDialogLayoutPressedText, kStateBack,
                       kUIDialogLayoutDisabledText, kStateBack);
      if (b->HasCaption()) SetFont(b->GetCaption(), r.m_Font, true);
    }
    if (r.m_ColorKey.bEnable) b->SetColorKey(TRUE, r.m_ColorKey.x, r.m_ColorKey.y);
    return b;
  }

  C_BaseWnd* StaticText() {
    const auto& r = Rec<CUIStaticTextData>();
    if (r.m_strText.empty()) {
      char trace[160];
      std::snprintf(trace, sizeof trace,
                    "the StaticText's is Empty\nUIDialog's id:%d\n\t\t\t\t\tStaticText control's id:%s",
                    m_dlg.m_nDialogID, r.m_strName.c_str());
      OutputDebugStringA(trace);
    }
    auto* t = new C_DXStaticText;
    t->Create(r.m_strText.c_str(), Bounded(r.m_nBoxWidth), Bounded(r.m_nBoxHeight), X(), Y(), Id(), nullptr);
    t->SetShadow(r.m_bShadow);
    t->SetSize(W(), H());
    t->SetNotifyWnd(&m_dlg);
    t->SetTextColor(r.m_crText);
    // A background of the text's own colour would hide the text where it is keyed.
    t->SetBkColor(r.m_crBack == r.m_crText ? ~r.m_crBack : r.m_crBack);
    t->SetTransparent(r.m_bTransparent);
    t->SetCharSpace(Bounded(r.m_nCharSpace));
    SetFont(*t, r.m_Font, true);
    t->SetAlign(r.m_nAlign);
    t->SetLineSpace(Bounded(r.m_nLineSpace));
    return t;
  }

  C_BaseWnd* Tga() {
    const auto& r = Rec<CUITGAData>();
    auto* data = new CTgaData;
    const std::string file = Picture(r.m_strFile);
    if (!file.empty()) data->LoadFile(file.c_str(), g_EnvironmentData.m_b565);
    auto* t = new C_DXTGA;
    t->SetSize(W(), H());
    t->AttachData(data, TRUE);
    t->MoveTo(X(), Y(), TRUE);
    t->SetFrameDelay(static_cast<unsigned>(r.m_nFrameDelay));
    t->SetPlayFlags(IMAGELIST_LOOP);
    t->Play();
    return t;
  }

  C_BaseWnd* Bitmap() {
    const auto& r = Rec<CUIBitmapData>();
    auto* b = new C_DXBitmap;
    if (r.m_bAlpha) b->SetAlpha(TRUE, r.m_nAlpha);
    b->Create(Picture(r.m_strPicture).c_str(), X(), Y(), FALSE);
    b->SetID(Id());
    b->SetSize(W(), H());
    if (r.m_ColorKey.bEnable) b->SetColorKey(r.m_ColorKey.x, r.m_ColorKey.y, TRUE);
    return b;
  }

  C_BaseWnd* ScrollBar() {
    const auto& r = Rec<CUIScrollBarData>();
    auto* bar = new C_DXScrollBar;
    const std::string up = Picture(r.m_strUpArrow), down = Picture(r.m_strDownArrow);
    if (r.m_bSinglePiece) {
      const std::string thumb = Picture(r.m_strThumb2);
      ScrollBarInfo info;
      info.nID = Id();
      info.pNotifyWnd = &m_dlg;
      info.x = X();
      info.y = Y();
      info.bHorizontal = r.m_bVertical == 0;
      info.bSinglePiece = TRUE;
      info.nLength = Bounded(r.m_nBarLength);
      info.pszPrevImage = up.c_str();
      info.pszNextImage = down.c_str();
      info.pszThumbImage = thumb.c_str();
      info.pszBackImage = "";
      info.bPrevKeyed = r.m_bUpArrowKey;
      info.bNextKeyed = r.m_bDownArrowKey;
      info.bThumbKeyed = r.m_bThumbKey;
      info.bBackKeyed = TRUE;
      bar->CreateEx(info);
    } else {
      bar->SetButtonImages(up.c_str(), down.c_str());
      if (!r.m_strThumb1.empty() && !r.m_strThumb2.empty() && !r.m_strThumb3.empty())
        bar->SetThumbImages(Picture(r.m_strThumb1).c_str(), Picture(r.m_strThumb2).c_str(),
                            Picture(r.m_strThumb3).c_str());
      bar->Create(Id(), &m_dlg, X(), Y(), FALSE);
    }
    bar->SetSize(W(), H());
    bar->MoveTo(X(), Y(), TRUE);
    bar->SetPage(2);
    bar->SetRange(0, 10);
    bar->SetHorizontal(r.m_bVertical == 0);
    C_DXButton* prev = bar->GetPrevButton();
    C_DXButton* next = bar->GetNextButton();
    if (prev->m_bCreated && r.m_bUpArrowKey) prev->SetColorKey(TRUE, 0, 0);
    if (next->m_bCreated && r.m_bDownArrowKey) next->SetColorKey(TRUE, 0, 0);
    if (next->m_bCreated && r.m_strThumb2.empty()) next->MoveTo(X(), Y() + H() - next->m_nHeight, TRUE);
    return bar;
  }

  C_BaseWnd* ListBox() {
    const auto& r = Rec<CUIListBoxData>();
    auto* list = new C_DXListBox;
    list->Create(Id(), &m_dlg, Picture(r.m_strPicture).c_str(), X(), Y(), std::max(0, Lines(r.m_nRows)),
                 Bounded(r.m_nMarginX), Bounded(r.m_nMarginY), nullptr);
    list->SetFont(r.m_Font.strFace.c_str(), Bounded(r.m_Font.nWeight), Lines(r.m_Font.nHeight), 0);
    list->SetItemColor(r.m_crText, -1);
    for (const std::string& item : r.m_astrItem) list->AddString(item.c_str(), 0, -1);
    C_BaseWnd** entry = nullptr;
    if (auto* bar = Take<C_DXScrollBar>(r.m_pScrollBar, entry)) {
      list->SetScrollBar(bar);
      Attach(entry);
    }
    return list;
  }

  C_BaseWnd* ListCtrl() {
    const auto& r = Rec<CUIListCtrlData>();
    auto* grid = new C_DXListCtrl;
    const int columns = std::max(0, Bounded(r.m_nCols));
    grid->Create(Id(), &m_dlg, X(), Y(), W(), H(), Bounded(r.m_nRows), columns);
    grid->SetSize(W(), H());
    grid->SetGap(Bounded(r.m_nGap));
    for (int i = 0; i < columns && i < static_cast<int>(r.m_anColWidth.size()); ++i)
      grid->SetColumnWidth(i, Bounded(r.m_anColWidth[static_cast<std::size_t>(i)]));
    for (const UIListCell& cell : r.m_aCell) {
      C_BaseWnd** entry = Referred(cell.pCtrl);
      // A window the grid refuses stays with the dialog.
      if (entry && grid->InsertItem(*entry, Bounded(cell.nRow), Bounded(cell.nCol)) >= 0) Attach(entry);
    }
    C_BaseWnd** entry = nullptr;
    if (auto* bar = Take<C_DXScrollBar>(r.m_pScrollBar, entry)) {
      // Without a notify window of its own the bar is the grid's: it takes the
      // bar's mouse and deletes it with itself.
      bar->SetNotifyWnd(nullptr);
      grid->SetScrollBar(bar, Bounded(r.m_nScrollOffset));
      Attach(entry);
    }
    grid->MoveTo(X(), Y(), TRUE);
    return grid;
  }

  C_BaseWnd* CommoBox() {
    const auto& r = Rec<CUICommoBoxData>();
    auto* box = new C_DXCommoBox;
    box->CreateWithPicture(Id(), X(), Y(), Picture(r.m_strPicture).c_str(), &m_dlg, FALSE);
    C_DXTextEditer& edit = box->GetEdit();
    edit.SetFont(r.m_Font.strFace.c_str(), Bounded(r.m_Font.nWeight), Lines(r.m_Font.nHeight), 0);
    edit.SetTextColor(r.m_crText);
    box->SetSize(W(), H());
    C_BaseWnd** buttonEntry = nullptr;
    C_BaseWnd** listEntry = nullptr;
    auto* button = Take<C_DXButton>(r.m_pDropButton, buttonEntry);
    auto* list = Take<C_DXListBox>(r.m_pDropList, listEntry);
    if (button && list) {
      box->SetDropControls(button, list);
      Attach(buttonEntry);
      Attach(listEntry);
    }
    return box;
  }

  C_BaseWnd* TextEditer() {
    const auto& r = Rec<CUITextEditerData>();
    auto* edit = new C_DXTextEditer;
    edit->Create(W(), H(), X(), Y(), Id(), &m_dlg, r.m_bSingleLine);
    edit->SetSize(W(), H());
    edit->SetNumberOnly(r.m_bNumberOnly);
    edit->SetReadOnly(r.m_bReadOnly);
    edit->SetTextColor(r.m_crText);
    edit->SetFont(r.m_Font.strFace.c_str(), Bounded(r.m_Font.nWeight), Lines(r.m_Font.nHeight),
                  Lines(r.m_Font.nWidth));
    return edit;
  }

  C_BaseWnd* CheckRadio() {
    const auto& r = Rec<CUICheckRadioData>();
    auto* box = new C_DXCheckRadio;
    box->SetFont(r.m_Font.strFace.c_str(), Bounded(r.m_Font.nWeight), Lines(r.m_Font.nHeight), 0);
    box->SetCheck(r.m_nCheck);
    box->Create(Id(), &m_dlg, X(), Y(), Picture(r.m_strImage).c_str(), r.m_strCaption.c_str(), W(), H(),
                r.m_bCheckStyle);
    box->SetTextColor(r.m_crCaption);
    return box;
  }

  C_BaseWnd* RadioGroup() {
    const auto& r = Rec<CUIRadioGroupData>();
    auto* group = new C_DXRadioGroup;
    group->Create(Id(), &m_dlg, X(), Y());
    const int count = static_cast<int>(r.m_astrCaption.size());
    group->SetItemSize(W(), count > 0 ? H() / count : H());
    const std::string picture = Picture(r.m_strItemPicture);
    for (int i = 0; i < count; ++i) {
      group->AddItem(picture.c_str());
      group->SetItemText(i, r.m_astrCaption[static_cast<std::size_t>(i)].c_str());
      group->SetItemTextColor(i, r.m_crText);
    }
    group->SetItemFont(r.m_Font.strFace.c_str(), Bounded(r.m_Font.nWeight), Lines(r.m_Font.nHeight),
                       Lines(r.m_Font.nWidth), -1);
    group->SetSel(r.m_nSel);
    return group;
  }

  CUIDialog& m_dlg;
  const CUICtrlData& m_rec;
  List& m_list;
};

// ---------------------------------------------------------------------------
// CUIDialog

void CUIDialog::CreateControl(CUICtrlData* record, std::vector<C_BaseWnd*>* list) {
  std::vector<C_BaseWnd*>& target = list ? *list : m_aCreated;
  C_BaseWnd* widget = record ? CUIWidgetBuilder(*this, *record, target).Build() : nullptr;
  target.push_back(widget);  // after the entries the widget took
}

BOOL CUIDialog::BuildControls(CReadUIS* layout, int index) {
  CUIDlgData* rec = layout ? layout->GetDialog(index) : nullptr;
  if (rec == nullptr) return 0;
  m_nControlCount = rec->GetCount();
  m_pDlgData = rec;
  m_nDialogID = rec->m_nID;
  SetSize(Bounded(rec->m_nWidth), Bounded(rec->m_nHeight));
  for (const auto& control : rec->Controls()) CreateControl(control.get());
  if (rec->GetGroupCount() == 0) return 1;

  for (CUIGroupView* view : m_aGroupViews) delete view;
  m_aGroupViews.clear();
  for (int g = 0; g < rec->GetGroupCount(); ++g) {
    const CUIGroupData* group = rec->GetGroup(g);
    auto* view = new CUIGroupView;
    view->SetPos(m_nX, m_nY);  // the pages' widgets count from here, as the dialog's do
    m_aGroupViews.push_back(view);
    view->SetPageCount(group->GetPageCount());
    for (int p = 0; p < group->GetPageCount() && p < view->GetPageCount(); ++p)
      for (const auto& control : group->GetPage(p)->Controls()) CreateControl(control.get(), view->GetPage(p));
    view->SetCurPage(group->GetFirstPage());
  }
  return 1;
}

BOOL CUIDialog::CreateFromLayout(CReadUIS* layout, int index, C_BaseWnd* notify) {
  if (layout == nullptr) return 0;
  SetPictureFolder(layout->GetPictureFolder());
  DestroyControls();
  if (!BuildControls(layout, index)) return 0;
  const CUIDlgData* rec = layout->GetDialog(index);
  const std::string picture = layout->GetPictureName(index);
  BOOL result = 0;
  if (!picture.empty() && !IsSafeDataName(picture))
    WriteRunLogLine("Refused the file name " + picture + " under " + m_strPicFolder);
  else
    result = CreateFromBitmap(index, notify, picture, Bounded(rec->m_nX), Bounded(rec->m_nY));
  if (rec->m_bAlpha) m_LayoutBg.SetAlpha(TRUE, rec->m_nAlpha);
  if (rec->m_ColorKey.bEnable) SetBackgroundColorKey(TRUE, rec->m_ColorKey.x, rec->m_ColorKey.y);
  return result;
}

C_BaseWnd** CUIDialog::FindEntry(unsigned id) {
  if (id < m_aCreated.size()) return &m_aCreated[id];
  const unsigned a = id - kGroupIdBase;  // below the base it wraps far past any group
  const unsigned group = a / kGroupIdSpan, page = a % kGroupIdSpan / kPageIdSpan, item = a % kPageIdSpan;
  if (group >= m_aGroupViews.size()) return nullptr;
  std::vector<C_BaseWnd*>* widgets = m_aGroupViews[group]->GetPage(static_cast<int>(page));
  return widgets && item < widgets->size() ? &(*widgets)[item] : nullptr;
}

C_BaseWnd* CUIDialog::GetControl(unsigned id) {
  C_BaseWnd** entry = FindEntry(id);
  if (entry == nullptr) return nullptr;
  if (*entry || id >= m_aCreated.size()) return *entry;
  for (const AttachedWnd& a : m_aAttached)
    if (a.nIndex == static_cast<int>(id)) return a.pWnd;
  return nullptr;
}

BOOL CUIDialog::DeleteControl(unsigned id) {
  C_BaseWnd** entry = FindEntry(id);
  if (entry == nullptr || *entry == nullptr) return 0;
  C_BaseWnd* widget = *entry;
  *entry = nullptr;
  delete widget;
  return 1;
}
