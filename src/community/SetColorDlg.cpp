/*
 * Lets the player choose the chat room's five message colours and turns those choices to and from
 * the bytes of their settings file. CSetColorDlg shows one swatch per setting; a mouse-up on a
 * swatch runs a CColorPlate modally, and a number from 1 to 9 coming back changes both the swatch
 * icon and the stored setting. Nothing reaches the room until OK, when OnCommand passes all five
 * numbers to ApplyColors. Init must run before SetColors, because reloading an icon reuses the
 * position the swatch was given there. SetColors must run before the user can press OK, because
 * the settings start as zeros.
 */
#include "community/SetColorDlg.h"

#include "community/ChatRoom.h"

namespace {

// Indexed by table number, in step with g_aChatColors. Entry 0 has no icon, which is why
// LoadColorIcon turns number 0 away before indexing.
constexpr const char* kColorIconFiles[kChatColorCount] = {
    nullptr,
    "netd\\net\\single\\liaotian\\icon-hong.bmp",
    "netd\\net\\single\\liaotian\\icon-jiu.bmp",
    "netd\\net\\single\\liaotian\\icon-liu.bmp",
    "netd\\net\\single\\liaotian\\icon-huang.bmp",
    "netd\\net\\single\\liaotian\\icon-lan.bmp",
    "netd\\net\\single\\liaotian\\icon-zi.bmp",
    "netd\\net\\single\\liaotian\\icon-zhong.bmp",
    "netd\\net\\single\\liaotian\\icon-hui.bmp",
    "netd\\net\\single\\liaotian\\icon-hei.bmp",
};

// Swatch k's place in the dialog, from the dialog's position.
constexpr POINT kSwatchOffsets[kChatColorSettings] = {{78, 34}, {200, 34}, {78, 64}, {200, 64}, {78, 94}};

}  // namespace

// The order is part of the saved format, since settings are stored as indices into this table. The
// low byte is red, so 0x4080FF is red 255, green 128, blue 64.
const std::array<COLORREF, kChatColorCount> g_aChatColors = {0xFFFFFF, 0x0000FF, 0x4080FF, 0x00FF00, 0x00FFFF,
                                                             0xFF0000, 0xFF00FF, 0x000080, 0x808080, 0x000000};

// Every element of `out` is filled whatever the input, so the caller can use it even after false.
// With size 10, settings 0 and 1 are read from bytes 0 to 7, while setting 2 would need bytes 8 to
// 11 and takes its default, as do 3 and 4.
bool ReadColorSet(const std::uint8_t* bytes, std::size_t size, ChatColorSettings& out) {
  bool whole = true;
  for (int k = 0; k < kChatColorSettings; ++k) {
    const std::size_t at = static_cast<std::size_t>(k) * 4;
    // The default goes in first, so both `continue` paths below leave a usable number behind.
    out[static_cast<std::size_t>(k)] = kDefaultChatColors[static_cast<std::size_t>(k)];
    if (bytes == nullptr || at + 4 > size) {
      whole = false;
      continue;
    }
    // The number is stored low byte first. The top byte is widened to unsigned before its shift
    // because a value of 128 or more would run into the sign bit of an int. Four bytes of FF come
    // out as -1, which the range check rejects.
    const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[at]) | bytes[at + 1] << 8 |
                                                 bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    if (value < 0 || value >= kChatColorCount) {
      whole = false;
      continue;
    }
    out[static_cast<std::size_t>(k)] = value;
  }
  return whole;
}

std::vector<std::uint8_t> WriteColorSet(const ChatColorSettings& settings, std::vector<std::uint8_t> existing) {
  // The buffer is only ever grown: a shorter or empty one is padded to 20 bytes, and a longer one
  // keeps its tail.
  if (existing.size() < kColorSetSize) existing.resize(kColorSetSize);
  for (int k = 0; k < kChatColorSettings; ++k) {
    const auto v = static_cast<std::uint32_t>(settings[static_cast<std::size_t>(k)]);
    // Low byte first, matching ReadColorSet: setting 7 becomes 07 00 00 00.
    for (int b = 0; b < 4; ++b) existing[static_cast<std::size_t>(k * 4 + b)] = static_cast<std::uint8_t>(v >> (8 * b));
  }
  return existing;
}

void LoadColorIcon(C_DXBitmap& bitmap, int number) {
  if (number < 1 || number > 9) return;
  // The bitmap's own position is passed back in, so the new icon appears where the old one was.
  bitmap.Create(kColorIconFiles[number], bitmap.GetX(), bitmap.GetY(), TRUE);
}

// ---------------------------------------------------------------------------
// The plate

CColorPlate::~CColorPlate() = default;

int CColorPlate::Init(C_BaseWnd* notify, int x, int y) {
  SetNotifyWnd(notify);
  m_Back.Create("netd\\net\\single\\liaotian\\icon-sepan.bmp", x, y, FALSE);
  AddChild(&m_Back, FALSE);
  m_aCells.clear();
  // Cells are 10 by 20 pixels, spaced 17 across and 23 down, and stored row by row so that index +
  // 1 is the colour number. Row 1, column 2 is index 5, colour 6, spanning x + 37 to x + 47 and y
  // + 27 to y + 47. They are fixed at Init's x and y and would not follow a picture moved later.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      m_aCells.push_back(RECT{x + 3 + 17 * c, y + 4 + 23 * r, x + 13 + 17 * c, y + 24 + 23 * r});
  return 1;
}

void CColorPlate::OnLButtonUp(UINT*, POINT* pPoint) {
  const RECT picture{m_Back.GetX(), m_Back.GetY(), m_Back.GetX() + m_Back.m_nWidth, m_Back.GetY() + m_Back.m_nHeight};
  // PtInRect leaves out the right and bottom edges, so a point exactly on them counts as outside
  // and ends the plate with 0.
  if (!PtInRect(&picture, *pPoint)) {
    EndDialog(0);
    return;
  }
  for (std::size_t i = 0; i < m_aCells.size(); ++i) {
    if (PtInRect(&m_aCells[i], *pPoint)) {
      EndDialog(static_cast<int>(i) + 1);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// The dialog

CSetColorDlg::~CSetColorDlg() = default;

// All swatches start with the same icon as a placeholder; SetColors gives them their real ones.
// The room is kept as the receiver of the result as well as being the notify window.
int CSetColorDlg::Init(CChatRoom* room, int x, int y) {
  m_pRoom = room;
  SetNotifyWnd(room);
  m_Back.Create("netd\\net\\single\\liaotian\\di-yanse.bmp", x, y, FALSE);
  AddChild(&m_Back, FALSE);
  for (int k = 0; k < kChatColorSettings; ++k) {
    C_DXBitmap& swatch = m_aSwatches[static_cast<std::size_t>(k)];
    swatch.Create("netd\\net\\single\\liaotian\\icon-hei.bmp", x + kSwatchOffsets[k].x, y + kSwatchOffsets[k].y, FALSE);
    AddChild(&swatch, FALSE);
  }
  m_btnOk.CreateButton(IDC_OK, this, x + 92, y + 104, "netd\\net\\single\\liaotian\\icon-quedin.bmp", FALSE);
  m_btnBack.CreateButton(IDC_BACK, this, x + 155, y + 104, "netd\\net\\single\\liaotian\\icon-fanhui.bmp", FALSE);
  AddChild(&m_btnOk, FALSE);
  AddChild(&m_btnBack, FALSE);
  return 1;
}

void CSetColorDlg::SetColors(int s1, int s2, int s3, int s4, int s5) {
  m_aSettings = {s1, s2, s3, s4, s5};
  for (int k = 0; k < kChatColorSettings; ++k)
    LoadColorIcon(m_aSwatches[static_cast<std::size_t>(k)], m_aSettings[static_cast<std::size_t>(k)]);
}

// The base class handles the mouse-up first, then the swatches are tested. The plate opens at the
// swatch's right edge, 74 pixels above its bottom. A result of 0 leaves both icon and setting as
// they were, and the loop ends at the first swatch hit.
void CSetColorDlg::OnLButtonUp(UINT* pFlags, POINT* pPoint) {
  C_DXDialog::OnLButtonUp(pFlags, pPoint);
  for (int k = 0; k < kChatColorSettings; ++k) {
    C_DXBitmap& swatch = m_aSwatches[static_cast<std::size_t>(k)];
    const RECT r{swatch.GetX(), swatch.GetY(), swatch.GetX() + swatch.m_nWidth, swatch.GetY() + swatch.m_nHeight};
    if (!PtInRect(&r, *pPoint)) continue;
    const int chosen = PickColor(k, r.right, r.bottom - 74);
    if (chosen >= 1 && chosen <= 9) {
      LoadColorIcon(swatch, chosen);
      m_aSettings[static_cast<std::size_t>(k)] = chosen;
    }
    return;
  }
}

// The plate is a local object, which works because DoModal does not return until the choice is
// made. The swatch number plays no part in the result.
int CSetColorDlg::PickColor(int, int x, int y) {
  CColorPlate plate;
  plate.Init(this, x, y);
  return plate.DoModal();
}

// Any command closes the dialog with its id as the result, but the settings are handed over for OK
// alone, and before the dialog ends.
void CSetColorDlg::OnCommand(WPARAM* pW, LPARAM*) {
  const int id = LOWORD(*pW);
  if (id == IDC_OK && m_pRoom)
    m_pRoom->ApplyColors(m_aSettings[0], m_aSettings[1], m_aSettings[2], m_aSettings[3], m_aSettings[4]);
  EndDialog(id);
}
