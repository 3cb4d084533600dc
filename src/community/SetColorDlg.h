// The chat room's message colours: the ten-colour table, the five settings that
// pick from it (notice, own text, other text, own segment, other segment), the
// file "ColorSet" that keeps them between runs, the colour settings dialog
// CSetColorDlg with its five swatches and the nine-colour plate CColorPlate that a
// swatch opens.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXButton.h"
#include "engine/DXDialog.h"

class CChatRoom;

constexpr int kChatColorCount = 10;
constexpr int kChatColorSettings = 5;
using ChatColorSettings = std::array<int, kChatColorSettings>;

// Table number -> COLORREF (red in the low byte).
extern const std::array<COLORREF, kChatColorCount> g_aChatColors;
// What a missing "ColorSet" gives: black notices, own text red, other text
// maroon, own segment magenta, other segment orange.
inline constexpr ChatColorSettings kDefaultChatColors = {9, 1, 7, 6, 2};
inline constexpr const char* kColorSetFile = "ColorSet";
inline constexpr std::size_t kColorSetSize = 20;

// Reads the five settings of a "ColorSet" over `bytes`: a setting the file does
// not hold whole, or one outside the table, takes its default. False when any did.
bool ReadColorSet(const std::uint8_t* bytes, std::size_t size, ChatColorSettings& out);
// The file's bytes with the settings in its first 20 (what follows is kept).
std::vector<std::uint8_t> WriteColorSet(const ChatColorSettings& settings, std::vector<std::uint8_t> existing = {});

// Loads the icon of a table number (1 to 9) into the bitmap; other numbers leave it.
void LoadColorIcon(C_DXBitmap& bitmap, int number);

// The palette of nine colours: a mouse-up on a cell ends it with the cell's number,
// outside the picture with 0; between cells nothing happens.
class CColorPlate : public C_DXDialog {
 public:
  ~CColorPlate() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  virtual int Init(C_BaseWnd* notify, int x, int y);
  const std::vector<RECT>& GetCells() const { return m_aCells; }
  const C_DXBitmap& GetPicture() const { return m_Back; }

 private:
  C_DXBitmap m_Back;
  std::vector<RECT> m_aCells;
};

class CSetColorDlg : public C_DXDialog {
 public:
  enum : int { IDC_OK = 2631, IDC_BACK = 2632 };
  ~CSetColorDlg() override;
  void OnLButtonUp(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override;
  virtual int Init(CChatRoom* room, int x, int y);

  void SetColors(int s1, int s2, int s3, int s4, int s5);
  // Runs the plate beside a swatch: the number chosen, or 0.
  int PickColor(int swatch, int x, int y);
  const ChatColorSettings& GetSettings() const { return m_aSettings; }
  C_DXBitmap& Swatch(int k) { return m_aSwatches[static_cast<std::size_t>(k)]; }
  C_DXButton& OkButton() { return m_btnOk; }
  C_DXButton& BackButton() { return m_btnBack; }

 private:
  C_DXBitmap m_Back;
  std::array<C_DXBitmap, kChatColorSettings> m_aSwatches;
  C_DXButton m_btnOk, m_btnBack;
  ChatColorSettings m_aSettings{};
  CChatRoom* m_pRoom = nullptr;
};
