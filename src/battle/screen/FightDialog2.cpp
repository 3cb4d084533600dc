// The battle screen's life and frame: construction, the widgets it builds, the set-up
// by its opener, the activation that starts a battle, the frame step, the drawing
// order, the one-second timer with the countdown, and the battle log.
#include "battle/screen/FightDialog2.h"

#include <algorithm>
#include <cstdio>

#include "services/BackgroundLoader.h"
#include "data/LanguageText.h"
#include "battle/engine/FightManager.h"
#include "battle/screen/ServerDat.h"
#include "data/GameDoc.h"
#include "data/MainNpcData.h"
#include "engine/DirectDraw.h"
#include "engine/DirtyRect.h"
#include "engine/PixelFormat.h"
#include "engine/RunLog.h"

// The running local battle screen: OnActivate sets it, and the destructor clears it. A remote
// battle does not set it there.
CDXFightDialog2* g_pFightDialog = nullptr;

namespace {

constexpr const char* kCommandBarPicture = "Data\\trw\\fight\\jm-ditu.bmp";
constexpr const char* kPlayButtonPicture = "data\\trw\\fight\\icon-chupai.bmp";
constexpr const char* kEscapeButtonPicture = "data\\trw\\fight\\icon-taopao.bmp";
constexpr POINT kPlayButtonAt{469, 547};
constexpr POINT kEscapeButtonAt{559, 547};
constexpr const char* kLampAnimation = "Data\\trw\\fight\\deng1.flk";
constexpr POINT kLampAt[2] = {{275, 48}, {473, 48}};

constexpr const char* kNoLimitPicture = "Data\\trw\\fight\\8.bmp";
constexpr POINT kNoLimitAt{371, 33};
// The order of the sets matters: Create loads them ten digits apart and passes them on by
// position.
constexpr const char* kHpDigitFormats[CDXFightDialog2::kHpDigitSets] = {
    "Data\\trw\\Fight\\hp_number\\g%d.tgl", "Data\\trw\\Fight\\hp_number\\w%d.tgl",
    "Data\\trw\\Fight\\hp_number\\r%d.tgl", "Data\\trw\\Fight\\hp_number\\y%d.tgl"};
constexpr const char* kMagicEffectFormat = "Data\\trw\\Fight\\chupai\\mofa\\m_eff0%d.flk";
constexpr const char* kFireBallPicture = "Data\\trw\\Fight\\Fire_Ball\\NORMAL.tgl";
constexpr int kFireBallX = 566, kFireBallStep = 40;
constexpr const char* kBeatFormat = "Data\\trw\\Fight\\WuQi\\beat_%d.tgl";
// Off the left edge, so a skill picture stays out of sight until it is moved.
constexpr POINT kSkillParking{-1000, 255};
constexpr const char* kCountdownPicture = "Data\\trw\\fight\\shuzi.bmp";
constexpr POINT kCountdownAt[2] = {{376, 33}, {404, 33}};
constexpr const char* kTalkBoxPicture = "UIData\\pvd\\comm_dialog\\duihuakuang.tgl";
constexpr POINT kTalkBoxAt{20, 462};
constexpr UINT kSpeakerText = 533;
constexpr const char* kExpLabel = "Data\\trw\\fight\\result\\exp.bmp";
constexpr const char* kMoneyLabel = "Data\\trw\\fight\\result\\money.bmp";
constexpr POINT kExpLabelAt{251, 289};
constexpr POINT kMoneyLabelAt{251, 345};
constexpr const char* kTipPicture = "Data\\trw\\fight\\bn-tip.bmp";
constexpr int kTipAlpha = 20;
constexpr const char* kFireSound = "Sound\\Fight\\huo.wav";
// The effect players draw FLIC frames blended into the back buffer and report frames.
constexpr int kEffectPlayFlags = IMAGELIST_REPORT | 0x40;

constexpr COLORREF kTalkColour = RGB(255, 255, 123);
constexpr COLORREF kLogColour = RGB(255, 252, 143);
constexpr int kAlignBottom = 8;
constexpr int kAlignCentred = 5;

// The colour key is set only on a picture that loaded. A failed load is not reported; code that
// needs the picture tests m_bCreated.
void LoadKeyedFightPicture(C_DXBitmap& bmp, const char* file, int x, int y) {
  if (bmp.Create(file, x, y, FALSE)) bmp.SetColorKey(0, 0, TRUE);
}

// Update and Draw both use this test, so an effect that has stopped neither advances nor shows,
// even while it is still in the list.
bool FightEffectPlaying(C_ImageList* list) {
  return list && list->m_bCreated && list->GetPlayState() == IMAGELIST_PLAYING;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and creation

CDXFightDialog2::CDXFightDialog2(int remote) : m_bRemote(remote) {
  // Only a local battle gets its engine here. A remote one has none unless GetFightManager is
  // called.
  if (remote == 0) m_pFightMgr = std::make_unique<CFightManager>();
  m_astrLog.assign(kLogLines, std::string());
}

CDXFightDialog2::~CDXFightDialog2() {
  // Another battle screen may have taken the pointer over since, so it is cleared only if it is
  // still this one.
  if (g_pFightDialog == this) g_pFightDialog = nullptr;
  // The playback queues its pictures with the background loader: requests still
  // waiting must not outlive the pictures.
  std::vector<C_BaseWnd*> queued{&m_tgaEffect, &m_tgaCardEffect, &m_flcEffect};
  for (int i = 0; i < kPictures; ++i) {
    queued.push_back(&m_atgaMagic[i]);
    queued.push_back(&m_atgaSkill[i]);
  }
  for (CFightNpc& npc : m_anpcTwo) queued.push_back(&npc.m_flcAlternate);
  // The repeated call allows for a picture that is waiting in the queue more than once, up to
  // kPictures times.
  for (C_BaseWnd* window : queued)
    for (int n = 0; n < kPictures; ++n) g_BackgroundLoader.Cancel(window);
}

void CDXFightDialog2::InitCommandBar(int) {
  LoadKeyedFightPicture(m_bmpCommandBar, kCommandBarPicture, 0, 0);
  m_btnPlay.CreateButton(ID_PLAY, this, kPlayButtonAt.x, kPlayButtonAt.y, kPlayButtonPicture, FALSE);
  m_btnPlay.SetColorKey(TRUE, 0, 0);
  m_btnPlay.SetHoverNotify(1);
  m_btnEscape.CreateButton(ID_ESCAPE, this, kEscapeButtonAt.x, kEscapeButtonAt.y, kEscapeButtonPicture, FALSE);
  m_btnEscape.SetColorKey(TRUE, 0, 0);
  m_btnEscape.SetHoverNotify(1);
  // The second lamp shows the first one's frames: those are loaded once.
  if (!m_aflcLamp[0].GetData()) m_aflcLamp[0].Load(kLampAnimation, FALSE);
  // The data is attached only if it is not the same already, and below a lamp is started only if
  // it is not playing, so a second call does not disturb running lamps.
  if (m_aflcLamp[0].GetData() && m_aflcLamp[1].GetData() != m_aflcLamp[0].GetData())
    m_aflcLamp[1].AttachData(m_aflcLamp[0].GetData(), FALSE);
  for (int i = 0; i < 2; ++i) {
    m_aflcLamp[i].SetNotifyWnd(this);
    m_aflcLamp[i].MoveTo(kLampAt[i].x, kLampAt[i].y, FALSE);
    m_aflcLamp[i].SetPlayFlags(IMAGELIST_LOOP);
    if (m_aflcLamp[i].GetPlayState() != IMAGELIST_PLAYING) m_aflcLamp[i].Play();
  }
}

BOOL CDXFightDialog2::Create(int id, C_BaseWnd* notify, int x, int y) {
  InitCommandBar(0);
  WriteRunLogLine("Begin CDXFightDialog2::Create()");
  CUIDialog::Create(id, notify, x, y);
  // The screen covers the whole display, so the position passed in is replaced by the display's
  // corner.
  C_BaseWnd::MoveTo(g_rcScreen.left, g_rcScreen.top, FALSE);
  SetSize(g_rcScreen.right - g_rcScreen.left, g_rcScreen.bottom - g_rcScreen.top);

  m_CardDeclare.Create(0, this, 0, 0);
  LoadKeyedFightPicture(m_bmpNoLimit, kNoLimitPicture, kNoLimitAt.x, kNoLimitAt.y);
  m_HpNumbers[0].Create(0, this);
  // Only the second number list reports its end, through OnHpListDone.
  m_HpNumbers[1].SetEndCallback(make_callback(this, &CDXFightDialog2::OnHpListDone));
  m_HpNumbers[1].Create(1, this);

  LoadKeyedFightPicture(m_bmpExp, kExpLabel, kExpLabelAt.x, kExpLabelAt.y);
  LoadKeyedFightPicture(m_bmpMoney, kMoneyLabel, kMoneyLabelAt.x, kMoneyLabelAt.y);
  m_ResultPlayer.SetID(ID_RESULT_PLAYER);
  m_ResultPlayer.SetNotifyWnd(this);
  m_ResultPlayer.SetFlags(IMAGELIST_REPORT);
  // Both effect players carry the same ID, so their reports reach this dialog alike whichever of
  // the two is playing.
  for (C_ImageList* effect : {static_cast<C_ImageList*>(&m_flcEffect), static_cast<C_ImageList*>(&m_tgaEffect)}) {
    effect->SetID(ID_EFFECT);
    effect->SetNotifyWnd(this);
    effect->SetPlayFlags(kEffectPlayFlags);
  }

  char name[96];
  for (int i = 0; i < kPictures; ++i) {
    // The magic frames live in the own side's hand and are loaded once; file numbers start at 1,
    // so store 0 reads picture 1.
    CFlicData& store = m_anpcTwo[NPC_INDEX_SELF].m_Hand.MagicData(i);
    if (store.IsLoaded()) continue;
    std::snprintf(name, sizeof name, kMagicEffectFormat, i + 1);
    store.Load(name, g_EnvironmentData.m_b565);
  }
  for (int s = 0; s < kHpDigitSets; ++s) {
    for (int d = 0; d < 10; ++d) {
      // The sets lie one after another, ten digits each: digit 7 of set 2 is entry 27.
      // SetDigitSets below relies on this when it is given entries 0, 10, 20 and 30.
      std::snprintf(name, sizeof name, kHpDigitFormats[s], d);
      m_aHpDigits[s * 10 + d].LoadFile(name, g_EnvironmentData.m_b565);
    }
  }
  for (CDXFight_HpNumberList& list : m_HpNumbers)
    list.SetDigitSets(&m_aHpDigits[0], &m_aHpDigits[10], &m_aHpDigits[20], &m_aHpDigits[30]);

  // The first ball loads the frames and the others share them. They stand in a row from right to
  // left, 40 pixels apart: 566, 526, 486 and so on.
  m_atgaFireBall[0].Load(kFireBallPicture, FALSE);
  for (int i = 0; i < kPictures; ++i) {
    if (i > 0 && m_atgaFireBall[0].GetData()) m_atgaFireBall[i].AttachData(m_atgaFireBall[0].GetData(), FALSE);
    m_atgaFireBall[i].MoveTo(kFireBallX - kFireBallStep * i, 0, FALSE);
  }
  // Fires OnTimer once a second, which drives the countdown and the log's idle count. It advances
  // only when Update passes it time.
  m_Timer.Create(ID_TIMER, this, 1000, TRUE);

  LoadKeyedFightPicture(m_bmpTip, kTipPicture, 0, 0);
  m_bmpTip.SetAlpha(TRUE, kTipAlpha);
  m_bmpTip.Show(FALSE);
  // The tip's text box takes its size from the tip picture, so the picture has to be loaded first.
  m_txtTip.Create("", m_bmpTip.m_nWidth + 2, m_bmpTip.m_nHeight, 0, 0, 0, nullptr);
  m_txtTip.SetFont("Arial", 400, 13, 0);
  m_txtTip.Show(FALSE);
  m_txtLog.Create("", 250, 210, 10, 260, 0, nullptr);
  m_txtLog.SetFont("Arial", 400, 12, 0);
  m_txtLog.SetShadow(TRUE);
  // Lines sit at the bottom of the box, matching AddLogLine, which adds the newest line at the
  // end.
  m_txtLog.SetAlign(kAlignBottom);
  m_txtLog.SetTextColor(kLogColour);
  m_txtLog.SetLineSpace(2);

  m_tgaCardEffect.Create(ID_CARD_EFFECT, this, 0, 0);
  m_tgaCardEffect.SetPlayFlags(IMAGELIST_REPORT);
  m_tgaCardEffect.Stop();
  for (int i = 0; i < kPictures; ++i) {
    m_atgaMagic[i].Create(ID_MAGIC, this, 0, 0);
    m_atgaMagic[i].SetPlayFlags(IMAGELIST_REPORT);
    m_atgaBeat[i].SetID(ID_BEAT);
    m_atgaBeat[i].SetNotifyWnd(this);
    m_atgaBeat[i].SetPlayFlags(IMAGELIST_REPORT);
    std::snprintf(name, sizeof name, kBeatFormat, i + 1);
    m_atgaBeat[i].Load(name, FALSE);
    m_atgaBeat[i].Stop();
    m_atgaSkill[i].Create(ID_SKILL, this, kSkillParking.x, kSkillParking.y);
    m_atgaSkill[i].SetPlayFlags(IMAGELIST_LOOP);
  }
  for (int i = 0; i < 2; ++i)
    LoadKeyedFightPicture(m_abmpCountdown[i], kCountdownPicture, kCountdownAt[i].x, kCountdownAt[i].y);
  m_tgaTalkBox.Load(kTalkBoxPicture, FALSE);
  m_tgaTalkBox.MoveTo(kTalkBoxAt.x, kTalkBoxAt.y, FALSE);
  m_txtTalk.Create("", 621, 87, 144, 493, 0, nullptr);
  m_txtTalk.SetFont("Arial", 400, 15, 0);
  m_txtTalk.SetLineSpace(4);
  m_txtTalk.SetAlign(0);
  m_txtTalk.SetTextColor(kTalkColour);
  m_txtSpeaker.Create(LoadResString(kSpeakerText).c_str(), 76, 18, 40, 565, 0, nullptr);
  m_txtSpeaker.SetFont("Arial", 700, 12, 0);
  m_txtSpeaker.SetTextColor(0);
  m_txtSpeaker.SetAlign(kAlignCentred);

  // Without a sound device the buffers stay uninitialised and the battle is set up without them.
  if (g_DXSound.IsReady()) {
    for (C_DXSoundBuffer* sound : {&m_sndEffect, &m_sndFire}) {
      sound->Init(0, &g_DXSound, this);
      sound->SetVolumePtr(&g_docGame.m_nSoundVolume);
    }
    m_sndFire.LoadSound(kFireSound, 0);
  }
  WriteRunLogLine("CDXFightDialog2::Init() success!");
  m_bCreated = 1;
  return 1;
}

// ---------------------------------------------------------------------------
// Set-up by the opener

void CDXFightDialog2::SetupFight(CNPCBaseData* opponent) {
  // Has to run before a local battle is activated: OnActivate ends the run if the manager is not
  // running by then. A remote battle ignores the call.
  if (m_bRemote || !m_pFightMgr) return;
  m_pFightMgr->Setup(&g_MainNpc, opponent, kTimeLimitMs);
}

int CDXFightDialog2::SetBackground(const std::string& name) {
  m_Background.Load(name);
  return 1;
}

void CDXFightDialog2::SetCommandCallback(CommandFn fn, void* context) {
  m_pfnCommand = fn;
  m_pCommandContext = context;
}

void CDXFightDialog2::EndFromOutside() {
  m_bNoBattle = 1;  // the next frame ends the run with 0
  EndDialog(0);
}

void CDXFightDialog2::ApplySoundVolume() {
  // The buffers get the address of the volume setting, not its present value.
  int* volume = &g_docGame.m_nSoundVolume;
  m_sndEffect.SetVolumePtr(volume);
  m_sndFire.SetVolumePtr(volume);
  for (CFightNpc& npc : m_anpcTwo) {
    for (C_DXSoundBuffer* sound :
         {&npc.m_sndAttack, &npc.m_sndHurt, &npc.m_sndClick, &npc.m_Hand.DealSound(), &npc.m_Hand.HoverSound()})
      sound->SetVolumePtr(volume);
  }
}

CFightManager* CDXFightDialog2::GetFightManager() {
  // Creates the manager on demand, even for a remote battle. Such a manager is advanced by Update
  // only when m_bOnlineHost is set.
  if (!m_pFightMgr) m_pFightMgr = std::make_unique<CFightManager>();
  return m_pFightMgr.get();
}

// ---------------------------------------------------------------------------
// A battle's start

void CDXFightDialog2::OnActivate() {
  // Goes first because it clears m_bNoBattle, which the check below may set again, and because it
  // sets STATE_OPENING, from which PrepareBars takes the bars' starting places.
  ResetBattle();
  // The screen stays hidden until something shows it again, as the intros do when they end. Update
  // does nothing but the m_bNoBattle check in the meantime.
  Show(FALSE);
  if (!m_bRemote) {
    m_nSelfId = 0;
    g_pFightDialog = this;
    if (!m_pFightMgr || !m_pFightMgr->IsRunning()) {
      WriteRunLogLine("m_pFightMgr is NULL or invalidate!");
      // Nothing would ever end the run: it ends at the next frame, with 0.
      m_bNoBattle = 1;
      return;
    }
    // Set before Start, so that output produced while starting already arrives here. An online
    // host keeps the callback it has.
    if (!m_bOnlineHost) m_pFightMgr->SetOutputCallback(&FightOutputCallback, this);
    m_pFightMgr->Start();
  }
  m_CardDeclare.Clear();
  Invalidate();
  WriteRunLogLine("Begin Fight.");
  PrepareBars();
}

void CDXFightDialog2::ResetBattle() {
  m_nLogLines = kLogLines;
  // The log always holds a full set of lines, blank at first, so its height stays the same from
  // the first entry on.
  m_astrLog.assign(static_cast<std::size_t>(m_nLogLines), std::string());
  m_txtLog.SetText("");
  m_nLogIdle = 0;

  // SetState looks at this action when it enters STATE_ACTION, so none may remain from the battle
  // before.
  m_pCurAttackAction = nullptr;
  for (CDXFight_HpNumberList& list : m_HpNumbers) list.Clear();
  m_nBeatIndex = 0;
  m_nCountdown = 0;
  std::fill(std::begin(m_abShown), std::end(m_abShown), 0);
  m_bPlayback = 0;
  m_nWatchdogMs = 0;
  m_nCardsPlayedMs = 0;
  m_apCurAttackActionList.clear();
  m_aAttachAttrib.clear();
  m_apEffects.clear();
  m_bNoBattle = 0;
  // What a battle leaves for its opener belongs to that battle only.
  m_pUpgrade.reset();
  std::fill(std::begin(m_abyOutcome), std::end(m_abyOutcome), BYTE{0});

  // The countdown was zeroed above, so the digits show 00 until a new count arrives.
  ShowCountdown();
  m_Timer.Resume();
  // Both buttons stay off through the opening; SetState turns them on when STATE_BATTLE is entered
  // and the own fighter may use them.
  m_btnPlay.Enable(FALSE);
  m_btnEscape.Enable(FALSE);
  m_bmpNoLimit.Show(FALSE);

  SetState(STATE_OPENING, 0, 0);
  m_AttackEnd.m_byResult = 0;
}

int CDXFightDialog2::DoModal() {
  const int result = C_DXDialog::DoModal();
  WriteRunLogLine("Fight End!");
  return result;
}

// ---------------------------------------------------------------------------
// The frame

void CDXFightDialog2::SetState(int state, int, int b) {
  // The second parameter is unused, and b matters only in STATE_ACTION, where it is passed on to
  // the actor's action.
  m_nState = state;
  Invalidate();
  CFightNpc& self = m_anpcTwo[NPC_INDEX_SELF];
  if (state == STATE_BATTLE) {
    // Both fighters go back to action 0 before the buttons are set from the own fighter's
    // readiness.
    for (CFightNpc& npc : m_anpcTwo) npc.SetAction(0, 0);
    m_btnPlay.Enable(self.IsReady());
    m_btnEscape.Enable(self.CanAct());
  } else if (state == STATE_ACTION) {
    // The mask keeps the index within the two fighters.
    CFightNpc& actor = m_anpcTwo[m_byActingSide & 1];
    // An assist action plays on the actor's second effect player, stopped first so that it can be
    // started afresh; every other action goes through SetAction with action 3.
    if (m_pCurAttackAction && m_pCurAttackAction->m_byCode == FIGHT_ACTION_ASSIST) {
      actor.m_nEffectPlayer = 1;
      actor.m_aEffectPlayer[1].Stop();
      actor.m_aEffectPlayer[1].Play();
    } else {
      actor.SetAction(3, b);
    }
  }
}

void CDXFightDialog2::EnterActionState() { SetState(STATE_ACTION, 1, 0); }

void CDXFightDialog2::Update(int* pElapsedMs) {
  // Checked before the visibility test: a battle that could not start leaves the screen hidden,
  // and the test below would return each frame without ever ending the run.
  if (m_bNoBattle) {
    m_bNoBattle = 0;
    EndDialog(0);
    return;
  }
  if (!m_bVisible || m_nState == STATE_FROZEN) return;
  const int t = pElapsedMs ? *pElapsedMs : 0;
  // A local battle's engine advances only in STATE_BATTLE, so its clock stands still during the
  // talk, the slides and the playing of an action. An online host's engine advances in the other
  // states too, except while the screen is hidden or frozen.
  if (m_pFightMgr && ((!m_bRemote && m_nState == STATE_BATTLE) || m_bOnlineHost)) m_pFightMgr->Update(t);

  // Updates take a pointer to the time and may change it, so each gets a fresh copy of the frame's
  // value.
  int dt = t;
  CDXDialog::Update(&dt);
  dt = t;
  m_Background.Update(&dt);
  const BOOL bFill = m_nState == STATE_BATTLE;
  // The acting side is updated last: with side 1 acting, the order is 0, then 1.
  for (int i : {1 - (m_byActingSide & 1), m_byActingSide & 1}) {
    dt = t;
    m_anpcTwo[i].Update(&dt, bFill);
  }
  for (CDXFight_HpNumberList& list : m_HpNumbers) {
    dt = t;
    list.Update(&dt);
  }

  UpdateEffects(t);
  // The states that return here skip the rest of the frame, so the one-second timer, the lamps,
  // the listed effects and the card display do not advance in them.
  switch (m_nState) {
    case STATE_WAITING:
      return;
    case STATE_OPENING:
    case STATE_CLOSING_TALK:
      // With no line to read there is nothing to wait for, so a click is simulated to move on.
      if (m_txtTalk.GetText().empty()) {
        UINT flags = 0;
        POINT origin{0, 0};
        OnLButtonUp(&flags, &origin);
      }
      return;
    case STATE_BARS_IN:
    case STATE_BARS_OUT:
      StepBars(t);
      return;
    case STATE_RESULT:
    case STATE_RESULT_PLAYER:
      dt = t;
      m_ResultPlayer.Update(&dt);
      return;
    default:
      break;
  }
  dt = t;
  m_Timer.Update(&dt);
  for (C_DXFlic& lamp : m_aflcLamp) {
    dt = t;
    lamp.Update(&dt);
  }
  // An effect's update may end it and change the list: walk over a copy.
  const std::vector<C_ImageList*> effects = m_apEffects;
  for (C_ImageList* effect : effects) {
    // Tested for each entry of the copy, because an earlier effect's update may have stopped this
    // one.
    if (!FightEffectPlaying(effect)) continue;
    dt = t;
    effect->Update(&dt);
  }
  dt = t;
  m_CardDeclare.Update(&dt);
}

int CDXFightDialog2::Draw() {
  if (!m_bVisible) return 0;
  // Later drawing covers earlier: background, the dialog's own part, the fighters, then what the
  // state adds, the effects and last the command bar with its widgets.
  m_Background.Draw();
  CDXDialog::Draw();
  for (CFightNpc& npc : m_anpcTwo) npc.DrawFighter();

  switch (m_nState) {
    case STATE_OPENING:
    case STATE_CLOSING_TALK:
      m_tgaTalkBox.Draw();
      m_txtTalk.Draw();
      m_bmpTalkHead.Draw();
      m_txtSpeaker.Draw();
      break;
    case STATE_BARS_IN:
    case STATE_BARS_OUT:
      for (C_DXBitmap& bar : m_abmpBar) bar.Draw();
      break;
    case STATE_RESULT:
      m_bmpExp.Draw();
      m_bmpMoney.Draw();
      m_ResultPlayer.Draw();
      for (C_DXBitmap& digit : m_abmpMoneyDigit) digit.Draw();
      for (C_DXBitmap& digit : m_abmpExpDigit) digit.Draw();
      break;
    default:
      break;
  }

  for (C_ImageList* effect : m_apEffects)
    if (FightEffectPlaying(effect)) effect->Draw();
  // The index is limited to the array here, so drawing does not depend on how far the beat counter
  // has run.
  C_DXTGA& skill = m_atgaSkill[std::clamp(m_nBeatIndex, 0, kPictures - 1)];
  if (FightEffectPlaying(&skill)) skill.Draw();

  // A range test on the state numbers: from STATE_OPENING to STATE_CLOSING the command bar and its
  // widgets are left out, and during the slides the two bar pictures stand in for them. A new
  // state's place in the enum therefore decides whether the bar shows.
  if (m_nState < STATE_OPENING || m_nState > STATE_CLOSING) {
    m_bmpCommandBar.Draw();
    // The row stands still in the bar; the fighters' own balls are drawn over it.
    for (C_DXTGA& ball : m_atgaFireBall) ball.Draw();
    for (CFightNpc& npc : m_anpcTwo) npc.DrawStatus();
    m_btnPlay.Draw();
    m_btnEscape.Draw();
    m_txtLog.Draw();
    for (CFightNpc& npc : m_anpcTwo) npc.DrawHand();
    for (C_DXBitmap& digit : m_abmpCountdown) digit.Draw();
    for (C_DXFlic& lamp : m_aflcLamp) lamp.Draw();
    m_bmpNoLimit.Draw();
    for (CDXFight_HpNumberList& list : m_HpNumbers) list.Draw();
    m_CardDeclare.Draw();
    m_bmpTip.Draw();
    m_txtTip.Draw();
  }
  // Drawn after everything else, so the animation lies on top of the command bar in this state.
  if (m_nState == STATE_RESULT_PLAYER && m_ResultPlayer.IsPlaying()) m_ResultPlayer.Draw();
  return 0;
}

// ---------------------------------------------------------------------------
// The timer, the countdown and the log

void CDXFightDialog2::OnTimer(UINT*) {
  if (m_nState == STATE_BATTLE) {
    // While a battle runs, a blank line is added whenever the idle count is full, so old messages
    // scroll out of the log even if nothing new is written.
    if (++m_nLogIdle >= kLogIdleSeconds) {
      m_nLogIdle = 0;
      AddLogLine("\n");
    }
    // Stops at 0. This is only the displayed count; reaching 0 here does not end the battle.
    if (m_nCountdown > 0) --m_nCountdown;
  }
  ShowCountdown();
  // With AutoAttack set, the play action is triggered on a tick as soon as the own fighter is
  // ready, as if the player had asked for it.
  if (m_anpcTwo[NPC_INDEX_SELF].IsReady() && GetServerDatInt("FIGHT", "AutoAttack", 0) != 0) OnPlayCard();
}

void CDXFightDialog2::ShowCountdown() {
  // A count from a peer may be below 0: it reads as 0, never as a cell left of the strip.
  const int value = std::clamp(m_nCountdown, 0, 99);
  const int digits[2] = {value / 10, value % 10};
  for (int i = 0; i < 2; ++i) {
    C_DXBitmap& bmp = m_abmpCountdown[i];
    if (!bmp.m_bCreated) continue;
    // The strip holds ten digits of equal width. With a strip 200 wide a cell is 20, so a count of
    // 37 shows the cells from 60 to 80 and from 140 to 160.
    const int w = bmp.m_nWidth / 10;
    const RECT cell{digits[i] * w, 0, digits[i] * w + w, bmp.m_nHeight};
    bmp.SetSrcRect(&cell, TRUE, TRUE);
  }
}

void CDXFightDialog2::AddLogLine(const std::string& text) {
  std::string line = text;
  // Each entry ends in a line break, so joining them below gives one text line each; a text that
  // already has one is not given a second.
  if (line.empty() || line.back() != '\n') line += '\n';
  // At least one entry must exist for the erase below. Dropping the first and appending the new
  // one keeps the number of lines constant.
  m_astrLog.resize(static_cast<std::size_t>(std::max(m_nLogLines, 1)));
  m_astrLog.erase(m_astrLog.begin());
  m_astrLog.push_back(line);
  std::string all;
  for (const std::string& l : m_astrLog) all += l;
  m_txtLog.SetText(all.c_str());
}

void CDXFightDialog2::AddLogString(UINT id) { AddLogLine(LoadResString(id)); }

void CDXFightDialog2::ShowTalkWidgets(BOOL bShow) {
  // The four parts of the talk box are shown and hidden together; Draw still draws them only in
  // STATE_OPENING and STATE_CLOSING_TALK.
  m_tgaTalkBox.Show(bShow);
  m_txtTalk.Show(bShow);
  m_txtSpeaker.Show(bShow);
  m_bmpTalkHead.Show(bShow);
}
