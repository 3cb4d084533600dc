// CDXBmpBox: one picture centred on the screen as a modal box that closes itself
// once its show time has passed, or at once on a key press or a left click.
// DoModal returns 1.
#pragma once

#include "engine/DXBitmap.h"
#include "engine/DXDialog.h"

class CDXBmpBox : public C_DXDialog {
 public:
  CDXBmpBox() = default;
  ~CDXBmpBox() override = default;

  void Update(int* pElapsedMs) override;
  int Draw() override;
  void OnKeyDown(UINT* pKey, UINT* pRepeat, UINT* pFlags) override { EndDialog(1); }
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override { EndDialog(1); }
  // The run starts: the picture shows and the show time starts counting.
  void OnActivate() override;

  // Loads the picture (hidden until the run) and centres the box on the screen
  // with the picture's size; 0 when the box cannot be created.
  virtual BOOL CreateFromFile(int id, C_BaseWnd* notify, int x, int y, const char* file);
  void SetShowTime(unsigned ms) { m_nShowTime = ms; }

  C_DXBitmap& GetPicture() { return m_Picture; }

 protected:
  C_DXBitmap m_Picture;
  unsigned m_nShowTime = 1000;  // the box ends once more than this has passed
  unsigned m_nElapsed = 0;
};
