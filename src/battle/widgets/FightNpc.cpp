/*
 * Builds, animates and draws one battle fighter, a card player or a monster, on the left or right
 * of the field. Create comes first: it resets all battle state, then takes sounds, positions,
 * gauges and figures from the data tables and from constants chosen by side and kind of battle.
 * After that SetAction picks the current figure animation, while the value setters store numbers
 * and cut the gauge pictures to match. Update moves time on for the animations, for a gradual HP
 * and SP change and for the filling MV. The drawing passes only read this state. Effect flags
 * steer several of these steps, so a stopped fighter neither animates its figure nor gains MV.
 */
#include "battle/widgets/FightNpc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/DataPath.h"
#include "data/GameDoc.h"
#include "data/TableRecords.h"
#include "data/ZR5Data.h"
#include "engine/DirtyRect.h"

namespace {

constexpr const char* kFightFolder = "Data\\trw\\fight\\";

// Where a fighter stands.
constexpr POINT kRightBase{456, 255};
constexpr POINT kLeftCardBase{98, 255};
constexpr int kShadowY = 420;
constexpr int kFlicY = 255;
// The attack animations' x while attacking.
constexpr int kRightAttackX = 244;
constexpr int kLeftAttackX = 359;
// A knock-back step moves the figure this much.
constexpr int kKnockX = 8, kKnockY = 3;

// A monster on the left stands by its type; types 55 and 56 have rows 19 and 20,
// and a type without a row stands at row 0.
constexpr POINT kMonsterBase[] = {
    {55, 217}, {90, 285}, {82, 263}, {72, 291}, {55, 285}, {90, 248}, {81, 282},
    {70, 281}, {81, 259}, {89, 272}, {49, 214}, {90, 261}, {0, 0},    {-10, 81},
    {38, 215}, {38, 215}, {30, 220}, {95, 260}, {89, 246}, {95, 260}, {81, 246},
};
// Types 0 to 18 index kMonsterBase directly. A plain type added after 18 would land on the rows of
// types 55 and 56, so those rows and the numbers in MonsterRow have to move with it.
constexpr int kLastPlainRow = 18;

int MonsterRow(int type) {
  if (type >= 0 && type <= kLastPlainRow) return type;
  if (type == 55) return 19;
  if (type == 56) return 20;
  return 0;
}

// The monster cries by type.
struct Cries {
  int type;
  const char* attack;
  const char* hurt;
};
// Each type may have one row only, because GetFighterSounds appends the names of every row that
// matches. Type 12 has no row and so stays without cries.
constexpr Cries kCries[] = {
    {0, "yaoguai06", "shoushang06"},    {1, "shoushang03", "shoushang02"}, {2, "shoushang02", "yaoguai05"},
    {3, "yaoguai02", "yaoguai05"},      {4, "shoushang06", "yaoguai05"},   {5, "shoushang04", "shoushang06"},
    {6, "yaoguai03", "yaoguai07"},      {7, "shoushang01", "shoushang07"}, {8, "01guai", "03guai"},
    {9, "shoushang05", "shoushang01"},  {10, "01guai", "yaoguai03"},       {11, "yaoguai06", "shoushang01"},
    {13, "yaoguai06", "shoushang07"},   {14, "yaoguai06", "shoushang07"},  {15, "01guai", "yaoguai07"},
    {16, "yaoguai03", "yaoguai04"},     {17, "shoushang02", "shoushang05"}, {18, "shoushang01", "shoushang05"},
    {55, "shoushang07", "yaoguai06"},   {56, "yaoguai01", "shoushang02"},
};
constexpr const char* kCryFolder = "sound\\fight\\";

struct KeyPixel {
  int type;
  POINT key;
};
constexpr KeyPixel kPortraitKeys[] = {{5, {0, 22}}, {6, {7, 0}}, {7, {25, 0}}, {11, {0, 63}}, {14, {0, 9}}, {17, {10, 0}}};

// A gauge number: position, alignment and whether it shows.
struct NumberPlace {
  POINT at;
  int align;
  bool hidden;
};
// When keyed is false the picture is drawn without a transparent colour and key is ignored.
struct BarPlace {
  const char* file;
  POINT at;
  bool keyed;
  POINT key;
};
// Size and height are read for the left side only. The right label keeps the 76 by 14 box and the
// 12 high font that CreateNumbers gives it, so changing them in a right row has no effect.
struct NamePlace {
  POINT at;
  SIZE size;
  int height;
  COLORREF colour;
};
// Everything of a fighter that stands by its side and the battle's layout.
struct SideLayout {
  // The table below fills these fields by position, so a field added or moved here needs the same
  // change in all four of its entries.
  NumberPlace hp, hpMax;
  POINT hpSlash;
  NumberPlace sp, spMax;
  POINT spSlash;
  bool slashesHidden;
  POINT attach;  // the first slot; the others follow every 65 pixels
  POINT money;
  // Used on the right side only, which is why the left rows hold zeros.
  POINT defence, attack;
  POINT portrait;
  NamePlace name;
  BarPlace hpBar, mvBar, spBar;
};

constexpr COLORREF kYellow = 65535;
constexpr COLORREF kWhite = 16777215;
// COLORREF keeps red in the lowest byte: 16771453 is 0xFFE97D, which is red 125, green 233 and
// blue 255.
constexpr COLORREF kLightBlue = 16771453;
constexpr int kAlignLeft = 0, kAlignRight = 2;
constexpr int kAttachStep = 65;

// [right][final battle]
constexpr SideLayout kLayouts[2][2] = {
    {
        // left, normal
        {{{297, 12}, kAlignLeft, false}, {{334, 12}, kAlignLeft, false}, {328, 11},
         {{286, 28}, kAlignRight, false}, {{323, 28}, kAlignLeft, false}, {317, 27}, false,
         {20, 96}, {93, 79}, {0, 0}, {0, 0}, {10, 10},
         {{93, 52}, {61, 14}, 12, kYellow},
         {"xue-l.bmp", {107, 9}, true, {177, 9}}, {"mvl.bmp", {181, 58}, true, {0, 0}},
         {"SP-L.bmp", {118, 27}, true, {132, 7}}},
        // left, final battle
        {{{296, 9}, kAlignLeft, true}, {{341, 9}, kAlignLeft, true}, {336, 9},
         {{262, 26}, kAlignRight, true}, {{308, 26}, kAlignLeft, true}, {302, 26}, true,
         {20, 96}, {93, 79}, {0, 0}, {0, 0}, {10, 10},
         {{11, 98}, {88, 14}, 15, kLightBlue},
         {"finalbattle\\screen\\laoguaixietiao.bmp", {126, 4}, false, {0, 0}},
         {"finalbattle\\screen\\xulitiao.bmp", {146, 95}, false, {0, 0}},
         {"finalbattle\\screen\\laoguaixietiao2.bmp", {126, 32}, false, {0, 0}}},
    },
    {
        // right, normal
        {{{437, 12}, kAlignRight, false}, {{473, 12}, kAlignLeft, false}, {467, 12},
         {{447, 28}, kAlignRight, false}, {{484, 28}, kAlignLeft, false}, {478, 27}, false,
         {410, 116}, {638, 74}, {532, 527}, {532, 507}, {716, 9},
         {{632, 52}, {76, 14}, 12, kYellow},
         {"xue-r.bmp", {513, 9}, true, {0, 3}}, {"mvr.bmp", {448, 58}, true, {100, 0}},
         {"SP-R.bmp", {550, 27}, true, {0, 3}}},
        // right, final battle
        {{{437, 12}, kAlignRight, false}, {{473, 12}, kAlignLeft, false}, {467, 12},
         {{447, 28}, kAlignRight, false}, {{484, 28}, kAlignLeft, false}, {478, 27}, false,
         {410, 116}, {638, 74}, {469, 529}, {469, 508}, {702, 512},
         {{700, 469}, {76, 14}, 12, kWhite},
         {"finalbattle\\screen\\xietiao.bmp", {3, 457}, false, {0, 0}},
         {"finalbattle\\screen\\xulitiao.bmp", {627, 436}, false, {0, 0}},
         {"finalbattle\\screen\\bv.bmp", {422, 476}, false, {0, 0}}},
    },
};

// Effect players: id, position on the right and on the left.
struct EffectPlace {
  int id;
  POINT right, left;
};
// CreateEffectPlayers makes the first player loop and gives the other two the report flag, so the
// order of the rows matters.
constexpr EffectPlace kEffectPlaces[CFightNpc::kEffectPlayers] = {
    {0, {397, 170}, {144, 170}}, {161, {220, 229}, {334, 229}}, {162, {383, 229}, {182, 229}}};

constexpr int kFightNpcFireBallX = 566, kFightNpcFireBallStep = 40;
// The two digits are the ball, 1 to 5, and its phase, 1 for appearing and 2 for idling: the idle
// picture of the third ball is 32.tgl.
constexpr const char* kFireBallFormat = "Data\\trw\\fight\\Fire_Ball\\%d%d.tgl";

constexpr SIZE kGaugeNumber{29, 10};
constexpr SIZE kMoneyNumber{55, 9};
constexpr SIZE kStatNumber{30, 9};

// The grey of a stopped and tinted figure blinks at this pace.
constexpr int kBlinkMs = 1000;

// Takes two steps: the work record's m_nValue1 is the index of its work type. Negative indexes are
// refused before the cast to an unsigned size, where they would turn into huge numbers. A bad
// index or an empty entry at either step gives null, so callers must test the result.
const CWorkTypeInfor* WorkTypeOf(int work) {
  const auto& works = g_ZR5Data.m_apWork;
  if (work < 0 || static_cast<std::size_t>(work) >= works.size() || !works[static_cast<std::size_t>(work)]) return nullptr;
  const int type = works[static_cast<std::size_t>(work)]->m_nValue1;
  const auto& types = g_ZR5Data.m_apWorkType;
  if (type < 0 || static_cast<std::size_t>(type) >= types.size()) return nullptr;
  return types[static_cast<std::size_t>(type)].get();
}

const CNpcInfor* CharacterOf(int type) {
  const auto& npcs = g_ZR5Data.m_apNpcInfor;
  if (type < 0 || static_cast<std::size_t>(type) >= npcs.size()) return nullptr;
  return npcs[static_cast<std::size_t>(type)].get();
}

// A file name of the tables as a program path; empty names open nothing.
std::string TablePath(const std::string& name) { return name.empty() ? std::string() : MakeDataName("", name); }

std::string FightFile(const char* name) { return std::string(kFightFolder) + name; }

void LoadSound(C_DXSoundBuffer& sound, int id, C_BaseWnd* notify, const std::string& file) {
  if (!g_DXSound.IsReady()) return;
  sound.Init(id, &g_DXSound, notify);
  sound.SetVolumePtr(&g_docGame.m_nSoundVolume);
  // A name ending in a backslash is the bare folder GetFighterSounds returns for a type without
  // cries. The buffer is then initialised but no file is loaded.
  if (!file.empty() && file.back() != '\\') sound.LoadSound(file.c_str(), 0);
}

void PlaceNumber(CBitmapNumber& number, const NumberPlace& place) {
  number.SetAlign(place.align);
  number.MoveTo(place.at.x, place.at.y, FALSE);
  number.Show(!place.hidden);
}

void CreateNumber(CBitmapNumber& number, const char* strip, SIZE size) {
  number.SetSize(size.cx, size.cy);
  number.LoadDigits(FightFile(strip));
}

void LoadBar(C_DXBitmap& bar, const BarPlace& place) {
  bar.Create(FightFile(place.file).c_str(), place.at.x, place.at.y, FALSE);
  if (place.keyed) bar.SetColorKey(place.key.x, place.key.y, TRUE);
}

// Thirty levels make a bracket: 29 gives 0, 30 gives 1, 89 gives 2. Level 90 would give 3, which
// has no picture, and falls back to 0.
int Bracket(int level) {
  const int b = level / 30;
  return b >= 0 && b <= 2 ? b : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Free helpers

void GetFighterSounds(int type, std::string* attack, std::string* hurt) {
  // Both strings start as the folder alone and stay so when no row matches. Type 0 gives
  // sound\fight\yaoguai06.wav as its attack cry. Either output pointer may be null.
  std::string a = kCryFolder, h = kCryFolder;
  for (const Cries& c : kCries) {
    if (c.type != type) continue;
    a += std::string(c.attack) + ".wav";
    h += std::string(c.hurt) + ".wav";
  }
  if (attack) *attack = a;
  if (hurt) *hurt = h;
}

POINT MonsterPortraitKey(int type) {
  for (const KeyPixel& k : kPortraitKeys)
    if (k.type == type) return k.key;
  return POINT{0, 0};
}

std::string FighterPortraitPath(BOOL bPlayer, int type, int bracket) {
  if (bPlayer) {
    // For a card fighter the type is a work index and the bracket plays no part.
    const CWorkTypeInfor* t = WorkTypeOf(type);
    return t ? TablePath(t->m_strHead) : std::string();
  }
  const CNpcInfor* rec = CharacterOf(type);
  if (!rec) return std::string();
  return TablePath(rec->m_astrPicture[bracket >= 0 && bracket <= 2 ? bracket : 0]);
}

// ---------------------------------------------------------------------------
// Construction and creation

CFightNpc::CFightNpc() { Reset(); }

CFightNpc::~CFightNpc() = default;

// The level is left as it is, because Create still needs it for the portrait. The flag array is
// sized from the card effect table as it stands at this moment, so a fighter constructed before
// that table is filled has no flags until the next Reset.
void CFightNpc::Reset() {
  m_nAction = -1;
  m_pCurAnim = &m_aAnim[0];
  m_ptSaved = POINT{0, 0};
  m_nStep = 0;
  m_bFinalBattle = 0;
  m_bHasCards = 0;
  m_bRight = 1;
  m_nHP = m_nHPMax = m_nMVMax = m_nMV = m_nSP = m_nSPMax = 0;
  m_nPending = 0;
  m_nChangeTime = 0;
  m_nChangeElapsed = 0;
  m_bChangeSP = m_bChangeHP = 1;
  m_nMoney = 0;
  m_nFireBalls = 0;
  m_bShowFlic = 0;
  m_bVisible = 1;
  m_nEffectPlayer = -1;
  m_nMVEdge = -1;

  // The card side.
  m_aEffectFlag.assign(g_ZR5Data.m_apCardEffect.size(), EffectFlag{});
  m_nBlinkTime = 0;
  std::fill(std::begin(m_abHand), std::end(m_abHand), 0);
  std::fill(std::begin(m_abNextHand), std::end(m_abNextHand), 0);
  std::fill(std::begin(m_anSelected), std::end(m_anSelected), 0);
  m_nCryType = -1;
  for (AttachSlot& slot : m_aAttach) slot = AttachSlot{};
  std::fill(std::begin(m_anPlayedValue), std::end(m_anPlayedValue), 0);
  // Card index 0 is a real pool entry, so -1 marks a slot with nothing played.
  std::fill(std::begin(m_anPlayedCard), std::end(m_anPlayedCard), -1);
  m_nSelectedCount = 0;
  m_nPlayedCount = 0;
  m_bCanAct = 1;
  m_aiListA.clear();
  m_aiListB.clear();
  // A battle starts with nothing selected, so with no figures of a selection: the
  // last battle's would stand beside an empty hand.
  m_numAttack.SetNumber(0);
  m_numDefence.SetNumber(0);

  m_nID = 0;
  SetAction(4, 0);
}

BOOL CFightNpc::Create(int type, BOOL bRight, BOOL bHasCards, C_BaseWnd* notify, BOOL bFinalBattle) {
  const int level = m_nLevel;
  // Reset puts the side and battle flags back to their defaults, so it has to run before they are
  // set here. The sounds, layout and figures below all depend on those flags.
  Reset();
  m_nID = type;
  m_bRight = bRight ? 1 : 0;
  m_bHasCards = bHasCards ? 1 : 0;
  m_bFinalBattle = bFinalBattle ? 1 : 0;

  CreateSounds(type, notify);
  // LayoutSide and CreateEffectPlayers pass this window on to the cards and players they create,
  // so it must be set before they run.
  m_pNotifyWnd = notify;
  m_bCreated = 1;
  for (CCardBitmap& card : m_aAttachCard) card.Show(FALSE);

  POINT base = kLeftCardBase;
  if (m_bRight) {
    base = kRightBase;
    LoadSound(m_sndClick, 5, this, "Sound\\gydsykp2.wav");
  } else if (!m_bHasCards) {
    base = kMonsterBase[MonsterRow(type)];
  }
  CreateNumbers();

  for (int i = 0; i < kAnims; ++i) {
    // Slots 3 to 8 share the attack id, so a report tells the window that an attack animation sent
    // it but not which one.
    static constexpr int kIds[kAnims] = {FIGHTNPC_ID_STAND,  FIGHTNPC_ID_HURT1,  FIGHTNPC_ID_HURT2, FIGHTNPC_ID_ATTACK,
                                         FIGHTNPC_ID_ATTACK, FIGHTNPC_ID_ATTACK, FIGHTNPC_ID_ATTACK, FIGHTNPC_ID_ATTACK,
                                         FIGHTNPC_ID_ATTACK, FIGHTNPC_ID_LAST};
    C_DXTGA& anim = m_aAnim[i];
    anim.SetID(kIds[i]);
    anim.SetNotifyWnd(notify);
    anim.MoveTo(base.x, base.y, FALSE);
    anim.SetPlayFlags(i == 0 ? IMAGELIST_LOOP : IMAGELIST_REPORT);
  }
  // A provisional place, since neither the shadow nor the figure has been loaded yet. The
  // SetAction call at the end of Create puts a left shadow under the middle of its figure.
  m_tgaShadow.MoveTo(base.x + (m_bRight ? 65 : 72), kShadowY, FALSE);
  m_flcAlternate.SetNotifyWnd(notify);
  m_flcAlternate.MoveTo(base.x, kFlicY, FALSE);
  m_flcAlternate.SetPlayFlags(IMAGELIST_LOOP);
  C_BaseWnd::MoveTo(base.x, base.y, FALSE);

  m_Hand.Init(this);
  m_numMoney.Show(m_bHasCards);
  CreateNumber(m_numMoney, "221-gongjihudun.bmp", kMoneyNumber);

  // Only a monster's record can ask for the large shadow. A card fighter, or a monster without a
  // record, gets the small one.
  const CNpcInfor* rec = m_bHasCards ? nullptr : CharacterOf(type);
  const bool large = rec && rec->m_anBracketValue[0][1] == 1;
  m_tgaShadow.Load(large ? "Data\\trw\\Fight\\Shadow\\shadow_l.tgl" : "Data\\trw\\Fight\\Shadow\\shadow_S.tgl", FALSE);

  LayoutSide();
  LoadFigures(type);
  CreateEffectPlayers();

  // The caller sets the level before Create. It serves to choose a monster's portrait bracket and
  // is cleared right after the portrait is made.
  m_nLevel = level;
  if (m_bHasCards) {
    for (CCardData& card : m_aPool) card.SetCard(0, 0);
    for (int i = 0; i < kHandSlots; ++i) {
      m_Hand.Card(i).Create(0, notify, 0, 0);
      // Each hand slot starts on the pool card of the same index, after the whole pool has been
      // emptied.
      SetHandCard(i, &m_aPool[i]);
    }
    // The left hand is not laid out because it is neither drawn nor open to the mouse.
    if (m_bRight) LayoutHand();
  }
  // Has to follow LayoutSide, since the portrait is created at the position the layout has already
  // given it.
  CreatePortrait(type);
  m_nLevel = 0;
  // The numbers centre over the figure's window.
  const SIZE figure = m_aAnim[0].GetSize();
  SetSize(figure.cx, figure.cy);
  SetAction(4, 0);
  return 1;
}

void CFightNpc::CreateSounds(int type, C_BaseWnd* notify) {
  std::string attack, hurt;
  if (m_bHasCards) {
    // For a card fighter the type is the work index: works up to 30 get the male cries, 31 and
    // above the female ones.
    const bool male = type < 31;
    attack = male ? "sound\\Gwjgjnan.wav" : "sound\\Gwjgjlnv.Wav";
    hurt = male ? "sound\\Gbgjnan.Wav" : "sound\\Gbgjnv.Wav";
  } else {
    GetFighterSounds(type, &attack, &hurt);
  }
  LoadSound(m_sndAttack, 0, notify, attack);
  LoadSound(m_sndHurt, 0, notify, hurt);
}

void CFightNpc::CreateNumbers() {
  for (CBitmapNumber* n : {&m_numHP, &m_numHPMax}) CreateNumber(*n, "221-xie.bmp", kGaugeNumber);
  for (CBitmapNumber* n : {&m_numSP, &m_numSPMax}) CreateNumber(*n, "221-sp.bmp", kGaugeNumber);
  m_bmpHPSlash.Create(FightFile("xiegang.bmp").c_str(), 0, 0, FALSE);
  m_bmpHPSlash.SetColorKey(0, 0, TRUE);
  m_bmpSPSlash.Create(FightFile("xiegang-2.bmp").c_str(), 0, 0, FALSE);
  m_bmpSPSlash.SetColorKey(0, 0, TRUE);
  m_txtName.Create("Name", 76, 14, 0, 0, 0, nullptr);
  m_txtName.SetFont("Arial", 400, 12, 0);
}

void CFightNpc::LayoutSide() {
  const SideLayout& s = kLayouts[m_bRight][m_bFinalBattle];
  PlaceNumber(m_numHP, s.hp);
  PlaceNumber(m_numHPMax, s.hpMax);
  PlaceNumber(m_numSP, s.sp);
  PlaceNumber(m_numSPMax, s.spMax);
  m_bmpHPSlash.MoveTo(s.hpSlash.x, s.hpSlash.y, FALSE);
  m_bmpSPSlash.MoveTo(s.spSlash.x, s.spSlash.y, FALSE);
  m_bmpHPSlash.Show(!s.slashesHidden);
  m_bmpSPSlash.Show(!s.slashesHidden);
  for (int i = 0; i < kAttachSlots; ++i) {
    // The left slots stand at x 20, 85, 150, 215 and 280, the right ones at 410 to 670.
    m_aAttachCard[i].Create(0, m_pNotifyWnd, s.attach.x + kAttachStep * i, s.attach.y);
    m_aAttachCard[i].Show(FALSE);
  }
  m_numMoney.MoveTo(s.money.x, s.money.y, FALSE);
  if (m_bRight) {
    CreateNumber(m_numDefence, "221-gongjihudun.bmp", kStatNumber);
    CreateNumber(m_numAttack, "221-gongjihudun.bmp", kStatNumber);
    m_numDefence.MoveTo(s.defence.x, s.defence.y, FALSE);
    m_numAttack.MoveTo(s.attack.x, s.attack.y, FALSE);
  }
  m_bmpPortrait.MoveTo(s.portrait.x, s.portrait.y, FALSE);
  if (!m_bRight) {
    // The left side's name label has a size of its own.
    m_txtName.Create("Name", s.name.size.cx, s.name.size.cy, 0, 0, 0, nullptr);
    m_txtName.SetFont("Arial", 400, s.name.height, 0);
  }
  m_txtName.MoveTo(s.name.at.x, s.name.at.y, FALSE);
  m_txtName.SetTextColor(s.name.colour);

  LoadBar(m_bmpHPBar, s.hpBar);
  LoadBar(m_bmpMVBar, s.mvBar);
  LoadBar(m_bmpSPBar, s.spBar);
  // The full sizes are kept because every later cut is a share of the whole picture, not of what
  // the last cut left. A picture that did not load gives width 0, and the cutting methods then
  // return while values and numbers go on changing.
  m_szHPBar = FullSize(m_bmpHPBar);
  m_szMVBar = FullSize(m_bmpMVBar);
  m_szSPBar = FullSize(m_bmpSPBar);

  // The left side loads no fire ball pictures, although its count can still be set and still makes
  // it ready.
  if (!m_bRight) return;
  for (int i = 0; i < kFireBalls; ++i) {
    char name[96];
    for (int k = 0; k < 2; ++k) {
      C_DXTGA& ball = m_aFireBall[i][k];
      std::snprintf(name, sizeof name, kFireBallFormat, i + 1, k + 1);
      ball.SetNotifyWnd(this);
      // The balls line up from right to left at x 566, 526, 486, 446 and 406, with both phases of
      // a ball in the same place.
      ball.MoveTo(kFightNpcFireBallX - kFightNpcFireBallStep * i, 0, FALSE);
      ball.Load(name, FALSE);
      if (k == 0) {
        ball.SetID(FIGHTNPC_ID_FIREBALL);
        ball.SetPlayFlags(IMAGELIST_REPORT);
        // Only the appearing phase has the callback. At its last frame OnFireBallFrame starts the
        // idle loop.
        ball.SetFrameCallback(make_function_3param_noreturn<C_ImageList::FrameCallback>(this, &CFightNpc::OnFireBallFrame));
      } else {
        ball.SetPlayFlags(IMAGELIST_LOOP);
      }
    }
  }
}

CFightNpc::BarSize CFightNpc::FullSize(C_DXBitmap& bar) {
  if (!bar.m_bCreated) return BarSize{};
  return BarSize{bar.m_nWidth, bar.m_nHeight};
}

void CFightNpc::LoadFigures(int type) {
  if (m_bHasCards)
    LoadCardFigures(type);
  else
    LoadMonsterFigures(type);
}

void CFightNpc::LoadCardFigures(int work) {
  const CWorkTypeInfor* t = WorkTypeOf(work);
  if (!t) return;
  // Card figures are mirrored on the left, while most monster figures are mirrored on the right.
  const BOOL mirror = !m_bRight;
  auto load = [&](C_DXTGA& anim, const std::string& name, unsigned delay) {
    const std::string path = TablePath(name);
    if (path.empty() || !anim.Load(path.c_str(), mirror)) return false;
    anim.SetFrameDelay(delay);
    return true;
  };
  // The five attacks go to slots 3 to 7, so a played count of 1 to 5 finds its style at slot 2
  // plus the count. They run at a frame delay of 100, against 50 for the stand and hurt figures.
  for (int i = 0; i < 5; ++i) load(m_aAnim[3 + i], t->m_astrNum[i], 100);
  for (int i = 0; i < 3; ++i)
    if (load(m_aAnim[i], t->m_astrZD[i], 50)) m_aAnim[i].Play();
  // The special attack is optional: when it is not loaded, SetAction falls back to the attack of
  // the played count.
  load(m_aAnim[8], t->m_astrZD[3], 100);
}

void CFightNpc::LoadMonsterFigures(int type) {
  const CNpcInfor* rec = CharacterOf(type);
  if (!rec) return;
  constexpr int kBoss = 13;
  // Type 13 is mirrored on the opposite side from the other monsters. Its two extra attacks go to
  // slots 8 and 9, which actions 6 and 7 show.
  const BOOL mirror = type == kBoss ? !m_bRight : m_bRight;
  auto load = [&](C_DXTGA& anim, const std::string& path, BOOL bMirror) {
    if (path.empty() || !anim.Load(path.c_str(), bMirror)) return false;
    anim.SetFrameDelay(100);
    return true;
  };
  if (load(m_aAnim[0], TablePath(rec->m_astrAnim[0][CNpcInfor::ANIM_STAND]), mirror)) m_aAnim[0].Play();
  if (load(m_aAnim[1], TablePath(rec->m_astrAnim[0][CNpcInfor::ANIM_DEFENCE]), mirror)) m_aAnim[1].Play();
  load(m_aAnim[3], TablePath(rec->m_astrAnim[0][CNpcInfor::ANIM_ATTACK1]), mirror);
  if (type == kBoss) {
    load(m_aAnim[8], "Data\\guishou\\Boss\\zd2.tgl", !m_bRight);
    load(m_aAnim[9], "Data\\guishou\\Boss\\zd3.tgl", !m_bRight);
  }
}

void CFightNpc::CreateEffectPlayers() {
  for (int i = 0; i < kEffectPlayers; ++i) {
    const EffectPlace& p = kEffectPlaces[i];
    const POINT at = m_bRight ? p.right : p.left;
    m_aEffectPlayer[i].Create(p.id, m_pNotifyWnd, at.x, at.y);
    m_aEffectPlayer[i].SetFlags(i == 0 ? IMAGELIST_LOOP : IMAGELIST_REPORT);
  }
}

void CFightNpc::CreatePortrait(int type) {
  const std::string path = FighterPortraitPath(m_bHasCards, type, Bracket(m_nLevel));
  const POINT key = m_bHasCards ? POINT{0, 0} : MonsterPortraitKey(type);
  // An empty path or a failed load leaves the portrait without a colour key.
  if (path.empty() || !m_bmpPortrait.Create(path.c_str(), m_bmpPortrait.GetX(), m_bmpPortrait.GetY(), FALSE)) return;
  m_bmpPortrait.SetColorKey(key.x, key.y, TRUE);
}

// ---------------------------------------------------------------------------
// Actions

int CFightNpc::AttackAnimIndex() const {
  if (m_nPlayedCount >= 0 && m_nPlayedCount <= 5) return 2 + m_nPlayedCount;
  return 3;
}

void CFightNpc::SetAction(int action, int arg) {
  if (m_bShowFlic) {
    // Only the shadow follows the animation that stands in for the figure.
    const SIZE shadow = m_tgaShadow.GetSize();
    const SIZE flic = m_flcAlternate.GetSize();
    m_tgaShadow.MoveTo(m_flcAlternate.GetX() + (flic.cx - shadow.cx) / 2, kShadowY, TRUE);
    return;
  }
  const int old = m_nAction;
  if (action < 0 || action > 7) action = 0;
  if (m_pCurAnim) m_pCurAnim->Invalidate();
  m_nAction = action;
  switch (action) {
    case 0:
      // A saved point other than 0,0 means a knock-back has displaced the current animation. It
      // must go back before m_pCurAnim changes, or the stand figure would be moved in its place
      // and the displaced one left where it was.
      if (m_ptSaved.x != 0 || m_ptSaved.y != 0) {
        m_pCurAnim->MoveTo(m_ptSaved.x, m_ptSaved.y, TRUE);
        m_ptSaved = POINT{0, 0};
        m_nStep = 0;
      }
      m_pCurAnim = &m_aAnim[0];
      break;
    case 1:
    case 2:
      // A stopped fighter takes the hit without a hurt animation and keeps its stand figure.
      m_pCurAnim = FlagSet(EFFECT_STOP) ? &m_aAnim[0] : &m_aAnim[action];
      break;
    case 3: {
      if (m_bHasCards) {
        // Argument 61 or a running magic animation picks the special attack in slot 8, provided it
        // was loaded.
        const bool special = (arg == 61 || m_Hand.IsMagicPlaying()) && m_aAnim[8].m_bCreated;
        m_pCurAnim = special ? &m_aAnim[8] : &m_aAnim[AttackAnimIndex()];
      } else {
        m_pCurAnim = &m_aAnim[3];
      }
      // The attacker jumps toward its opponent: a right fighter from 456 to 244, a left one to
      // 359. A left attacker called with a nonzero argument stays at its stand figure's x. Only
      // slots 3 to 7 move, and each keeps its y.
      const int x = m_bRight ? kRightAttackX : (arg != 0 ? m_aAnim[0].GetX() : kLeftAttackX);
      for (int i = 3; i <= 7; ++i) m_aAnim[i].MoveTo(x, m_aAnim[i].GetY(), TRUE);
      break;
    }
    case 4:
      m_pCurAnim = &m_aAnim[0];
      break;
    case 5:
      m_pCurAnim->Pause();
      // KnockbackStep measures every step from this point, and action 0 returns the figure to it.
      m_ptSaved = POINT{m_pCurAnim->GetX(), m_pCurAnim->GetY()};
      m_nStep = 0;
      break;
    case 6:
      m_pCurAnim = &m_aAnim[8];
      break;
    case 7:
      m_pCurAnim = &m_aAnim[9];
      break;
  }
  // Action 5 keeps the paused frame. The others start their animation, with a Stop first only when
  // the action really changes and does not follow a knock-back.
  if (action != 5) {
    if (old != 5 && old != action) m_pCurAnim->Stop();
    m_pCurAnim->Play();
    m_pCurAnim->Invalidate();
  }
  PlaceShadow();
}

void CFightNpc::PlaceShadow() {
  C_DXTGA& anim = *m_pCurAnim;
  // A right shadow keeps a fixed distance from the figure. A left one is centred: under a figure
  // 200 wide, a shadow 80 wide starts 60 pixels in.
  if (m_bRight) {
    m_tgaShadow.MoveTo(anim.GetX() + 65, kShadowY, TRUE);
    return;
  }
  const SIZE shadow = m_tgaShadow.GetSize();
  const SIZE figure = anim.GetSize();
  m_tgaShadow.MoveTo(anim.GetX() + (figure.cx - shadow.cx) / 2, kShadowY, TRUE);
}

void CFightNpc::KnockbackStep() {
  if (m_nAction != 5 || m_bShowFlic) return;
  // The count runs up on the right and down on the left, so each side is pushed away from its
  // opponent, while abs makes both sink. After three steps a right figure saved at 456,255 stands
  // at 480,264 and a left one saved at 98,255 at 74,264. Working from the saved point keeps errors
  // from adding up.
  m_nStep += m_bRight ? 1 : -1;
  m_pCurAnim->MoveTo(m_ptSaved.x + kKnockX * m_nStep, m_ptSaved.y + std::abs(kKnockY * m_nStep), TRUE);
  PlaceShadow();
}

// ---------------------------------------------------------------------------
// The frame

void CFightNpc::Update(int* pElapsedMs, BOOL bFillMV) {
  if (!m_bVisible || !m_bCreated) return;
  // Without an elapsed time the gauges and the blink stand still for this call.
  const int dt = pElapsedMs ? *pElapsedMs : 0;
  if (m_bHasCards) m_Hand.Update(pElapsedMs);
  if (m_bShowFlic) {
    m_flcAlternate.Update(pElapsedMs);
  } else {
    if (FlagSet(EFFECT_STOP) && FlagSet(EFFECT_TINT)) {
      m_nBlinkTime += dt;
      // The loop catches up after a long frame: 2500 ms switches the grey twice and carries 500 ms
      // over to the next call.
      while (m_nBlinkTime > kBlinkMs) {
        m_nBlinkTime -= kBlinkMs;
        if (m_aAnim[0].GetPlayFlags() & kDrawGrey)
          m_aAnim[0].AndFlags(~kDrawGrey);
        else
          m_aAnim[0].OrFlags(kDrawGrey);
      }
    }
    if (!FlagSet(EFFECT_STOP)) m_pCurAnim->Update(pElapsedMs);
    if (m_nEffectPlayer >= 0 && m_nEffectPlayer < kEffectPlayers) m_aEffectPlayer[m_nEffectPlayer].Update(pElapsedMs);
  }
  // Balls beyond the count are not updated and hold their frame.
  for (int i = 0; i < m_nFireBalls && i < kFireBalls; ++i)
    for (C_DXTGA& ball : m_aFireBall[i]) ball.Update(pElapsedMs);

  if (m_nPending != 0) {
    const int time = m_nChangeTime < 1 ? kDefaultChangeMs : m_nChangeTime;
    // The elapsed time is capped at the duration, so the last step applies exactly the whole
    // pending amount, with nothing lost to rounding, before the change is ended.
    m_nChangeElapsed = std::min(m_nChangeElapsed + std::max(dt, 0), time);
    if (m_nPending < 0)
      ApplyLoss();
    else
      ApplyGain();
    if (m_nChangeElapsed >= time) m_nPending = 0;
  }

  if (!FlagSet(EFFECT_STOP) && !FlagSet(EFFECT_NO_MV) && bFillMV && m_nMV < m_nMVMax) {
    // MV gains one point per millisecond, so the default maximum of 6000 fills in six seconds. The
    // stop and no-MV effects hold it, as does a caller that passes no fill.
    m_nMV = std::min(m_nMV + std::max(dt, 0), m_nMVMax);
    UpdateMVBar();
  }
}

namespace {
int ChangePart(int pending, int elapsed, int time) {
  // The product is formed in 64 bits so that a large amount over a long time cannot overflow. A
  // loss of 100 over 3000 ms gives -33 after 1000 ms, as the division cuts toward zero.
  return static_cast<int>(static_cast<long long>(pending) * elapsed / time);
}
}  // namespace

// A loss empties the SP first; with both gauges changing, what the SP cannot take
// comes off the HP.
void CFightNpc::ApplyLoss() {
  const int time = m_nChangeTime < 1 ? kDefaultChangeMs : m_nChangeTime;
  const int part = ChangePart(m_nPending, m_nChangeElapsed, time);
  if (m_bChangeSP) {
    // Every step is worked out from the values at the start, not from the last frame. With 30 SP,
    // 200 HP and a loss of 100, the halfway part is -50: SP would be -20, so it is set to 0 and HP
    // to 180. At the end the HP stands at 130.
    const int sp = m_nSPStart + part;
    if (sp >= 0) {
      SetSP(sp, m_nSPMax);
    } else {
      // A loss beyond the SP leaves it empty, not at its last value.
      SetSP(0, m_nSPMax);
      if (m_bChangeHP) SetHP(m_nHPStart + sp, m_nHPMax);
    }
  } else if (m_bChangeHP) {
    SetHP(m_nHPStart + part, m_nHPMax);
  }
}

// A gain raises each gauge that changes by the whole amount, each stopping at its
// own maximum: what overflows the HP maximum is not passed on to the SP.
void CFightNpc::ApplyGain() {
  const int time = m_nChangeTime < 1 ? kDefaultChangeMs : m_nChangeTime;
  const int part = ChangePart(m_nPending, m_nChangeElapsed, time);
  // With HP 90 of 100 and SP 10 of 50, a gain of 30 to both ends at 100 and 40.
  if (m_bChangeHP) SetHP(m_nHPStart + part, m_nHPMax);
  if (m_bChangeSP && part > 0) SetSP(m_nSPStart + part, m_nSPMax);
}

void CFightNpc::ProcessMouse() {
  C_BaseWnd::ProcessMouse();
  if (ChoosesCards()) m_Hand.ProcessMouse();
}

int CFightNpc::Draw() { return 0; }

void CFightNpc::DrawFighter() {
  if (!m_bVisible) return;
  // The effect is painted first, so the shadow and the figure cover it where they overlap.
  if (m_nEffectPlayer >= 0 && m_nEffectPlayer < kEffectPlayers) m_aEffectPlayer[m_nEffectPlayer].Draw();
  m_tgaShadow.Draw();
  if (m_bShowFlic)
    m_flcAlternate.Draw();
  else
    m_pCurAnim->Draw();
}

void CFightNpc::DrawStatus() {
  // Visibility is not tested here: hiding a fighter removes its figure but leaves its gauges on
  // the screen.
  m_txtName.Draw();
  m_bmpHPBar.Draw();
  m_bmpSPBar.Draw();
  m_numHP.Draw();
  m_numHPMax.Draw();
  m_bmpHPSlash.Draw();
  m_numSP.Draw();
  m_numSPMax.Draw();
  m_bmpSPSlash.Draw();
  if (m_bRight) {
    m_numDefence.Draw();
    m_numAttack.Draw();
    m_numMoney.Draw();
  }
  m_bmpMVBar.Draw();
  // Balls are chosen by their play state, not by the count. The created test leaves out those that
  // have no picture, such as all on the left.
  for (auto& ball : m_aFireBall)
    for (C_DXTGA& anim : ball)
      if (anim.GetPlayState() == IMAGELIST_PLAYING && anim.m_bCreated) anim.Draw();
  for (int i = 0; i < kAttachSlots; ++i)
    if (m_aAttach[i].m_bActive) m_aAttachCard[i].Draw();
  DrawHand();
}

void CFightNpc::DrawHand() {
  if (!ChoosesCards()) return;
  m_Hand.Draw();
  m_Hand.DrawMagic();
}

// ---------------------------------------------------------------------------
// Values

void CFightNpc::SetHP(int value, int max) {
  // The maximum never ends at 0 or below, so CutHPBar can divide by it. SetHP(150, 0) stores 100
  // of 100.
  if (max <= 0) max = 100;
  m_nHPMax = max;
  m_nHP = std::clamp(value, 0, max);
  m_numHP.SetNumber(m_nHP);
  m_numHPMax.SetNumber(m_nHPMax);
  CutHPBar();
}

void CFightNpc::SetSP(int value, int max) {
  if (max <= 0) max = 100;
  m_nSPMax = max;
  m_nSP = std::clamp(value, 0, max);
  m_numSP.SetNumber(m_nSP);
  m_numSPMax.SetNumber(m_nSPMax);
  CutSPBar();
}

namespace {
// The maximum must not be 0. The setters and UpdateMVBar see to that before they call this.
int Share(int value, int w, int max) { return static_cast<int>(static_cast<long long>(value) * w / max); }
}  // namespace

void CFightNpc::CutHPBar() {
  const int w = m_szHPBar.cx, h = m_szHPBar.cy;
  if (w <= 0) return;
  RECT rc{0, 0, Share(m_nHP, w, m_nHPMax), h};
  // The right gauge empties from its left end. Its lost part is rounded down, so the visible part
  // is rounded up: 1 HP of 1000 on a bar 100 wide cuts at 99 and still shows one pixel, where the
  // left side would show none.
  if (m_bRight) rc = RECT{Share(m_nHPMax - m_nHP, w, m_nHPMax), 0, w, h};
  m_bmpHPBar.SetSrcRect(&rc, TRUE, FALSE);
}

void CFightNpc::CutSPBar() {
  const int w = m_szSPBar.cx, h = m_szSPBar.cy;
  if (w <= 0) return;
  RECT rc{0, 0, Share(m_nSP, w, m_nSPMax), h};
  // Here the filled part is rounded down on both sides, so a very small SP shows no bar.
  if (m_bRight) rc = RECT{w - Share(m_nSP, w, m_nSPMax), 0, w, h};
  m_bmpSPBar.SetSrcRect(&rc, TRUE, FALSE);
}

void CFightNpc::SetMV(int value) {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. Set the maximum first: while it is still 0, any value is stored as 0.
  m_nMV = std::clamp(value, 0, std::max(m_nMVMax, 0));
  UpdateMVBar();
}

void CFightNpc::SetMVMax(int max) {
  m_nMVMax = max;
  // A maximum of 0 empties the gauge here, and UpdateMVBar then turns that maximum into the
  // default.
  if (m_nMV > max) m_nMV = std::max(max, 0);
  UpdateMVBar();
}

void CFightNpc::UpdateMVBar() {
  if (m_nMVMax == 0) m_nMVMax = kDefaultMVMax;
  const int w = m_szMVBar.cx, h = m_szMVBar.cy;
  // A negative maximum is kept as given and the picture stays as it was.
  if (w <= 0 || m_nMVMax < 0) return;
  const int filled = std::max(Share(std::clamp(m_nMV, 0, m_nMVMax), w, m_nMVMax), 1);
  int edge;
  if (m_bRight) {
    edge = std::max(w - filled, 0);
    // The edge moves in steps of four pixels, up on the right and down on the left, so the bar
    // never shows more than is filled. On a bar 150 wide with half the MV, 75 pixels are filled:
    // the right edge goes from 75 to 76 and the left one from 75 to 72.
    if (edge % 4 != 0) edge += 4 - edge % 4;
    edge = std::min(edge, w);
  } else {
    edge = filled - filled % 4;
  }
  // MV changes nearly every frame, so the picture is touched only when the edge has moved. Reset
  // sets the edge to -1, which no cut can give, so the first cut after Create always goes through.
  if (edge == m_nMVEdge) return;
  m_nMVEdge = edge;
  const SideLayout& s = kLayouts[m_bRight][m_bFinalBattle];
  if (m_bRight) {
    const RECT rc{edge, 0, w, h};
    m_bmpMVBar.SetSrcRect(&rc, TRUE, TRUE);
    // The cut picture is moved by the same amount, which keeps its right end in place while the
    // left end shrinks toward it.
    m_bmpMVBar.MoveTo(s.mvBar.at.x + edge, s.mvBar.at.y, TRUE);
  } else {
    const RECT rc{0, 0, edge, h};
    m_bmpMVBar.SetSrcRect(&rc, TRUE, TRUE);
  }
}

void CFightNpc::StartValueChange(int amount, int ms, BOOL bSP, BOOL bHP) {
  m_nPending += amount;
  m_nChangeTime = ms < 1 ? kDefaultChangeMs : ms;
  m_nChangeElapsed = 0;
  // The current values become the base from which the change is measured. The next Update that is
  // not skipped carries out its first step.
  m_nSPStart = m_nSP;
  m_nHPStart = m_nHP;
  m_bChangeSP = bSP ? 1 : 0;
  m_bChangeHP = bHP ? 1 : 0;
}

void CFightNpc::AddMoney(int amount) {
  // Money stops at 0: taking 80 from 50 leaves 0 and the missing 30 is forgotten, so a caller who
  // cares must compare first.
  m_nMoney = std::max(m_nMoney + amount, 0);
  m_numMoney.SetNumber(m_nMoney);
}

// Only the count is stored. No ball's animation is started here.
void CFightNpc::SetFireBalls(int count) { m_nFireBalls = std::clamp(count, 0, kFireBalls); }

// A single fire ball is enough to act without a full MV gauge.
BOOL CFightNpc::IsReady() const { return m_nMV >= m_nMVMax || m_nFireBalls > 0; }

void CFightNpc::OnFireBallFrame(C_ImageList*, int offset, int count) {
  // Only the last frame counts. The range test also protects the index below, which would be -1 if
  // the balls were taken away while one was still appearing.
  if (offset != count || m_nFireBalls < 1 || m_nFireBalls > kFireBalls) return;
  // The idle loop started is that of the highest ball in the count, so the count must already
  // include a new ball when its appearing animation ends.
  C_DXTGA& idle = m_aFireBall[m_nFireBalls - 1][1];
  idle.Stop();
  idle.Play();
}
