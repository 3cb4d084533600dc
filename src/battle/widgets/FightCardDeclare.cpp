/*
 * Queues name plates for one attack and animates those already shown. AddName fills the plates in
 * order, ShowNext moves m_nLastShown one plate on, and Update and Draw walk from plate 0 up to
 * that index, passing over plates whose time is up. Create attaches every plate to one shared
 * picture, which this class neither copies per battle nor frees in its destructor.
 */
#include "battle/widgets/FightCardDeclare.h"

#include <algorithm>
#include <memory>

#include "data/LanguageText.h"
#include "data/TableRecords.h"
#include "data/ZR5Data.h"
#include "engine/PixelFormat.h"

namespace {

// The texts of the special plays are strings 683 to 693.
constexpr UINT kSpecialText = 683;
constexpr int kSpecialRows = 11;
constexpr int kNameDX = 7;
constexpr int kRiseEndY = 127;
constexpr COLORREF kNameColour = 4378879;  // red 255, green 208, blue 66

// A function-local static is built at the first call, so it does not depend on the construction
// order of global objects.
std::unique_ptr<CTgaData>& PlateStore() {
  static std::unique_ptr<CTgaData> store;
  return store;
}

std::string CardName(int card, int value) {
  const auto& cards = g_ZR5Data.m_apCardInfor;
  if (card < 0 || static_cast<std::size_t>(card) >= cards.size() || !cards[static_cast<std::size_t>(card)]) return {};
  const CCardInfor& rec = *cards[static_cast<std::size_t>(card)];
  // A value of 45 gives 1, the second name. A value of 90 gives 3, which is out of range and falls
  // back to the first name, as an empty name does.
  const int b = value / 30;
  const std::string& name = rec.m_astrName[b >= 0 && b <= 2 ? b : 0];
  return name.empty() ? rec.m_astrName[0] : name;
}

}  // namespace

CTgaData* CFight_Carddeclare::SharedPlate() { return PlateStore().get(); }

void CFight_Carddeclare::FreeSharedPlate() { PlateStore().reset(); }

CFight_Carddeclare::CFight_Carddeclare() = default;
CFight_Carddeclare::~CFight_Carddeclare() = default;

BOOL CFight_Carddeclare::Create(int, C_BaseWnd*, int, int) {
  std::unique_ptr<CTgaData>& store = PlateStore();
  // A store whose load failed is replaced and tried again by the next Create; a loaded one is
  // kept.
  if (!store || !store->IsLoaded()) {
    store = std::make_unique<CTgaData>();
    store->LoadFile(kPlatePicture, g_EnvironmentData.m_b565);
  }
  const BOOL loaded = store->IsLoaded();
  for (Plate& plate : m_aPlate) {
    if (loaded) plate.m_tgaPlate.AttachData(store.get(), FALSE);
    plate.m_txtName.Create("CardName", 140, 32, 0, 0, 0, nullptr);
    plate.m_txtName.SetTextColor(kNameColour);
    plate.m_txtName.SetFont("Arial", 700, 25, 0);
  }
  return loaded;
}

void CFight_Carddeclare::AddName(int row, int value) {
  if (m_nCount >= kPlates) return;
  // Rows 0 to 10 always mean special plays, so row 4 reads string 687; other rows are looked up as
  // card numbers.
  const std::string name = row >= 0 && row < kSpecialRows ? LoadResString(kSpecialText + static_cast<UINT>(row))
                                                          : CardName(row, value);
  Plate& plate = m_aPlate[m_nCount];
  plate.m_txtName.SetText(name.c_str());
  plate.m_bActive = 1;
  plate.m_nElapsed = 0;
  PlacePlate(plate, kStartY);
  ++m_nCount;
}

void CFight_Carddeclare::PlacePlate(Plate& plate, int y) {
  plate.m_tgaPlate.MoveTo(kPlateX, y, TRUE);
  plate.m_txtName.MoveTo(kPlateX + kNameDX, y + kNameDX, TRUE);
}

void CFight_Carddeclare::RestartPlate(Plate& plate) {
  plate.m_bActive = 1;
  plate.m_nElapsed = 0;
  PlacePlate(plate, kStartY);
  plate.m_tgaPlate.SetPlayFlags(0);
}

void CFight_Carddeclare::ShowNext() {
  if (m_nLastShown >= kPlates - 1 || m_nCount <= 0) return;
  ++m_nLastShown;
  RestartPlate(m_aPlate[m_nLastShown]);
}

void CFight_Carddeclare::Restart() {
  // With -1 no plate is updated or drawn, yet the names stay, so ShowNext can replay them from the
  // first.
  m_nLastShown = -1;
  for (int i = 0; i < m_nCount; ++i) RestartPlate(m_aPlate[i]);
}

void CFight_Carddeclare::Clear() {
  m_nCount = 0;
  m_nLastShown = -1;
}

// A plate rises from y 277 to 127, slowing down, in its first 500 ms, then fades
// out while it drifts on upward; it goes at 1500 ms.
void CFight_Carddeclare::Update(int* pElapsedMs) {
  const unsigned dt = pElapsedMs && *pElapsedMs > 0 ? static_cast<unsigned>(*pElapsedMs) : 0u;
  for (int i = 0; i <= m_nLastShown && i < kPlates; ++i) {
    Plate& plate = m_aPlate[i];
    if (!plate.m_bActive) continue;
    // Tested before time is added: a plate clamped to 1500 ms is still drawn once at its last
    // position and goes at the next update.
    if (plate.m_nElapsed >= static_cast<unsigned>(kShowMs)) {
      plate.m_bActive = 0;
      plate.m_tgaPlate.Invalidate();
      plate.m_txtName.Invalidate();
      continue;
    }
    plate.m_nElapsed = std::min(plate.m_nElapsed + dt, static_cast<unsigned>(kShowMs));
    const int e = static_cast<int>(plate.m_nElapsed);
    int y;
    if (e < kRiseMs) {
      // At 250 ms this is 37 - 150 + 277 = 164; at 500 ms it is 150 - 300 + 277 = 127, where the
      // drift below takes over without a jump.
      y = 3 * e * e / 5000 - 3 * e / 5 + kStartY;
    } else {
      plate.m_tgaPlate.OrFlags(TGA_DRAW_LEVEL);
      // At 1000 ms the level is 255 - 83 = 172 and y is 127 - 16 = 111. The level ends at 89, so
      // the plate vanishes while still partly visible.
      plate.m_tgaPlate.SetLevel(255 - (e - kRiseMs) / 6);
      y = kRiseEndY - (e - kRiseMs) / 30;
    }
    PlacePlate(plate, y);
  }
}

int CFight_Carddeclare::Draw() {
  for (int i = 0; i <= m_nLastShown && i < kPlates; ++i) {
    Plate& plate = m_aPlate[i];
    if (!plate.m_bActive) continue;
    plate.m_tgaPlate.Draw();
    plate.m_txtName.Draw();
  }
  return 0;
}
