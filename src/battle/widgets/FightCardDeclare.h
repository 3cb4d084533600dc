// CFight_Carddeclare: the name plates that rise in the middle of the battle field
// when cards are played, one plate per card (or per special play), up to five,
// shown one after another as the attack's playback advances. The battle screen
// clears them, adds the names, then shows the next plate at each step.
//
// The plate picture is one frame store shared by every plate of every battle: it
// is loaded by the first Create and kept for the run (FreeSharedPlate frees it at
// shut-down, before the display goes).
#pragma once

#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"

class CFight_Carddeclare : public C_BaseWnd {
 public:
  static constexpr int kPlates = 5;
  static constexpr const char* kPlatePicture = "Data\\trw\\Fight\\lit_namecard.tgl";
  // A plate rises for kRiseMs, then fades while it drifts on until kShowMs.
  static constexpr int kRiseMs = 500;
  static constexpr int kShowMs = 1500;
  static constexpr int kStartY = 277;
  static constexpr int kPlateX = 323;

  struct Plate {
    C_DXTGA m_tgaPlate;
    C_DXStaticText m_txtName;
    unsigned m_nElapsed = 0;
    BYTE m_bActive = 0;
  };

  CFight_Carddeclare();
  ~CFight_Carddeclare() override;

  // The arguments are not used. Whether the plate picture is loaded.
  BOOL Create(int id, C_BaseWnd* notify, int x, int y) override;
  void Update(int* pElapsedMs) override;
  int Draw() override;

  // A plate for a special play (row 0 to 10: its text) or a card (the card's
  // name at the level bracket of value / 30). A sixth name is ignored.
  void AddName(int row, int value);
  void ShowNext();
  void Restart();
  void Clear();

  int GetCount() const { return m_nCount; }
  int GetLastShown() const { return m_nLastShown; }
  Plate& GetPlate(int i) { return m_aPlate[i]; }

  // The shared plate picture; frees it at the end of the run.
  static CTgaData* SharedPlate();
  static void FreeSharedPlate();

 private:
  void RestartPlate(Plate& plate);
  void PlacePlate(Plate& plate, int y);

  Plate m_aPlate[kPlates];
  int m_nCount = 0;
  int m_nLastShown = -1;
};
