#include "services/BeginData.h"

#include <cstring>
#include <string>

#include "data/GameDoc.h"
#include "engine/DXButton.h"
#include "engine/DXSound.h"
#include "ui/FloatTip.h"
#include "platform/CodePage.h"

C_DXFlic g_MouseCursor;
char g_szFontName[32] = "Arial";
C_DXSoundBuffer* g_pSoundYzdjgw = nullptr;
C_DXSoundBuffer* g_pSoundJydkp = nullptr;
C_DXSoundBuffer* g_pSoundJtyyxcs01 = nullptr;
C_DXSoundBuffer* g_pSoundTywtptc = nullptr;
C_DXSoundBuffer* g_pSoundMofa = nullptr;
C_DXSoundBuffer* g_pGameSound1 = nullptr;
C_DXSoundBuffer* g_pGameSound2 = nullptr;
C_DXSoundBuffer* g_pGameSound3 = nullptr;
C_DXSoundBuffer* g_pGameSound4 = nullptr;
C_DXSoundBuffer* g_pSoundEhsdi = nullptr;

namespace {

// The shared sounds in the order they are made; a file of null makes an empty
// buffer, and "bind first" binds the volume before the file is loaded.
struct SharedSound {
  C_DXSoundBuffer** slot;
  const char* file;
  bool bindFirst;
};
const SharedSound kSharedSounds[] = {
    {&g_pSoundYzdjgw, "sound\\Yzdjgw.wav", false},
    {&C_DXButton::m_pClickSound, "sound\\Jaxaj.wav", false},
    {&C_DXButton::m_pHoverSound, "sound\\Jydaj.wav", false},
    {&g_pSoundJydkp, "sound\\jydkp.wav", false},
    {&g_pSoundJtyyxcs01, "sound\\Jtyyxcs01.Wav", false},
    {&g_pSoundTywtptc, "sound\\Tywtptc.Wav", false},
    {&g_pSoundMofa, "sound\\mofa.wav", false},
    {&g_pGameSound1, nullptr, false},
    {&g_pGameSound3, nullptr, false},
    {&g_pGameSound2, nullptr, false},
    {&g_pGameSound4, nullptr, false},
    {&g_pSoundEhsdi, "sound\\Ehsdi.Wav", true},
};
// The order of their release.
C_DXSoundBuffer** const kReleaseOrder[] = {
    &g_pSoundYzdjgw, &C_DXButton::m_pClickSound, &C_DXButton::m_pHoverSound, &g_pSoundJydkp,
    &g_pSoundJtyyxcs01, &g_pSoundTywtptc, &g_pSoundMofa, &g_pGameSound1,
    &g_pGameSound2, &g_pGameSound3, &g_pGameSound4, &g_pSoundEhsdi,
};

void CreateSharedSounds() {
  int* volume = &g_docGame.m_nSoundVolume;
  for (const SharedSound& s : kSharedSounds) {
    auto* buffer = new C_DXSoundBuffer();
    buffer->Init(0, &g_DXSound, nullptr);
    if (s.bindFirst) buffer->SetVolumePtr(volume);
    if (s.file) buffer->LoadSound(s.file, 0);
    if (!s.bindFirst) buffer->SetVolumePtr(volume);
    *s.slot = buffer;
  }
}

void InitFloatTip() {
  g_FloatTip.Create("0", 200, 22, 0, 0, 0, nullptr);
  g_FloatTip.SetTextColor(RGB(0, 0, 0));
  g_FloatTip.SetBkColor(0x80FFFF);
  g_FloatTip.SetTransparent(FALSE);
  g_FloatTip.SetFont("Fixedsys", 400, 13, 0);
  // Hidden until a name is asked for: shown, its first text would stand in the
  // screen's corner over the board and the square maps.
  g_FloatTip.SetVisible(FALSE);
}

}  // namespace

void SetInterfaceFont() {
  std::u16string face = u"Arial";
  if (GetACP() == 936) face = u"宋体";
  if (GetACP() == 950) face = u"細明體";
  const std::string bytes = plat::Utf16ToAnsi(face);
  std::strncpy(g_szFontName, bytes.c_str(), sizeof g_szFontName - 1);
  g_szFontName[sizeof g_szFontName - 1] = 0;
}

BOOL InitBeginData() {
  SetInterfaceFont();
  C_DXButton::SetSelfSoundVolume(&g_docGame.m_nSoundVolume);
  if (g_DXSound.IsReady()) CreateSharedSounds();
  InitFloatTip();
  return TRUE;
}

void FreeSharedSounds() {
  for (C_DXSoundBuffer** slot : kReleaseOrder) {
    delete *slot;
    *slot = nullptr;
  }
}
