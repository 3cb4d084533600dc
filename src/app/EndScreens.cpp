/*
 * Plays closing sequences of faded pictures, texts and animations. The first Update of C_EndDlg or
 * C_LoopGame_UI runs the whole sequence as one blocking call, made of nested modal fades and
 * effects, and then ends the dialog. C_EndDlg shows five pages, turns the player's jobs and cards
 * into entries, draws these on tall bitmaps, joins them into one roll and has C_EndDlg_Effect_1
 * scroll it up the screen. The entries must be loaded before the rolls are built, and the roll
 * must outlive the effect that scrolls it.
 */
#include "app/EndScreens.h"

#include <algorithm>
#include <cstdio>

#include "data/LanguageText.h"
#include "app/TransformTransparence.h"
#include "ui/AniShowDlg.h"
#include "services/CardBitmap.h"
#include "engine/DataPath.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/FileName.h"
#include "event/SceneChange.h"
#include "platform/Clock.h"
#include "platform/Presenter.h"
#include "platform/Sync.h"

namespace {

int EndScreensScreenWidth() { return g_rcScreen.right - g_rcScreen.left; }
int EndScreensScreenHeight() { return g_rcScreen.bottom - g_rcScreen.top; }

// ---------------------------------------------------------------------------
// The sequences' pauses. No frame runs and the game takes no input meanwhile, but
// the desktop's window events are taken, so that the window is not reported as
// hung: focus changes go on to the window at its next message step, and a close
// request waits until the sequence has ended.

constexpr DWORD kPumpMs = 50;
// Set by SequenceSleep and cleared by ReleaseHeldClose; it gathers close requests over all pauses
// of a sequence.
bool g_bCloseHeld = false;

void PostToWindow(UINT message) { plat::MainThreadQueue().Post(nullptr, message, 0, 0); }

// Sleeps in slices of at most kPumpMs and pumps the events after each: 120 ms become 50, 50 and
// 20. Without a presenter it only sleeps, and g_bAppQuit cuts the pause short.
void SequenceSleep(DWORD ms) {
  plat::Presenter* screen = g_lpDD ? g_lpDD->GetPresenter() : nullptr;
  for (DWORD left = ms; left > 0 && !g_bAppQuit;) {
    const DWORD step = std::min(left, kPumpMs);
    plat::Sleep(step);
    left -= step;
    if (!screen) continue;
    const plat::WindowEvents ev = screen->PumpEvents();
    if (ev.focusLost) PostToWindow(WM_KILLFOCUS);
    if (ev.focusGained) PostToWindow(WM_SETFOCUS);
    // Joined with the old value, so that a later slice without a close request doesn't lose an
    // earlier one.
    g_bCloseHeld = g_bCloseHeld || ev.closed;
  }
}

void ReleaseHeldClose() {
  if (!g_bCloseHeld) return;
  // Cleared before posting, so one held request is posted once, however many close events were
  // pumped.
  g_bCloseHeld = false;
  PostToWindow(WM_CLOSE);
}

// ---------------------------------------------------------------------------

std::string EndFile(const char* folder, const std::string& name) { return MakeDataName(folder, name); }

// The pointer returned is never null, even when CreateEmpty fails; DrawOnto therefore tests for a
// surface before drawing.
std::unique_ptr<C_DXBitmap> BlackPicture(int width, int height) {
  auto picture = std::make_unique<C_DXBitmap>();
  picture->CreateEmpty(width, height, 0, 0, RGB(0, 0, 0));
  return picture;
}

std::string Text(UINT id, std::initializer_list<FormatArg> args = {}) {
  return FormatResText(LoadResString(id), args);
}

struct LabelStyle {
  int width, height;
  int weight, size;
  COLORREF colour;
  int align;
  int lineSpace;
};

void MakeLabel(C_DXStaticText& label, const std::string& text, const LabelStyle& s) {
  label.Create(text.c_str(), s.width, s.height, 0, 0, 0, nullptr);
  label.SetFont("Arial", s.weight, s.size, 0);
  label.SetTextColor(s.colour);
  label.SetAlign(s.align);
  label.SetLineSpace(s.lineSpace);
}

// The titles of the two roll parts and of the card groups.
constexpr LabelStyle kTitleStyle{800, 60, 700, 24, RGB(185, 254, 0), 5, 0};
constexpr LabelStyle kJobNameStyle{800, 21, 700, 18, RGB(245, 253, 1), 5, 0};
constexpr LabelStyle kJobTextStyle{405, 75, 700, 14, RGB(206, 254, 100), 5, 8};
constexpr COLORREF kCardLabelColour = RGB(206, 254, 100);

// Texts of the roll.
enum : UINT {
  kStageWord0 = 13,  // stage words 13 to 15
  kGroupOthers = 214,
  kGroupKind1 = 229,
  kGroupKind3 = 230,
  kGroupKind2 = 231,
  kJobTitle = 1015,
  kCardTitle = 1016,
  kCardLabel1 = 1017,
  kCardAttack = 1019,
  kCardDefence = 1020,
  kCardLabel6 = 1021,
};

struct GroupTitle {
  UINT text;
  COLORREF colour;
};
// Indexed by the result of CardGroup, not by card kind: kind 1 is entry 2 and kind 2 is entry 1.
constexpr GroupTitle kGroupTitles[4] = {
    {kGroupOthers, RGB(255, 196, 22)},
    {kGroupKind2, RGB(0, 107, 0)},
    {kGroupKind1, RGB(84, 182, 4)},
    {kGroupKind3, RGB(220, 82, 28)},
};

// Card kinds 1, 2 and 3 have groups of their own; the rest share group 0.
int CardGroup(int kind) {
  switch (kind) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return 0;
  }
}
// A group index, while the next constant is a card kind. Both are 3 only because CardGroup maps
// kind 3 to group 3, so they must change together with it.
constexpr int kCollectionGroup = 3;
constexpr int kCollectionCardKind = 3;
constexpr int kCollectionBonusExp = 1000;

std::string CardDescription(const CCardCalcData& card) {
  const int index = card.GetCardIndex();
  const auto& cards = g_ZR5Data.m_apCardInfor;
  if (index < 0 || static_cast<std::size_t>(index) >= cards.size()) return {};
  // Kind 1 cards use the text of stage 0 whatever their stage is; for the others a stage of 5
  // reads the text of stage 2.
  const int stage = card.GetKind() == 1 ? 0 : std::clamp(card.GetStage(), 0, 2);
  return cards[static_cast<std::size_t>(index)]->m_astrText[stage][0];
}

std::string Value(CIniFile& ini, const std::string& section, const char* key, bool* found = nullptr) {
  constexpr int kLimit = 259;
  char buffer[kLimit + 1];
  const int n = ini.GetString(section.c_str(), key, buffer, kLimit);
  // A negative length means the key is missing. The text is empty for both a missing and an empty
  // value, so only this flag tells them apart.
  if (found) *found = n >= 0;
  return std::string(buffer, static_cast<std::size_t>(std::max(n, 0)));
}

}  // namespace

// ---------------------------------------------------------------------------
// C_EndDlg_Effect_1

C_EndDlg_Effect_1::C_EndDlg_Effect_1() {
  m_nRollWidth = EndScreensScreenWidth();
  m_nRollHeight = EndScreensScreenHeight();
  m_nRollX = m_nOverlayX = g_rcScreen.left;
  m_nRollY = m_nOverlayY = g_rcScreen.top;
}

// The roll and the overlay are their owner's.
C_EndDlg_Effect_1::~C_EndDlg_Effect_1() = default;

// SetObjects sets at most one of the two pointers; null means there is nothing to roll.
C_BaseWnd* C_EndDlg_Effect_1::Roll() const {
  if (m_pRollBitmap) return m_pRollBitmap;
  return m_pRollAnim;
}

bool C_EndDlg_Effect_1::RollLoaded() const {
  return (m_pRollBitmap && m_pRollBitmap->m_bCreated) || (m_pRollAnim && m_pRollAnim->m_bCreated);
}

// Sorts each object by its real type. One that is neither a bitmap nor an animation is ignored,
// and without a roll the first due Update ends the effect.
void C_EndDlg_Effect_1::SetObjects(C_BaseWnd* roll, C_BaseWnd* overlay, int direction, int speed) {
  m_pRollBitmap = dynamic_cast<C_DXBitmap*>(roll);
  m_pRollAnim = m_pRollBitmap ? nullptr : dynamic_cast<C_DXTGA*>(roll);
  if (C_BaseWnd* r = Roll()) {
    r->MoveTo(m_nRollX, m_nRollY, TRUE);
    const SIZE size = r->GetSize();
    m_nRollWidth = size.cx;
    m_nRollHeight = size.cy;
    AddControl(r);
  }
  m_pOverlayBitmap = dynamic_cast<C_DXBitmap*>(overlay);
  m_pOverlayAnim = m_pOverlayBitmap ? nullptr : dynamic_cast<C_DXTGA*>(overlay);
  C_BaseWnd* o = m_pOverlayBitmap ? static_cast<C_BaseWnd*>(m_pOverlayBitmap) : m_pOverlayAnim;
  if (o) {
    o->MoveTo(m_nOverlayX, m_nOverlayY, TRUE);
    AddControl(o);
  }
  m_nDirection = direction;
  // A speed of 0 would divide by zero below.
  if (speed <= 0) speed = 1;
  // Up to speed 100 the effect moves 1 pixel per period, and above that by several pixels with no
  // period: speed 20 gives 5 ms and 1 pixel, speed 250 gives 0 ms and 2 pixels.
  m_nPeriod = 100 / speed;
  m_nStep = m_nPeriod > 0 ? 1 : speed / 100;
}

void C_EndDlg_Effect_1::SetRollStart(int x, int y) {
  // Before SetObjects this is only remembered and applied there; afterwards the roll moves at
  // once.
  m_nRollX = x;
  m_nRollY = y;
  if (C_BaseWnd* r = Roll()) r->MoveTo(x, y, TRUE);
}

void C_EndDlg_Effect_1::SetOverlayPos(int x, int y) {
  // Only remembered: unlike the roll, an overlay already given to SetObjects is not moved.
  m_nOverlayX = x;
  m_nOverlayY = y;
}

void C_EndDlg_Effect_1::Update(int* pElapsedMs) {
  m_nCountdown -= *pElapsedMs;
  if (m_nCountdown >= 0) return;
  // Adding the period, rather than setting it, carries lateness over. With a period of 5 and 12 ms
  // passed from 0, the countdown goes to -12 and then -7, so the next call steps again.
  m_nCountdown += m_nPeriod;
  CDXDialog::Update(pElapsedMs);
  if (!RollLoaded()) {
    EndDialog(0);
    return;
  }
  m_nRollY += m_nDirection == 1 ? m_nStep : -m_nStep;
  Roll()->MoveTo(m_nRollX, m_nRollY, TRUE);
  const int bottom = m_nRollY + m_nRollHeight;
  // Downwards it ends once the lower edge passes the screen's bottom, upwards once that edge has
  // left at the top. A roll 1500 high starting at 600 on a screen with top 0 ends at y = -1500.
  if (m_nDirection == 1 ? bottom > g_rcScreen.bottom : bottom <= g_rcScreen.top) EndDialog(0);
}

// ---------------------------------------------------------------------------
// C_EndDlg

C_EndDlg::C_EndDlg() = default;
C_EndDlg::~C_EndDlg() = default;

C_DXBitmap* C_EndDlg::DrawOnto(C_BaseWnd* target, C_BaseWnd* source, int x, int y) {
  auto* picture = dynamic_cast<C_DXBitmap*>(target);
  if (!picture || !source || !picture->GetSurface()) return nullptr;
  // Other kinds of window are passed over without an error, and the target is still returned.
  if (dynamic_cast<C_DXBitmap*>(source) || dynamic_cast<C_DXTGA*>(source) || dynamic_cast<C_DXStaticText*>(source))
    source->DrawTo(picture->GetSurface(), x, y);
  return picture;
}

void C_EndDlg::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (!m_bFirstUpdate) return;
  // Cleared before the sequence starts, so an Update reached from its nested modal loops can't
  // start it a second time.
  m_bFirstUpdate = 0;
  PlaySequence();
  ReleaseHeldClose();
}

void C_EndDlg::ProcessMouse() { CDXDialog::ProcessMouse(); }

int C_EndDlg::Draw() {
  if (m_bVisible) CDXDialog::Draw();
  return 0;
}

void C_EndDlg::Fade(C_DXBitmap& picture, int direction, int ms) {
  // m_pFade is made by PlaySequence, so a fade must not be asked for earlier. The call returns
  // when the fade's modal loop ends.
  m_pFade->SetFade(&picture, direction, ms);
  m_pFade->DoModal();
}

void C_EndDlg::ShowPage(int page) {
  static const char* const kFirst[] = {"1.bmp", "2.bmp", "3.bmp", "4.bmp", "Group_bg.bmp"};
  static const char* const kSecond[] = {"1a.bmp", "2a.bmp", "3a.bmp", "4a.bmp", "Group_bga.bmp"};
  static const char* const kText[] = {"1.tgl", "2.tgl", "3.tgl", "4.tgl", "5.tgl"};
  // Pages count from 1 and the tables from 0. The page is not checked, so it must be 1 to 5.
  const int i = page - 1;
  SetBackground(BlackPicture(EndScreensScreenWidth(), EndScreensScreenHeight()).release());

  m_bmpPage.Create(EndFile(kFolder, kFirst[i]).c_str(), 0, 0, FALSE);
  m_bmpPage.SetColorKey(0, 0, FALSE);
  Fade(m_bmpPage, 1, page == 1 ? 6000 : 1000);
  SequenceSleep(page <= 2 ? 2000 : 1000);

  auto second = std::make_unique<C_DXBitmap>();
  second->Create(EndFile(kFolder, kSecond[i]).c_str(), 0, 0, FALSE);
  // Only the last page has the grow picture painted into its second version.
  if (page == 5) DrawOnto(second.get(), &m_tgaGrow, 0, 0);
  // Put behind m_bmpPage before that fades out, so the fade uncovers the second version instead of
  // black.
  SetBackground(second.release());
  Fade(m_bmpPage, 0, 2000);

  // The page bitmap is used again as a black sheet for the text; the colour key of 0 set below
  // leaves the black out, so that only the text lies over the picture.
  m_bmpPage.CreateEmpty(EndScreensScreenWidth(), EndScreensScreenHeight(), 0, 0, RGB(0, 0, 0));
  C_DXTGA text;
  text.Load(EndFile(kFolder, kText[i]).c_str(), FALSE);
  DrawOnto(&m_bmpPage, &text, 0, 0);
  m_bmpPage.SetColorKey(0, 0, TRUE);
  Fade(m_bmpPage, 1, 5000);
  SequenceSleep(1000);
  Fade(m_bmpPage, 0, 2000);

  // Page 5 doesn't go to black, because PlaySequence carries on over the same group background.
  // The fades and pauses add up to 20 seconds for page 1 and 12 for page 5.
  if (page <= 4) Fade(m_bmpBlack, 1, 2000);
}

void C_EndDlg::PlaySequence() {
  ShowMouseCursor(FALSE);
  m_bmpBlack.CreateEmpty(EndScreensScreenWidth(), EndScreensScreenHeight(), 0, 0, RGB(0, 0, 0));
  m_tgaGrow.Load(EndFile(kFolder, "grow.tgl").c_str(), FALSE);
  m_tgaGrow.Create(0, this, 0, 0);
  m_pFade = std::make_unique<CTransform_Transparence>();
  m_pFade->Create(0, this, 0, 0);
  SequenceSleep(2000);

  for (int page = 1; page <= 5; ++page) ShowPage(page);

  auto back = std::make_unique<C_DXBitmap>();
  // Loaded afresh without the grow picture, which now lies over the roll as the effect's overlay.
  back->Create(EndFile(kFolder, "Group_bga.bmp").c_str(), 0, 0, FALSE);
  SetBackground(back.release());
  LoadJobEntries();
  LoadCardEntries();

  std::unique_ptr<C_DXBitmap> jobs = BuildJobRoll();
  std::unique_ptr<C_DXBitmap> cards = BuildCardRoll();
  std::unique_ptr<C_DXBitmap> roll = BuildRoll(jobs.get(), cards.get());
  {
    // The block ends the effect's life before the roll it points to is freed. With no jobs and no
    // cards the roll is null and the effect ends at once.
    C_EndDlg_Effect_1 effect;
    effect.Create(0, this, 0, 0);
    effect.SetObjects(roll.get(), &m_tgaGrow, 0, kRollSpeed);
    // Starts just below the screen, so the roll comes in from the bottom edge.
    effect.SetRollStart(g_rcScreen.left, g_rcScreen.bottom);
    effect.DoModal();
  }

  std::unique_ptr<C_DXBitmap> end = BlackPicture(EndScreensScreenWidth(), EndScreensScreenHeight());
  C_DXTGA endText;
  endText.Load(EndFile(kFolder, "end.tgl").c_str(), FALSE);
  DrawOnto(end.get(), &endText, 0, 0);
  Fade(*end, 1, 2000);
  SequenceSleep(2000);

  jobs.reset();
  cards.reset();
  roll.reset();
  end.reset();
  ShowMouseCursor(TRUE);
  EndDialog(0);
}

std::vector<C_EndDlg::ListSection> C_EndDlg::ReadJobList(bool* readable) {
  std::vector<ListSection> list;
  CIniFile ini;
  const bool loaded = ini.Load(EndFile(kFolder, "list_info.txt").c_str());
  // Lets the caller tell an unreadable file from one without sections, as both give an empty list.
  if (readable) *readable = loaded;
  if (!loaded) return list;
  for (int n = 0; n < kMaxListSections; ++n) {
    char section[32];
    std::snprintf(section, sizeof section, "[list%d]", n);
    bool found = false;
    ListSection s;
    s.icon = Value(ini, section, "icon_file", &found);
    // The first section without an icon_file key ends the list, so numbers must have no gaps:
    // after list0 and list1, a list3 is not reached. An empty value doesn't stop the reading.
    if (!found) break;
    if (HasExtension(s.icon, ".tga")) s.icon = WithExtension(s.icon, ".tgl");
    for (int grade = 0; grade < 3; ++grade) s.level[grade] = Value(ini, section, ("level" + std::to_string(grade + 1)).c_str());
    list.push_back(std::move(s));
  }
  return list;
}

void C_EndDlg::LoadJobEntries() {
  m_aJob.clear();
  bool readable = false;
  const std::vector<ListSection> list = ReadJobList(&readable);
  // Without the list file there are no job entries at all, and the job part of the roll is left
  // out.
  if (!readable) return;
  const auto& works = g_ZR5Data.m_apWork;
  const auto& types = g_ZR5Data.m_apWorkType;
  const auto& player = g_MainNpc.m_apWorkData;
  // The three tables are read with the same index, so the loop stays within the shortest.
  const std::size_t end = std::min({player.size(), works.size(), types.size()});
  const ListSection none;
  for (std::size_t i = kFirstJob; i <= static_cast<std::size_t>(kLastJob) && i < end; ++i) {
    const CMainNpcData::CWorkData& job = *player[i];
    if (!job.m_bEnabled || job.m_byLevel == 0) continue;
    // Level 5 becomes grade 3, showing three level pictures and the third text. Level 0 was
    // skipped above, so grade - 1 is a valid index.
    const int grade = std::min<int>(job.m_byLevel, 3);
    // A job past the list's last section is still in the roll, without icon or text.
    const ListSection& section = i < list.size() ? list[i] : none;
    auto e = std::make_unique<EndJobEntry>();
    if (!section.icon.empty()) e->icon.Load(EndFile(kFolder, section.icon).c_str(), FALSE);
    MakeLabel(e->name, types[i]->m_strName, kJobNameStyle);
    const std::string picture = works[i]->m_strExtra2.empty() ? std::string() : MakeDataName("", works[i]->m_strExtra2);
    e->levels = grade;
    for (int k = 0; k < grade; ++k)
      if (!picture.empty()) e->level[k].Create(picture.c_str(), 0, 0, FALSE);
    MakeLabel(e->text, section.level[grade - 1], kJobTextStyle);
    m_aJob.push_back(std::move(e));
  }
}

void C_EndDlg::AddCardEntry(const CCardCalcData& card, int group) {
  auto e = std::make_unique<EndCardEntry>();
  {
    CCardBitmap face;
    face.Create(0, nullptr, 0, 0);
    // SetCard wants a non-const pointer, hence the cast; the face lives only in this block, long
    // enough to be drawn into the entry's own picture.
    face.SetCard(const_cast<CCardCalcData*>(&card), 0);
    const SIZE size = face.GetSize();
    if (size.cx > 0 && size.cy > 0 && e->picture.CreateEmpty(size.cx, size.cy, 0, 0, RGB(0, 0, 0)))
      face.DrawAt(e->picture.GetSurface(), 0, 0);
  }
  struct Stage {
    UINT text;
    COLORREF colour;
  };
  const Stage stage = card.GetStage() == 1   ? Stage{kStageWord0 + 1, RGB(254, 138, 53)}
                      : card.GetStage() == 2 ? Stage{kStageWord0 + 2, RGB(254, 78, 1)}
                                             : Stage{kStageWord0, RGB(254, 207, 98)};
  char level[16];
  // Levels are counted from 0, so a stored level of 0 is shown as 1.
  std::snprintf(level, sizeof level, "%d", card.GetLevel() + 1);
  // The order is fixed: the sizes below and the positions in BuildCardRoll pick these labels by
  // number.
  const std::string texts[EndCardEntry::kLabels] = {
      Text(kCardLabel1),
      Text(stage.text),
      level,
      Text(kCardAttack, {static_cast<long long>(card.GetAttack())}),
      Text(kCardDefence, {static_cast<long long>(card.GetDefence())}),
      Text(kCardLabel6),
      CardDescription(card),
  };
  for (int k = 0; k < EndCardEntry::kLabels; ++k) {
    const int width = k < 5 ? 75 : k == 5 ? 100 : 200;
    const int height = k == 6 ? 40 : 15;
    MakeLabel(e->label[k], texts[k],
              LabelStyle{width, height, k == 6 ? 400 : 700, 14, k == 1 ? stage.colour : kCardLabelColour, 0, 8});
  }
  m_aCard[group].push_back(std::move(e));
}

void C_EndDlg::LoadCardEntries() {
  for (auto& group : m_aCard) group.clear();
  // Goes by reference, so the bonus reaches the player's own cards. Each call adds it again, which
  // is why this must run once per ending.
  for (CCardCalcData& card : g_MainNpc.m_aCard) {
    // Reaching the ending gives each of the player's collection cards its bonus,
    // which the autosave after the ending keeps.
    if (card.GetKind() == kCollectionCardKind) card.AddExp(kCollectionBonusExp);
    // Made after the bonus, so the entry's level, attack and defence are read from the card as the
    // bonus left it.
    AddCardEntry(card, CardGroup(card.GetKind()));
  }
}

std::unique_ptr<C_DXBitmap> C_EndDlg::BuildJobRoll() {
  if (m_aJob.empty()) return nullptr;
  const int count = static_cast<int>(m_aJob.size());
  std::unique_ptr<C_DXBitmap> roll = BlackPicture(EndScreensScreenWidth(), count * kJobRowHeight + kJobRollExtra);
  C_DXStaticText title;
  MakeLabel(title, Text(kJobTitle, {g_MainNpc.GetName()}), kTitleStyle);
  DrawOnto(roll.get(), &title, 0, 0);
  for (int k = 0; k < count; ++k) {
    EndJobEntry& e = *m_aJob[static_cast<std::size_t>(k)];
    const int top = 30 + kJobRowHeight * k;
    DrawOnto(roll.get(), &e.icon, 350, top + 50);
    DrawOnto(roll.get(), &e.name, 0, top + 149);
    // The row is chosen by how many level pictures there are, which keeps one, two or three of
    // them near the middle, 30 pixels apart.
    static const int kLevelX[3][3] = {{390}, {372, 402}, {360, 390, 420}};
    for (int l = 0; l < e.levels; ++l) DrawOnto(roll.get(), &e.level[l], kLevelX[e.levels - 1][l], top + 182);
    DrawOnto(roll.get(), &e.text, 200, top + 216);
  }
  return roll;
}

std::unique_ptr<C_DXBitmap> C_EndDlg::BuildCardRoll() {
  int cards = 0, groups = 0;
  for (const auto& group : m_aCard) {
    cards += static_cast<int>(group.size());
    groups += group.empty() ? 0 : 1;
  }
  if (cards == 0) return nullptr;
  // Each group title is counted as a full card row: two groups with three cards between them need
  // five rows and the extra.
  std::unique_ptr<C_DXBitmap> roll = BlackPicture(EndScreensScreenWidth(), (cards + groups) * kCardRowHeight + kCardRollExtra);
  C_DXStaticText title;
  MakeLabel(title, Text(kCardTitle, {g_MainNpc.GetName()}), kTitleStyle);
  DrawOnto(roll.get(), &title, 0, 0);
  int y = 60;
  for (int g = 0; g < 4; ++g) {
    if (m_aCard[g].empty()) continue;
    // One label serves all titles; what has been drawn on the roll is already pixels and doesn't
    // change with it.
    title.SetText(Text(kGroupTitles[g].text).c_str());
    title.SetTextColor(kGroupTitles[g].colour);
    DrawOnto(roll.get(), &title, 0, y);
    y += 60;
    for (const auto& entry : m_aCard[g]) {
      EndCardEntry& e = *entry;
      DrawOnto(roll.get(), &e.picture, 200, y);
      // Collection cards show only their last two labels, moved left to 360; stage, level, attack
      // and defence are left out.
      if (g != kCollectionGroup) {
        DrawOnto(roll.get(), &e.label[0], 280, y + 10);
        DrawOnto(roll.get(), &e.label[1], 280, y + 50);
        DrawOnto(roll.get(), &e.label[2], 324, y + 50);
        DrawOnto(roll.get(), &e.label[3], 360, y + 10);
        DrawOnto(roll.get(), &e.label[4], 360, y + 50);
        DrawOnto(roll.get(), &e.label[5], 455, y + 10);
        DrawOnto(roll.get(), &e.label[6], 455, y + 50);
      } else {
        DrawOnto(roll.get(), &e.label[5], 360, y + 10);
        DrawOnto(roll.get(), &e.label[6], 360, y + 50);
      }
      y += kCardRowHeight;
    }
  }
  return roll;
}

std::unique_ptr<C_DXBitmap> C_EndDlg::BuildRoll(C_DXBitmap* jobs, C_DXBitmap* cards) {
  if (!jobs && !cards) return nullptr;
  // The gap belongs to the job part, so cards alone start at 0. The cards begin at the job
  // bitmap's height plus kRollGap.
  const int jobHeight = jobs ? jobs->m_nHeight + kRollGap : 0;
  const int height = jobHeight + (cards ? cards->m_nHeight : 0);
  std::unique_ptr<C_DXBitmap> roll = BlackPicture(EndScreensScreenWidth(), height);
  if (jobs) DrawOnto(roll.get(), jobs, 0, 0);
  if (cards) DrawOnto(roll.get(), cards, 0, jobHeight);
  // Makes the roll's black see-through, so the group background shows between the entries.
  roll->SetColorKey(0, 0, TRUE);
  return roll;
}

// ---------------------------------------------------------------------------
// C_LoopGame_UI

void C_LoopGame_UI::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (!m_bFirstUpdate) return;
  m_bFirstUpdate = 0;
  ShowMouseCursor(FALSE);
  PlaySequence();
  ShowMouseCursor(TRUE);
}

void C_LoopGame_UI::PlaySequence() {
  CTransform_Transparence fade;
  fade.Create(0, this, 0, 0);
  static const char* const kPictures[2][2] = {{"1.bmp", "1.tgl"}, {"2.bmp", "2.tgl"}};
  for (const auto& pair : kPictures) {
    auto picture = std::make_unique<C_DXBitmap>();
    picture->Create(EndFile(kFolder, pair[0]).c_str(), 0, 0, FALSE);
    fade.SetFade(picture.get(), 1, 2000);
    fade.DoModal();
    // Made the background only after its fade has finished, so the animation then plays over the
    // same picture. release() gives up the local hold, as the dialog goes on using it.
    SetBackground(picture.release());
    CAniShowDlg animation;
    animation.Create(0, this, 0, 0);
    animation.SetEndOptions(1, 3000);
    animation.LoadAnimation(EndFile(kFolder, pair[1]), 0, 0, IMAGELIST_REPORT);
    animation.DoModal();
  }
  // The last fade ends on black, and the dialog closes only after that.
  std::unique_ptr<C_DXBitmap> black = BlackPicture(EndScreensScreenWidth(), EndScreensScreenHeight());
  fade.SetFade(black.get(), 1, 4000);
  fade.DoModal();
  EndDialog(0);
}
