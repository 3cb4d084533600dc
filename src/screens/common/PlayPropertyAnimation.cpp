#include "screens/common/PlayPropertyAnimation.h"

#include <algorithm>
#include <cstdlib>

#include "services/BeginData.h"
#include "engine/CallLog.h"
#include "engine/DXSound.h"
#include "engine/DXTGA.h"
#include "engine/DialogList.h"
#include "engine/DirtyRect.h"

namespace {

constexpr const char* kPictureFolder = "uidata\\pvd\\property_ani\\";
constexpr const char* kDigitStrip = "uidata\\pvd\\train_grid\\shu.bmp";
constexpr const char* kSoundUp = "sound\\Jtyyxcs01.Wav";
constexpr const char* kSoundDown = "sound\\shibai01.wav";
constexpr int kAnimationX = 251, kAnimationY = 145;
constexpr std::size_t kSoundLogSize = 256;

struct KindArt {
  unsigned kind;
  const char* pictureUp;
  const char* pictureDown;
  const char* soundUp;
  const char* soundDown;
};

constexpr KindArt kKinds[] = {
    {PROPERTY_ANI_REPUTATION, "mw_s.TGL", "mw_j.TGL", kSoundUp, kSoundDown},
    {PROPERTY_ANI_CHARM, "ml_s.TGL", "ml_j.TGL", kSoundUp, kSoundDown},
    {PROPERTY_ANI_INTELLIGENCE, "zl_s.TGL", "zl_j.TGL", kSoundUp, kSoundDown},
    {PROPERTY_ANI_STAMINA, "tl_s.TGL", "tl_j.TGL", kSoundUp, kSoundDown},
    {PROPERTY_ANI_MONEY, "jq_s.tgl", "jq_d.tgl", kSoundUp, kSoundDown},
    {PROPERTY_ANI_FAVOUR, "yhd_s.tgl", "yhd_d.tgl", kSoundUp, kSoundDown},
    {PROPERTY_ANI_HITPOINTS, "hp_s.tgl", "hp_d.tgl", "sound\\Jtyyxhp01.Wav", "sound\\Jtyyxhp02.Wav"},
};

const KindArt* FindKind(unsigned kind) {
  for (const KindArt& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

// Top-left of digit i of an n-digit number.
POINT DigitPosition(int i, int n) {
  static constexpr int kFirstX[6] = {0, 381, 369, 352, 334, 317};
  if (n <= 5) return POINT{kFirstX[n] + 35 * i, 433};
  return POINT{(i - n / 2) * 65 + 448, 390};
}

// Loaded and playing: an animation that failed to load counts as finished.
bool Playing(const C_DXTGA& a) { return a.m_bCreated && a.GetPlayState() == IMAGELIST_PLAYING; }

// The property sound buffer the start-up made with "sound\Jtyyxcs01.Wav".
C_DXSoundBuffer* PropertySound() { return g_pSoundJtyyxcs01; }

}  // namespace

std::vector<std::vector<C_PlayPropertyAnimation::Item>>& PropertyAnimationRuns() {
  static std::vector<std::vector<C_PlayPropertyAnimation::Item>> runs;
  return runs;
}

std::vector<std::string>& PropertySoundsPlayed() {
  static std::vector<std::string> played;
  return played;
}

C_PlayPropertyAnimation::C_PlayPropertyAnimation() = default;

C_PlayPropertyAnimation::~C_PlayPropertyAnimation() {
  // The current animation has left the queue while its number shows.
  if (m_pCurrent && std::find(m_aAnimation.begin(), m_aAnimation.end(), m_pCurrent) == m_aAnimation.end())
    delete m_pCurrent;
  for (C_DXTGA* a : m_aAnimation) delete a;
  delete m_pDigits;
}

BOOL C_PlayPropertyAnimation::Create(int id, C_BaseWnd* notify, int x, int y) {
  CUIDialog::Create(id, notify, x, y);
  const int width = g_rcScreen.right - g_rcScreen.left, height = g_rcScreen.bottom - g_rcScreen.top;
  // As the top screen it takes a click anywhere.
  SetSize(width, height);
  m_Dim.CreateEmpty(width, height, 0, 0, 0);
  delete m_pDigits;
  m_pDigits = new C_DXBitmap;
  m_pDigits->LoadFile(kDigitStrip, FALSE);
  m_pDigits->SetColorKey(0, 0, TRUE);
  m_NumberLayer.CreateEmpty(width, height, 0, 0, 0);
  m_NumberLayer.SetColorKey(0, 0, TRUE);
  return 1;
}

bool C_PlayPropertyAnimation::AddProperty(unsigned kind, int up, int amount) {
  const KindArt* art = FindKind(kind);
  // An unknown kind queues nothing: a sound of its own would shift every later
  // change's sound one place.
  if (!art) return false;
  m_aSound.push_back(_soundfilename{0, up ? art->soundUp : art->soundDown});
  auto* animation = new C_DXTGA;
  const std::string picture = std::string(kPictureFolder) + (up ? art->pictureUp : art->pictureDown);
  animation->Load(picture.c_str(), FALSE);
  animation->SetPlayFlags(0);
  animation->MoveTo(kAnimationX, kAnimationY, FALSE);
  animation->Play();
  m_aKind.push_back(kind);
  m_aAnimation.push_back(animation);
  m_aUp.push_back(up ? 1 : 0);
  m_aAmount.push_back(static_cast<int>(std::llabs(static_cast<long long>(amount))));
  return true;
}

void C_PlayPropertyAnimation::PlayNextSound() {
  if (m_aSound.empty()) return;
  C_DXSoundBuffer* sound = PropertySound();
  if (!sound) return;
  const _soundfilename record = m_aSound.front();
  m_aSound.erase(m_aSound.begin());
  if (record.bSkip || record.strFile.empty()) return;
  sound->LoadSound(record.strFile.c_str(), 0);
  sound->Play(FALSE, FALSE);
  RecordCall(PropertySoundsPlayed(), record.strFile, kSoundLogSize);
}

int C_PlayPropertyAnimation::DoModal() {
  std::vector<Item> queued;
  for (std::size_t i = 0; i < m_aAmount.size(); ++i)
    queued.push_back(Item{i < m_aKind.size() ? m_aKind[i] : 0u, m_aUp[i], m_aAmount[i]});
  RecordCall(PropertyAnimationRuns(), std::move(queued));
  PlayNextSound();
  if (g_DialogList.m_pfnIdle == nullptr) return 0;  // no frames could run it
  return C_DXDialog::DoModal();
}

void C_PlayPropertyAnimation::Update(int* pElapsedMs) {
  const int elapsed = pElapsedMs ? *pElapsedMs : 0;
  if (!m_pCurrent && !m_aAnimation.empty()) m_pCurrent = m_aAnimation.front();
  if (m_pCurrent) m_pCurrent->Update(pElapsedMs);
  const bool finished = m_pCurrent && !Playing(*m_pCurrent);
  if (finished && m_nCountdown <= 0 && !NumberShowing() && !m_aAnimation.empty()) {
    m_nCountdown = kNumberMs;
    UINT msg = MSG_PROPERTY_SHOWN;
    WPARAM w = (static_cast<WPARAM>(m_aKind.front()) << 16) | (static_cast<unsigned>(m_aAmount.front()) & 0xFFFF);
    LPARAM l = m_aUp.front();
    SendNotify(&msg, &w, &l);
    m_aAnimation.erase(m_aAnimation.begin());
    m_aKind.erase(m_aKind.begin());
    AddDirtyRect(nullptr);
    m_nCountdown -= elapsed;
  } else if (finished && NumberShowing() && m_nCountdown <= 0) {
    delete m_pCurrent;
    m_pCurrent = nullptr;
    m_aUp.erase(m_aUp.begin());
    m_aAmount.erase(m_aAmount.begin());
    AddDirtyRect(nullptr);
    PlayNextSound();
  } else {
    m_nCountdown -= elapsed;
  }
  if (m_aAnimation.empty() && m_aAmount.empty() && m_nCountdown <= 0)
    EndDialog(0);
  else
    DrawNumber();
}

void C_PlayPropertyAnimation::DrawNumber() {
  if (!NumberShowing() || !m_pDigits || !m_pDigits->GetSurface() || m_aAmount.empty()) return;
  m_NumberLayer.SetColorKey(0, 0, FALSE);
  if (m_NumberLayer.GetBmp()) m_NumberLayer.GetBmp()->Fill(0, nullptr, 0);
  const LPDIRECTDRAWSURFACE7 layer = m_NumberLayer.GetSurface();
  if (!layer) return;
  const std::string digits = std::to_string(std::llabs(static_cast<long long>(m_aAmount.front())));
  const int n = static_cast<int>(digits.size());
  const int w = m_pDigits->m_nWidth / 10;
  for (int i = 0; i < n; ++i) {
    const int d = digits[i] == '-' ? 0 : digits[i] - '0';
    const RECT cell{d * w, 0, (d + 1) * w, m_pDigits->m_nHeight};
    m_pDigits->SetSrcRect(&cell, FALSE, FALSE);
    const POINT at = DigitPosition(i, n);
    m_pDigits->DrawTo(layer, at.x, at.y);
  }
  m_NumberLayer.SetColorKey(0, 0, TRUE);
}

int C_PlayPropertyAnimation::Draw() {
  if (!m_bVisible) return 0;
  CDXDialog::Draw();
  if (!m_aAnimation.empty() || !m_aAmount.empty()) {
    if (m_pCurrent) m_pCurrent->Draw();
    m_NumberLayer.Draw();
  }
  return 0;
}

void C_PlayPropertyAnimation::Skip() {
  if (m_nCountdown > 0) m_nCountdown = 0;
  if (m_pCurrent && Playing(*m_pCurrent)) m_pCurrent->Stop();
}
