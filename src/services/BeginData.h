// What start-up prepares for every screen (InitBeginData): the interface font's
// face, chosen by the ANSI code page, the shared sound effects and the floating
// tip. The end of the run frees the sounds again. (The pieces' shared look data
// belong to the map; the shell loads them right after this.)
#pragma once

#include "engine/DXFlic.h"
#include "platform/WinTypes.h"

class C_DXSoundBuffer;

// The face every screen that sets a font uses: "宋体" with the code page 936, "細明體"
// with 950 (in the code page's bytes), "Arial" with any other. "Arial" until set.
extern char g_szFontName[32];
void SetInterfaceFont();

// The shared sounds, each bound to the sound-effect volume of the settings (the
// button sounds are C_DXButton::m_pClickSound and m_pHoverSound). Null while the
// sound device is not ready and after the end of the run.
extern C_DXSoundBuffer* g_pSoundYzdjgw;
extern C_DXSoundBuffer* g_pSoundJydkp;
extern C_DXSoundBuffer* g_pSoundJtyyxcs01;
extern C_DXSoundBuffer* g_pSoundTywtptc;
extern C_DXSoundBuffer* g_pSoundMofa;
extern C_DXSoundBuffer* g_pGameSound1;  // the timed games load their own sounds into these four
extern C_DXSoundBuffer* g_pGameSound2;
extern C_DXSoundBuffer* g_pGameSound3;
extern C_DXSoundBuffer* g_pGameSound4;
extern C_DXSoundBuffer* g_pSoundEhsdi;

// The normal mouse cursor, "Data\mouse\mouse001_48.flk" with hot spot (6, 7), which
// start-up loads.
extern C_DXFlic g_MouseCursor;

// The font, the button sounds' volume, the shared sounds (when the sound device is
// ready) and the floating tip. TRUE.
BOOL InitBeginData();
// Deletes the twelve shared sounds in the order of the end of the run.
void FreeSharedSounds();
