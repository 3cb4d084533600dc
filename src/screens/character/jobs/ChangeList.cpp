/*
 * Runs the screen on which the player looks over the works and picks one to change to.
 * COccupationEntries::Build derives state, icon and texts for each work from the list file, the
 * work table and the player's records, and the constructor calls it before Create positions the
 * icons and paints the frames. A click opens a detail page, whose messages come back through
 * WindowProc and set m_nSelected. ChangeSelected checks the choice once more and closes the screen
 * with the work's number, while leaving without a choice closes it with -1.
 */
#include "screens/character/jobs/ChangeList.h"

#include <cstdio>
#include <vector>

#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "data/GameDoc.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/WndWatch.h"
#include "platform/KeyCodes.h"
#include "screens/character/jobs/ListInfo.h"
#include "screens/character/jobs/WorkLookup.h"

namespace {

constexpr const char* kChangeListFolder = "uidata\\pvd\\userinfo_ui\\occupation-list";
constexpr const char* kChangeListFile = "uidata\\pvd\\userinfo_ui\\occupation-list\\filename.inf";
constexpr const char* kChangeListArt = "uidata\\pvd\\userinfo_ui\\occupation-list\\";
constexpr const char* kChangeListGrid = "uidata\\pvd\\list_grid\\lie4biao3-beijing.bmp";
constexpr COLORREF kChangeListTipColour = RGB(215, 215, 215);
constexpr int kChangeListValueLength = 255;
enum : UINT {
  kEntryBreak1 = 26, kEntryBreak2 = 27, kEntryBreakAt1 = 29, kEntryBreakAt2 = 30, kEntryHeld = 122,
  kEntryRequire = 123, kEntryLocked = 124, kEntryCurrent = 125, kEntryWork1 = 126, kEntryWork2 = 127,
  kEntryReputation = 138, kEntryTopTitle = 589
};

// Icon rectangles of works 0 to 34 before the screen's offset; 31 to 34 repeat
// 22, 6, 19 and 23.
const RECT kOccupationItemRect[jobs::COccupationEntries::kMax] = {
    {226, 478, 258, 504}, {226, 419, 258, 445}, {300, 320, 332, 346}, {65, 320, 97, 346},
    {32, 255, 64, 281},   {374, 268, 406, 294}, {148, 255, 180, 281}, {183, 320, 215, 346},
    {216, 255, 248, 281}, {414, 320, 446, 346}, {3, 132, 35, 158},    {32, 194, 64, 220},
    {90, 223, 122, 249},  {31, 64, 63, 90},     {247, 132, 279, 158}, {374, 176, 406, 202},
    {148, 194, 180, 220}, {110, 132, 142, 158}, {215, 174, 247, 200}, {414, 224, 446, 250},
    {309, 162, 341, 188}, {340, 213, 372, 239}, {279, 223, 311, 249}, {247, 64, 279, 90},
    {374, 64, 406, 90},   {148, 64, 180, 90},   {414, 132, 446, 158}, {247, 4, 279, 30},
    {31, 4, 63, 30},      {148, 4, 180, 30},    {374, 4, 406, 30},    {279, 223, 311, 249},
    {148, 255, 180, 281}, {414, 224, 446, 250}, {247, 64, 279, 90}};

// The longest int takes 11 characters and the closing zero, so 16 bytes are enough.
std::string EntryNumber(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  return buf;
}

// Level 0 shares the title of level 1, and every level from 3 up uses the third title.
std::string EntryTitle(const CWorkInfor& w, int level) {
  return level <= 1 ? w.m_strName : level == 2 ? w.m_strText1 : w.m_strText2;
}

// "<text 123><pieces joined with ','>." with "N/A" for no pieces when asked.
std::string EntryRequirement(const CWorkInfor& w, bool naWhenEmpty) {
  // Only the first four values of the first requirement row are listed, and values of 0 or less
  // are left out. With 20, 0, 5, 0 the texts 138 and 140 are filled in and joined by a comma.
  std::string list;
  for (int k = 0; k < 4; ++k) {
    const int v = w.m_anRequire[0][k];
    if (v <= 0) continue;
    if (!list.empty()) list += ",";
    list += FormatResText(LoadResString(kEntryReputation + static_cast<UINT>(k)), {static_cast<long long>(v)});
  }
  if (list.empty() && naWhenEmpty) list = "N/A";
  return FormatResText(LoadResString(kEntryRequire), {}) + list + ".";
}

// One list-file value, at most 255 bytes; false when the key is not there.
bool EntryValue(CIniFile& ini, const char* section, const char* key, std::string& out) {
  // The buffer has one byte more than the length passed on. When the key is missing, out keeps its
  // former value.
  char buf[kChangeListValueLength + 1];
  if (ini.GetString(section, key, buf, kChangeListValueLength) < 0) return false;
  out = buf;
  return true;
}

// An empty path leaves the picture unloaded. A clip rectangle limits the picture to that area;
// without one the whole picture is used.
void EntryLoad(C_DXBitmap& bmp, const std::string& name, const RECT* clip) {
  const std::string path = MakeDataName(kChangeListFolder, name);
  if (path.empty()) return;
  bmp.LoadFile(path.c_str(), FALSE);
  if (clip) bmp.SetArea(clip);
}

void ChangeListSound(C_DXSoundBuffer& sound, C_BaseWnd* owner, const char* file) {
  sound.Init(0, &g_DXSound, owner);
  // The sound is given the address of the game's volume setting, not a number.
  sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  sound.LoadSound(file, 0);
}

void ChangeListText(C_DXStaticText& text, int w, int h) {
  text.Create("", w, h, 0, 0, 0, nullptr);
  text.SetTextColor(kChangeListTipColour);
  text.SetFont("Arial", 400, 12, 0);
}

void ChangeListSetText(C_DXStaticText& text, const std::string& value) {
  text.SetText(value.c_str());
  text.Invalidate();
}

}  // namespace

namespace jobs {

// Works 0 to 2, works above 30 and the current work are refused at once. Otherwise the first
// requirement row must be met, the work must be enabled, and each work in m_abyList must have a
// record with level 1 or more.
int OccupationCanChangeTo(int work) {
  if (work < 3 || work > 30 || work == g_MainNpc.GetIndex()) return 0;
  const CWorkInfor* w = Work(work);
  const CMainNpcData::CWorkData* e = WorkEntry(work);
  if (!w || !e || !MeetsFirstRow(*w) || !e->m_bEnabled) return 0;
  for (BYTE p : w->m_abyList) {
    const CMainNpcData::CWorkData* pe = WorkEntry(p);
    if (!pe || pe->m_byLevel == 0) return 0;
  }
  return 1;
}

std::string OccupationBreakLine(const std::string& info) {
  // An empty text occurs nowhere (it would match everywhere).
  auto occurs = [&info](const std::string& t) { return !t.empty() && info.find(t) != std::string::npos; };
  // Each text counts once however often it occurs, so the count starts at 0, 1 or 2.
  int count = occurs(LoadResString(kEntryBreak1)) + occurs(LoadResString(kEntryBreak2));
  // The break goes before the first of these texts that is reached with a count of 2. With texts
  // 26 and 27 both present that can be text 29; with one of them plus text 29 it is text 30. With
  // fewer matches the line is returned unchanged.
  for (UINT id : {kEntryBreakAt1, kEntryBreakAt2}) {
    const std::string t = LoadResString(id);
    if (!occurs(t)) continue;
    if (count < 2) {
      ++count;
      continue;
    }
    std::string out;
    // Copies up to each hit, adds the line break and the text, and continues behind it. The text
    // cannot be empty here, so every round moves forward and the loop ends.
    for (std::size_t at = 0;;) {
      const std::size_t hit = info.find(t, at);
      if (hit == std::string::npos) {
        out += info.substr(at);
        break;
      }
      out += info.substr(at, hit - at) + "\n" + t;
      at = hit + t.size();
    }
    return out;
  }
  return info;
}

// Works in two passes: the first sets state and icon from the list file, the second fills in texts
// and rectangles. The count must not exceed kMax, the size of the rectangle table.
bool COccupationEntries::Build(int count, const RECT* clip, POINT offset) {
  m_nCount = count;
  const int current = g_MainNpc.GetIndex();
  const int works = static_cast<int>(g_MainNpc.m_apWorkData.size());
  CIniFile ini;
  ini.Load(MakePath("%s", kChangeListFile));
  for (int n = 0; n < count && n < works; ++n) {
    char section[24];
    std::snprintf(section, sizeof section, "id:%d", n);
    std::string file, hide;
    // The first section without a file name ends this pass, so the sections must be numbered
    // without gaps.
    if (!EntryValue(ini, section, "file", file)) break;
    // A work without a picture of its own for the hidden state uses the normal one.
    if (!EntryValue(ini, section, "hidefile", hide)) hide = file;
    const CMainNpcData::CWorkData& e = *g_MainNpc.m_apWorkData[static_cast<std::size_t>(n)];
    const CWorkInfor* w = Work(n);
    const bool hiddenWork = w && w->m_bLocked;
    const bool can = OccupationCanChangeTo(n);
    C_DXBitmap& icon = m_bmpIcon[n];
    // A level of 1 or more comes before the other tests, so a hidden work the player already holds
    // is shown like any other held one.
    if (e.m_byLevel >= 1) {
      m_anState[n] = HELD, m_abOpen[n] = 1, m_abHidden[n] = 0, m_abKnown[n] = 1;
      // A hidden work that has been enabled shows its normal icon if the player can change to it
      // now. Otherwise the hidden picture is loaded but not shown.
      EntryLoad(icon, file, clip);
    } else if (hiddenWork && e.m_bEnabled) {
      m_anState[n] = HIDDEN_UNLOCKED, m_abOpen[n] = 1, m_abHidden[n] = 1, m_abKnown[n] = 1;
      EntryLoad(icon, can ? file : hide, clip);
      if (!can) icon.Show(FALSE);
    } else if (hiddenWork) {
      m_anState[n] = HIDDEN_LOCKED, m_abOpen[n] = 0, m_abHidden[n] = 1, m_abKnown[n] = 0;
      EntryLoad(icon, hide, clip);
    } else {
      // Opened by the text pass below.
      m_anState[n] = ORDINARY, m_abOpen[n] = 0, m_abHidden[n] = 0, m_abKnown[n] = 1;
      // The icon is loaded but kept invisible until the second pass opens the entry. When the
      // player cannot change to the work, no icon is loaded.
      if (can) {
        EntryLoad(icon, file, clip);
        icon.Show(FALSE);
      }
    }
  }
  // The second pass uses one index for both tables, so they must be equally long. On a mismatch
  // the states and icons are already set, but texts and rectangles are not.
  if (static_cast<int>(g_ZR5Data.m_apWork.size()) != works) return false;
  for (int i = 0; i < works && i < count; ++i) {
    const CWorkInfor& w = *g_ZR5Data.m_apWork[static_cast<std::size_t>(i)];
    CMainNpcData::CWorkData& e = *g_MainNpc.m_apWorkData[static_cast<std::size_t>(i)];
    // The type icon is optional. ShowTip and Draw test for its bitmap before using it.
    if (const CWorkTypeInfor* type = WorkType(w.m_nValue1)) {
      const std::string path = MakeDataName("", type->m_strHead2);
      if (!path.empty()) {
        m_bmpTypeIcon[i].Create(path.c_str(), 0, 0, FALSE);
        m_bmpTypeIcon[i].SetColorKey(0, 0, TRUE);
      }
    }
    m_rcItem[i] = kOccupationItemRect[i];
    if (m_anState[i] == HELD || m_anState[i] == HIDDEN_UNLOCKED) {
      // This writes to the player's own record, not to a copy: a level above 3 is cut to 3 for
      // every work but work 2. The work values are indexed by level - 1, which has to stay within
      // 0 to 2.
      if (e.m_byLevel > 3 && i != 2) e.m_byLevel = 3;
      // Work 2 may go beyond level 3. It then gets a title of its own but still shows the third
      // work value.
      if (i == 2 && e.m_byLevel > 3) {
        m_strName[i] = LoadResString(kEntryTopTitle);
        m_strValue[i] = EntryNumber(w.m_anWorkValue[2]);
      } else {
        // An unlocked hidden work has level 0 in the record, so level 1 is used to keep the index
        // below from becoming -1.
        const int level = m_anState[i] == HELD ? e.m_byLevel : 1;
        m_strName[i] = EntryTitle(w, level);
        m_strValue[i] = EntryNumber(w.m_anWorkValue[level - 1]);
      }
      // The current work takes precedence over the other two texts, even if its state is
      // HIDDEN_UNLOCKED.
      if (i == current) m_strInfo[i] = LoadResString(kEntryCurrent);
      else if (m_anState[i] == HIDDEN_UNLOCKED) m_strInfo[i] = EntryRequirement(w, false);
      else m_strInfo[i] = LoadResString(kEntryHeld);
    } else if (m_anState[i] == HIDDEN_LOCKED) {
      m_strInfo[i] = LoadResString(kEntryLocked);
    } else {
      m_strName[i] = EntryTitle(w, 1);
      m_strValue[i] = EntryNumber(w.m_anWorkValue[0]);
      // Works 1 and 2 have fixed texts. The rest list their requirements, with "N/A" when there
      // are none.
      m_strInfo[i] = i == 1 ? LoadResString(kEntryWork1) : i == 2 ? LoadResString(kEntryWork2)
                                                                   : EntryRequirement(w, true);
      // Completes what the first pass prepared: the entry opens and its loaded icon becomes
      // visible.
      if (OccupationCanChangeTo(i)) {
        m_abOpen[i] = 1;
        m_bmpIcon[i].Show(TRUE);
      }
    }
    m_strInfo[i] = OccupationBreakLine(m_strInfo[i]);
  }
  for (int i = 0; i < count; ++i) {
    // Rectangles without a width are left where they are. Work 3 starts at 65, 320 and with the
    // offset 67, 52 ends up at 132, 372.
    if (m_rcItem[i].right > m_rcItem[i].left) OffsetRect(&m_rcItem[i], offset.x, offset.y);
    m_rcItemView[i] = m_rcItem[i];
  }
  return true;
}

}  // namespace jobs

// ---------------------------------------------------------------------------

CChangeList::CChangeList() {
  const int current = g_MainNpc.GetIndex();
  m_nShowIndex = m_nSelected = current;
  m_strText122 = LoadResString(kEntryHeld);
  m_strText124 = LoadResString(kEntryLocked);
  m_strText123 = LoadResString(kEntryRequire);
  // No clip rectangle is passed, so the icons keep their full pictures. This has to come before
  // Create, which reads the rectangles and texts to place the icons and fill the tip.
  m_Entries.Build(kEntries, nullptr, POINT{67, 52});
  ChangeListText(m_txtInfo, 134, 43);
  ChangeListText(m_txtName, 65, 11);
  ChangeListText(m_txtValue, 65, 11);
  m_bmpTipBox.CreateEmpty(140, 33, 0, 0, RGB(0, 0, 0));
  m_bmpTipBack.CreateKeyed(std::string(kChangeListArt) + "tip-ditu.bmp", 0, 0);
  m_bmpHover.CreateKeyed(std::string(kChangeListArt) + "shankuang3.bmp", 0, 0);
  m_bTipOn = 1;
  LoadJobAnimation();
  // No entry has been hovered yet, so the first one touched plays its sound.
  m_nHoverIndex = -1;
}

CChangeList::~CChangeList() = default;

// Loads the animation of the current work alone. The other players stay uncreated, which is why
// their users test m_bCreated first.
void CChangeList::LoadJobAnimation() {
  const int current = g_MainNpc.GetIndex();
  // A special work (31 to 34) has no entry here, so no animation.
  if (current < 0 || current >= kEntries) return;
  const CWorkInfor* w = jobs::Work(current);
  const CWorkTypeInfor* type = w ? jobs::WorkType(w->m_nValue1) : nullptr;
  if (!type) return;
  C_DXPlayer& p = m_plyJob[current];
  p.Create(0, this, 0, 0);
  const std::string file = MakeDataName("", type->m_strAnimation);
  if (!file.empty() && p.Load(file.c_str(), FALSE)) {
    p.SetFrame(0);
    p.SetFlags(1);
    p.Play();
  }
  p.MoveTo(624, 240, TRUE);
}

BOOL CChangeList::Create(int id, C_BaseWnd* notify, int x, int y) {
  CDXDialog::Create(id, notify, x, y);
  ChangeListSound(m_sndClick, this, "sound\\Jdxbkxzy.Wav");
  ChangeListSound(m_sndHover, this, "sound\\Jydkxzy.Wav");
  ChangeListSound(m_sndHoverBasic, this, "sound\\anjian02.WAV");
  ChangeListSound(m_sndSpare, this, "sound\\Jdxbkxzy.Wav");
  LoadBackground("uidata\\pvd\\change_list\\ditu.bmp");
  m_btnExit.CreateButton(ID_EXIT, this, 0, 0, "uidata\\pvd\\change_list\\icon-tuichu.bmp", FALSE);
  m_btnExit.SetColorKey(TRUE, 1, 27);
  m_btnDetail.CreateButton(ID_DETAIL, this, 0, 0, "uidata\\pvd\\change_list\\icon-xiangxiziliao.bmp", FALSE);
  m_btnChange.CreateButton(ID_CHANGE, this, 0, 0, "uidata\\pvd\\change_list\\icon-zhuanzhi.bmp", FALSE);
  m_bmpList.CreateKeyed(kChangeListGrid, 0, 0);
  m_bmpList.SetNotifyWnd(this);
  // The icons need the rectangles from Build, and SelectJob fills the tip at its fixed place.
  SetPosition(0, 0);
  SelectJob(g_MainNpc.GetIndex());
  const int values[5] = {g_MainNpc.GetReputation(), g_MainNpc.GetStamina(), g_MainNpc.GetIntelligence(),
                         g_MainNpc.GetCharm(), g_MainNpc.GetMoney()};
  // Five numbers stand 80 pixels apart, from x 397 to x 717. The last one, the money, is wider
  // than the others.
  for (int k = 0; k < 5; ++k) {
    m_aNumber[k].LoadDigits("Data\\Main\\shuzi-tu.bmp");
    m_aNumber[k].SetNumber(values[k]);
    m_aNumber[k].SetSize(k == 4 ? 54 : 45, 20);
    m_aNumber[k].MoveTo(397 + 80 * k, 29, TRUE);
  }
  m_bmpBlink[0].CreateKeyed(std::string(kChangeListArt) + "kuang.bmp", 0, 0);
  m_bmpBlink[1].CreateKeyed(std::string(kChangeListArt) + "shankuang2.bmp", 0, 0);
  m_bmpFrame.CreateKeyed(std::string(kChangeListArt) + "kuang.bmp", 0, 0);
  m_bmpCrown.Create((std::string(kChangeListArt) + "huanguan.bmp").c_str(), 0, 0, FALSE);
  // A second, untouched copy of the grid, from which BakeFrames restores the visible one.
  m_bmpClean.Create(kChangeListGrid, 0, 0, FALSE);
  // Has to come last, since it draws with the frame, crown and clean pictures loaded just above.
  BakeFrames();
  return 1;
}

BOOL CChangeList::SetPosition(int x, int y) {
  m_btnExit.MoveTo(566, 539, TRUE);
  m_bmpList.MoveTo(70, 56, TRUE);
  m_btnDetail.MoveTo(404, 531, TRUE);
  m_btnChange.MoveTo(566, 491, TRUE);
  // An icon sits 3 right and 4 below the corner of its rectangle. With x = 0, work 3 has its
  // corner at 132, 372 and its icon at 135, 376.
  for (int i = 0; i < kEntries; ++i)
    m_Entries.m_bmpIcon[i].MoveTo(x + m_Entries.m_rcItemView[i].left + 3, m_Entries.m_rcItemView[i].top + 4, TRUE);
  return 1;
}

// Makes a work the shown one, restarts its animation and fills the tip. A number outside 0 to 30
// falls back to the current work.
void CChangeList::SelectJob(int w) {
  const int current = g_MainNpc.GetIndex();
  if (w < 0 || w > 30) w = current;
  if (m_nShowIndex < 0 || m_nShowIndex > 31) m_nShowIndex = w;
  m_bTipOn = 1;
  // The old animation is invalidated while m_nShowIndex still names it; after the assignment below
  // it could no longer be found.
  if (m_nShowIndex >= 0 && m_nShowIndex < kEntries && m_plyJob[m_nShowIndex].m_bCreated)
    m_plyJob[m_nShowIndex].Invalidate();
  m_nShowIndex = w;
  // A special current work (31 to 34) has no entry: no animation, no frame, no tip.
  if (w < 0 || w >= kEntries) return;
  if (m_plyJob[w].m_bCreated) {
    m_plyJob[w].SetFrame(0);
    m_plyJob[w].Play();
  }
  m_bmpHover.MoveTo(m_Entries.m_rcItemView[w].left, m_Entries.m_rcItemView[w].top, TRUE);
  // ShowTip reads m_nShowIndex, so that must be set by now.
  ShowTip(613, 77, m_Entries.IsFullCard(w));
}

// Fills one of two layouts, the full card with title, value and text, or a small box with the text
// alone. The background of the layout not in use is invalidated each time. Both layouts share
// m_txtInfo, which is why its position is set in both branches.
void CChangeList::ShowTip(int x, int y, BOOL bFull) {
  const int i = m_nShowIndex;
  if (i < 0 || i >= kEntries) return;
  if (bFull) {
    m_bmpTipBox.Invalidate();
    ChangeListSetText(m_txtName, m_Entries.m_strName[i]);
    ChangeListSetText(m_txtValue, m_Entries.m_strValue[i]);
    ChangeListSetText(m_txtInfo, m_Entries.m_strInfo[i]);
    m_bmpTipBack.MoveTo(x, y, TRUE);
    if (m_Entries.m_bmpTypeIcon[i].GetBmp()) m_Entries.m_bmpTypeIcon[i].MoveTo(x, y + 4, TRUE);
    m_txtName.MoveTo(x + 78, y + 24, TRUE);
    m_txtValue.MoveTo(x + 78, y + 58, TRUE);
    m_txtInfo.MoveTo(x + 7, y + 79, TRUE);
  } else {
    m_bmpTipBack.Invalidate();
    ChangeListSetText(m_txtInfo, m_Entries.m_strInfo[i]);
    m_bmpTipBox.MoveTo(x, y, TRUE);
    m_txtInfo.MoveTo(x + 3, y + 3, TRUE);
  }
}

void CChangeList::BakeFrames() {
  if (!m_pBackground) return;
  LPDIRECTDRAWSURFACE7 list = m_bmpList.GetSurface();
  if (!list) return;
  // Restoring the clean grid first lets the method run again without leaving frames from an
  // earlier state.
  m_bmpClean.DrawTo(list, 0, 0);
  // Works 0 to 2 get neither frame nor crown.
  for (int i = 3; i < kEntries; ++i) {
    const CMainNpcData::CWorkData* e = jobs::WorkEntry(i);
    if (!e) continue;
    const int l = m_Entries.m_rcItem[i].left, t = m_Entries.m_rcItem[i].top;
    if (e->m_byLevel >= 1) {
      // The item rectangles are screen positions, and the grid lies at 70, 56, so that is
      // subtracted to get a position inside the picture. Work 3 at 132, 372 is framed at 62, 316.
      m_bmpFrame.DrawTo(list, l - 70, t - 56);
      // The crown's height is subtracted so that its lower edge meets the upper edge of the frame.
      if (e->m_byLevel >= 3) m_bmpCrown.DrawTo(list, l - 66, t - 56 - m_bmpCrown.m_nHeight);
    } else if (CanChangeTo(i)) {
      m_bmpFrame.DrawTo(list, l - 70, t - 56);
    }
  }
}

void CChangeList::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  if (m_nShowIndex >= 0 && m_nShowIndex < kEntries && m_plyJob[m_nShowIndex].m_bCreated) {
    m_plyJob[m_nShowIndex].Update(pElapsedMs);
    m_Entries.m_bmpTypeIcon[m_nShowIndex].Update(pElapsedMs);
  }
  m_btnExit.Update(pElapsedMs);
  m_btnDetail.Update(pElapsedMs);
  m_btnChange.Update(pElapsedMs);
  // The two blink pictures take turns. With steps of 16 ms the time reaches 112 after seven
  // updates, and the eighth one switches the picture.
  if (m_nBlinkTime <= 100) {
    m_nBlinkTime += *pElapsedMs;
    return;
  }
  m_nBlinkTime /= 100;
  m_nBlink ^= 1;
  m_bmpBlink[m_nBlink].Invalidate();
  // The position is set at every switch, because the two pictures are separate bitmaps and each
  // must be moved to the current work.
  const int current = g_MainNpc.GetIndex();
  if (current >= 0 && current < kEntries)
    m_bmpBlink[m_nBlink].MoveTo(m_Entries.m_rcItemView[current].left, m_Entries.m_rcItemView[current].top, TRUE);
}

void CChangeList::ProcessMouse() {
  // A button's command can close this screen while the loop is still running. The watch and
  // m_bEndModal are therefore tested before each further access to a member.
  const C_WndWatch watch(this);
  CDXDialog::ProcessMouse();
  for (C_DXButton* b : {&m_btnExit, &m_btnDetail, &m_btnChange}) {
    if (watch.Gone() || m_bEndModal) return;
    b->ProcessMouse();
  }
  if (!watch.Gone() && !m_bEndModal && g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) Close(-1);
}

int CChangeList::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  m_btnExit.Draw();
  m_bmpList.Draw();
  for (int i = 0; i < kEntries; ++i) m_Entries.m_bmpIcon[i].Draw();
  m_bmpBlink[m_nBlink].Draw();
  // The shown work is set back to the current one at every draw, so the tip frame and the
  // animation follow the player's work.
  m_nShowIndex = g_MainNpc.GetIndex();
  const int i = m_nShowIndex;
  if (m_bTipOn && i >= 0 && i < kEntries) {
    m_bmpHover.Draw();
    if (!m_Entries.IsFullCard(i)) {
      // The translucent box is blended straight into the back buffer, so it is left out while
      // there is none. The text is drawn either way.
      if (g_lpDD && g_lpDD->GetBackBuffer()) m_bmpTipBox.DrawAlpha(g_lpDD->GetBackDesc(), 30);
      m_txtInfo.Draw();
    } else {
      m_bmpTipBack.Draw();
      if (m_Entries.m_bmpTypeIcon[i].GetBmp()) m_Entries.m_bmpTypeIcon[i].Draw();
      m_txtName.Draw();
      m_txtValue.Draw();
      m_txtInfo.Draw();
    }
  }
  if (i >= 0 && i < kEntries && m_plyJob[i].m_bCreated) m_plyJob[i].Draw();
  for (auto& n : m_aNumber) n.Draw();
  return 0;
}

void CChangeList::OnRButtonUp(UINT* pFlags, POINT* pPoint) { Close(-1); }

// The first rectangle that contains the point decides. Works 0 to 2 react to the click with
// neither a sound nor a detail page.
void CChangeList::OnLButtonDown(UINT* pFlags, POINT* pPoint) {
  for (int i = 0; i < kEntries; ++i) {
    if (!PtInRect(&m_Entries.m_rcItemView[i], *pPoint)) continue;
    if (i <= 2) return;
    m_sndClick.Play(FALSE, FALSE);
    OpenInfoPage(i);
    return;
  }
}

void CChangeList::OnMouseMove(UINT* pFlags, POINT* pPoint) {
  for (int i = 0; i < kEntries; ++i) {
    if (!PtInRect(&m_Entries.m_rcItemView[i], *pPoint)) continue;
    // The sound plays once on entering an entry. The index is kept when the mouse leaves, so
    // coming back to the same entry stays silent until another one has been touched.
    if (i != m_nHoverIndex) {
      m_nHoverIndex = i;
      (i <= 2 ? m_sndHoverBasic : m_sndHover).Play(FALSE, FALSE);
    }
    return;
  }
}

void CChangeList::OpenInfoPage(int work) {
  if (work < 3 || work > 30) return;
  // The selection is set before the page opens, so an accept message that arrives while it is
  // shown applies to this work unless another one was reported first.
  m_nSelected = work;
  CChange_ListInfo page;
  page.Create(work, this, 0, 0);
  page.DoModal();
}

// Checks everything again, because m_nSelected may have come from a message. Besides the first
// row, the sixth value of that row must not exceed the player's m_nBout. A refused choice leaves
// the screen open.
void CChangeList::ChangeSelected() {
  const int w = m_nSelected;
  if (w < 0 || w > 30 || w == g_MainNpc.GetIndex() || !CanChangeTo(w)) return;
  const CWorkInfor* work = jobs::Work(w);
  if (!work || !jobs::MeetsFirstRow(*work) || work->m_anRequire[0][5] > g_MainNpc.m_nBout) return;
  Close(w);
}

void CChangeList::OnCommand(WPARAM* pW, LPARAM* pL) {
  switch (LOWORD(*pW)) {
    case ID_EXIT: Close(-1); break;
    // The work shown is used here, not m_nSelected; OpenInfoPage ignores it unless it lies between
    // 3 and 30.
    case ID_DETAIL: OpenInfoPage(m_nShowIndex); break;
    case ID_CHANGE: ChangeSelected(); break;
    default: break;
  }
}

BOOL CChangeList::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  switch (*pMsg) {
    case MSG_DETAIL_WORK_CHANGED:
      // The work number travels in the high word of the first parameter. It is stored unchecked,
      // as ChangeSelected tests the range before using it.
      m_nSelected = HIWORD(*pW);
      return 1;
    case MSG_DETAIL_ACCEPT:
      ChangeSelected();
      return 1;
    default:
      return CDXDialog::WindowProc(pMsg, pW, pL);
  }
}
