// The attack playback of the battle screen: the actions of an attack (its
// AttackAction records, kept until the AttackEnd record comes) are shown one after
// the other with the played cards' name plates and hit-point numbers, the sounds,
// weapon strikes, flying skill pictures, magic pictures, card specials and effect
// popups; the frame and end reports of those pictures (and the finish of the second
// hit-point list) drive it on. After the last action both fighters take the values
// of the attack's end, the effect changes are applied and logged, and the turn goes
// back to the engine or the battle's end begins.
//
// A picture that did not load never reports: it counts as ended at once, and every
// action has a watchdog that closes it when its closing report does not come.
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "services/BackgroundLoader.h"
#include "services/GameMessageBox.h"
#include "data/LanguageText.h"
#include "ui/AniShowDlg.h"
#include "battle/screen/FightDialog2.h"
#include "engine/DataPath.h"
#include "data/TextFormat.h"
#include "data/ZR5Data.h"
#include "engine/CallLog.h"
#include "engine/RunLog.h"
#include "services/WorkSkillEffect.h"

namespace {

// Guards g_PlaybackLog. Recording, copying and clearing each take this lock, so the log may be
// read from another thread while the playback writes to it.
std::mutex g_PlaybackLogLock;
std::vector<std::string> g_PlaybackLog;

void RecordPlayback(const std::string& entry) {
  std::lock_guard<std::mutex> hold(g_PlaybackLogLock);
  RecordCall(g_PlaybackLog, entry);
}

constexpr UINT kPlayerNameText = 17;
constexpr UINT kMoneyGainText = 748;
constexpr UINT kMissText3 = 757, kMissText7 = 758;
constexpr UINT kPassText = 767;
constexpr UINT kTintOnText = 1026, kTintOffText = 896;
// One row per attached effect that has log lines of its own: the effect number and the string ids
// for coming into force and for ending. LogAttachAttrib searches the rows, and an effect without a
// row gets no line from there.
struct PlaybackAttachLine {
  int effect;
  UINT inForce, ended;
};
constexpr PlaybackAttachLine kPlaybackAttachLines[] = {{6, 770, 771}, {23, 768, 769}};

struct CardSoundRow {
  int card;
  const char* file;
};
// Searched by card number in CardEffectSound. The numbers need not be continuous: cards 22 to 33,
// for example, have no row and take kOtherCardSound.
constexpr CardSoundRow kCardSounds[] = {
    {12, "sound\\Gmbm.Wav"},   {13, "sound\\Gmxx.Wav"},    {14, "sound\\Gmrh.Wav"},   {15, "sound\\Gmhl.Wav"},
    {16, "sound\\Gmjh.Wav"},   {17, "sound\\Gmjs.Wav"},    {18, "sound\\Gmsh.Wav"},   {19, "sound\\Gmsm.Wav"},
    {20, "sound\\Gmzd.Wav"},   {21, "sound\\Gmqz.Wav"},    {34, "sound\\Gtcns.Wav"},  {35, "sound\\Gthxs.Wav"},
    {36, "sound\\GtmlEXP.Wav"}, {37, "sound\\Gttjhc.Wav"}, {38, "sound\\Gtsjfy.Wav"}, {39, "sound\\Gtdbqw.Wav"},
    {40, ""},                  {41, ""},                   {42, ""},                  {43, ""},
    {44, "sound\\Gtmkyc.Wav"}, {45, "sound\\Gtmsyc.Wav"},  {46, "sound\\Gtwdkj.Wav"}, {47, "sound\\Gtsgyw.Wav"}};
constexpr const char* kOtherCardSound = "sound\\GPtkp.Wav";

constexpr const char* kMoveSound = "Sound\\fight\\yidong01.wav";
constexpr const char* kSkillCardSound = "sound\\Gsygskp.wav";
constexpr const char* kCriticalSound = "Sound\\fight\\walkwin.wav";
constexpr const char* kCriticalPicture = "Data\\trw\\Fight\\strike_sm.tgl";
// The number is how many cards were played, held at 9 or less by StartActionPlayback.
constexpr const char* kPlayedSoundFormat = "sound\\Fight\\zdyxsy0%d_1.wav";
// In the four pairs for specials below, entry 0 belongs to an action detail of 0 and entry 1 to
// any other detail.
constexpr const char* kSpecialSound[2] = {"Sound\\Fight\\boss\\tx1.wav", "Sound\\Fight\\boss\\tx3.wav"};
constexpr const char* kSpecialEndSound[2] = {"Sound\\Fight\\boss\\tx2.wav", "Sound\\Fight\\boss\\tx4.wav"};
constexpr const char* kSpecialEffect[2] = {"data\\GuiShou\\boss\\tx1.tgl", "data\\GuiShou\\boss\\tx3.tgl"};
constexpr const char* kSpecialCardEffect[2] = {"data\\GuiShou\\boss\\tx2.tgl", "data\\GuiShou\\boss\\tx4.tgl"};
constexpr const char* kFightPlaybackDuelEffect[2] = {"data\\trw\\Fight\\wqtx\\wqsh.TGL", "data\\trw\\Fight\\wqtx\\wqsh2.TGL"};
constexpr const char* kHealEffect = "data\\trw\\Fight\\skill31_TX\\ZDTXTZ01.flk";
// The number is the card index minus 11, so card 12 loads magic1.tgl and card 21 loads
// magic10.tgl.
constexpr const char* kMagicFormat = "Data\\trw\\Fight\\MofaTX\\magic%d.tgl";
constexpr const char* kKillEffect = "Data\\trw\\Fight\\skill17_eff.TGL";
constexpr const char* kStrikeEffect = "Data\\trw\\Fight\\strike_eff.TGL";
constexpr const char* kFrogPopup = "Data\\zr-texiao\\qingwa\\kpqw01.flk";
constexpr const char* kFrogPopupStill = "Data\\zr-texiao\\qingwa\\kpqw01.tgl";
constexpr const char* kSealPopup = "Data\\flic\\scsle.flc";
constexpr const char* kPlainStatNumbers = "Data\\trw\\fight\\221-gongjihudun.bmp";
constexpr int kPopupPlayMode = 80;
constexpr int kStillPlayMode = 16;
constexpr int kSkillFlightMs = 700;
constexpr int kSkillY = 255;
// A skill picture is moved here, left of the visible screen, once its flight is over.
constexpr POINT kSkillParked{-1000, 255};
constexpr int kScreenWidth = 800;
// Effects with a picture of their own among the kind-3 specials.
constexpr int kFrogEffect = 33;
constexpr int kTintEffect = 8;
// Load flags of the background loader for frames mirrored left to right.
constexpr int kLoadMirrored = 1, kLoadPlain = 0;
// The hand's magic that never loads is given up after this long.
constexpr int kCardsPlayedMs = 3000;
constexpr int kMonsterWithSkill = 9;
constexpr int kCaptureSkill = 7, kKillSkill = 17, kDriveOffSkill = 20, kSecondHitSkill = 15;
// The frame reports of a fighter's effect players [1] and [2].
constexpr int kSkillPlayerID = 161, kSkillEndPlayerID = 162;

// Tells whether a picture can play and therefore report. Code that starts a picture and then waits
// for its report has to test this and go on by itself when it is false, or the action would hang
// until the watchdog.
bool PlaybackPictureLoaded(C_ImageList& p) { return p.m_bCreated && p.GetFrameCount() > 0; }

// An empty table entry stays empty instead of becoming a bare directory name, so callers can test
// the result and skip the load.
std::string PlaybackTablePath(const std::string& name) {
  return name.empty() ? std::string() : MakeDataName("", name);
}

// The name of a fighter in the log: string 17 for the player's own side.
std::string PlaybackName(CDXFightDialog2& s, CFightNpc& npc) {
  // The player's side is recognised by the address of its slot in m_anpcTwo, so npc must be a
  // reference into that array and not a copy.
  return &npc == &s.m_anpcTwo[CDXFightDialog2::NPC_INDEX_SELF] ? LoadResString(kPlayerNameText)
                                                               : npc.m_txtName.GetText();
}

// Shows a popup and returns after it has closed. The still picture is tried only when the
// animation fails to load and a still was given; if neither loads, nothing is shown and the caller
// goes on at once.
void RunAnimationPopup(const std::string& file, int x, int y, int mode, const std::string& still = {}) {
  CAniShowDlg popup;
  BOOL loaded = popup.LoadAnimation(file, x, y, mode);
  if (!loaded && !still.empty()) loaded = popup.LoadAnimation(still, x, y, kStillPlayMode);
  if (loaded) popup.DoModal();
}

}  // namespace

std::vector<std::string> FightPlaybackLog() {
  // The log is returned as a copy made under the lock, so the caller can walk through it while new
  // entries are added.
  std::lock_guard<std::mutex> hold(g_PlaybackLogLock);
  return g_PlaybackLog;
}

void ClearFightPlaybackLog() {
  std::lock_guard<std::mutex> hold(g_PlaybackLogLock);
  g_PlaybackLog.clear();
}

std::string CDXFightDialog2::CardEffectSound(int cardIndex) {
  for (const CardSoundRow& row : kCardSounds)
    if (row.card == cardIndex) return row.file;
  return kOtherCardSound;
}

// Turns an index into a picture pointer, with nullptr for anything outside 0 to kPictures - 1.
// m_nBeatIndex can be -1 when no card was played, so callers test the result before use.
C_DXTGA* CDXFightDialog2::PictureAt(C_DXTGA (&pictures)[kPictures], int index) {
  return index >= 0 && index < kPictures ? &pictures[index] : nullptr;
}

void CDXFightDialog2::PlayEffectSound(const std::string& file) {
  if (file.empty()) return;
  // Logged before the readiness test, so the playback log lists the sound even when no sound can
  // be played.
  RecordPlayback("Sound " + file);
  if (!m_sndEffect.IsReady() && !g_DXSound.IsReady()) return;
  // All effect sounds share this one player: a new sound cuts off the one before it. A file that
  // fails to load leaves silence.
  m_sndEffect.Stop(FALSE);
  if (SUCCEEDED(m_sndEffect.LoadSound(file.c_str(), 0))) m_sndEffect.Play(FALSE, FALSE);
}

void CDXFightDialog2::HideSelectionNumbers(CFightNpc& npc) {
  // Nothing is made invisible here: both numbers go back to the plain digit picture and show 0.
  for (CBitmapNumber* n : {&npc.m_numAttack, &npc.m_numDefence}) {
    n->LoadDigits(kPlainStatNumbers);
    n->SetNumber(0);
  }
}

// ---------------------------------------------------------------------------
// The queue

void CDXFightDialog2::QueueAttackAction(std::unique_ptr<CFightCommand_AttackAction> action) {
  // The list takes ownership and a null action is dropped. The records live behind unique_ptr, so
  // m_pCurAttackAction stays valid when the list grows.
  if (action) m_apCurAttackActionList.push_back(std::move(action));
}

void CDXFightDialog2::PopAttackAction() {
  // Erasing the front entry destroys the record, so the raw pointer to it is cleared as well.
  // References to that action must not be used after this call.
  if (!m_apCurAttackActionList.empty()) m_apCurAttackActionList.erase(m_apCurAttackActionList.begin());
  m_pCurAttackAction = nullptr;
}

// ---------------------------------------------------------------------------
// The start of an attack's playback

void CDXFightDialog2::StartActionPlayback() {
  // Prepares the attack and starts its first action. An empty list, a fighter without cards, a
  // pass, an escape, an applied duel or an empty selection goes straight to PlayNextAction.
  // Otherwise plates and numbers are built, the cards are played from the hand, and PlayNextAction
  // waits for the report of the hand's magic.
  RecordPlayback("StartActionPlayback " + std::to_string(m_apCurAttackActionList.size()) + " " +
                 std::to_string(m_aAttachAttrib.size()));
  // UpdateEffects does nothing without this flag, so the skill flight and the watchdog run from
  // here until FinishAttack clears it.
  m_bPlayback = 1;
  m_nWatchdogMs = 0;
  m_nCardsPlayedMs = 0;
  if (m_apCurAttackActionList.empty()) {
    // Even an attack without actions takes this way, because PlayNextAction and ActionDone lead it
    // to FinishAttack, where the end values are set and the turn is given back.
    PlayNextAction();
    return;
  }
  m_pCurAttackAction = m_apCurAttackActionList.front().get();
  const CFightCommand_AttackAction& action = *m_pCurAttackAction;
  // Side 0 is the player's own, side 1 the opponent's. Here the side comes from the attack's
  // start; PlayNextAction sets it again from each action's own fighter.
  m_byActingSide = m_BeginAttack.m_nFighter == m_nSelfId ? 0 : 1;
  CFightNpc& actor = ActingFighter();
  CFightNpc& other = OtherFighter();
  m_btnPlay.Enable(FALSE);
  m_btnEscape.Enable(FALSE);
  for (CDXFight_HpNumberList& list : m_HpNumbers) list.Clear();
  actor.SetFireBalls(0);
  m_CardDeclare.Clear();

  // The played cards are packed to the front: cards selected in slots 1 and 4 land in entries 0
  // and 1, and the rest stay -1. A selected slot without a card still takes an entry, with -1.
  std::fill(std::begin(actor.m_anPlayedCard), std::end(actor.m_anPlayedCard), -1);
  for (int i = 0, n = 0; i < CFightNpc::kHandSlots; ++i) {
    if (!actor.m_anSelected[i]) continue;
    const CCardData* card = actor.GetHandCard(i);
    actor.m_anPlayedCard[n++] = card ? card->GetCardIndex() : -1;
  }

  const int style = m_byActingSide == 1 ? 1 : 0;
  // A fighter without cards has no plates and no split: the whole value becomes one number and the
  // action starts at once.
  if (!actor.m_bHasCards) {
    m_nBeatIndex = 0;
    m_HpNumbers[0].Add(action.m_nOtherHP, style, &other, FALSE);
    PreloadActionPictures(action);
    PlayNextAction();
    return;
  }
  switch (action.m_byCode) {
    case FIGHT_ACTION_PASS:
    case FIGHT_ACTION_ESCAPE:
      PreloadActionPictures(action);
      PlayNextAction();
      return;
    case FIGHT_ACTION_DUEL_APPLIED:
      PreloadActionPictures(action);
      m_HpNumbers[0].Add(action.m_nOtherHP, style, &other, FALSE);
      // The second list holds the actor's own number, and a value of 0 is left out.
      if (action.m_nOwnHP != 0) m_HpNumbers[1].Add(action.m_nOwnHP, style, &actor, FALSE);
      PlayNextAction();
      return;
    default:
      break;
  }
  const int n = actor.m_nSelectedCount;
  if (n <= 0) {
    PlayNextAction();
    return;
  }

  // The name plates, the played values and the numbers split across the cards.
  const int kind = AttackKind();
  if (kind == 0) {
    // Indexed by the number of cards minus one: three cards give entry 2, which is plate 6, and
    // five or more give plate 8. The entry for one card is replaced by the single-card table
    // below.
    static constexpr int kGroupPlate[5] = {0, 5, 6, 7, 8};
    int plate = kGroupPlate[std::min(n, 5) - 1];
    if (n == 1) {
      static constexpr int kSinglePlate[12] = {0, 1, 2, 3, 4, 4, 1, 2, 3, 4, 4, 2};
      const int index = actor.m_anPlayedCard[0];
      // Card 7 gives plate 2. An index of -1 (no card in the slot) or one of 12 and above gives
      // plate 4.
      plate = index >= 0 && index < 12 ? kSinglePlate[index] : 4;
    }
    m_CardDeclare.AddName(plate, 0);
  }
  int values = 0, sum = 0;
  bool anyAttack = false;
  // Stops after n selected slots. A selected slot without a card counts too, with the value 0, so
  // m_anPlayedValue keeps the same order as m_anPlayedCard.
  for (int i = 0; i < CFightNpc::kHandSlots && values < n; ++i) {
    if (!actor.m_anSelected[i]) continue;
    const CCardData* card = actor.GetHandCard(i);
    const int v = card ? card->GetAttack() : 0;
    if (v != 0) anyAttack = true;
    actor.m_anPlayedValue[values++] = v;
    sum += v;
    const int cardKind = card ? card->GetKind() : 0;
    // Every plate of a card names its card at its own stage (the stage x 30 picks
    // the stage's name).
    if (card && cardKind >= 1 && cardKind <= 3) m_CardDeclare.AddName(card->GetCardIndex(), card->GetStage() * 30);
  }
  // Cards of kind 3 get no numbers here; their action runs through PlayCardSpecial.
  if (kind != 3) {
    const int d = action.m_nOtherHP;
    const bool critical = action.m_byCritical != 0;
    if (d == 0) {
      // A result of 0 is shown as a number only if some played card had an attack value. Cards
      // without one show nothing.
      if (anyAttack) m_HpNumbers[0].Add(0, 0, &other, FALSE);
    } else {
      // Splits the result by attack value, each share taken from what is left so that rounding
      // loses nothing. Values 10, 20 and 30 with a result of 100: 10 * 100 / 60 gives 16, 20 * 84
      // / 50 gives 33, and the last card takes the remaining 51. The loop also stops once no
      // attack value is left, so a trailing card of 0 gets no number.
      int rest = d, sumRest = sum;
      for (int k = 0; k < values && sumRest > 0; ++k) {
        const int v = actor.m_anPlayedValue[k];
        if (k == values - 1) {
          m_HpNumbers[0].Add(rest, style, &other, values == 1 && critical);
        } else if (v > 0) {
          // Multiplied as long long, because the product of value and result could exceed an int
          // before the division.
          const int part = static_cast<int>(static_cast<long long>(v) * rest / sumRest);
          m_HpNumbers[0].Add(part, style, &other, FALSE);
          rest -= part;
          sumRest -= v;
        }
      }
      // Several cards also get their total, in style 2. The critical mark goes on the total, or on
      // the single number when only one card was played.
      if (values > 1) m_HpNumbers[0].Add(d, 2, &other, critical);
    }
  }

  m_nBeatIndex = 0;
  actor.SetSelection(m_BeginAttack.m_byMask);
  // The preload reads the selected slots and their hand cards, so it has to come before PlayCards
  // sets the hand in motion.
  PreloadActionPictures(action);
  std::copy(std::begin(m_BeginAttack.m_abySlot), std::end(m_BeginAttack.m_abySlot), actor.m_abNextHand);
  // Counts the set bits of the slot mask: a mask of 5 has bits 0 and 2 set and gives 2 cards.
  int played = 0;
  for (int i = 0; i < CFightNpc::kHandSlots; ++i) played += (m_BeginAttack.m_byMask >> i) & 1;
  actor.m_nSelectedCount = played;
  actor.m_nPlayedCount = played;
  actor.m_Hand.PlayCards(kind, played, TRUE);
  if (g_DXSound.IsReady() && played >= 1) {
    char name[64];
    std::snprintf(name, sizeof name, kPlayedSoundFormat, std::min(played, 9));
    PlayEffectSound(name);
  }
  // From here the playback waits. OnAnimEnd goes on to PlayNextAction when the hand's magic
  // reports its end in this state, and UpdateEffects sends that same report itself if the magic
  // does not come.
  SetState(STATE_CARDS_PLAYED, 0, 0);
}

// ---------------------------------------------------------------------------
// One action

void CDXFightDialog2::PlayNextAction() {
  // The effect list holds plain pointers to pictures of the action before, and the watchdog starts
  // from 0 so that each action has the full time for itself.
  m_apEffects.clear();
  m_nWatchdogMs = 0;
  if (m_apCurAttackActionList.empty()) {
    m_apCurAttackActionList.clear();
    // With no record left and no current action, ActionDone has nothing to pop and goes on to
    // FinishAttack. It calls back into PlayNextAction only while records remain, so the two do not
    // circle.
    ActionDone();
    return;
  }
  m_pCurAttackAction = m_apCurAttackActionList.front().get();
  CFightCommand_AttackAction& action = *m_pCurAttackAction;
  // The actions of one attack can belong to different fighters, so the acting side is worked out
  // anew for each.
  m_byActingSide = action.m_nFighter == m_nSelfId ? 0 : 1;
  CFightNpc& actor = ActingFighter();
  CFightNpc& other = OtherFighter();
  RecordPlayback("Action " + std::to_string(action.m_byCode));

  // Poison is shown before the action itself. OnHpListDone then sets m_nPoison to 0 and calls
  // PlayNextAction again for the same record, which passes this test the second time and plays the
  // rest.
  if (action.m_nPoison != 0) {
    m_HpNumbers[1].Clear();
    m_HpNumbers[1].Add(action.m_nPoison, 1, &actor, FALSE);
    m_HpNumbers[1].Start();
    actor.StartValueChange(action.m_nPoison, 1000, FALSE, TRUE);
    return;  // the rest follows the number's end (OnHpListDone)
  }
  if (action.m_byCode != FIGHT_ACTION_COMPUTER) {
    const POINT at = actor.m_bRight ? POINT{456, 255} : POINT{98, 255};
    // Puts the attack poses 3 to 7 back at the fighter's own side. PlayCardAttack may have moved
    // one of them towards the opponent in an earlier action.
    for (int i = 3; i <= 7; ++i) actor.m_aAnim[i].MoveTo(at.x, at.y, TRUE);
  }
  if (actor.m_bHasCards) {
    if (action.m_byCapture) ShowWorkSkillEffect(kCaptureSkill, nullptr, actor.m_nID, true, false);
    if (action.m_byKill) ShowWorkSkillEffect(kKillSkill, nullptr, actor.m_nID, true, false);
  }

  const int style = m_byActingSide == 1 ? 1 : 0;
  switch (action.m_byCode) {
    case FIGHT_ACTION_COMPUTER:
      if (action.m_nOtherHP == 0 && (action.m_byDetail == 3 || action.m_byDetail == 7))
        AddLogLine(FormatResText(LoadResString(action.m_byDetail == 3 ? kMissText3 : kMissText7),
                                 {PlaybackName(*this, actor)}));
      PlayEffectSound(kMoveSound);
      SetState(STATE_ACTION, 0, action.m_byDetail);
      // Entry 0 is the action now starting, so entry 1 is the next one. Its pictures load while
      // this move is shown.
      if (m_apCurAttackActionList.size() > 1) PreloadActionPictures(*m_apCurAttackActionList[1]);
      if (!PlaybackPictureLoaded(*actor.GetCurrentAnim())) ActionDone();
      return;
    case FIGHT_ACTION_CARD:
      PlayCardAttack();
      return;
    case FIGHT_ACTION_SPECIAL:
      if (actor.m_sndAttack.IsReady()) actor.m_sndAttack.Play(FALSE, FALSE);
      // Starts a chain driven by OnAnimFrame: frame 10 of this pose starts m_tgaEffect, its last
      // frame switches to pose 7, and the card effect then brings the number and the opponent's
      // hurt pose.
      actor.SetAction(6, 0);
      PlayEffectSound(kSpecialSound[action.m_byDetail != 0]);
      // Shown in the screen's own state: the battle's countdown and meters run on.
      if (!PlaybackPictureLoaded(*actor.GetCurrentAnim())) ActionDone();
      return;
    case FIGHT_ACTION_ASSIST:
      // This action is carried by the frame reports of effect player [1], which reach
      // OnSkillFrame. Without that picture the number would not start and nothing would close the
      // action.
      if (!actor.m_aEffectPlayer[1].m_bCreated || actor.m_aEffectPlayer[1].GetFrameCount() <= 0) {
        ActionDone();
        return;
      }
      m_HpNumbers[0].Add(action.m_nOtherHP, style, &other, FALSE);
      SetState(STATE_ACTION, 0, 0);
      PlayEffectSound(kMoveSound);
      return;
    case FIGHT_ACTION_ESCAPE:
      actor.SetAction(2, 0);
      SetState(STATE_ESCAPE, 0, 0);
      // A missing pose is treated as a pose of one frame that has just shown its last, so the
      // escape goes on through its usual handler.
      if (!PlaybackPictureLoaded(*actor.GetCurrentAnim())) OnEscapePoseFrame(1, 1);
      return;
    case FIGHT_ACTION_DUEL_DRAWN:
      SetState(STATE_ACTION, 0, 0);
      if (!PlaybackPictureLoaded(*actor.GetCurrentAnim())) ShowActionEffects();
      return;
    case FIGHT_ACTION_DUEL_APPLIED: {
      const POINT at = actor.m_bRight ? POINT{79, 185} : POINT{426, 180};
      m_tgaCardEffect.MoveTo(at.x, at.y, TRUE);
      m_tgaCardEffect.Stop();
      m_tgaCardEffect.Play();
      m_apEffects.push_back(&m_tgaCardEffect);
      // Detail 1 changes the hit points of both fighters, detail 3 takes 100 money from the actor
      // and changes no hit points, and any other detail changes only the opponent.
      if (action.m_byDetail == 1) {
        other.StartValueChange(action.m_nOtherHP, 1000, FALSE, TRUE);
        actor.StartValueChange(action.m_nOwnHP, 1000, FALSE, TRUE);
      } else if (action.m_byDetail == 3) {
        actor.AddMoney(-100);
      } else {
        other.StartValueChange(action.m_nOtherHP, 1000, FALSE, TRUE);
      }
      // As the special: the battle runs on while the duel's picture plays.
      if (!PlaybackPictureLoaded(m_tgaCardEffect)) OnAnimEnd(ID_CARD_EFFECT);
      return;
    }
    case FIGHT_ACTION_PASS: {
      // The state is set to waiting while the popup runs and then put back straight into the
      // member, without another pass through SetState.
      const int saved = m_nState;
      SetState(STATE_WAITING, 0, 0);
      const bool own = m_byActingSide == 0;
      RunAnimationPopup(kSealPopup, own ? 456 : 100, 180, kPopupPlayMode);
      m_nState = saved;
      // FinishAttack files effects 21 to 36 with the fighter that caused them, so this one, number
      // 33, is taken from the opponent of the fighter who has to pass.
      other.RemoveAttach(kFrogEffect);
      actor.m_bShowFlic = 0;
      AddLogLine(FormatResText(LoadResString(kPassText), {PlaybackName(*this, actor)}));
      ActionDone();
      return;
    }
    case FIGHT_ACTION_HEAL:
      // The detail is the skill number in both cases; only the way of showing it differs between a
      // fighter with cards and one without.
      if (actor.m_bHasCards) {
        ShowWorkSkillEffect(action.m_byDetail, nullptr, actor.m_nID, true, false);
      } else {
        PlayFightSkillAnimation(actor.m_nID, action.m_byDetail);
      }
      SetState(STATE_ACTION, 0, FIGHT_ACTION_HEAL);
      if (!PlaybackPictureLoaded(*actor.GetCurrentAnim())) ShowActionEffects();
      return;
    default:
      // An action code without a case is closed at once, so it cannot hold up the records behind
      // it.
      ActionDone();
      return;
  }
}

void CDXFightDialog2::PlayCardAttack() {
  // The flight time of the skill picture is counted from here; UpdateEffects adds to it while the
  // picture plays.
  m_nBeatElapsed = 0;
  CFightNpc& actor = ActingFighter();
  CFightNpc& other = OtherFighter();
  const CFightCommand_AttackAction& action = *m_pCurAttackAction;
  const int kind = AttackKind();
  switch (kind) {
    case 1:
      PlayEffectSound(kSkillCardSound);
      SetState(STATE_ACTION, 0, 0);
      break;
    case 2:
      PlayEffectSound(CardEffectSound(actor.m_anPlayedCard[0]));
      SetState(STATE_ACTION, 0, 0);
      break;
    case 3:
      PlayEffectSound(CardEffectSound(actor.m_anPlayedCard[0]));
      PlayCardSpecial();
      break;
    default: {
      if (action.m_byCritical) {
        PlayEffectSound(kCriticalSound);
        // The popup runs to its end first, so the move sound and the attack pose start only after
        // it.
        RunAnimationPopup(kCriticalPicture, 100, 200, kPopupPlayMode);
      }
      PlayEffectSound(kMoveSound);
      // Three played cards give index 2, which selects strike picture 2 and attack pose 5. The
      // pose number is held between 3 and 7.
      m_nBeatIndex = actor.m_nPlayedCount - 1;
      if (C_DXTGA* beat = PictureAt(m_atgaBeat, m_nBeatIndex)) {
        C_DXTGA& stand = other.m_aAnim[0];
        // Centres the strike on the opponent's standing picture: a stand 200 wide and a strike 120
        // wide move the strike 40 to the right of the stand's left edge.
        const int x = stand.GetX() + (stand.GetSize().cx - beat->GetSize().cx) / 2;
        beat->MoveTo(x, stand.GetY(), FALSE);
        C_DXTGA& attack = actor.m_aAnim[std::clamp(3 + m_nBeatIndex, 3, 7)];
        // The strike takes over the frame time of the attack pose so that both run at the same
        // speed. A pose without a delay leaves the strike's own.
        if (attack.GetFrameDelay() > 0) beat->SetFrameDelay(attack.GetFrameDelay());
        beat->Stop();
        // Moves the pose from the place set in PlayNextAction towards the opponent: from x 456 to
        // 214 for a fighter on the right, and from 98 to 359 for one on the left.
        if (actor.m_bRight)
          attack.MoveTo(214, 255, TRUE);
        else
          attack.MoveTo(359, 255, TRUE);
      }
      SetState(STATE_ACTION, 0, 0);
      break;
    }
  }
  if (!m_pCurAttackAction) return;
  if (action.m_nOtherHP == 0 && kind != 3 && !other.m_bHasCards && other.m_nID == kMonsterWithSkill) {
    const int saved = m_nState;
    // The watchdog does not close an action in this state, so the skill animation cannot be cut
    // short by it. The old state is put back afterwards.
    m_nState = STATE_FROZEN;
    PlayFightSkillAnimation(kMonsterWithSkill, 1);
    m_nState = saved;
  }
  // An attack animation that did not load never reports its frames.
  if (m_nState == STATE_ACTION && m_pCurAttackAction && kind != 3 && !PlaybackPictureLoaded(*actor.GetCurrentAnim()))
    ActionDone();
}

void CDXFightDialog2::PlayCardSpecial() {
  // Level 0 means there is no picture to show for the card. FinishAttack attaches the effect to
  // the attacker in that case.
  if (m_BeginAttack.m_byLevel == 0) {
    ActionDone();
    return;
  }
  SetState(STATE_ACTION, 0, 0);
  // For effects 21 and 24 to 27 the picture changes sides. An attack by the player's own side
  // normally shows it at x 79, and at x 426 when turned; for the opponent's attack it is the other
  // way round.
  bool turned = false;
  switch (m_BeginAttack.m_byEffect) {
    case kFrogEffect:
      RunAnimationPopup(kFrogPopup, 280, 190, kPopupPlayMode, kFrogPopupStill);
      break;
    case 21:
    case 24:
    case 25:
    case 26:
    case 27:
      turned = true;
      break;
    default:
      break;
  }
  // The picture may still be with the background loader. Position, play state and the test for a
  // loaded picture below all need that load to be settled first.
  g_BackgroundLoader.WaitForWindow(&m_tgaCardEffect);
  const bool own = m_byActingSide == 0;
  const bool right = turned != own;
  m_tgaCardEffect.SetFrameDelay(50);
  m_tgaCardEffect.MoveTo(right ? 79 : 426, right ? 185 : 180, TRUE);
  m_tgaCardEffect.Stop();
  m_tgaCardEffect.Play();
  m_apEffects.push_back(&m_tgaCardEffect);
  // A picture that did not load sends no end report, so its end handler is called directly.
  if (!PlaybackPictureLoaded(m_tgaCardEffect)) OnCardEffectEnd();
}

// ---------------------------------------------------------------------------
// Pictures loaded ahead

void CDXFightDialog2::PreloadActionPictures(const CFightCommand_AttackAction& action) {
  const bool left = !FighterById(action.m_nFighter).m_bRight;
  switch (action.m_byCode) {
    case FIGHT_ACTION_CARD:
      PreloadCardPictures(action);
      break;
    case FIGHT_ACTION_SPECIAL: {
      // Turned into 0 or 1 to serve as an index into the pairs of picture names.
      const int strong = action.m_byDetail != 0;
      g_BackgroundLoader.Add(&m_tgaEffect, kSpecialEffect[strong], 0, kLoadPlain);
      g_BackgroundLoader.Add(&m_tgaCardEffect, kSpecialCardEffect[strong], 0, left ? kLoadMirrored : kLoadPlain);
      break;
    }
    case FIGHT_ACTION_DUEL_APPLIED: {
      const bool strong = action.m_byDetail == 1 || action.m_byDetail == 3;
      // Loaded directly and not through the background loader, because StartActionPlayback can
      // start the duel right after this call and PlayNextAction does not wait for the picture.
      m_tgaCardEffect.Load(kFightPlaybackDuelEffect[strong], FALSE);
      m_tgaCardEffect.SetFrameDelay(strong ? 60 : 50);
      break;
    }
    case FIGHT_ACTION_HEAL:
      g_BackgroundLoader.Add(&m_flcEffect, kHealEffect, 0, kLoadPlain);
      break;
    default:
      // Nothing was queued for these actions, so the loader is not woken.
      return;
  }
  g_BackgroundLoader.Wake();
}

// Queues the pictures of the selected cards by card kind. Skill and magic pictures are stored by
// hand slot, while kind 3 and plain cards share the single m_tgaCardEffect. Empty slots are
// skipped, and a card whose table entry or path is missing simply loads nothing.
void CDXFightDialog2::PreloadCardPictures(const CFightCommand_AttackAction& action) {
  CFightNpc& actor = FighterById(action.m_nFighter);
  const bool right = actor.m_bRight != 0;
  for (int i = 0; i < CFightNpc::kHandSlots; ++i) {
    if (!actor.m_anSelected[i]) continue;
    CCardData* card = actor.GetHandCard(i);
    if (!card) continue;
    const int index = card->GetCardIndex();
    switch (card->GetKind()) {
      case 1: {
        // The character that carries the card shows its skill picture.
        const int npc = card->FindNpcIndex();
        const auto& npcs = g_ZR5Data.m_apNpcInfor;
        if (npc < 0 || static_cast<std::size_t>(npc) >= npcs.size() || !npcs[npc]) break;
        // The stage is held between 0 and 2 and then steps down to the nearest one that has a
        // picture. A stage 2 card whose character has only the first picture ends at stage 0; if
        // that is empty too, nothing is loaded.
        int stage = std::clamp(card->GetStage(), 0, 2);
        while (stage > 0 && npcs[npc]->m_astrPicture[stage].empty()) --stage;
        const std::string path = PlaybackTablePath(npcs[npc]->m_astrPicture[stage]);
        if (!path.empty()) g_BackgroundLoader.Add(&m_atgaSkill[i], path, 0, right ? kLoadMirrored : kLoadPlain);
        break;
      }
      case 2: {
        m_atgaMagic[i].Stop();
        char name[96];
        std::snprintf(name, sizeof name, kMagicFormat, index - 11);
        g_BackgroundLoader.Add(&m_atgaMagic[i], name, 0, right ? kLoadPlain : kLoadMirrored);
        // These three cards start on the opposite side from the other magic cards: for a fighter
        // on the right at x 800 instead of 0, for one on the left at 0 instead of 800.
        const bool self = index == 16 || index == 17 || index == 21;
        if (right != self)
          m_atgaMagic[i].MoveTo(0, 185, FALSE);
        else
          m_atgaMagic[i].MoveTo(800, 180, FALSE);
        break;
      }
      case 3: {
        const auto& effects = g_ZR5Data.m_apCardEffect;
        const int effect = card->GetEffectIndex();
        if (effect >= 0 && static_cast<std::size_t>(effect) < effects.size() && effects[effect]) {
          const std::string path = PlaybackTablePath(effects[effect]->m_strExtra);
          if (!path.empty()) g_BackgroundLoader.Add(&m_tgaCardEffect, path, 0, right ? kLoadPlain : kLoadMirrored);
        }
        m_abShown[i] = 0;
        break;
      }
      default:
        // The kill picture goes before the critical one when an action carries both marks, since
        // the two share one picture member.
        if (action.m_byKill)
          g_BackgroundLoader.Add(&m_tgaCardEffect, kKillEffect, 0, kLoadPlain);
        else if (action.m_byCritical)
          g_BackgroundLoader.Add(&m_tgaCardEffect, kStrikeEffect, 0, kLoadPlain);
        m_tgaCardEffect.MoveTo(0, 0, FALSE);
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// The close of an action and of the attack

void CDXFightDialog2::ActionDone() {
  // Every way of ending an action meets here: picture reports, pictures that did not load, and the
  // watchdog. It books the money, shows a capture or a driven-off opponent, then removes the
  // record or prepares its second hit, and at last goes on to the next action or to FinishAttack.
  m_nWatchdogMs = 0;
  if (m_sndEffect.IsReady()) m_sndEffect.Stop(FALSE);
  m_apEffects.clear();
  CFightCommand_AttackAction* action = m_pCurAttackAction;
  // The current pointer may already be empty while records are still queued; the front record is
  // then the one being closed.
  if (!action && !m_apCurAttackActionList.empty()) action = m_apCurAttackActionList.front().get();
  // Read now, because the flag is cleared further down and the record may be destroyed. With a
  // second hit to come, the number lists are kept for it.
  const bool secondHit = action && action->m_bySecondHit != 0;
  if (!secondHit)
    for (CDXFight_HpNumberList& list : m_HpNumbers) list.Clear();

  if (action) {
    CFightNpc& actor = FighterById(action->m_nFighter);
    CFightNpc& other = &actor == &m_anpcTwo[0] ? m_anpcTwo[1] : m_anpcTwo[0];
    // An escape after which the battle goes on clears the chosen cards and their numbers, unless
    // the fighter's attach flag 0 is set.
    if (action->m_byCode == FIGHT_ACTION_ESCAPE && m_AttackEnd.m_byResult == 0 && actor.GetAttachFlag(0) == 0) {
      actor.SetSelection(0);
      HideSelectionNumbers(actor);
    }
    if (action->m_nMoneyGain > 0) {
      AddLogLine(FormatResText(LoadResString(kMoneyGainText), {PlaybackName(*this, actor), action->m_nMoneyGain}));
      actor.AddMoney(action->m_nMoneyGain);
    }
    // Capture and driving off are shown only when the attack's end reports a win, and capture goes
    // first if both are marked.
    if (m_AttackEnd.m_byResult == FIGHT_RESULT_WON) {
      if (action->m_byCapture) {
        other.Show(FALSE);
        if (other.m_pCurAnim) other.m_pCurAnim->Show(FALSE);
        const auto& npcs = g_ZR5Data.m_apNpcInfor;
        const int type = other.m_nID;
        // A type outside the character table, or an empty entry in it, skips the box; the captured
        // fighter is hidden all the same.
        if (type >= 0 && static_cast<std::size_t>(type) < npcs.size() && npcs[type]) {
          CMessageDialog box;
          box.CreateText("", 0);
          box.SetAutoClose(1);
          box.ShowToolEffect(npcs[type]->m_nCardIndex, other.m_nLevel, 0);
        }
      } else if (action->m_byDrivenOff) {
        other.Show(FALSE);
        if (other.m_pCurAnim) other.m_pCurAnim->Show(FALSE);
        ShowWorkSkillEffect(kDriveOffSkill, nullptr, actor.m_nID, true, false);
      }
    }
    if (secondHit) {
      // Cleared before the replay. The record stays at the front of the list, so PlayNextAction
      // plays it once more, and the next close finds no flag and removes it.
      action->m_bySecondHit = 0;
      const int saved = m_nState;
      m_nState = STATE_WAITING;
      if (actor.m_bHasCards)
        ShowWorkSkillEffect(kSecondHitSkill, nullptr, actor.m_nID, true, false);
      else
        PlayFightSkillAnimation(actor.m_nID, 1);
      m_CardDeclare.Restart();
      m_nState = saved;
    } else {
      // This destroys the record that action points to, so nothing after this point may read it.
      PopAttackAction();
      m_CardDeclare.Restart();
    }
  }
  if (!m_apCurAttackActionList.empty()) {
    PlayNextAction();
    return;
  }
  FinishAttack();
}

void CDXFightDialog2::FinishAttack() {
  m_pCurAttackAction = nullptr;
  m_bPlayback = 0;
  // The last action may have been the opponent's, so the side is set back to the fighter who began
  // the attack before the effects are ticked and attached.
  m_byActingSide = m_BeginAttack.m_nFighter == m_nSelfId ? 0 : 1;
  CFightNpc& actor = ActingFighter();
  // Ticked before the changes below are applied, so an effect attached by this attack is not
  // touched by this attack's own tick.
  actor.TickAttachSlots();
  for (const CFightCommand_AttachAttrib& change : m_aAttachAttrib) {
    CFightNpc& carrier = FighterById(change.m_wCarrier);
    // The flag goes to the fighter who carries the effect, but the attach card below goes to the
    // one who caused it, and only for effect 4 and effects 21 to 36.
    carrier.SetAttachFlag(change.m_byEffect, change.m_dwInForce ? 1 : 0, static_cast<int>(change.m_dwCardExp));
    LogAttachAttrib(change);
    if (change.m_byEffect == kTintEffect)
      AddLogLine(FormatResText(LoadResString(change.m_dwInForce ? kTintOnText : kTintOffText),
                               {PlaybackName(*this, carrier)}));
    const int e = change.m_byEffect;
    if (e == 4 || (e >= 21 && e <= 36)) {
      CFightNpc& cause = FighterById(change.m_wCause);
      if (change.m_dwInForce)
        cause.AddAttachCard(e, static_cast<int>(change.m_dwCardExp), change.m_nTurns);
      else
        cause.RemoveAttach(e);
    }
  }
  m_aAttachAttrib.clear();
  if (m_BeginAttack.m_byEffect != 0 && m_BeginAttack.m_byLevel == 0)
    actor.AddAttachCard(m_BeginAttack.m_byEffect, m_BeginAttack.m_byExpLow, 0);

  CFightNpc& self = m_anpcTwo[NPC_INDEX_SELF];
  m_btnPlay.Enable(self.IsReady());
  m_btnEscape.Enable(self.CanAct());
  actor.SetMV(0);
  actor.UpdateMVBar();
  for (int i = 0; i < 2; ++i) {
    // Fighter ids are 0 and 1, so 1 - m_nSelfId is the opponent. The end record is written from
    // the view of m_nFighter: with own id 1 and m_nFighter 0, the player's slot takes the m_nOther
    // values and the opponent's slot the plain ones.
    const int side = i == NPC_INDEX_SELF ? m_nSelfId : 1 - m_nSelfId;
    const bool own = m_AttackEnd.m_nFighter == side;
    const int hp = own ? m_AttackEnd.m_nHP : m_AttackEnd.m_nOtherHP;
    const int max = own ? m_AttackEnd.m_nMaxHP : m_AttackEnd.m_nOtherMaxHP;
    const int shield = own ? m_AttackEnd.m_nShield : m_AttackEnd.m_nOtherShield;
    m_anpcTwo[i].SetHP(hp, max);
    // The shield is set against half of the maximum hit points, so 500 hit points give 250.
    m_anpcTwo[i].SetSP(shield, max / 2);
  }
  // When the battle is decided, the way ends here: the state does not return to battle and no
  // ActionDone command is sent.
  if (m_AttackEnd.m_byResult != 0) {
    RecordPlayback("BattleEnd " + std::to_string(m_AttackEnd.m_byResult));
    BeginBattleEnd();
    return;
  }
  SetState(STATE_BATTLE, 0, 0);
  RecordPlayback("ActionDone");
  // Gives the turn back to the engine. It is sent last, after the values, effects and buttons have
  // been brought up to date.
  SendCommand(FightValueCommand{FIGHTCOMMAND_TYPE_ActionDone, 0, 0}.Write());
}

// ---------------------------------------------------------------------------
// The frame's part

void CDXFightDialog2::UpdateEffects(int elapsedMs) {
  if (!m_bPlayback) return;
  // A negative time counts as 0, so the flight and both timers cannot run backwards.
  const int t = std::max(elapsedMs, 0);
  // The skill picture of the current card flies across the screen.
  if (C_DXTGA* skill = PictureAt(m_atgaSkill, m_nBeatIndex);
      skill && skill->m_bCreated && skill->GetPlayState() == IMAGELIST_PLAYING) {
    int dt = t;
    skill->Update(&dt);
    m_nBeatElapsed += t;
    const unsigned w = static_cast<unsigned>(std::max(skill->GetSize().cx, 0));
    // The path is the screen width plus the picture width, covered in 700 ms. A picture 200 wide
    // has moved 500 after 350 ms: for a fighter on the right x is 800 - 500 = 300, for one on the
    // left 500 - 200 = 300. Both begin and end just outside the screen.
    const unsigned p = (w + kScreenWidth) * static_cast<unsigned>(m_nBeatElapsed) / kSkillFlightMs;
    const int x = ActingFighter().m_bRight ? kScreenWidth - static_cast<int>(p) : static_cast<int>(p) - static_cast<int>(w);
    skill->MoveTo(x, kSkillY, TRUE);
    if (m_nBeatElapsed > kSkillFlightMs) {
      skill->Stop();
      m_nBeatElapsed = 0;
      skill->MoveTo(kSkillParked.x, kSkillParked.y, TRUE);
      OnBeatFlightEnd();
      // The end of the flight may have moved the playback on, so the timers below are left for the
      // next frame.
      return;
    }
  }
  // The played cards wait for the hand's magic; one that never loaded never ends.
  if (m_nState == STATE_CARDS_PLAYED) {
    CFightNpc& actor = ActingFighter();
    // Time is counted only while neither the cards fly nor the magic plays, so a long animation is
    // not taken for a missing one.
    if (!actor.m_Hand.IsFlying() && !actor.m_Hand.IsMagicPlaying()) {
      m_nCardsPlayedMs += t;
      if (m_nCardsPlayedMs >= kCardsPlayedMs) {
        m_nCardsPlayedMs = 0;
        OnAnimEnd(CFightCardList::kMagicID);
        return;
      }
    }
  }
  m_nWatchdogMs += t;
  if (m_nWatchdogMs < kActionWatchdogMs || m_nState == STATE_FROZEN) return;
  // Read before ActionDone, which may destroy the record. -1 in the log means that no action was
  // current.
  const int code = m_pCurAttackAction ? m_pCurAttackAction->m_byCode : -1;
  char line[120];
  std::snprintf(line, sizeof line, "CDXFightDialog2::ActionDone()::action %d closed after %d ms without its end",
                code, m_nWatchdogMs);
  WriteRunLogLine(line);
  RecordPlayback("Watchdog " + std::to_string(code));
  m_CardDeclare.Clear();
  ActionDone();
}

// ---------------------------------------------------------------------------
// The picture reports

void CDXFightDialog2::OnAnimFrame(int id, int frame, int count) {
  // Reports that arrive after the attack has finished find no action and are dropped.
  if (!m_pCurAttackAction) return;
  const CFightCommand_AttackAction& action = *m_pCurAttackAction;
  CFightNpc& actor = ActingFighter();
  CFightNpc& other = OtherFighter();
  const bool special = action.m_byCode == FIGHT_ACTION_SPECIAL;
  switch (id) {
    case FIGHTNPC_ID_ATTACK:
      if (!special) {
        OnAttackFrame(frame, count);
      } else if (frame == 10) {
        g_BackgroundLoader.WaitForWindow(&m_tgaEffect);
        m_tgaEffect.SetFrameDelay(90);
        // The effect is placed by the standing picture, which gives a fixed point whatever pose is
        // being shown.
        C_DXTGA& figure = FighterById(action.m_nFighter).m_aAnim[0];
        m_tgaEffect.MoveTo(figure.GetX() + 50, figure.GetY() + 10, TRUE);
        m_apEffects.push_back(&m_tgaEffect);
        m_tgaEffect.Stop();
        m_tgaEffect.Play();
      } else if (frame == count) {
        actor.SetAction(7, 0);
        PlayEffectSound(kSpecialEndSound[action.m_byDetail != 0]);
        if (!PlaybackPictureLoaded(*actor.GetCurrentAnim())) ActionDone();
      }
      break;
    case FIGHTNPC_ID_HURT1:
      OnPoseFrame(frame, count);
      break;
    case FIGHTNPC_ID_HURT2:
      OnEscapePoseFrame(frame, count);
      break;
    case FIGHTNPC_ID_LAST:
      if (special && frame == 10) {
        g_BackgroundLoader.WaitForWindow(&m_tgaCardEffect);
        m_tgaCardEffect.SetFrameDelay(50);
        C_DXTGA& figure = other.m_aAnim[0];
        m_tgaCardEffect.MoveTo(figure.GetX() - (action.m_byDetail == 1 ? 50 : 0), figure.GetY() - 50, TRUE);
        m_tgaCardEffect.Stop();
        m_tgaCardEffect.Play();
        // Takes 3000 ms, longer than the 1000 ms of the other actions, as it runs alongside the
        // card effect started here.
        other.StartValueChange(action.m_nOtherHP, 3000, action.m_byDetail == 0, TRUE);
        m_apEffects.push_back(&m_tgaCardEffect);
        // Without this picture neither the number nor the hurt pose would follow, as both are
        // started by its frame reports, so the action is closed.
        if (!PlaybackPictureLoaded(m_tgaCardEffect)) ActionDone();
      }
      break;
    case ID_MAGIC:
      if (frame == count) OnMagicEnd();
      break;
    case ID_CARD_EFFECT:
      // Only the special uses this picture's frames: the number starts halfway and the hurt pose
      // comes on the last one. With 20 frames these are frames 10 and 20. Other actions wait for
      // its end report in OnAnimEnd.
      if (!special) break;
      if (frame == count / 2) {
        m_HpNumbers[0].Clear();
        m_HpNumbers[0].Add(action.m_nOtherHP, 1, &other, FALSE);
        m_HpNumbers[0].Start();
      }
      if (frame == count) {
        other.SetAction(1, 0);
        if (other.m_sndHurt.IsReady()) other.m_sndHurt.Play(FALSE, FALSE);
      }
      break;
    case kSkillPlayerID:
      OnSkillFrame(frame, count);
      break;
    default:
      break;
  }
}

void CDXFightDialog2::OnAnimEnd(int id) {
  switch (id) {
    case CFightCardList::kMagicID: {
      // Only a hand still waiting for its magic starts the queue, so an end report in any other
      // state does not skip an action.
      if (m_nState != STATE_CARDS_PLAYED) break;
      CFightNpc& actor = ActingFighter();
      if (actor.m_nSelectedCount == 0) HideSelectionNumbers(actor);
      PlayNextAction();
      Invalidate();
      break;
    }
    case ID_EFFECT:
      // The end of this picture closes a healing action; for other actions it changes nothing.
      if (m_pCurAttackAction && m_pCurAttackAction->m_byCode == FIGHT_ACTION_HEAL) ActionDone();
      break;
    case 18:
      EnterActionState();
      break;
    case ID_RESULT_PLAYER:
      if (m_nState == STATE_RESULT_PLAYER) ActionDone();
      break;
    case ID_BEAT:
      if (m_pCurAttackAction) OnBeatPictureEnd();
      break;
    case ID_CARD_EFFECT:
      if (m_pCurAttackAction) OnCardEffectEnd();
      break;
    case kSkillEndPlayerID:
      if (!m_pCurAttackAction) break;
      ActingFighter().m_nEffectPlayer = -1;
      Invalidate();
      ActionDone();
      break;
    default:
      break;
  }
}

// Runs the assist action by the frames of effect player [1]. With 30 frames the cry sounds at 10,
// the numbers and hit-point changes start at 15, and at 30 the opponent is hit or the action is
// closed.
void CDXFightDialog2::OnSkillFrame(int frame, int count) {
  const CFightCommand_AttackAction& action = *m_pCurAttackAction;
  CFightNpc& actor = ActingFighter();
  CFightNpc& other = OtherFighter();
  if (frame == count / 3) {
    std::string attack, hurt;
    GetFighterSounds(actor.m_nCryType, &attack, &hurt);
    PlayEffectSound(attack);
  }
  if (frame == count / 2) {
    // PlayNextAction put the number into this list when the action began; it is held back until
    // the picture is halfway.
    m_HpNumbers[0].Start();
    other.StartValueChange(action.m_nOtherHP, 1000, TRUE, TRUE);
    actor.StartValueChange(action.m_nShieldGain, 1000, TRUE, FALSE);
  }
  if (frame == count) {
    actor.m_nEffectPlayer = 0;
    // An opponent that shows its flic or whose picture is paused must keep that look. It gets no
    // hurt pose, and with no pose to report an end, the action is closed directly.
    const bool held = other.m_bShowFlic || (other.GetCurrentAnim() && other.GetCurrentAnim()->GetPlayState() == IMAGELIST_PAUSED);
    if (!held && PlaybackPictureLoaded(other.m_aAnim[1])) {
      other.SetAction(1, 0);
      if (other.m_sndHurt.IsReady()) other.m_sndHurt.Play(FALSE, FALSE);
    } else {
      ActionDone();
    }
  }
}

void CDXFightDialog2::OnHpListDone() {
  if (!m_pCurAttackAction || m_pCurAttackAction->m_nPoison == 0) return;
  // Setting the value to 0 is what lets the same record get past the poison test in
  // PlayNextAction. Without it the poison would be shown over and over.
  m_pCurAttackAction->m_nPoison = 0;
  PlayNextAction();
}

void CDXFightDialog2::LogAttachAttrib(const CFightCommand_AttachAttrib& change) {
  // The carrier is known here by its fighter id, so the own name is chosen by comparing ids and
  // not slots as in PlaybackName.
  const std::string name = change.m_wCarrier == m_nSelfId ? LoadResString(kPlayerNameText)
                                                          : FighterById(change.m_wCarrier).m_txtName.GetText();
  for (const PlaybackAttachLine& l : kPlaybackAttachLines) {
    if (l.effect != change.m_byEffect) continue;
    AddLogLine(FormatResText(LoadResString(change.m_dwInForce ? l.inForce : l.ended), {name}));
  }
}
