/*
 * Plays three animations one after another for a single monster card and closes itself after the
 * last. Create looks up the card's section in the list file, picks an animation by level, and has
 * Build make the caption, the frame and all three animations before the base dialog is created.
 * From then on Update hands the animation of the current state to Step, which either advances it
 * or switches to the next one. Draw paints all three animations and relies on their visibility to
 * show the right one.
 */
#include "screens/character/cards/MonsterTalkDlg.h"

#include <algorithm>

#include "data/LanguageText.h"
#include "engine/DataPath.h"
#include "engine/IniFile.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"

namespace {

constexpr int kMonsterKind = 1;
// The program texts naming the keys of the three texts of a section.
constexpr UINT kTextKeys[3] = {265, 266, 267};
// Where the screen's pictures stand: the frame picture and the animations are
// placed from this corner, the caption at its own screen point.
constexpr int kX = 160, kY = 120;
constexpr POINT kFramePos{kX + 457, kY + 228};
constexpr POINT kAnimationPos{kX + 528, kY + 358};
constexpr int kTextX = 144, kTextY = 499, kTextWidth = 440, kTextHeight = 70;
constexpr COLORREF kMonsterTextColour = 0x0E0E0E;

// "flc0" below level 30, "flc1" below 60, "flc2" from 60 on.
int LevelSlot(int level) { return level < 30 ? 0 : level < 60 ? 1 : 2; }

std::string InFolder(const char* name) { return std::string(CMonsterTalkDlg::kFolder) + "\\" + name; }

std::string ReadValue(CIniFile& ini, const std::string& section, const std::string& key) {
  // Zero filled, so the result is an empty string if the read leaves the buffer untouched.
  char buffer[256] = {};
  ini.GetString(section.c_str(), key.c_str(), buffer, 255);
  return buffer;
}

// A one-time animation at the animations' place, shown and playing or hidden and paused.
std::unique_ptr<C_DXFlic> MakeAnimation(const std::string& file, bool bPlay) {
  auto flic = std::make_unique<C_DXFlic>();
  flic->Load(file.c_str(), FALSE);
  flic->MoveTo(kAnimationPos.x, kAnimationPos.y, FALSE);
  // Without the loop flag the animation leaves the playing state at its end, which is what Step
  // waits for.
  flic->SetPlayFlags(0);
  flic->Show(bPlay ? TRUE : FALSE);
  if (bPlay)
    flic->Play();
  else
    flic->Pause();
  return flic;
}

}  // namespace

CMonsterTalkDlg::CMonsterTalkDlg() = default;
CMonsterTalkDlg::~CMonsterTalkDlg() = default;

std::vector<CMonsterTalkDlg::MonsterFlc> CMonsterTalkDlg::ReadMonsterList() {
  CIniFile ini;
  ini.Load(MakePathInDir(kFolder, "%s", kListFile));
  std::string textKeys[3];
  for (int k = 0; k < 3; ++k) textKeys[k] = LoadResString(kTextKeys[k]);
  std::vector<MonsterFlc> list;
  char buffer[256];
  for (int n = 0;; ++n) {
    const std::string section = "flc_" + std::to_string(n);
    // The loop has no other exit: with flc_0, flc_1 and flc_3 present, reading stops at flc_2 and
    // flc_3 is not seen.
    if (ini.GetString(section.c_str(), "id", buffer, 255) == -1) break;
    MonsterFlc m;
    m.nId = ini.GetInt(section.c_str(), "id");
    for (int k = 0; k < 3; ++k) {
      m.astrFlc[k] = ReadValue(ini, section, "flc" + std::to_string(k));
      m.astrText[k] = ReadValue(ini, section, textKeys[k]);
    }
    list.push_back(std::move(m));
  }
  return list;
}

BOOL CMonsterTalkDlg::Create(int cardIndex, int id, C_BaseWnd* notify, int x, int y) {
  // The checks from here to Build change nothing in the dialog, so a FALSE from them leaves it
  // without pictures.
  if (cardIndex < 0 || cardIndex >= static_cast<int>(g_MainNpc.m_aCard.size())) return FALSE;
  const CCardCalcData& card = g_MainNpc.m_aCard[static_cast<std::size_t>(cardIndex)];
  if (card.GetKind() != kMonsterKind) return FALSE;
  const int record = card.GetCardIndex();
  if (record < 0 || record >= static_cast<int>(g_ZR5Data.m_apCardInfor.size()) ||
      !g_ZR5Data.m_apCardInfor[static_cast<std::size_t>(record)])
    return FALSE;
  // Three numbers are involved: the position among the player's cards leads to the card index,
  // that to the card record, and the record's number is what the list's id is compared with.
  const int number = g_ZR5Data.m_apCardInfor[static_cast<std::size_t>(record)]->m_nNumber;

  const std::vector<MonsterFlc> list = ReadMonsterList();
  // With a duplicate id the earlier section wins.
  const auto section = std::find_if(list.begin(), list.end(), [&](const MonsterFlc& m) { return m.nId == number; });
  if (section == list.end()) return FALSE;
  // Level 29 takes slot 0, 30 takes slot 1 and 60 takes slot 2. An empty name in the chosen slot
  // fails the whole screen; the other slots are not tried.
  const std::string& name = section->astrFlc[LevelSlot(card.GetLevel())];
  if (name.empty()) return FALSE;
  // A name from the list stays inside the monster folder.
  const std::string path = MakeDataName(kFolder, name);
  if (path.empty()) return FALSE;
  if (m_pSuppress) return FALSE;
  Build(path, section->astrText[0]);
  return CUIDialog::Create(id, notify, x, y);
}

void CMonsterTalkDlg::Build(const std::string& animation, const std::string& caption) {
  m_pText = std::make_unique<CStaticTextEX>();
  m_pText->SetFont("Arial", 400, 15, 0);
  m_pText->Create(caption.c_str(), kTextWidth, kTextHeight, kTextX, kTextY, 0, this);
  m_pText->SetTextColor(kMonsterTextColour);
  m_pFrame = std::make_unique<C_DXBitmap>();
  m_pFrame->Create(InFolder("shouji.bmp").c_str(), kFramePos.x, kFramePos.y, FALSE);
  m_pCardFlc = MakeAnimation(animation, false);
  m_pNoise = MakeAnimation(InFolder("NOICE.FLC"), true);
  m_pNoiseEnd = MakeAnimation(InFolder("NOICE_B.FLC"), false);
  m_nState = 0;
}

// An animation that could not be loaded counts as ended, so the screen always ends.
void CMonsterTalkDlg::Step(C_DXFlic& current, C_DXFlic* next, int* pElapsedMs) {
  // If none of the animations could be loaded, the first two updates move the state to 1 and 2,
  // and the third ends the dialog.
  if (current.m_bCreated && current.GetPlayState() == IMAGELIST_PLAYING) {
    current.Update(pElapsedMs);
    return;
  }
  if (next == nullptr) {
    EndDialog(0);
    return;
  }
  current.Show(FALSE);
  next->Show(TRUE);
  // The next animation was left paused when it was made, so it is stopped before it is started.
  next->Stop();
  next->Play();
  ++m_nState;
}

void CMonsterTalkDlg::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  // The noise pointer is null until Build has run; Build makes all three, so testing one covers
  // the others.
  if (m_pSuppress || !m_pNoise) return;
  switch (m_nState) {
    case 0: Step(*m_pNoise, m_pCardFlc.get(), pElapsedMs); break;
    case 1: Step(*m_pCardFlc, m_pNoiseEnd.get(), pElapsedMs); break;
    case 2: Step(*m_pNoiseEnd, nullptr, pElapsedMs); break;
    default: break;
  }
}

int CMonsterTalkDlg::Draw() {
  CDXDialog::Draw();
  if (!m_bVisible) return 0;
  if (m_pText) m_pText->Draw();
  for (C_DXFlic* flic : {m_pCardFlc.get(), m_pNoise.get(), m_pNoiseEnd.get()})
    if (flic) flic->Draw();
  // The frame goes on last, over the animations.
  if (m_pFrame) m_pFrame->Draw();
  return 0;
}
