/*
 * Plays a boxing match in which reels choose the moves. C_BoxShell::DoModal opens a new
 * C_NewBoxDlg for each bout and counts the codes they return. Inside a bout, OnKeyUp leads from
 * the rules through the toss and choosing to the fight; then the stop message of the player's reel
 * makes WindowProc read both moves and resolve the exchange. The countdown set there brings
 * OnCountdownEnd, which ends the bout or starts the reels again. The picture is kept as sprites
 * found by id, so showing something new mostly means replacing or removing an id.
 */
#include "games/event/NewBoxDlg.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/GameDoc.h"
#include "engine/BaseInput.h"
#include "engine/ImageList.h"
#include "data/Switch.h"
#include "platform/KeyCodes.h"
#include "platform/Rand.h"

namespace {

const std::string kBoxingFolder = "UIData\\zoq\\boxing\\";
const std::string kBoxingNewFolder = "UIData\\zoq\\boxing\\new\\";
constexpr const char* kBoxLamp = "UIData\\zoq\\guess\\light.tgl";
constexpr const char* kBoxLitLamp = "UIData\\zoq\\guess\\victory.tgl";
constexpr const char* kNoClashSound = "sound\\quanji02.wav";
constexpr const char* kClashSound = "sound\\quanji01.wav";
constexpr COLORREF kChangeColour = 0x000080D9;

// By fighter, then by pose. Sweating has no picture here: SetPose shows the normal one with a
// sweat sprite added.
constexpr const char* kPoseNames[2][4] = {{"normal1.TGL", "hit1.TGL", "yun1.TGL", "dao1.TGL"},
                                          {"normal2.TGL", "hit2.TGL", "yun2.TGL", "dao2.TGL"}};
constexpr POINT kFighterAt[2] = {{99, 56}, {401, 56}};
constexpr POINT kSweatAt[2] = {{220, 100}, {550, 100}};
constexpr POINT kBarAt[2] = {{99, 295}, {496, 295}};
// The player's two lamps come first, then the opponent's; LightLamp computes its index from this
// order.
constexpr POINT kLampAt[4] = {{215, 325}, {265, 325}, {510, 325}, {560, 325}};
constexpr POINT kReelAt[2] = {{98, 326}, {628, 326}};
constexpr POINT kChangeLabelAt[2] = {{298, 477}, {298, 507}};
constexpr POINT kWinnerBonusAt[2] = {{109, 66}, {663, 66}};
constexpr POINT kRingAt[2] = {{344, 309}, {412, 309}};
constexpr POINT kEqualsAt{379, 309};

std::string Boxing(const char* name) { return kBoxingFolder + name; }
std::string BoxingNew(const char* name) { return kBoxingNewFolder + name; }

int FighterSprite(int fighter) { return fighter == 0 ? C_NewBoxDlg::ID_PLAYER : C_NewBoxDlg::ID_OPPONENT; }
int SweatSprite(int fighter) { return fighter == 0 ? C_NewBoxDlg::ID_PLAYER_SWEAT : C_NewBoxDlg::ID_OPPONENT_SWEAT; }

void LoadBoxingBitmap(C_DXBitmap& picture, const std::string& file, bool keyed) {
  if (keyed) picture.SetColorKey(0, 0, TRUE);
  picture.Create(file.c_str(), 0, 0, FALSE);
}

}  // namespace

void MakeBoxingSound(C_DXSoundBuffer& sound, C_BaseWnd* screen, const char* file) {
  sound.Init(0, &g_DXSound, screen);
  sound.SetVolume(g_docGame.m_nSoundVolume);
  sound.LoadSound(file, 0);
}

C_NewBoxDlg::C_NewBoxDlg() = default;
C_NewBoxDlg::~C_NewBoxDlg() = default;

BOOL C_NewBoxDlg::Create(int id, C_BaseWnd* notify, int x, int y) {
  CSGameBase::Create(id, notify, x, y);
  m_Stage.Create(1, this, 0, 0);
  for (int f = 0; f < 2; ++f) {
    for (int pose = 0; pose < 4; ++pose) m_aFighter[f][pose].Load(Boxing(kPoseNames[f][pose]).c_str(), FALSE);
    m_aSweat[f].Load(Boxing("water.TGL").c_str(), FALSE);
    m_aBar[f].Create(Boxing("hp.bmp").c_str(), kBarAt[f].x, kBarAt[f].y, FALSE);
    m_aBarBack[f].Create(Boxing("hpbk.BMP").c_str(), kBarAt[f].x, kBarAt[f].y, FALSE);
  }
  for (int m = 0; m < C_TigerMechine::kMoves; ++m) m_aMove[m].Load(BoxingMovePicture(m).c_str(), FALSE);
  m_Lamp.Load(kBoxLamp, FALSE);
  m_LitLamp.Load(kBoxLitLamp, FALSE);
  m_Frame.Load(BoxingNew("neijing.tgl").c_str(), FALSE);
  m_RulesText.Load(BoxingNew("guizei.tgl").c_str(), FALSE);
  LoadBoxingBitmap(m_RulesHand, BoxingNew("hand.bmp"), true);
  LoadBoxingBitmap(m_RulesFist, BoxingNew("quan.bmp"), true);
  m_RulesAttack.Load(BoxingNew("gx2.tgl").c_str(), FALSE);
  m_RulesDefence.Load(BoxingNew("fx2.tgl").c_str(), FALSE);
  m_Versus.Load(BoxingNew("vs.tgl").c_str(), FALSE);
  const char* tossTexts[3] = {"nindedao.tgl", "duishoudedao.tgl", "caiquanwu2jiang.tgl"};
  // Indexed by the toss result, like the texts above. The last two results, a lost toss and a tie,
  // share one picture.
  const char* verdicts[3] = {"win1.tgl", "lose1.tgl", "lose1.tgl"};
  for (int i = 0; i < 3; ++i) {
    m_aTossText[i].Load(BoxingNew(tossTexts[i]).c_str(), FALSE);
    m_aTossVerdict[i].Load(BoxingNew(verdicts[i]).c_str(), FALSE);
  }
  m_aBonus[0].Load(BoxingNew("gx2.tgl").c_str(), FALSE);
  m_aBonus[1].Load(BoxingNew("fx2.tgl").c_str(), FALSE);
  m_Ring.Load(BoxingNew("quan.tgl").c_str(), FALSE);
  m_Equals.Load(BoxingNew("denghao.tgl").c_str(), FALSE);
  LoadBoxingBitmap(m_aHand[0], BoxingNew("hand1.bmp"), false);
  LoadBoxingBitmap(m_aHand[1], BoxingNew("quan1.bmp"), false);
  m_Select.Load(BoxingNew("selectzhao.tgl").c_str(), FALSE);
  m_SpaceKey.Load(BoxingNew("kg.tgl").c_str(), FALSE);
  m_HpFrame.Load(BoxingNew("HP-.tgl").c_str(), FALSE);
  for (int i = 0; i < 3; ++i) {
    // The load flag is off for arrow 0 and on for the others. ResolveExchange shows arrow 1 when
    // the player wins the exchange and arrow 0 when the opponent does.
    m_aArrow[i].Load(BoxingNew("arrow.tgl").c_str(), i > 0);
    m_aArrow[i].SetPlayFlags(IMAGELIST_LOOP);
    m_aArrow[i].Play();
  }
  for (int i = 0; i < 2; ++i) {
    C_DXStaticText& label = m_aChangeLabel[i];
    label.Create("", 100, 40, 0, 0, 0, nullptr);
    label.MoveTo(kChangeLabelAt[i].x, kChangeLabelAt[i].y, FALSE);
    label.SetFont("Arial", 700, 24, 0);
    label.SetTextColor(kChangeColour);
  }
  m_BoutEnd.Load(BoxingNew("ninzhehuihe.tgl").c_str(), FALSE);
  const char* results[3] = {"win.tgl", "lose.tgl", "daping.tgl"};
  for (int i = 0; i < 3; ++i) m_aBoutResult[i].Load(BoxingNew(results[i]).c_str(), FALSE);

  SetPose(FIGHTER_PLAYER, POSE_NORMAL);
  SetPose(FIGHTER_OPPONENT, POSE_NORMAL);
  for (const POINT& at : kLampAt) AddAnimSprite(ID_LAMP, &m_Lamp, at.x, at.y);
  AddAnimSprite(ID_FRAME, &m_Frame, 40, 400);
  AddBitmapSprite(ID_PLAYER_BAR_BACK, &m_aBarBack[0], kBarAt[0].x, kBarAt[0].y);
  AddBitmapSprite(ID_PLAYER_BAR, &m_aBar[0], kBarAt[0].x, kBarAt[0].y);
  AddBitmapSprite(ID_OPPONENT_BAR_BACK, &m_aBarBack[1], kBarAt[1].x, kBarAt[1].y);
  AddBitmapSprite(ID_OPPONENT_BAR, &m_aBar[1], kBarAt[1].x, kBarAt[1].y);
  // Shows the record from earlier bouts. One call a fighter is enough, because the match stops at
  // two and neither count is above 1 when a bout begins.
  LightLamp(FIGHTER_PLAYER, m_nWon);
  LightLamp(FIGHTER_OPPONENT, m_nLost);
  // These ids, 25 to 30, lie in the range of 10 to 50 that RemoveBoutSprites clears.
  PutSprite(25, &m_RulesText, 74, 419);
  PutSprite(26, &m_RulesHand, 269, 455);
  PutSprite(27, &m_RulesFist, 326, 455);
  PutSprite(28, &m_RulesAttack, 522, 424);
  PutSprite(29, &m_RulesDefence, 522, 476);
  PutSprite(30, &m_Versus, 370, 306);
  // The ids come back in the stop message, where WindowProc uses them to tell the reels apart.
  const int reelIds[2] = {kReelPlayer, kReelOpponent};
  for (int i = 0; i < 2; ++i) {
    m_aReel[i].Create(reelIds[i], this, kReelAt[i].x, kReelAt[i].y);
    m_aReel[i].MoveTo(kReelAt[i].x, kReelAt[i].y, FALSE);
  }
  MakeBoxingSound(m_NoClashSound, this, kNoClashSound);
  MakeBoxingSound(m_ClashSound, this, kClashSound);
  m_nLength = kBoutLength;
  return 1;
}

// ---------------------------------------------------------------------------
// Sprites

struct_HSPRITE* C_NewBoxDlg::PutSprite(int id, C_BaseWnd* picture, int x, int y, bool onTop) {
  // Removing first makes this a replacement: calling it again with the same id changes or moves
  // the picture instead of stacking a second one.
  RemoveSpriteById(id);
  struct_HSPRITE* s = nullptr;
  // The picture's real type decides the kind of sprite. It has to be a C_ImageList or a
  // C_DXBitmap, since with another type the second cast would pass on a null pointer.
  if (auto* animation = dynamic_cast<C_ImageList*>(picture))
    s = AddAnimSprite(id, animation, x, y);
  else
    s = AddBitmapSprite(id, dynamic_cast<C_DXBitmap*>(picture), x, y);
  if (onTop) s->wLayer = SPRITE_LAYER_TOP;
  return s;
}

void C_NewBoxDlg::RemoveSpriteById(int id) {
  if (struct_HSPRITE* s = FindSprite(id)) RemoveSprite(s);
}

void C_NewBoxDlg::RemoveBoutSprites() {
  // Goes from the last index down, so a removal does not shift the sprites still to be visited.
  for (int i = GetSpriteCount() - 1; i >= 0; --i) {
    struct_HSPRITE* s = GetSprite(i);
    if (s->nID >= 10 && s->nID <= 50) RemoveSprite(s);
  }
}

void C_NewBoxDlg::SetPose(int fighter, int pose) {
  // Sweating borrows the normal picture. The sweat is a sprite of its own that a later pose does
  // not remove; OnCountdownEnd takes it away before the next exchange.
  C_DXTGA& picture = m_aFighter[fighter][pose == POSE_SWEATING ? POSE_NORMAL : pose];
  PutSprite(FighterSprite(fighter), &picture, kFighterAt[fighter].x, kFighterAt[fighter].y);
  if (pose == POSE_SWEATING)
    PutSprite(SweatSprite(fighter), &m_aSweat[fighter], kSweatAt[fighter].x, kSweatAt[fighter].y);
}

void C_NewBoxDlg::LightLamp(int fighter, int count) {
  if (count < 1) return;
  // Lights just the lamp for the newest count: the opponent's second win gives 2 + 1 = 3, which is
  // ID_LOST_2 at (560, 325). The lamp for the first win is a separate sprite and stays lit.
  const int lamp = (fighter == FIGHTER_PLAYER ? 0 : 2) + (count >= 2 ? 1 : 0);
  const int ids[4] = {ID_WON_1, ID_WON_2, ID_LOST_1, ID_LOST_2};
  PutSprite(ids[lamp], &m_LitLamp, kLampAt[lamp].x, kLampAt[lamp].y);
}

// ---------------------------------------------------------------------------
// The phases

void C_NewBoxDlg::BeginToss() {
  const int mine = plat::rand() % 2;
  const int theirs = plat::rand() % 2;
  // Index 0 is the hand and 1 the fist, and the hand wins. When the draws differ, the player's own
  // value therefore names the winner too: 0 against 1 is the player's toss, 1 against 0 the
  // opponent's. Equal draws, half of all cases, are a tie.
  m_nToss = mine == theirs ? TOSS_TIE : mine;
  PutSprite(ID_PLAYER_HAND, &m_aHand[mine], 342, 308);
  PutSprite(ID_OPPONENT_HAND, &m_aHand[theirs], 410, 308);
  if (m_nToss == TOSS_TIE)
    PutSprite(ID_TOSS_MARK, &m_Equals, kEqualsAt.x, kEqualsAt.y);
  else
    PutSprite(ID_TOSS_MARK, &m_Ring, kRingAt[m_nToss].x, kRingAt[m_nToss].y);
  PutSprite(ID_TOSS_TEXT, &m_aTossText[m_nToss], 74, 419);
  PutSprite(ID_TOSS_VERDICT, &m_aTossVerdict[m_nToss], 319, 473);
  if (m_nToss != TOSS_TIE) {
    m_nBonus = plat::rand() % 2;
    // The reference selects one of four multipliers: the winner's attack for a bonus of 0, the
    // winner's defence for 1. It stays doubled for the rest of the bout, while a tie leaves all
    // four as they were.
    int& multiplier = m_nToss == TOSS_PLAYER ? (m_nBonus == 0 ? m_nPlayerAttack : m_nPlayerDefence)
                                             : (m_nBonus == 0 ? m_nOpponentAttack : m_nOpponentDefence);
    multiplier = 2;
    PutSprite(ID_BONUS, &m_aBonus[m_nBonus], 515, 475);
  }
  for (int id = ID_RULES_FIRST; id <= ID_RULES_LAST; ++id) RemoveSpriteById(id);
}

void C_NewBoxDlg::BeginChoosing() {
  RemoveSpriteById(ID_TOSS_TEXT);
  RemoveSpriteById(ID_TOSS_VERDICT);
  // A tie has no bonus to show, and m_nBonus must be a valid index before it is used. For a winner
  // the bonus moves from the toss panel to that fighter's corner, under a new id, so removing
  // ID_BONUS below does not take it away.
  if (m_nToss != TOSS_TIE && m_nBonus >= 0 && m_aBonus[m_nBonus].m_bCreated)
    PutSprite(ID_WINNER_BONUS, &m_aBonus[m_nBonus], kWinnerBonusAt[m_nToss].x, kWinnerBonusAt[m_nToss].y, true);
  RemoveSpriteById(ID_BONUS);
  PutSprite(ID_SELECT, &m_Select, 74, 419);
  PutSprite(ID_SPACE, &m_SpaceKey, 349, 183, true);
  PutSprite(ID_SPACE_HINT, &m_SpaceKey, 185, 429);
}

void C_NewBoxDlg::StoreMoves(int playerMove, int opponentMove) {
  m_nPlayerMove = playerMove;
  m_nOpponentMove = opponentMove;
  RemoveSpriteById(ID_SPACE_HINT);
  RemoveSpriteById(ID_SELECT);
  // Added once and kept through the exchanges; Draw also takes this sprite as the sign to show the
  // change labels.
  if (!FindSprite(ID_HP_FRAME)) PutSprite(ID_HP_FRAME, &m_HpFrame, 40, 400);
}

void C_NewBoxDlg::ResolveExchange() {
  const int p = m_nPlayerMove, o = m_nOpponentMove;
  // The four moves form a ring, so neighbours differ by 1, or by 3 across the join. Moves 0 and 1
  // clash and 0 wins; 3 and 0 clash and 3 wins; 1 and 3 differ by 2 and, like equal moves, hurt
  // nobody.
  const int d = std::abs(p - o);
  const bool clash = d == 1 || d == 3;
  // Each move beats the next in the cycle: the lower of two neighbours, 3 over 0.
  const bool playerWins = clash && (d == 1 ? p < o : p == 3);
  // Losses are negative, so they can be added to the hit points and shown on the labels as they
  // are. At most one of the two is not zero, so both fighters cannot go down in the same exchange.
  const int playerLoss = clash && !playerWins ? -kRawLoss : 0;
  const int opponentLoss = playerWins ? -kRawLoss : 0;
  // Taken away even without a clash, or the arrow of the last exchange would stay on screen.
  RemoveSpriteById(ID_ARROW);
  if (clash) PutSprite(ID_ARROW, &m_aArrow[playerWins ? 1 : 0], 240, 440, true);
  // The attacker's multiplier raises the loss and the defender's divides it: an opponent's attack
  // of 2 doubles what the player loses, a player's defence of 2 halves it. Multiplying first
  // leaves a single rounding, toward zero. The defence values must never be 0.
  m_nPlayerChange = playerLoss * m_nOpponentAttack / m_nPlayerDefence;
  m_nOpponentChange = opponentLoss * m_nPlayerAttack / m_nOpponentDefence;
  // Hit points stop at 0: the bar of a fighter who is down is empty.
  m_nPlayerHP = std::max(0, m_nPlayerHP + m_nPlayerChange);
  m_nOpponentHP = std::max(0, m_nOpponentHP + m_nOpponentChange);
  // Both still stand: the bout goes on, and the moves and losses are shown. Otherwise the bout's
  // result takes their place.
  if (m_nPlayerHP > 0 && m_nOpponentHP > 0) {
    UpdateBars();
    if (clash) {
      SetPose(playerWins ? FIGHTER_PLAYER : FIGHTER_OPPONENT, POSE_HITTING);
      SetPose(playerWins ? FIGHTER_OPPONENT : FIGHTER_PLAYER, POSE_DAZED);
      m_ClashSound.Play(FALSE, FALSE);
    } else {
      SetPose(FIGHTER_PLAYER, POSE_SWEATING);
      SetPose(FIGHTER_OPPONENT, POSE_SWEATING);
      m_NoClashSound.Play(FALSE, FALSE);
    }
    ShowMoves();
  } else {
    ShowBoutResult(m_nOpponentHP <= 0 ? BOUT_WON : BOUT_LOST);
    SetPose(FIGHTER_PLAYER, m_nPlayerHP > 0 ? POSE_HITTING : POSE_DOWN);
    SetPose(FIGHTER_OPPONENT, m_nOpponentHP > 0 ? POSE_HITTING : POSE_DOWN);
    UpdateBars();
  }
  // Set in both cases, so the final poses also stay up for a while; OnCountdownEnd looks at the
  // hit points again to tell the cases apart.
  SetCountdown(kExchangeWaitMs);
}

void C_NewBoxDlg::ShowMoves() {
  RemoveSpriteById(ID_BOUT_END);
  RemoveSpriteById(ID_BOUT_RESULT);
  if (!FindSprite(ID_HP_FRAME)) PutSprite(ID_HP_FRAME, &m_HpFrame, 40, 400);
  PutSprite(ID_PLAYER_MOVE, &m_aMove[m_nPlayerMove], 130, 440);
  PutSprite(ID_OPPONENT_MOVE, &m_aMove[m_nOpponentMove], 353, 440);
  m_aChangeLabel[0].SetText(std::to_string(m_nPlayerChange).c_str());
  m_aChangeLabel[1].SetText(std::to_string(m_nOpponentChange).c_str());
}

void C_NewBoxDlg::UpdateBars() {
  const int hp[2] = {m_nPlayerHP, m_nOpponentHP};
  for (int i = 0; i < 2; ++i) {
    C_DXBitmap& bar = m_aBar[i];
    const int x = kBarAt[i].x, y = kBarAt[i].y;
    // Hit points count as a percentage of the bar's width: a bar 200 wide at 45 points is filled
    // for 90 pixels, with fractions dropped.
    const int filled = std::max(0, static_cast<int>(bar.m_nWidth * 0.01 * hp[i]));
    // Only the right edge moves, so both bars empty toward their left end.
    const RECT area{x, y, x + filled, y + bar.m_nHeight};
    bar.SetArea(&area);
    bar.Invalidate();
  }
}

void C_NewBoxDlg::ShowBoutResult(int result) {
  // Clears the exchange display. With the frame sprite gone, Draw leaves out the change labels as
  // well.
  for (int id : {ID_HP_FRAME, ID_PLAYER_MOVE, ID_OPPONENT_MOVE, ID_ARROW}) RemoveSpriteById(id);
  if (!FindSprite(ID_BOUT_END)) PutSprite(ID_BOUT_END, &m_BoutEnd, 74, 419);
  // A result that is neither won nor lost takes the third picture.
  const int picture = result == BOUT_WON ? 0 : result == BOUT_LOST ? 1 : 2;
  PutSprite(ID_BOUT_RESULT, &m_aBoutResult[picture], 281, 458, true);
}

void C_NewBoxDlg::OnCountdownEnd() {
  if (m_nPlayerHP > 0 && m_nOpponentHP <= 0) {
    // Counted up before the call so that the new win's lamp is lit. The match itself is scored by
    // C_BoxShell from the code passed to EndGame: 1 for a won bout, 0 for a lost one.
    LightLamp(FIGHTER_PLAYER, ++m_nWon);
    EndGame(1);
  } else if (m_nPlayerHP <= 0 && m_nOpponentHP > 0) {
    LightLamp(FIGHTER_OPPONENT, ++m_nLost);
    EndGame(0);
  } else {
    // The sweat sprites must go by id here, because SetPose replaces only the fighters.
    for (int id : {ID_OPPONENT, ID_PLAYER, ID_PLAYER_SWEAT, ID_OPPONENT_SWEAT}) RemoveSpriteById(id);
    SetPose(FIGHTER_PLAYER, POSE_NORMAL);
    SetPose(FIGHTER_OPPONENT, POSE_NORMAL);
    // Starts the next exchange; hit points and multipliers carry over within the bout.
    for (C_TigerMechine& reel : m_aReel) reel.m_bRunning = 1;
  }
}

// ---------------------------------------------------------------------------
// The frame

BOOL C_NewBoxDlg::WindowProc(UINT* pMsg, WPARAM* pW, LPARAM* pL) {
  if (*pMsg == C_TigerMechine::kStopMessage) {
    const int reel = LOWORD(*pW);
    // The player's reel alone settles the exchange, and both results are read at that moment, so
    // the opponent's reel must have its result ready by then. Its own stop message is only marked
    // as handled below; acting on it too would resolve the exchange twice.
    if (reel == kReelPlayer) {
      int playerMove = 0, opponentMove = 0;
      m_aReel[0].GetResult(&playerMove);
      m_aReel[1].GetResult(&opponentMove);
      StoreMoves(playerMove, opponentMove);
      ResolveExchange();
      return 1;
    }
    if (reel == kReelOpponent) return 1;
  }
  return C_BaseWnd::WindowProc(pMsg, pW, pL);
}

void C_NewBoxDlg::Update(int* pElapsedMs) {
  if (!m_bVisible) return;
  m_Stage.Update(pElapsedMs);
  CSGameBase::Update(pElapsedMs);
  // The stage and the base dialog are updated on every call, but sprites, reels and the end of the
  // step only when a frame is due.
  if (!IsFrameDue(pElapsedMs)) return;
  MoveSprites();
  // The reels are updated and drawn from the choosing phase on, but ProcessMouse passes them input
  // only in the fighting phase, one key release later.
  if (m_nPhase >= PHASE_CHOOSING)
    for (C_TigerMechine& reel : m_aReel) reel.Update(pElapsedMs);
  EndStep();
}

void C_NewBoxDlg::ProcessMouse() {
  if (!m_bVisible) return;
  // Leaving with Escape returns 0, which C_BoxShell counts as a lost bout.
  if (g_pInput && g_pInput->IsKeyPressed(DIK_ESCAPE)) EndGame(0);
  CDXDialog::ProcessMouse();
  if (m_nPhase >= PHASE_FIGHTING)
    for (C_TigerMechine& reel : m_aReel) reel.ProcessMouse();
}

int C_NewBoxDlg::Draw() {
  if (!m_bVisible) return 0;
  m_Stage.Draw();
  CDXDialog::Draw();
  DrawGame();
  if (m_nPhase >= PHASE_CHOOSING)
    for (C_TigerMechine& reel : m_aReel) reel.Draw();
  // The labels are not sprites, so the frame's presence decides whether they are drawn.
  if (FindSprite(ID_HP_FRAME))
    for (C_DXStaticText& label : m_aChangeLabel) label.Draw();
  return 0;
}

void C_NewBoxDlg::OnKeyUp(UINT* pKey, UINT* pRepeat, UINT* pFlags) {
  C_BaseWnd::OnKeyUp(pKey, pRepeat, pFlags);
  // Each key release, whichever the key, advances one phase. The screen is prepared before the
  // phase changes, and in the fighting phase a release changes nothing here.
  switch (m_nPhase) {
    case PHASE_RULES:
      BeginToss();
      m_nPhase = PHASE_TOSS;
      break;
    case PHASE_TOSS:
      BeginChoosing();
      m_nPhase = PHASE_CHOOSING;
      break;
    case PHASE_CHOOSING:
      m_nPhase = PHASE_FIGHTING;
      break;
    default:
      break;
  }
}

int C_NewBoxDlg::DoModal() {
  // The pointer is hidden just for the modal loop and shown again however the bout ends.
  if (g_pInput) g_pInput->ShowMouse(FALSE);
  const int code = CSGameBase::DoModal();
  if (g_pInput) g_pInput->ShowMouse(TRUE);
  return code;
}

int C_NewBoxDlg::EndGame(int code) { return CSGameBase::EndGame(code); }

void C_NewBoxDlg::OnSpriteFinished(int id, struct_HSPRITE* sprite) { CSGameBase::OnSpriteFinished(id, sprite); }

// ---------------------------------------------------------------------------
// The match

C_BoxShell::~C_BoxShell() = default;

int C_BoxShell::DoModal() {
  int won = 0, lost = 0;
  for (int bout = 0; bout < kBouts; ++bout) {
    // A new dialog for every bout, so hit points, toss and bonus start afresh; only the record is
    // handed on.
    C_NewBoxDlg dlg;
    dlg.SetRecord(won, lost);
    dlg.Create(0, this, 0, 0);
    // The shell is hidden while the bout is on screen and comes back before the score is checked.
    Show(FALSE);
    const int code = dlg.DoModal();
    Show(TRUE);
    // Every code but 1 is a loss, so each bout adds to exactly one count.
    if (code == 1)
      ++won;
    else
      ++lost;
    // The match ends as soon as one side has two bouts: a win followed by two losses reaches lost
    // = 2 and sets "quanji02". Breaking out keeps further bouts from being played after the result
    // is reported.
    if (won >= 2) {
      SetSwitchByName("quanji01", 1);
      break;
    }
    if (lost >= 2) {
      SetSwitchByName("quanji02", 1);
      break;
    }
  }
  return 0;
}
