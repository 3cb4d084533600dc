// The world of the room, shop and walk map tests: the map tests' folder with the
// headless driver, so that maps draw into a back buffer; the pieces of persons that
// a map makes and the player's piece that it borrows are put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/MapTestSupport.h"
#include "data/NpcData.h"
#include "engine/BaseInput.h"
#include "engine/DirtyRect.h"
#include "fixtures/FlicWriter.h"
#include "fixtures/GameTables.h"
#include "map/FSGroup.h"
#include "ui/FloatTip.h"
#include "map/MapCursor.h"
#include "map/MapGeometry.h"
#include "map/RoomMap.h"
#include "map/WalkMap.h"
#include "support/HeadlessDriver.h"
#include "support/InputDriver.h"

namespace maptest {

inline std::pair<int, int> XY(POINT p) { return {p.x, p.y}; }

class SquareMapWorld : public MapWorld {
 protected:
  void SetUp() override {
    MapWorld::SetUp();
    m_pDriver = std::make_unique<support::HeadlessDriver>();
    g_rcMapClip = RECT{0, 0, 800, 600};
    g_FloatTip.Create("0", 200, 22, 0, 0, 0, nullptr);
    g_FloatTip.SetVisible(FALSE);
    g_nTipSquareId = -1;
    g_nWalkHoverArea = -1;
    g_nWalkStepClock = 0;
    g_nRoomStepClock = 0;
  }
  void TearDown() override {
    g_pRoomMap = nullptr;
    g_pWalkMap = nullptr;
    CFloatSprite& piece = *g_FSGroup.GetAt(0);
    piece.BindItem(nullptr);
    piece.m_nMoveMode = MOVE_STAND;
    piece.m_pCurAnim = nullptr;
    piece.m_nDir = 0;
    g_FSGroup.RemoveNpcs();
    g_apNpcData.clear();
    g_bHandCursor = 0;
    g_nTipSquareId = -1;
    g_nWalkHoverArea = -1;
    g_rcMapClip = g_MapViewRect;
    g_pInput = nullptr;
    m_pInput.reset();
    m_pDevices.reset();
    FreeSpriteData();
    m_pDriver.reset();
    MapWorld::TearDown();
  }
  void UseMouse() {
    m_pDevices = std::make_unique<support::InputDriver>();
    m_pInput = std::make_unique<C_BaseInput>();
    g_pInput = m_pInput.get();
    ASSERT_TRUE(m_pInput->Create(TRUE, TRUE));
  }
  // Moves the mouse and lets the input read it.
  void MouseAt(POINT p) {
    m_pDevices->Move(p.x, p.y);
    m_pDriver->RunFrames(2, 25);
  }
  // A picture of the map folder in one colour (its top-left pixel magenta).
  void WritePicture(const std::string& name, int width, int height, COLORREF colour) const {
    WriteMapFile(name, fixtures::MapPictureBytes({name, width, height, colour}));
  }
  // An animation of one frame in one colour at a game path.
  void WriteAnimation(const std::string& gamePath, int width, int height, COLORREF colour) const {
    fixtures::IndexedAnimation anim;
    anim.width = width;
    anim.height = height;
    anim.palette = {RGB(0, 0, 0), colour};
    anim.frames = {std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 1)};
    anim.frames[0][0] = 0;  // black, the key colour
    std::string host = gamePath;
    for (char& c : host)
      if (c == '\\') c = '/';
    fixtures::WriteHostFile(m_Dir.Host(host), fixtures::Flc(anim));
  }
  bool Logged(const std::string& line) const {
    for (const std::string& l : Log())
      if (l == line) return true;
    return false;
  }
  // Draws a map over the whole back buffer.
  static void DrawMap(C_Map& map) {
    AddDirtyRect(nullptr);
    map.Draw();
  }
  std::uint16_t PixelAt(int x, int y) { return m_pDriver->BackBuffer().Row(y)[x]; }

  std::unique_ptr<support::HeadlessDriver> m_pDriver;
  std::unique_ptr<support::InputDriver> m_pDevices;
  std::unique_ptr<C_BaseInput> m_pInput;
};

}  // namespace maptest
