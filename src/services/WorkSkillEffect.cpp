/*
 * Puts together a popup out of child windows, runs it modally and hands back the code it ended
 * with. The two functions at the end check their table indexes first, then choose picture files
 * and positions, add the children and play the effect sound before the modal run starts. During
 * the run Update spends the slide time first and only then counts towards the automatic close,
 * while mouse, keys and button commands can end the popup earlier. Where no idle function is
 * installed no frame could run, so DoModal takes its answer from a scripted list instead.
 */
#include "services/WorkSkillEffect.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <utility>

#include "services/BeginData.h"
#include "services/GameMessageBox.h"
#include "services/BitmapNumber.h"
#include "data/GameDoc.h"
#include "data/ZR5Data.h"
#include "engine/BaseInput.h"
#include "engine/CallLog.h"
#include "engine/DXButton.h"
#include "engine/DXSound.h"
#include "engine/DXTGA.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"

namespace {

constexpr const char* kSkillFolder = "data\\trw\\Fight\\Skill_Shengming\\";
constexpr const char* kIconFolder = "data\\trw\\Fight\\Skill_Shengming\\icon\\";
constexpr const char* kDefaultDigits = "uidata\\pvd\\train_grid\\221.bmp";
constexpr const char* kSkillDigits = "data\\trw\\Fight\\Skill_Shengming\\0-9.bmp";
constexpr const char* kSound = "sound\\fight\\zhandou02.wav";
constexpr int kSkillCard = 7, kSkillTool = 8, kSkillAmount = 32;

std::vector<int>& Results() {
  static std::vector<int> results;
  return results;
}
// Position of the next answer in Results(); it has to go back to 0 whenever the list is replaced,
// or the new answers would be skipped.
std::size_t g_nNextResult = 0;

int NextScriptedResult() { return g_nNextResult < Results().size() ? Results()[g_nNextResult++] : -1; }

struct SkillButtons {
  int skills[3];
  const char* first;
  const char* second;
};

// The value -1 fills unused places. It cannot match by accident, because ShowWorkSkillEffect
// refuses negative skills before it calls ButtonsOf.
constexpr SkillButtons kButtons[] = {
    {{11, 22, 32}, "Sicy02.tga", "Sicn02.tga"},
    {{16, 27, -1}, "Sisy01.tga", "S0icn1.tga"},
    {{23, -1, -1}, "Sicb01.tga", "Sicx01.tga"},
    {{43, -1, -1}, "Sicd01.tga", "Sics01.tga"},
};

const SkillButtons* ButtonsOf(int skill) {
  for (const SkillButtons& b : kButtons)
    if (std::find(std::begin(b.skills), std::end(b.skills), skill) != std::end(b.skills)) return &b;
  return nullptr;
}

struct FightSkill {
  const char* picture;  // null: none
  int keyX, keyY;       // the portrait's colour-key pixel
};

// Indexed by character, so the order of the rows matters. Entry 12 has no picture, and entry 13 is
// replaced by another file when the variant is 68. Characters from 19 on lie past the end and are
// handled by PlayFightSkillAnimation.
constexpr FightSkill kFightSkills[] = {
    {"Ssam01.tgl", 0, 0}, {"Sshm01.tgl", 0, 0}, {"Ssyz01.tgl", 0, 0},  {"Ssks01.tgl", 0, 0},
    {"Ssas01.tgl", 0, 0}, {"Sswy01.tgl", 0, 22}, {"Ssld01.tgl", 7, 0}, {"Ssww01.tgl", 25, 0},
    {"Sspk01.tgl", 0, 0}, {"Ssqb01.tgl", 0, 0}, {"Ssts01.tgl", 0, 0},  {"Ssqs01.tgl", 0, 63},
    {nullptr, 0, 0},      {"Sblc02.tgl", 0, 0}, {"Sbyc01.tgl", 0, 9},  {"Sbyl01.tgl", 0, 0},
    {"Sblj01.tgl", 0, 0}, {"Sbhf01.tgl", 10, 0}, {"Sbsl01.tgl", 0, 0},
};
constexpr int kBossCharacter = 13, kBossVariant = 68;

// Matches case exactly and leaves the string alone when the text is not found, which is why the
// skill's path goes through Lower before its folder is replaced.
void ReplaceFirst(std::string& s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 become where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string AsFrameFile(std::string path) {
  ReplaceFirst(path, ".tga", ".tgl");
  return path;
}

template <class Table>
bool InTable(const Table& table, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < table.size();
}

// The player's figure for a work: the head picture of the work's type.
std::string WorkPortrait(int work) {
  // The work index is not checked here; the caller has done so. A type outside its table gives an
  // empty path, which AddPicture refuses, so the popup then simply has no portrait.
  const int type = g_ZR5Data.m_apWork[static_cast<std::size_t>(work)]->m_nValue1;
  if (!InTable(g_ZR5Data.m_apWorkType, type)) return {};
  return g_ZR5Data.m_apWorkType[static_cast<std::size_t>(type)]->m_strHead;
}

// The shared one-shot effect sound (start-up loads "sound\Yzdjgw.wav" into it).
void PlayEffectSound() {
  C_DXSoundBuffer* sound = g_pSoundYzdjgw;
  if (!sound) return;
  sound->LoadSound(kSound, 0);
  sound->SetVolumePtr(&g_docGame.m_nSoundVolume);
  sound->Play(FALSE, FALSE);
}

// The tool or card the skill brought, in a box that closes by itself.
void ShowGain(int index, int level, int isTool) {
  CMessageDialog box;
  box.SetAutoClose(1);
  box.CreateText("", 0);
  box.ShowToolEffect(index, level, isTool);
}

}  // namespace

std::vector<WorkSkillEffectCall>& WorkSkillEffectCalls() {
  static std::vector<WorkSkillEffectCall> calls;
  return calls;
}

void SetWorkSkillEffectResults(std::vector<int> results) {
  Results() = std::move(results);
  g_nNextResult = 0;
}

// ---------------------------------------------------------------------------

C_Common_WorkSkill_UI_1::~C_Common_WorkSkill_UI_1() {
  // The dialog part does not know these children, so they are deleted here. Nothing removes a
  // child earlier, which keeps loops over the list valid even when a child's command ends the
  // dialog.
  for (C_BaseWnd* child : m_aChild) delete child;
}

BOOL C_Common_WorkSkill_UI_1::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  // As the top screen it takes a click anywhere.
  SetSize(g_rcScreen.right - g_rcScreen.left, g_rcScreen.bottom - g_rcScreen.top);
  // Set after the base call. Neither the slide time nor the auto-close flag is touched here, so
  // SetAutoClose may come before or after Create, and a popup object slides only once.
  m_nButtonMode = id;
  m_nAutoCloseTime = 0;
  return 1;
}

bool C_Common_WorkSkill_UI_1::AddBitmap(const std::string& file, int x, int y, bool bColorKey, int keyX, int keyY) {
  if (file.empty()) return false;
  auto* bitmap = new C_DXBitmap;
  bitmap->Create(file.c_str(), x, y, FALSE);
  if (bColorKey) bitmap->SetColorKey(keyX, keyY, TRUE);
  m_aChild.push_back(bitmap);
  m_bHadChildren = true;
  return true;
}

bool C_Common_WorkSkill_UI_1::AddPicture(const std::string& file, int x, int y, int keyX, int keyY) {
  if (file.empty()) return false;
  auto* bitmap = new C_DXBitmap;
  bitmap->LoadFile(file.c_str(), FALSE);
  bitmap->MoveTo(x, y, FALSE);
  // keyX and keyY name a pixel of the picture whose colour becomes transparent, not a colour
  // value.
  bitmap->SetColorKey(keyX, keyY, TRUE);
  m_aChild.push_back(bitmap);
  m_bHadChildren = true;
  return true;
}

bool C_Common_WorkSkill_UI_1::AddButton(int id, const std::string& file, int x, int y, bool bColorKey, int keyX,
                                        int keyY) {
  if (file.empty()) return false;
  auto* button = new C_DXButton;
  // The popup is the button's notify window, so a press arrives in OnCommand with this id and
  // becomes the modal result.
  button->CreateButton(id, this, x, y, file.c_str(), FALSE);
  if (bColorKey) button->SetColorKey(TRUE, keyX, keyY);
  m_aChild.push_back(button);
  m_bHadChildren = true;
  return true;
}

bool C_Common_WorkSkill_UI_1::AddNumber(const std::string& digitFile, int width, int height, int value, int x, int y,
                                        int alignment) {
  if (value < 0) return false;
  auto* number = new CBitmapNumber;
  number->LoadDigits(digitFile.empty() ? kDefaultDigits : digitFile);
  number->SetSize(width, height);
  number->SetNotifyWnd(this);
  number->MoveTo(x, y, FALSE);
  number->SetAlign(alignment);
  number->SetNumber(value);
  m_aChild.push_back(number);
  m_bHadChildren = true;
  return true;
}

bool C_Common_WorkSkill_UI_1::AddAnimation(const std::string& file, int x, int y, bool bLoop) {
  if (file.empty()) return false;
  auto* animation = new C_DXTGA;
  animation->Create(0, this, x, y);
  animation->Load(file.c_str(), FALSE);
  animation->SetPlayFlags(bLoop ? IMAGELIST_LOOP : 0);
  m_aChild.push_back(animation);
  m_bHadChildren = true;
  return true;
}

int C_Common_WorkSkill_UI_1::MoveChildren(int dx, int dy) {
  for (C_BaseWnd* child : m_aChild) child->MoveTo(child->GetX() + dx, child->GetY() + dy, TRUE);
  return m_bHadChildren ? 1 : 0;
}

void C_Common_WorkSkill_UI_1::Update(int* pElapsedMs) {
  const int elapsed = pElapsedMs ? *pElapsedMs : 0;
  for (C_BaseWnd* child : m_aChild) child->Update(pElapsedMs);
  if (m_nSlideTime > 0) {
    m_nSlideTime -= elapsed;
    // The rise slows down as the time runs out: with 40 ms frames the first step leaves 360 ms and
    // moves 3 + 1 = 4 pixels up, the last leaves 0 ms and moves 1, together 24 pixels over ten
    // frames. The distance depends on the frame length.
    MoveChildren(0, -(m_nSlideTime / 100) - 1);
  } else if (m_bAutoClose) {
    // Reached only in frames that begin with the slide over, so the 3000 ms do not include the
    // rise. Negative frame times count as 0 to keep the unsigned sum from jumping.
    m_nAutoCloseTime += static_cast<unsigned>(std::max(elapsed, 0));
    if (m_nAutoCloseTime > kAutoCloseMs) AutoClose();
  }
}

void C_Common_WorkSkill_UI_1::AutoClose() {
  if (!m_bAutoClose) return;
  if (!m_nButtonMode) {
    EndDialog(-1);
    return;
  }
  // With choice buttons the automatic close acts as if the first button added had been pressed. In
  // ShowWorkSkillEffect that is id 0.
  for (C_BaseWnd* child : m_aChild)
    if (child->GetType() == WNDTYPE_BUTTON) {
      EndDialog(child->GetID());
      return;
    }
  EndDialog(-1);
}

void C_Common_WorkSkill_UI_1::ProcessMouse() {
  CDXDialog::ProcessMouse();
  // A popup without children has nothing to show or press, so it closes at once.
  if (m_aChild.empty()) {
    EndDialog(-1);
    return;
  }
  for (C_BaseWnd* child : m_aChild) child->ProcessMouse();
  // Keys close only a popup without buttons; in button mode the player has to choose.
  if (g_KeyboardMessage.IsKeyDownEvent() && !m_nButtonMode) EndDialog(-1);
}

void C_Common_WorkSkill_UI_1::OnLButtonUp(UINT*, POINT*) {
  if (!m_nButtonMode) EndDialog(-1);
}

void C_Common_WorkSkill_UI_1::OnCommand(WPARAM* pW, LPARAM*) { EndDialog(pW ? LOWORD(*pW) : -1); }

int C_Common_WorkSkill_UI_1::Draw() {
  CDXDialog::Draw();
  if (m_bVisible)
    for (C_BaseWnd* child : m_aChild) child->Draw();
  return 0;
}

int C_Common_WorkSkill_UI_1::DoModal() {
  // Tested before the scripted answers, so an empty popup does not use one up.
  if (m_aChild.empty()) return -1;
  if (g_DialogList.m_pfnIdle == nullptr) return NextScriptedResult();  // no frames could run it
  return C_DXDialog::DoModal();
}

// ---------------------------------------------------------------------------

int ShowWorkSkillEffect(int skill, int* value, int work, bool bAutoClose, bool bLeft) {
  if (!InTable(g_ZR5Data.m_apWorkSkill, skill) || !InTable(g_ZR5Data.m_apWork, work)) return -1;
  std::string picture = g_ZR5Data.m_apWorkSkill[static_cast<std::size_t>(skill)]->m_strExtra;
  if (picture.empty()) return -1;
  picture = Lower(picture);
  ReplaceFirst(picture, "data\\bitmap\\qakt\\ayl", "data\\trw\\Fight\\Skill_Shengming");
  const int amount = value ? *value : 0;
  // Recorded after the checks and before the popup runs, so refused calls leave no entry and an
  // entry exists even if no frame is ever shown.
  RecordCall(WorkSkillEffectCalls(), WorkSkillEffectCall{skill, amount, work, bAutoClose, bLeft});

  C_Common_WorkSkill_UI_1 popup;
  popup.SetAutoClose(bAutoClose);
  // Every child is placed relative to x: on the left the buttons stand at 218 + 155 = 373 and 528,
  // on the right at 523 and 678.
  const int x = bLeft ? 218 : 368;
  const SkillButtons* buttons = ButtonsOf(skill);
  popup.Create(buttons ? 1 : 0, g_DialogList.GetTop(), 0, 0);
  popup.AddAnimation(AsFrameFile(picture), x, 252, true);
  if (buttons) {
    popup.AddButton(0, AsFrameFile(std::string(kIconFolder) + buttons->first), x + 155, 392, false, 0, 0);
    popup.AddButton(1, AsFrameFile(std::string(kIconFolder) + buttons->second), x + 310, 392, false, 0, 0);
  }
  if (skill == kSkillAmount) popup.AddNumber(kSkillDigits, 76, 18, amount, x + 204, 364, 5);
  popup.AddPicture(WorkPortrait(work), x + 23, 306, 0, 0);
  PlayEffectSound();
  const int result = popup.DoModal();

  // The gain box opens only after the popup has ended, whatever its result was. For this skill the
  // amount is the tool's index.
  if (skill == kSkillTool) {
    ShowGain(amount, 0, 1);
  } else if (skill == kSkillCard) {
    // The amount packs two numbers: 0x00020005 means card 5 at level 2. Card 0 and cards outside
    // the table show no box. The shift is done unsigned so that a set top bit does not make the
    // level negative.
    const int card = amount & 0xFFFF;
    if (card > 0 && static_cast<std::size_t>(card) < g_ZR5Data.m_apCardInfor.size())
      ShowGain(card, static_cast<int>(static_cast<unsigned>(amount) >> 16), 0);
  }
  return result;
}

int PlayFightSkillAnimation(int character, int variant) {
  if (!InTable(g_ZR5Data.m_apNpcInfor, character)) return -1;
  const FightSkill none{nullptr, 0, 0};
  // Characters beyond the table use an entry without a picture and with key pixel 0, 0, so their
  // portrait still appears.
  const FightSkill& skill =
      static_cast<std::size_t>(character) < std::size(kFightSkills) ? kFightSkills[character] : none;
  const char* file = skill.picture;
  if (character == kBossCharacter && variant == kBossVariant) file = "Sblc01.tgl";

  C_Common_WorkSkill_UI_1 popup;
  popup.Create(0, g_DialogList.GetTop(), 0, 0);
  // A character without a picture of its own gets the folder, which loads nothing.
  popup.AddAnimation(std::string(kSkillFolder) + (file ? file : ""), 2, 252, true);
  popup.AddPicture(g_ZR5Data.m_apNpcInfor[static_cast<std::size_t>(character)]->m_astrPicture[0], 335, 305,
                   skill.keyX, skill.keyY);
  popup.SetAutoClose(true);
  PlayEffectSound();
  return popup.DoModal();
}
