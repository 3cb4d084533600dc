/*
 * Runs a maze game in which the arrow keys steer one player sprite through corridors holding
 * boxes, stars, monsters and a barred exit. Create draws one of three maps, fills the grid and the
 * cell lists from its layout, loads the pictures, places the sprites and only then shows the modal
 * intro. Update chooses velocities first, moves the sprites next and draws its conclusions after
 * that. Most movement questions go through TryStep, which moves a sprite on trial, tests its feet
 * box and puts it back. EndGame runs the result screen before it closes the game.
 */
#include "games/timed/GameLove.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/KeyCodes.h"
#include "services/BeginData.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "engine/BaseInput.h"
#include "engine/DXSound.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "games/timed/GamePrev.h"
#include "platform/Rand.h"

namespace {

constexpr const char* kLoveFolder = "Data\\event\\SGame\\game_love\\";
constexpr const char* kLoveFrameFolder = "Data\\event\\SGame\\g3\\";
constexpr const char* kLoveCommonFolder = "Data\\event\\SGame\\g\\";
constexpr int kMazeX = 80, kMazeY = 60;
// In pixels. Walls are looked for close by, so that the player can turn as soon as the feet box
// fits the side corridor; girls and exit bars are looked for farther ahead.
constexpr int kWallProbe = 5, kAheadProbe = 16;
constexpr int kExitBarGrowth = 5;
constexpr int kTimeBarX = 144, kTimeBarY = 71, kTimeBarMsPerPixel = 400;
constexpr int kStarsCounterY = 317, kSmallStarsCounterY = 449;
constexpr int kOneDigitX = 103, kDigitsX = 94;
constexpr int kLoveEndRaise = 20;

std::string LovePath(const char* name) { return std::string(kLoveFolder) + name; }

// Rows 4 to 29 of the three layouts, column 0 at the left ('#' blocked).
constexpr int kLoveLayoutFirstRow = 4, kLoveLayoutRows = 26;
// BuildMaze reads kColumns characters of each row without looking for the end of the string, so a
// row must keep its full 40 characters. In all three layouts, row 12 (grid row 16) is the one row
// open at the right edge, and it must stay so to match the exit places below.
constexpr const char* kLoveLayouts[3][kLoveLayoutRows] = {
    {
        "#####...............#####.............##",
        "#####.#########.###.#####.###.#######.##",
        "#####.#########.###.#####.###.#######.##",
        "#####.#########.###.#####.###.#######.##",
        "#####.#########.###.#####.###.#######.##",
        "#####...........###...................##",
        "#########.#####.###.###########.###.####",
        "#########.#####.###.###########.###.####",
        "#########.#####.###.###########.###.####",
        "#########.#####.###.###########.###.####",
        "#####...............#####.......###.####",
        "#####.###.#######.#######.#####.###.####",
        "#####.###.#######.#######.#####.###.....",
        "#####.###.#######.#######.#####.###.####",
        "#####.###.#######.#######.#####.###.####",
        "#####.###.#######...................####",
        "#####.###.#######.#########.#######.####",
        "#####.###.#######.#########.#######.####",
        "#####.###.........#########.#######.####",
        "#####.###.#####.#.#########.#######.####",
        "#####.....#####...............#####.####",
        "#########.#####.#####.#######.#####.####",
        "#########.#####.#####.#######.......####",
        "#########.#####.#####.#######.##########",
        "#########.#####.#####.#######.##########",
        "#########.......#####.........##########",
    },
    {
        "#####.................................##",
        "#####.#######.#######.#######.###.###.##",
        "#####.#######.#######.#######.###.###.##",
        "#####.#######.#######.#######.###.###.##",
        "#####.#######.#######.#######.###.###.##",
        "#####.#######.................###.###.##",
        "#####.#######.#######.#######.###.###.##",
        "#####.........#######.#######.###.###.##",
        "#########.###.#######.#######.###.###.##",
        "#########.###.#######.#####.......###.##",
        "#########.###.#######.#####.#####.###.##",
        "#########.###.#######.#####.#####.###.##",
        "#########.###...............###.........",
        "#########.###.#####.#####.#####.########",
        "#####.....###.#####.#####.#####.########",
        "#####.#######.#####.#####.#####.########",
        "#####.#######.#####.#####.#####.########",
        "#####.#######.......#####.#####.########",
        "#####.#######.#####.#####.#####.########",
        "#####.........#####.#####.#####.########",
        "#############.#####.................####",
        "#############.#####.#######.#######.####",
        "#############.#####.#######.#######.####",
        "#############.#####.#######.#######.####",
        "#############.#####.#######.#######.####",
        "#############.......#######.........####",
    },
    {
        "#####...............................####",
        "#####.###.#########.#######.#######.####",
        "#####.###.#########.#######.#######.####",
        "#####.###.#########.#######.#######.####",
        "#####.###.#########.#######.#######.####",
        "#####.###...............###.........####",
        "#####.###.###.###.#####.###.#######.####",
        "#####.###.###.###.#####.....#######.####",
        "#####.###.###.###.#########.#######.####",
        "#####.###.###.###.#########.#######.####",
        "#####.....###.###.#########.........####",
        "#########.###.###.#########.###.###.####",
        "#########.###...............###.###.....",
        "#########.###.#########.#######.###.####",
        "#########.###.#########.#######.###.####",
        "#########.....#########.#######.###.####",
        "#########.###.#########.#######.###.####",
        "#####.....###.......................####",
        "#####.#######.#####.#####.###.###.######",
        "#####.#######.#####.#####.###.###.######",
        "#####.#######.#####.#####.###.###.######",
        "#####.#######.#####.#####.###.###.######",
        "#####.#######.......#####.###.....######",
        "#####.#######.#####.#####.##############",
        "#####.#######.#####.#####.##############",
        "#####.........#####.......##############",
    },
};

// The places of each map, in pixels.
struct LoveMapPlaces {
  // A place is a left edge and the bottom line of its cell row, so the cell above that line starts
  // at y - kCell. Keep the coordinates on the grid: the occupied points made from them are
  // compared with cell corners for exact equality.
  std::vector<POINT> playerStarts, monsterStarts, items;
};
// The layout is an index from 0 to 2, not the map number from 1 to 3, and is not checked here. The
// tables are built once, and BuildMaze copies them into the game's own lists.
const LoveMapPlaces& LovePlacesOf(int layout) {
  // Player starts, monster starts, the twelve item places.
  static const LoveMapPlaces kPlaces[3] = {
      {{{368, 300}, {336, 428}, {496, 380}},
       {{176, 140}, {688, 140}, {240, 540}, {656, 492}},
       {{240, 140}, {240, 220}, {176, 300}, {240, 428}, {400, 220}, {432, 460},
        {480, 540}, {496, 140}, {560, 220}, {496, 300}, {592, 380}, {560, 492}}},
      {{{352, 412}},
       {{176, 140}, {688, 140}, {304, 540}, {656, 540}},
       {{240, 140}, {304, 140}, {608, 140}, {496, 220}, {256, 252}, {480, 332},
        {592, 332}, {240, 444}, {432, 460}, {576, 540}, {176, 364}, {336, 540}}},
      {{{416, 332}},
       {{176, 140}, {656, 140}, {176, 540}, {624, 492}},
       {{240, 140}, {400, 140}, {528, 140}, {240, 220}, {368, 220}, {528, 220},
        {528, 300}, {240, 380}, {464, 412}, {560, 412}, {304, 492}, {400, 540}}},
  };
  return kPlaces[layout];
}
// Taken by the exit and the cells before it on every map.
constexpr POINT kLoveExitOccupied[] = {{704, 316}, {704, 300}, {704, 332}, {688, 316}, {672, 316}};

// IntersectRect reports only a meeting with an area, so boxes that merely share an edge do not
// meet: one ending at x = 30 and one starting at x = 30 give false.
bool LoveRectsMeet(const RECT& a, const RECT& b) {
  RECT meet{};
  return IntersectRect(&meet, &a, &b) != 0;
}

// Floor division, for cells left of or above the maze.
int LoveFloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// ---------------------------------------------------------------------------
// Hit boxes

bool CGame_Love::DirectionVelocity(int direction, int pixels, LONG* vx, LONG* vy) {
  *vx = *vy = 0;
  // The direction bits are 1 up, 2 down, 4 left and 8 right. One axis at most gets a velocity:
  // sideways goes before up and down, left before right and up before down, so 5 (up and left)
  // gives left. Without any of these bits both velocities stay 0 and the result is false.
  if (direction & (4 | 8))
    *vx = ToFixed((direction & 4) ? -pixels : pixels);
  else if (direction & (1 | 2))
    *vy = ToFixed((direction & 1) ? -pixels : pixels);
  else
    return false;
  return true;
}

// A box of 12 by 12 pixels at the sprite's feet; the rest of the picture may overlap walls. A
// player start of (368, 300) puts the sprite at (368, 236) and the feet at 386 to 398 by 286 to
// 298, which leaves 2 pixels on each side in a 16-pixel cell.
RECT CGame_Love::PlayerFeet(const struct_HSPRITE* s) {
  const int x = FixedToPixel(s->nX), y = FixedToPixel(s->nY);
  return RECT{x + 18, y + 50, x + 30, y + 62};
}

// The same size of box as for the player, but set deeper into a larger picture. The monster start
// (176, 140) puts the sprite at (128, 55) and the feet at 162 to 174 by 126 to 138, inside the
// cell whose corner is (160, 124).
RECT CGame_Love::MonsterFeet(const struct_HSPRITE* s) {
  const int x = FixedToPixel(s->nX), y = FixedToPixel(s->nY);
  return RECT{x + 34, y + 71, x + 46, y + 83};
}

RECT CGame_Love::FeetOf(const struct_HSPRITE* s) { return IsMonster(s->nID) ? MonsterFeet(s) : PlayerFeet(s); }

// ---------------------------------------------------------------------------
// Making and running the game

CGame_Love::CGame_Love() {
  m_nLength = kLength;
  m_aptExit.push_back(kExitCell);
}

CGame_Love::~CGame_Love() = default;

// The arguments are not used. Failing frame art or digit and sign bitmaps end it with 0 before any
// sprite is placed; the results of the later loads are not looked at.
BOOL CGame_Love::Create(int, C_BaseWnd*, int, int) {
  const std::string frame = kLoveFrameFolder;
  if (!LoadFrameArt(frame + "XX5.bmp", frame + "XX1.flc")) return 0;
  if (g_pInput) g_pInput->Poll();
  if (!LoadCommonBitmaps()) return 0;
  m_pHelpVoice = std::make_unique<C_DXSoundBuffer>();
  // The voice is optional: when Init fails, loading is skipped and the game goes on. The volume is
  // given as a pointer into g_docGame.
  if (m_pHelpVoice->Init(0, &g_DXSound, this)) {
    m_pHelpVoice->LoadSound("sound\\Y1nvhelp.wav", 0);
    m_pHelpVoice->SetVolumePtr(&g_docGame.m_nSoundVolume);
  }
  LoadBackground(frame + "XX5.bmp");
  if (C_DXBitmap* background = GetBackground()) background->MoveTo(0, 0, FALSE);
  // One number from 1 to 3 chooses both the field picture and the layout, so the walls seen and
  // the walls tested belong together.
  m_nMap = plat::rand() % 3 + 1;
  char field[128];
  std::snprintf(field, sizeof field, "%s%d%s", "Data\\event\\SGame\\game_love\\di biao", m_nMap, ".bmp");
  m_bmpField.Create(field, kFieldX, kFieldY, FALSE);
  // The order matters: StartPlay takes its places and corridor cells from BuildMaze, and its
  // sprites use the pictures that LoadPictures has loaded.
  BuildMaze(m_nMap);
  LoadPictures();
  StartPlay();

  // DoModal returns only when the intro is over. The two flags below are set after it, so the
  // counters and the switching time bar do not appear during the intro.
  CGamePrev intro;
  intro.Create(0, this, 0, 0);
  intro.SetAnimation("data\\event\\sgame\\game_love\\shuo ming.TGL");
  intro.SetReadyAnimation("Data\\event\\SGame\\game_love\\ready.flk");
  intro.DoModal();

  m_bTimeBarLive = 1;
  m_bShowCounters = 1;
  // The game's own music, over the square's.
  PlayGameSound("Y1wjzl.Wav", g_pGameSound4, 1);
  return 1;
}

// Each picture takes the colour of its top left pixel as its colour key, so that pixel must be
// background. The first file that fails stops the loading and makes Create fail too.
BOOL CGame_Love::LoadCommonBitmaps() {
  const std::pair<C_DibBmp*, std::string> pictures[] = {
      {&m_dibTimeDigits, LovePath("shu zi.bmp")},
      {&m_dibPopupDigits, LovePath("shu zi.bmp")},
      {&g_bmpScorePlus, std::string(kLoveCommonFolder) + "dd_jia.bmp"},
      {&g_bmpScoreMinus, std::string(kLoveCommonFolder) + "dd_jian.bmp"},
  };
  const POINT corner{0, 0};
  for (const auto& [bmp, file] : pictures) {
    if (!bmp->Attach(file.c_str())) return 0;
    bmp->SetColorKeyAt(&corner);
  }
  return 1;
}

void CGame_Love::BuildMaze(int map) {
  // Map 1, like any unexpected number, uses layout 0.
  const int layout = map == 2 ? 1 : map == 3 ? 2 : 0;
  // Everything starts blocked, so grid rows outside the layout's 26 remain walls.
  std::fill(std::begin(m_anGrid), std::end(m_anGrid), 1);
  for (int r = 0; r < kLoveLayoutRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      m_anGrid[c + kColumns * (r + kLoveLayoutFirstRow)] = kLoveLayouts[layout][r][c] == '.' ? 0 : 1;

  const LoveMapPlaces& places = LovePlacesOf(layout);
  m_aptPlayerStarts = places.playerStarts;
  m_aptMonsterStarts = places.monsterStarts;
  m_aptItems = places.items;
  // StartPlay appends to this list, so it is started afresh here with only the exit's cells.
  m_aptOccupied.assign(std::begin(kLoveExitOccupied), std::end(kLoveExitOccupied));

  m_aCells.clear();
  m_aptBlocked.clear();
  m_aptCorridor.clear();
  // Cells are listed column by column, each from top to bottom. The scattering of small stars in
  // StartPlay relies on this order.
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < kRows; ++r) m_aCells.push_back(Posi{kMazeX + kCell * c, kMazeY + kCell * r, c, r});
  // Each cell goes into exactly one of the two lists, by its pixel corner.
  for (const Posi& cell : m_aCells)
    (m_anGrid[cell.nColumn + kColumns * cell.nRow] ? m_aptBlocked : m_aptCorridor).push_back(POINT{cell.x, cell.y});
}

void CGame_Love::LoadPictures() {
  // A negative flags value leaves the play flags as Load left them; only the exit animation uses
  // this.
  const auto flic = [this](C_DXFlic& animation, const std::string& name, int flags) {
    animation.Create(0, this, 0, 0);
    animation.Load(LovePath(name.c_str()).c_str(), FALSE);
    if (flags >= 0) animation.SetPlayFlags(flags);
  };
  const auto tga = [this](C_DXTGA& animation, const char* name) {
    animation.Create(0, this, 0, 0);
    animation.Load(LovePath(name).c_str(), FALSE);
    animation.SetPlayFlags(0);
  };
  // The order is that of the direction bits 1, 2, 4, 8 and must agree with DirectionIndex, which
  // GetAnimation uses to pick from these arrays. Girl 1 going left, for example, loads "XLW4.flk".
  static constexpr char kDigits[4] = {'8', '2', '4', '6'};  // up, down, left, right
  static constexpr const char* kGirls[4] = {"FLW", "XLW", "XWW", "XYW"};
  static constexpr const char* kMonsters[3] = {"aom", "aomm", "aommm"};
  for (int d = 0; d < 4; ++d) {
    const std::string suffix = std::string(1, kDigits[d]) + ".flk";
    for (int g = 0; g < 4; ++g) flic(m_aflicGirl[g][d], kGirls[g] + suffix, IMAGELIST_LOOP);
    for (int m = 0; m < 3; ++m) flic(m_aflicMonster[m][d], kMonsters[m] + suffix, IMAGELIST_LOOP);
    flic(m_aflicWalk[d], "walk" + suffix, IMAGELIST_LOOP);
    flic(m_aflicPowered[d], "p" + suffix, IMAGELIST_LOOP);
  }
  flic(m_flicBox, "box.flk", IMAGELIST_LOOP);
  flic(m_flicSmallStar, "small star.flk", IMAGELIST_LOOP);
  flic(m_flicStar, "star.flk", IMAGELIST_LOOP);
  flic(m_flicBubble, "help.flk", IMAGELIST_LOOP);
  flic(m_flicCaught, "menlose.flk", 0);
  flic(m_flicPowerUp, "xin.flk", 0);
  flic(m_flicExit, "Exit.flk", -1);
  tga(m_tgaOpenBox, "huan.TGL");
  tga(m_tgaReturn, "guang.TGL");
  m_flicTimeBar.Create(0, this, kTimeBarX, kTimeBarY);
  m_flicTimeBar.Load(LovePath("time.flk").c_str(), FALSE);
  m_flicTimeBar.SetPlayFlags(IMAGELIST_LOOP);

  m_bmpShadow.Create(LovePath("shadow.bmp").c_str(), 0, 0, FALSE);
  m_bmpShadow.SetColorKey(0, 0, TRUE);
  m_bmpExitBar2.Create(LovePath("shi.bmp").c_str(), 0, 0, FALSE);
  m_bmpExitBar2.SetColorKey(0, 0, TRUE);
  m_bmpExitBar1.Create(LovePath("bian.bmp").c_str(), 0, 0, FALSE);
  m_bmpTimeBar.Create(LovePath("time1.bmp").c_str(), kTimeBarX, kTimeBarY, FALSE);
}

void CGame_Love::StartPlay() {
  // Adds a still or an animated sprite according to the picture's real type, then sets the fields
  // that the two adding calls do not take.
  const auto add = [this](int id, C_BaseWnd* picture, int x, int y, WORD layer, int delay, int state) {
    struct_HSPRITE* s = nullptr;
    if (auto* still = dynamic_cast<C_DXBitmap*>(picture))
      s = AddBitmapSprite(id, still, x, y);
    else
      s = AddAnimSprite(id, dynamic_cast<C_ImageList*>(picture), x, y);
    s->wLayer = layer;
    s->nDelay = delay;
    s->nState = state;
    return s;
  };
  // Keeps small stars out of the three by three cells standing on a place. For (240, 140) with
  // 16-pixel cells these are x 240, 256, 272 and y 124, 108, 92.
  const auto occupyNine = [this](POINT place) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m_aptOccupied.push_back(POINT{place.x + kCell * i, place.y - kCell - kCell * j});
  };

  // Both time bars lie on the same spot; UpdateTimeBar later lets only one of them be active.
  add(ID_TIME_BAR, &m_bmpTimeBar, kTimeBarX, kTimeBarY, SPRITE_LAYER_NORMAL, -1, 0);
  add(ID_TIME_BAR_LIVE, &m_flicTimeBar, kTimeBarX, kTimeBarY, SPRITE_LAYER_NORMAL, -1, 0);

  // Four boxes at different item places, girl k in the k-th.
  const int places = static_cast<int>(m_aptItems.size());
  // Indices already used. A repeated draw is thrown again until a free one comes up, so a map with
  // items needs at least four places, or the loop would not end.
  std::vector<int> drawn;
  for (int k = 0; k < 4 && places > 0; ++k) {
    int index = plat::rand() % places;
    while (std::find(drawn.begin(), drawn.end(), index) != drawn.end()) index = plat::rand() % places;
    drawn.push_back(index);
    const POINT at = m_aptItems[static_cast<std::size_t>(index)];
    // The girl's number is kept in the high word of the state, with the low word 0: box 3 starts
    // with 0x30000. The bubble carries the same number in its id.
    add(ID_BOX, &m_flicBox, at.x, at.y - 64, SPRITE_LAYER_NORMAL, 1, k << 16);
    add(ID_BUBBLE + k, &m_flicBubble, at.x + 10, at.y - 94, SPRITE_LAYER_TOP, 1, 0);
    occupyNine(at);
  }
  m_nGirls = 4;
  // The places without a box get a star, which makes eight of them with twelve places.
  for (int i = 0; i < places; ++i) {
    if (std::find(drawn.begin(), drawn.end(), i) != drawn.end()) continue;
    const POINT at = m_aptItems[static_cast<std::size_t>(i)];
    add(ID_STAR, &m_flicStar, at.x + 8, at.y - 32, SPRITE_LAYER_NORMAL, 1, 0);
    occupyNine(at);
  }

  if (!m_aptPlayerStarts.empty()) {
    const POINT at = m_aptPlayerStarts[static_cast<std::size_t>(plat::rand() % m_aptPlayerStarts.size())];
    add(ID_PLAYER_SHADOW, &m_bmpShadow, at.x + 1, at.y - 37, SPRITE_LAYER_TOP, -1, kSpriteStateBlended);
    add(ID_PLAYER, &m_aflicWalk[DirectionIndex(4)], at.x, at.y - 64, SPRITE_LAYER_TOP, -1, PLAYER_WALKING);
    m_aptOccupied.push_back(POINT{at.x, at.y - kCell});
  }

  // Two or three monsters with equal chance.
  const int monsters = plat::rand() % 100 >= 50 ? 3 : 2;
  const int starts = static_cast<int>(m_aptMonsterStarts.size());
  std::vector<int> taken;
  // The limit by starts guarantees that a free start is left for every monster. The draw from 0 to
  // 3 reaches only the first four starts, and a smaller list is handled by throwing again.
  for (int k = 0; k < monsters && k < starts; ++k) {
    int index = plat::rand() % 4;
    while (index >= starts || std::find(taken.begin(), taken.end(), index) != taken.end()) index = plat::rand() % 4;
    taken.push_back(index);
    const POINT at = m_aptMonsterStarts[static_cast<std::size_t>(index)];
    add(ID_MONSTER_SHADOW + k, &m_bmpShadow, at.x - 30, at.y - 34, SPRITE_LAYER_TOP, -1, kSpriteStateBlended);
    struct_HSPRITE* monster =
        add(ID_MONSTER + k, &m_aflicMonster[k][DirectionIndex(2)], at.x - 48, at.y - 85, SPRITE_LAYER_TOP, -1, 2);
    m_aptOccupied.push_back(POINT{at.x - kCell, at.y - kCell});
    // The monster's own cell serves as its first flee target, so the entry is valid from the
    // beginning.
    m_aptFlee[k] = CellOf(monster);
  }

  for (const POINT& at : m_aptCorridor) {
    // About one corridor cell in ten is tried, and an occupied one is dropped without a
    // substitute, so the number of small stars differs from game to game.
    const bool chosen = plat::rand() % 10 == 0;
    if (!chosen || std::find_if(m_aptOccupied.begin(), m_aptOccupied.end(),
                                [&](const POINT& p) { return p.x == at.x && p.y == at.y; }) != m_aptOccupied.end())
      continue;
    add(ID_SMALL_STAR, &m_flicSmallStar, at.x + 6, at.y - 10, SPRITE_LAYER_NORMAL, -1, 0);
    // Besides the star's own cell, the one below and the one diagonally below to the right are
    // closed. As cells come column by column, both are still ahead, so no star follows directly
    // beneath another.
    for (POINT p : {at, POINT{at.x, at.y + kCell}, POINT{at.x + kCell, at.y + kCell}}) m_aptOccupied.push_back(p);
  }

  add(ID_EXIT_BAR1, &m_bmpExitBar1, 704, 294, SPRITE_LAYER_NORMAL, -1, 0);
  // Map 2 has only the first bar; TouchesExitBars copes with either one missing.
  if (m_nMap != 2) add(ID_EXIT_BAR2, &m_bmpExitBar2, 672, 300, SPRITE_LAYER_NORMAL, -1, 0);
}

// The cursor is hidden just for the length of the base class's loop and comes back whatever code
// that returns.
int CGame_Love::DoModal() {
  if (g_pInput) g_pInput->ShowMouse(FALSE);
  const int code = CSGameBase::DoModal();
  if (g_pInput) g_pInput->ShowMouse(TRUE);
  return code;
}

// The player's picture depends on the sprite's state, so set the state before asking. Ids other
// than the player, the girls and the monsters give nullptr.
C_ImageList* CGame_Love::GetAnimation(int id, int direction) {
  const int d = DirectionIndex(direction);
  if (id == ID_PLAYER) {
    const struct_HSPRITE* player = FindSprite(ID_PLAYER);
    return player && player->nState == PLAYER_POWERED ? &m_aflicPowered[d] : &m_aflicWalk[d];
  }
  if (id >= ID_GIRL && id < ID_GIRL + 4) return &m_aflicGirl[id - ID_GIRL][d];
  if (IsMonster(id)) return &m_aflicMonster[id - ID_MONSTER][d];
  return nullptr;
}

// ---------------------------------------------------------------------------
// Probes

BOOL CGame_Love::OverlapsBlocked(struct_HSPRITE* sprite) {
  // No sprite counts as blocked, whereas the girl and exit bar tests answer 0 for it.
  if (!sprite) return 1;
  if (m_aptBlocked.empty()) return 0;
  // Floor division matters to the left of and above the maze: x = 75 is 5 pixels before it and
  // gives column -1, where plain division would give 0 and test the wrong cell. Cells outside are
  // then cut off, so a box wholly outside the maze is not blocked.
  const RECT feet = FeetOf(sprite);
  // The cells the box covers (right and bottom exclusive); those inside the maze
  // are tested, as the blocked list holds only those.
  const int c0 = LoveFloorDiv(feet.left - kMazeX, kCell), c1 = LoveFloorDiv(feet.right - 1 - kMazeX, kCell);
  const int r0 = LoveFloorDiv(feet.top - kMazeY, kCell), r1 = LoveFloorDiv(feet.bottom - 1 - kMazeY, kCell);
  for (int c = std::max(c0, 0); c <= std::min(c1, kColumns - 1); ++c)
    for (int r = std::max(r0, 0); r <= std::min(r1, kRows - 1); ++r)
      if (m_anGrid[c + kColumns * r] != 0) return 1;
  return 0;
}

// The test sees the sprite as it would stand after one step with this velocity. Position and
// velocity are restored before returning, so keep the restore on every path. A null sprite goes
// straight to the test, which decides the answer.
BOOL CGame_Love::TryStep(struct_HSPRITE* sprite, LONG vx, LONG vy, Probe test) {
  if (!sprite) return (this->*test)(nullptr);
  SaveSpriteState(sprite);
  sprite->nVX = vx;
  sprite->nVY = vy;
  StepSpriteForward(sprite);
  const BOOL hit = (this->*test)(sprite);
  RestoreSpriteState(sprite);
  return hit;
}

// At the player start (368, 300) of map 1 the feet cover y 286 to 298. Five pixels down they reach
// 303, into the wall row that begins at 300, so down is refused; up leads into an open cell and is
// allowed.
BOOL CGame_Love::HitsWall(struct_HSPRITE* sprite, int direction) {
  LONG vx = 0, vy = 0;
  if (!DirectionVelocity(direction, kWallProbe, &vx, &vy)) return 0;
  return TryStep(sprite, vx, vy, &CGame_Love::OverlapsBlocked);
}

// Girls are measured with the player's feet box. The sprite itself is passed over, so the test
// also works for a girl against the others.
BOOL CGame_Love::FeetMeetGirl(struct_HSPRITE* sprite) {
  if (!sprite) return 0;
  const RECT feet = PlayerFeet(sprite);
  for (int i = 0; i < GetSpriteCount(); ++i) {
    const struct_HSPRITE* other = GetSprite(i);
    if (other == sprite || other->nID < ID_GIRL || other->nID >= ID_GIRL + 4) continue;
    if (LoveRectsMeet(feet, PlayerFeet(other))) return 1;
  }
  return 0;
}

BOOL CGame_Love::TouchesGirl(struct_HSPRITE* sprite, int direction) {
  LONG vx = 0, vy = 0;
  if (!DirectionVelocity(direction, kAheadProbe, &vx, &vy)) return 0;
  return TryStep(sprite, vx, vy, &CGame_Love::FeetMeetGirl);
}

// Without a direction the sprite's current velocity is tried instead of the fixed look-ahead,
// which asks whether its very next step would meet something.
BOOL CGame_Love::ProbeMove(struct_HSPRITE* sprite, int direction, Probe test) {
  LONG vx = 0, vy = 0;
  if (!DirectionVelocity(direction, kAheadProbe, &vx, &vy) && sprite) {
    vx = sprite->nVX;
    vy = sprite->nVY;
  }
  return TryStep(sprite, vx, vy, test);
}

BOOL CGame_Love::TouchesExitBars(struct_HSPRITE* sprite) {
  struct_HSPRITE* bars[] = {FindSprite(ID_EXIT_BAR1), FindSprite(ID_EXIT_BAR2)};
  // With both bars gone nothing holds the player back at the exit.
  if (!bars[0] && !bars[1]) return 0;
  if (!sprite) return 0;
  const RECT feet = FeetOf(sprite);
  for (struct_HSPRITE* bar : bars) {
    if (!bar) continue;
    // A copy, so that growing the box leaves the bar's own bounds as they are.
    RECT box = *GetSpriteBounds(bar);
    InflateRect(&box, kExitBarGrowth, kExitBarGrowth);
    if (LoveRectsMeet(feet, box)) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Frames and steps

void CGame_Love::Update(int* pElapsedMs) {
  // EndGame hides the game while the result screen runs, so updates arriving in that time change
  // nothing.
  if (!m_bVisible) return;
  CSGameBase::Update(pElapsedMs);
  UpdateTimeBar();
  // The base update and the time bar run on every call, the game step below only when a frame is
  // due.
  if (!IsFrameDue(pElapsedMs)) return;
  // Once the player is caught, the chain and the monsters get no new directions, but the rest of
  // the step continues.
  if (!m_bCaught) {
    FollowChain();
    ChaseMonsters();
  }
  // Velocities must be settled before this, and the shadows placed after it, or they would trail
  // their sprites by a step.
  MoveSprites();
  RunStep();
  SortMovers();
  UpdateExit();
  PlaceShadows();
  EndStep();
}

void CGame_Love::ProcessMouse() {
  if (!m_bVisible) return;
  struct_HSPRITE* player = FindSprite(ID_PLAYER);
  // A caught player can neither steer nor leave with Escape, as the whole handler is skipped.
  if (m_bCaught || !player) return;
  // DirectInput key codes for left, right, up and down, with their direction bits.
  static constexpr struct { int key, direction; } kArrows[] = {{203, 4}, {205, 8}, {200, 1}, {208, 2}};
  if (g_pInput) {
    // Each accepted key replaces the velocity set before it, so with left and up both held at an
    // open crossing, up wins. A refused key leaves the player moving as before, and if held it
    // takes effect as soon as the way is free.
    for (const auto& arrow : kArrows) {
      if (!g_pInput->IsKeyDown(arrow.key)) continue;
      const int d = arrow.direction;
      if (HitsWall(player, d) || TouchesGirl(player, d) || ProbeMove(player, d, &CGame_Love::TouchesExitBars)) continue;
      // Already going that way: the animation is not set anew on every frame.
      if (GetDirectionBits(player) & d) continue;
      DirectionVelocity(d, m_nPlayerSpeed, &player->nVX, &player->nVY);
      SetAnimSprite(player, GetAnimation(ID_PLAYER, d), 1, -1, 0, 0, 0, 0, 0, 0);
    }
    if (g_pInput->IsKeyPressed(DIK_ESCAPE)) EndGame(CODE_LOST);
  }
  CDXDialog::ProcessMouse();
}

void CGame_Love::UpdateTimeBar() {
  // One pixel stands for 400 ms of remaining time, rounded down: 100000 ms left give 250 pixels,
  // and the last 399 ms give none.
  const int width = (m_nLength - m_nElapsed) / kTimeBarMsPerPixel;
  const auto cut = [width](C_BaseWnd& picture, int height) {
    const RECT part{0, 0, width, height};
    picture.SetSrcRect(&part, FALSE, FALSE);
  };
  // During the intro and the result screen only the still bar is cut, and the sprites are left
  // alone.
  if (!m_bTimeBarLive) {
    cut(m_bmpTimeBar, m_bmpTimeBar.m_nHeight);
    return;
  }
  struct_HSPRITE* still = FindSprite(ID_TIME_BAR);
  struct_HSPRITE* live = FindSprite(ID_TIME_BAR_LIVE);
  // For a length of 100000 ms the animated bar takes over after 75000. The sprite's active flag
  // and the picture's visibility are switched together.
  const bool lastQuarter = m_nElapsed > m_nLength / 4 * 3;
  if (still) still->bActive = lastQuarter ? 0 : 1;
  if (live) live->bActive = lastQuarter ? 1 : 0;
  m_bmpTimeBar.Show(lastQuarter ? FALSE : TRUE);
  m_flicTimeBar.Show(lastQuarter ? TRUE : FALSE);
  if (lastQuarter)
    cut(m_flicTimeBar, m_flicTimeBar.GetFrameHeight());
  else
    cut(m_bmpTimeBar, m_bmpTimeBar.m_nHeight);
}

int CGame_Love::Draw() {
  // The counters come last so that they lie over the dialog and the game.
  CDXDialog::Draw();
  DrawGame();
  if (m_bShowCounters) DrawCounters();
  return 0;
}

void CGame_Love::DrawCounters() {
  LPDIRECTDRAWSURFACE7 back = g_lpDD ? g_lpDD->GetBackBuffer() : nullptr;
  // The strip holds the ten digits at equal widths; without a back buffer or a loaded strip
  // nothing is drawn.
  const int w = m_dibTimeDigits.GetWidth() / 10;
  if (!back || w <= 0) return;
  for (const auto& [value, y] : {std::pair{m_nStars, kStarsCounterY}, {m_nSmallStars, kSmallStarsCounterY}}) {
    const std::string text = std::to_string(value);
    // A single digit starts farther right, at 103; longer numbers start at 94 whatever their
    // length.
    DrawDigitText(m_dibTimeDigits, false, back, text, text.size() == 1 ? kOneDigitX : kDigitsX, w, y, nullptr);
  }
}

int CGame_Love::EndGame(int code) {
  // The game's music stops and its window is hidden before the result screen opens. That screen is
  // modal, so the base class's EndGame is reached only after the player has finished with it.
  if (g_pGameSound4) g_pGameSound4->Pause();
  Show(FALSE);
  m_bTimeBarLive = 0;
  {
    CLoveGameEnd end;
    end.Create(0, this, 0, 0);
    end.SetResult(code);
    const bool won = code == CODE_WON;
    // Losing still pays a little. With 7 small stars, a win brings 4 badges and 47 charm, a loss 1
    // badge and 17 charm.
    end.AddChange(CEndGame::CHANGE_BADGES, won ? 4 : 1);
    end.AddChange(PARAM_CHARM, m_nSmallStars + (won ? 40 : 10));
    end.DoModal();
  }
  Show(TRUE);
  const int old = CSGameBase::EndGame(code);
  if (g_pGameSound1) g_pGameSound1->Pause();
  return old;
}

// Running out of time counts as a loss, just like Escape.
void CGame_Love::OnCountdownEnd() { EndGame(CODE_LOST); }

// ---------------------------------------------------------------------------
// The result screen

void CLoveGameEnd::NextStep() {
  // Each call goes one step further: the result animation, then the rows of changes, then the
  // close. A result outside the known ones shows no animation but still advances, so the screen
  // cannot get stuck on step 0.
  switch (m_nStep) {
    case 0:
      if (m_nResult >= RESULT_GAMEOVER && m_nResult <= RESULT_WON)
        ShowResultAnimation(LovePath("win.flk"), kLoveEndRaise);
      else if (m_nResult == RESULT_LOST)
        ShowResultAnimation(LovePath("lose.flk"), kLoveEndRaise);
      m_nStep = 1;
      break;
    case 1:
      m_nStep = 2;
      ShowPictureRows(kLoveFolder, "mei li.bmp", LovePath("shu zi1.bmp"));
      break;
    default:
      Finish(1);
      return;
  }
  AddDirtyRect(nullptr);
}
