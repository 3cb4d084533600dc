#include "event/TalkDialog.h"

#include <algorithm>
#include <cstdio>

#include "data/LanguageText.h"
#include "engine/ProgramFolder.h"
#include "services/BeginData.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DXSound.h"
#include "engine/DirtyRect.h"
#include "event/CommandRunner.h"
#include "data/SceneLookup.h"
#include "platform/CodePage.h"

CTalkDialog g_TalkDialog;

namespace {

constexpr UINT kPlayerSpeakerText = 716;  // a speaker that stands for the player
constexpr UINT kNarratorText = 905;       // a speaker shown without a name
constexpr UINT kIconExpressions[] = {1028, 1029, 1030};

constexpr COLORREF kWindowColour = RGB(255, 255, 255);  // the system's window colour
constexpr COLORREF kSpeechGreen = RGB(146, 232, 89);
constexpr POINT kTalkFramePos{20, 462};
constexpr POINT kArrowPos{700, 529};
constexpr RECT kSecondLabel{139, 473, 139 + 621, 473 + 87};
constexpr POINT kTextPos{144, 493};
constexpr POINT kNamePos{43, 565};
constexpr POINT kHeadPos{42, 487};
// The rich text is formatted into (0, 0) to ((621 - 154) x 20, 87 x 20) twips.
constexpr int kTwipsPerPixel = 15;
constexpr RECT kFormatRect{0, 0, (621 - 154) * 20 / kTwipsPerPixel, 87 * 20 / kTwipsPerPixel};
constexpr char kPlaceholder[] = "%M1";

// A text of the language library that names a speaker; an empty text names none.
bool IsSpeakerText(const std::string& speaker, UINT id) {
  const std::string text = LoadResString(id);
  return !text.empty() && speaker == text;
}

bool HasRtf(const std::string& text) { return text.find("rtf") != std::string::npos; }

}  // namespace

void ReplaceEach(std::string& text, const std::string& find, const std::string& with) {
  if (find.empty()) return;
  for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + with.size()))
    text.replace(at, find.size(), with);
}

CTalkDialog::CTalkDialog() {
  m_Font.lfHeight = -(12 * 96 / 72);
  m_Font.lfWeight = FW_NORMAL;
  std::snprintf(m_Font.lfFaceName, sizeof(m_Font.lfFaceName), "Arial");
}

CTalkDialog::~CTalkDialog() { ClearContents(); }

int CTalkDialog::Init(int) {
  m_Frame.Load("UIData\\pvd\\comm_dialog\\duihuakuang.tgl", FALSE);
  m_Frame.MoveTo(kTalkFramePos.x, kTalkFramePos.y, FALSE);
  m_PushArrow.Load("UIData\\zoq\\push.flk", FALSE);
  m_PushArrow.MoveTo(kArrowPos.x, kArrowPos.y, FALSE);
  m_PushArrow.SetPlayFlags(IMAGELIST_LOOP);
  m_PushArrow.Play();
  MoveTo(g_rcScreen.left, g_rcScreen.top, FALSE);
  SetSize(g_rcScreen.right - g_rcScreen.left, g_rcScreen.bottom - g_rcScreen.top);
  Invalidate();
  m_Label2.Create("", kSecondLabel.right - kSecondLabel.left, kSecondLabel.bottom - kSecondLabel.top,
                  kSecondLabel.left, kSecondLabel.top, 0, nullptr);
  m_Label2.SetAlign(4);
  m_Label2.SetFont("Arial", FW_NORMAL, 15, 0);
  m_Label2.SetLineSpace(3);
  m_Label2.SetTextColor(kSpeechGreen);
  m_pTextBmp = std::make_unique<C_DXBitmap>();
  if (!m_pTextBmp->CreateEmpty(m_nTextWidth, m_nTextHeight, kTextPos.x, kTextPos.y, kWindowColour)) return 0;
  return 1;
}

void CTalkDialog::ClearContents() {
  m_apContent.clear();
  m_pCurrent = nullptr;
}

int CTalkDialog::AddTalk(const CPeople_Talk* talk) {
  if (!talk) return 0;
  if (m_pTextBmp && m_pTextBmp->GetBmp()) m_pTextBmp->GetBmp()->Fill(kWindowColour, nullptr, 0);
  auto entry = std::make_unique<CTalkContent>();
  entry->m_strSpeaker = talk->m_strSpeaker;
  entry->m_pHead = GetPeopleHeadBitmap(talk->m_strSpeaker);
  // The look-up fills in the default expression; the command keeps its own text.
  std::string expression = talk->m_strExpression;
  entry->m_pBody = GetPeopleBodyBitmap(talk->m_strSpeaker, expression);
  if (entry->m_pBody) RecordPeopleIcon(talk->m_strSpeaker);
  PutOnStage(std::move(entry));
  ShowName(ShownName(talk->m_strSpeaker));
  m_astrPage.clear();
  m_nPage = m_nSecondIndex = 0;
  PlaceSpeakers();
  m_Label2.SetText("");
  RenderText(talk->m_strText);
  Invalidate();
  return C_DXDialog::DoModal();
}

// A speaker already on stage is replaced in place; with two bodies on stage the
// first one gives up its place; otherwise the speaker joins at the end.
void CTalkDialog::PutOnStage(std::unique_ptr<CTalkContent> entry) {
  CTalkContent* added = entry.get();
  auto same = std::find_if(m_apContent.begin(), m_apContent.end(),
                           [&](const auto& e) { return e->m_strSpeaker == added->m_strSpeaker; });
  const auto bodies = std::count_if(m_apContent.begin(), m_apContent.end(), [](const auto& e) { return e->m_pBody != nullptr; });
  if (same == m_apContent.end() && bodies >= 2)
    same = std::find_if(m_apContent.begin(), m_apContent.end(), [](const auto& e) { return e->m_pBody != nullptr; });
  if (same != m_apContent.end())
    *same = std::move(entry);
  else
    m_apContent.push_back(std::move(entry));
  m_pCurrent = added;
}

std::string CTalkDialog::ShownName(const std::string& speaker) const {
  if (IsSpeakerText(speaker, kPlayerSpeakerText)) return g_MainNpc.GetName();
  if (IsSpeakerText(speaker, kNarratorText)) return {};
  return speaker;
}

// The whole name is one coloured run, so that it shows in the segment colour (the
// speech's green) on the frame; the black text colour only holds for letters
// outside a run, and there are none.
void CTalkDialog::ShowName(const std::string& name) {
  const C_TextInfor& info = m_NameLabel.GetTextInfo();
  const std::string marked = name.empty() ? name : info.m_strOpenTag + name + info.m_strCloseTag;
  m_NameLabel.Create(marked.c_str(), m_nNameWidth, m_nNameHeight, kNamePos.x, kNamePos.y, 0, nullptr);
  m_NameLabel.SetAlign(1);
  m_NameLabel.MoveTo(kNamePos.x, kNamePos.y, TRUE);
  m_NameLabel.SetTextColor(RGB(0, 0, 0));
  m_NameLabel.SetFont("Arial", FW_NORMAL, 12, 0);
  m_NameLabel.SetSegmentColor(kSpeechGreen, -1, TRUE, TRUE);
}

// The first body on stage stands on the right, the second on the left.
void CTalkDialog::PlaceSpeakers() {
  int placed = 0;
  for (const auto& e : m_apContent) {
    if (!e->m_pBody) continue;
    if (placed < 2) {
      const POINT at = m_aptBody[1 - placed];
      e->m_pBody->MoveTo(at.x, at.y, FALSE);
    }
    ++placed;
    e->m_pBody->SetColorKey(0, 0, TRUE);
  }
  if (m_pCurrent && m_pCurrent->m_pHead) {
    m_pCurrent->m_pHead->SetColorKeyColor(RGB(255, 0, 0), TRUE);
    m_pCurrent->m_pHead->MoveTo(kHeadPos.x, kHeadPos.y, FALSE);
  }
}

void CTalkDialog::RenderText(const std::string& text) {
  if (HasRtf(text)) {
    m_RichEdit.ReadRtf(text);
  } else {
    m_RichEdit.ReadPlain(text);
    m_RichEdit.SetColor(RGB(0, 0, 0));
  }
  m_RichEdit.ReplaceAll(kPlaceholder, g_MainNpc.GetName());
  C_DibBmp* bmp = m_pTextBmp ? m_pTextBmp->GetBmp() : nullptr;
  if (!bmp || !bmp->GetSurface()) return;
  const plat::SurfaceDC dc = bmp->GetSurface()->GetDC();
  const plat::PixelView view{dc.pixels, dc.pitch, dc.width, dc.height, dc.clip, !dc.format.b565};
  m_RichEdit.Draw(view, kFormatRect, m_Font, RGB(0, 0, 0));
  // Only the letters show: the window colour becomes the key.
  m_pTextBmp->SetColorKey(0, 0, TRUE);
}

int CTalkDialog::Draw() {
  CDXDialog::Draw();
  if (!m_bVisible) return 0;
  if (g_pEventBackground) g_pEventBackground->Draw();
  // The frame lies over the bodies.
  for (const auto& e : m_apContent) {
    if (e->m_pBody) e->m_pBody->Draw();
    m_Frame.Draw();
  }
  if (m_pCurrent && m_pCurrent->m_pHead) m_pCurrent->m_pHead->Draw();
  if (m_PushArrow.m_bCreated) m_PushArrow.Draw();
  m_NameLabel.Draw();
  if (m_pTextBmp) m_pTextBmp->Draw();
  m_Label2.Draw();
  return 0;
}

void CTalkDialog::Update(int* pElapsedMs) {
  CDXDialog::Update(pElapsedMs);
  m_PushArrow.Update(pElapsedMs);
}

void CTalkDialog::ProcessMouse() { CDXDialog::ProcessMouse(); }

// A click anywhere or any key released ends the speech; the input is read once
// more so that the screen below does not get the same click or key.
void CTalkDialog::Dismiss() {
  EndDialog(0);
  if (g_pSoundEhsdi) {
    g_pSoundEhsdi->Stop(FALSE);
    g_pSoundEhsdi->Play(FALSE, FALSE);
  }
  if (g_pInput) g_pInput->Poll();
}

void CTalkDialog::OnKeyUp(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  CDXDialog::OnKeyUp(pKey, pRepeat, pFlags);
  Dismiss();
}

void CTalkDialog::OnLButtonDown(UINT*, POINT*) { Dismiss(); }

void CTalkDialog::OnRButtonDown(UINT* pFlags, POINT* pPoint) { OnLButtonDown(pFlags, pPoint); }

std::string& CTalkDialog::RtfToText(std::string& text) {
  m_RichEdit.Clear();
  if (HasRtf(text))
    m_RichEdit.ReadRtf(text);
  else
    m_RichEdit.ReadPlain(text);
  text = m_RichEdit.GetText();
  return text;
}

void CTalkDialog::SetText(std::string& text) {
  if (HasRtf(text)) {
    RenderText(text);
    return;
  }
  ReplaceEach(text, kPlaceholder, g_MainNpc.GetName());
  if (m_pTextBmp) m_pTextBmp->SetColorKey(0, 0, TRUE);
  m_Label2.SetText(text.c_str());
}

// Each page is the longest front part of the rest that fits the label's height,
// at least one character, so that a label too small for any text still ends.
void CTalkDialog::SplitPages(const std::string& text) {
  m_astrPage.clear();
  const SIZE box = m_PageLabel.GetSize();
  std::string rest = text;
  if (rest.empty()) m_astrPage.emplace_back();
  while (!rest.empty()) {
    std::size_t length = rest.size();
    while (length > 0 && m_PageLabel.CalcTextSize(rest.substr(0, length).c_str(), box.cx, box.cy).cy > box.cy) {
      const char* start = rest.c_str();
      length = static_cast<std::size_t>(CharPrevA(start, start + length) - start);
    }
    if (length == 0) length = static_cast<std::size_t>(CharNextA(rest.c_str()) - rest.c_str());
    m_astrPage.push_back(rest.substr(0, length));
    rest.erase(0, length);
  }
}

CTalkContent* CTalkDialog::FindSpeaker(const std::string& name) const {
  for (const auto& e : m_apContent)
    if (e->m_strSpeaker == name) return e.get();
  return nullptr;
}

void CTalkDialog::RecordPeopleIcon(const std::string& name) {
  if (name.empty()) return;
  for (UINT id : kIconExpressions) {
    std::string picture, description;
    if (GetExpressionPicture(name, LoadResString(id), &picture, &description).empty()) continue;
    const std::string folder = g_strExeDir;
    if (!folder.empty() && picture.compare(0, folder.size(), folder) == 0) picture.erase(0, folder.size());
    g_docGame.AddNpcIcon(name, picture, description);
    return;
  }
}
