// The steps of the battle screen's attack animations: what happens at given frames
// of the acting fighter's animations, at the end of the card pictures, and when an
// action's visible result (numbers, value changes, popups, the duel choice) is
// applied. The attack playback routes the picture reports here; a step that ends
// an action calls ActionDone.
#include <algorithm>
#include <cstdio>

#include "services/BackgroundLoader.h"
#include "data/LanguageText.h"
#include "ui/AniShowDlg.h"
#include "battle/screen/FightDialog2.h"
#include "battle/screen/WishChoice.h"
#include "data/GameDoc.h"
#include "data/TextFormat.h"
#include "services/WorkSkillEffect.h"

namespace {

// Moves one attack action from its first animation frame to ActionDone, working on the shared
// m_pCurAttackAction, m_nBeatIndex and m_apEffects. OnAttackFrame picks the hit, skill or magic
// step by action code and attack kind. Skill and magic casts then walk the played cards, one
// picture per card, in OnBeatFlightEnd and OnMagicEnd, and meet in CloseCardCast, which ends the
// action or starts the hurt pose that OnPoseFrame ends. A picture that did not load sends no end
// report, so the steps call the follow-up themselves to keep the battle from standing still.
constexpr UINT kShieldGainText = 759;
constexpr UINT kFrogOwnText = 772, kFrogOtherText = 789;
constexpr UINT kDuelTexts[4] = {783, 784, 785, 786};
constexpr int kReducedSkill = 13, kMoneySkill = 28;
constexpr const char* kHitSoundFormat = "sound\\gsy%dqw.wav";
constexpr const char* kStepsStrikeEffect = "Data\\trw\\Fight\\strike_eff.TGL";
constexpr const char* kFrogAnimation = "Data\\zr-texiao\\qingwa\\qingwa.flk";
constexpr const char* kStepsSealPopup = "Data\\flic\\scsle.flc";
constexpr const char* kEscapeFailed = "Data\\trw\\fight\\result\\T_LOSE_C.FLC";
constexpr const char* kEscapeFailedStill = "Data\\trw\\fight\\result\\T_LOSE_C.tgl";
constexpr const char* kEscapeFailedSound = "Sound\\Fight\\shibai01.wav";
constexpr int kStepsFrogEffect = 33;
constexpr int kMagicAlpha = 50;
constexpr int kHealMs = 800;
constexpr int kStepsScreenWidth = 800;

// A list that was created but holds no frames counts as not loaded, since it has nothing to play.
bool StepPictureLoaded(C_ImageList& p) { return p.m_bCreated && p.GetFrameCount() > 0; }

void PlayCry(C_DXSoundBuffer& cry) {
  if (!cry.IsReady()) return;
  cry.Stop(FALSE);
  cry.Play(FALSE, FALSE);
}

// A picture placed with its middle over a figure, at the figure's height.
void CentreOn(C_DXTGA& picture, C_BaseWnd& figure) {
  // Half the difference in width is added to the figure's x: a 120 wide picture over a 200 wide
  // figure at x 100 goes to 140. A wider picture gives a negative half and sticks out on both
  // sides.
  const int x = figure.GetX() + (figure.GetSize().cx - picture.GetSize().cx) / 2;
  picture.MoveTo(x, figure.GetY(), TRUE);
}

// A magic picture was placed at the side of the fighter it is meant for.
C_BaseWnd& MagicTarget(CDXFightDialog2& s, C_DXTGA& magic) {
  CFightNpc& left = s.m_anpcTwo[0].m_bRight ? s.m_anpcTwo[1] : s.m_anpcTwo[0];
  CFightNpc& right = &left == &s.m_anpcTwo[0] ? s.m_anpcTwo[1] : s.m_anpcTwo[0];
  // The side is read from the picture's present x: 399 means the left fighter, 400 the right. It
  // therefore has to be asked before CentreOn moves the picture, as the callers do by passing the
  // result in as an argument.
  return magic.GetX() < kStepsScreenWidth / 2 ? left.m_aAnim[0] : right.m_aAnim[0];
}

// Whether a fighter's look is held (its stand-in animation, or a paused figure).
bool FigureHeld(CFightNpc& npc) {
  return npc.m_bShowFlic || (npc.GetCurrentAnim() && npc.GetCurrentAnim()->GetPlayState() == IMAGELIST_PAUSED);
}

}  // namespace

// Applies the visible result of the current action by its code. The two popups come first for any
// code, then the switch starts the numbers and value changes. Branches that start no animation of
// their own either call ActionDone or leave the end to another step, such as OnPoseFrame for the
// special and assist codes.
void CDXFightDialog2::ShowActionEffects() {
  if (!m_pCurAttackAction) return;
  CFightCommand_AttackAction& action = *m_pCurAttackAction;
  CFightNpc& actor = ActingFighter();
  CFightNpc& other = OtherFighter();
  const bool rightSide = !other.m_bRight;
  if (action.m_byReduced) {
    // Whatever runs while the popup is up sees STATE_FROZEN; the former state is put back
    // afterwards. The money popup below does the same.
    const int saved = m_nState;
    m_nState = STATE_FROZEN;
    ShowWorkSkillEffect(kReducedSkill, nullptr, other.m_nID, true, rightSide);
    m_nState = saved;
  }
  if (action.m_nOtherMoney != 0) {
    const int saved = m_nState;
    m_nState = STATE_FROZEN;
    // The popup gets a pointer to a copy, so the action's own amount stays as it was for AddMoney.
    int amount = action.m_nOtherMoney;
    ShowWorkSkillEffect(kMoneySkill, &amount, other.m_nID, true, rightSide);
    m_nState = saved;
    other.AddMoney(action.m_nOtherMoney);
  }
  switch (action.m_byCode) {
    case FIGHT_ACTION_COMPUTER:
      m_HpNumbers[0].Start();
      other.StartValueChange(action.m_nOtherHP, 1000, TRUE, TRUE);
      if (!actor.m_bHasCards && action.m_nShieldGain > 0)
        AddLogLine(FormatResText(LoadResString(kShieldGainText), {std::string(actor.m_txtName.GetText())}));
      actor.StartValueChange(action.m_nShieldGain, 1000, TRUE, FALSE);
      break;
    case FIGHT_ACTION_CARD: {
      m_HpNumbers[0].Start();
      // The change takes 400 per played card: three cards give 1200, and a count of 0 is treated
      // as one card, 400.
      const int ms = std::max(actor.m_nPlayedCount, 1) * 400;
      other.StartValueChange(action.m_nOtherHP, ms, action.m_byPierce == 0, TRUE);
      actor.StartValueChange(action.m_nShieldGain, ms, TRUE, FALSE);
      break;
    }
    case FIGHT_ACTION_SPECIAL:
    case FIGHT_ACTION_DUEL_APPLIED:
      break;
    case FIGHT_ACTION_ASSIST:
      m_HpNumbers[0].Start();
      break;
    case FIGHT_ACTION_DUEL_DRAWN: {
      // Only acting side 0 is asked; for the other side the action ends without a dialog or a
      // command.
      if (m_byActingSide != 0) {
        ActionDone();
        break;
      }
      CDXWishChoice choice;
      // This answer stands if the dialog cannot be created, so a command is sent in that case too.
      int answer = CDXWishChoice::ID_SECOND;
      if (choice.Create(0, this, 0, 0)) {
        // The detail is clamped because it indexes four texts: 7 is read as 3 and shows text 786.
        const int outcome = std::clamp<int>(action.m_byDetail, 0, 3);
        choice.SetText(LoadResString(kDuelTexts[outcome]));
        answer = choice.DoModal();
      }
      // The action is closed before the answer goes out, and its detail is no longer needed by
      // then. Any answer but 0 is sent as 101, and 0 as 102.
      ActionDone();
      SendCommand(FightValueCommand{FIGHTCOMMAND_TYPE_PlayCard, 0, answer != 0 ? 101 : 102}.Write());
      break;
    }
    case FIGHT_ACTION_HEAL: {
      // The wait comes before the placing, which needs the effect's size.
      g_BackgroundLoader.WaitForWindow(&m_flcEffect);
      C_DXTGA* figure = actor.GetCurrentAnim();
      if (figure) {
        const int x = figure->GetX() + (figure->GetSize().cx - m_flcEffect.GetSize().cx) / 2;
        m_flcEffect.MoveTo(x, figure->GetY(), TRUE);
      }
      m_apEffects.push_back(&m_flcEffect);
      if (!StepPictureLoaded(m_flcEffect)) {
        OnAnimEnd(ID_EFFECT);
        break;
      }
      m_flcEffect.Stop();
      m_flcEffect.Play();
      m_HpNumbers[0].Clear();
      m_HpNumbers[0].Add(action.m_nOwnHP, 0, &actor, FALSE);
      actor.StartValueChange(action.m_nOwnHP, kHealMs, FALSE, TRUE);
      m_HpNumbers[0].Start();
      break;
    }
    // An unknown code ends at once, so the playback does not wait for a report that no animation
    // will send.
    default:
      ActionDone();
      break;
  }
}

// Kind 3 does nothing at these frames, as OnCardEffectEnd carries it out. Action codes other than
// the computer's and the card's are ignored here.
void CDXFightDialog2::OnAttackFrame(int a, int b) {
  if (!m_pCurAttackAction) return;
  if (m_pCurAttackAction->m_byCode == FIGHT_ACTION_COMPUTER) {
    OnHitFrame(a, b);
    return;
  }
  if (m_pCurAttackAction->m_byCode != FIGHT_ACTION_CARD) return;
  switch (AttackKind()) {
    case 0:
      OnHitFrame(a, b);
      break;
    case 1:
      OnSkillCastFrame(a, b);
      break;
    case 2:
      OnMagicCastFrame(a, b);
      break;
    default:
      break;
  }
}

// Here a is the frame reached and b the last one. With b at 20, the weapon picture starts at 4,
// the cry sounds at 6, the knockback steps fall on 9, 14 and 19, the hit sound comes at 10 and the
// closing at 20. The action must exist; OnAttackFrame has checked it.
void CDXFightDialog2::OnHitFrame(int a, int b) {
  CFightCommand_AttackAction& action = *m_pCurAttackAction;
  CFightNpc& actor = ActingFighter();
  CFightNpc& other = OtherFighter();
  const bool card = action.m_byCode == FIGHT_ACTION_CARD;
  if (a == 4) {
    m_CardDeclare.ShowNext();
    other.SetAction(1, 0);
    if (card) {
      C_DXTGA* beat = PictureAt(m_atgaBeat, m_nBeatIndex);
      if (beat && StepPictureLoaded(*beat)) {
        beat->Stop();
        beat->Play();
        m_apEffects.push_back(beat);
      } else {
        // A weapon picture that did not load ends at once.
        OnAnimEnd(ID_BEAT);
        return;
      }
    }
  }
  if (a > 5 && (a + 1) % 5 == 0) other.KnockbackStep();
  if (b > 0 && a == b / 3) PlayCry(actor.m_sndAttack);
  if (a == b / 2) {
    if (actor.m_bHasCards) {
      char name[48];
      // The beat index counts from 0 and the sound files from 1, so the first beat plays
      // gsy1qw.wav.
      std::snprintf(name, sizeof name, kHitSoundFormat, m_nBeatIndex + 1);
      PlayEffectSound(name);
    }
    if (action.m_byCritical || action.m_byKill) {
      if (!actor.m_bHasCards) {
        if (action.m_byCritical) {
          // For a fighter without cards the strike picture is queued before the skill animation
          // and waited for after it, just before it is shown.
          g_BackgroundLoader.Add(&m_tgaCardEffect, kStepsStrikeEffect, 0, 0);
          g_BackgroundLoader.Wake();
        }
        const int saved = m_nState;
        m_nState = STATE_FROZEN;
        PlayFightSkillAnimation(actor.m_nID, 0);
        m_nState = saved;
      }
      g_BackgroundLoader.WaitForWindow(&m_tgaCardEffect);
      m_tgaCardEffect.SetBlend(100, 0);
      m_tgaCardEffect.Show(TRUE);
      m_tgaCardEffect.Stop();
      m_tgaCardEffect.Play();
      m_apEffects.push_back(&m_tgaCardEffect);
    }
  }
  if (a == b) {
    // Action 5 is the pose OnPoseFrame gives the other fighter two frames before the end of the
    // actor's action 3; the hit takes it back to action 1.
    if (other.m_nAction == 5) {
      other.SetAction(1, 0);
      PlayCry(other.m_sndHurt);
    }
    PlayCry(other.m_sndHurt);
    actor.SetAction(0, 0);
    // The actor's own HP gain uses the second number set, leaving the first to the numbers
    // ShowActionEffects starts.
    if (action.m_nOwnHP >= 1) {
      m_HpNumbers[1].Clear();
      m_HpNumbers[1].Add(action.m_nOwnHP, 0, &actor, FALSE);
      m_HpNumbers[1].Start();
      actor.StartValueChange(action.m_nOwnHP, kHealMs, FALSE, TRUE);
    }
    // Without the other fighter's hurt animation no pose report would close it.
    if (!card && !StepPictureLoaded(other.m_aAnim[1])) ActionDone();
  }
}

// Only two frames matter: the cry at a third of the animation and the first card's magic at half.
// Later cards are started by OnMagicEnd.
void CDXFightDialog2::OnMagicCastFrame(int a, int b) {
  CFightNpc& actor = ActingFighter();
  if (b > 0 && a == b / 3) PlayCry(actor.m_sndAttack);
  if (a != b / 2) return;
  m_CardDeclare.ShowNext();
  C_DXTGA* magic = PictureAt(m_atgaMagic, m_nBeatIndex);
  if (!magic) return;
  g_BackgroundLoader.WaitForWindow(magic);
  CentreOn(*magic, MagicTarget(*this, *magic));
  magic->SetBlend(kMagicAlpha, 0);
  magic->Stop();
  magic->Play();
  Invalidate();
  // The pictures of the played cards are entered together here, which is why OnMagicEnd only plays
  // the next one and adds nothing to the list.
  for (int i = 0; i < kPictures; ++i)
    if (actor.m_anPlayedCard[i] >= 0) m_apEffects.push_back(&m_atgaMagic[i]);
  // With nothing to play there will be no end report, so the walk to the next card starts
  // directly.
  if (!StepPictureLoaded(*magic)) OnMagicEnd();
}

void CDXFightDialog2::OnSkillCastFrame(int a, int b) {
  CFightNpc& actor = ActingFighter();
  if (b > 0 && a == b / 3) PlayCry(actor.m_sndAttack);
  if (a != b / 2) return;
  m_CardDeclare.ShowNext();
  C_DXTGA* skill = PictureAt(m_atgaSkill, m_nBeatIndex);
  if (!skill) return;
  g_BackgroundLoader.WaitForWindow(skill);
  if (!StepPictureLoaded(*skill)) {
    // A first picture that did not load is passed over by going straight to the step that looks
    // for the next card's.
    OnBeatFlightEnd();
    return;
  }
  // The elapsed count starts again for each skill picture, so it must be cleared before Play;
  // OnBeatFlightEnd does the same.
  m_nBeatElapsed = 0;
  skill->SetBlend(100, 0);
  skill->Stop();
  skill->Play();
  skill->Invalidate();
}

// The common end of skill and magic casts, reached after the last card. The callers have checked
// that an action exists.
void CDXFightDialog2::CloseCardCast() {
  CFightCommand_AttackAction& action = *m_pCurAttackAction;
  CFightNpc& actor = ActingFighter();
  CFightNpc& other = OtherFighter();
  if (action.m_nOwnHP > 0) {
    m_HpNumbers[1].Clear();
    m_HpNumbers[1].Add(action.m_nOwnHP, 0, &actor, FALSE);
    m_HpNumbers[1].Start();
    actor.StartValueChange(action.m_nOwnHP, kHealMs, FALSE, TRUE);
  }
  // A held figure or a missing hurt animation cannot be relied on for a closing pose, so the
  // action ends here. Otherwise OnPoseFrame ends it at the last frame of the hurt pose.
  if (FigureHeld(other) || !StepPictureLoaded(other.m_aAnim[1])) {
    ActionDone();
    return;
  }
  other.SetAction(1, 0);
  PlayCry(other.m_sndHurt);
}

void CDXFightDialog2::OnMagicEnd() {
  if (!m_pCurAttackAction) return;
  CFightNpc& actor = ActingFighter();
  // The index of the last played card: three cards give 2, and a count of 0 is treated as one
  // card, giving 0.
  const int last = std::max(actor.m_nPlayedCount, 1) - 1;
  // Each card's magic ends once: the walk goes on to the next card at most five times.
  for (;;) {
    // The second test keeps the index inside the picture array even if the played count is larger
    // than it.
    if (m_nBeatIndex >= last || m_nBeatIndex + 1 >= kPictures) {
      CloseCardCast();
      return;
    }
    m_CardDeclare.ShowNext();
    ++m_nBeatIndex;
    PlayEffectSound(CardEffectSound(actor.m_anPlayedCard[m_nBeatIndex]));
    C_DXTGA& magic = m_atgaMagic[m_nBeatIndex];
    g_BackgroundLoader.WaitForWindow(&magic);
    // A card without a picture has still been declared and heard. With three cards and the second
    // picture missing, the index goes from 0 past 1 to 2 in one call.
    if (!StepPictureLoaded(magic)) continue;
    CentreOn(magic, MagicTarget(*this, magic));
    magic.SetBlend(kMagicAlpha, 0);
    magic.Stop();
    magic.Play();
    return;
  }
}

// Plays the next skill picture that loaded and returns, to be called again at its end. When no
// card is left the loop falls through to CloseCardCast. The sound already in m_sndEffect is
// started again for each picture.
void CDXFightDialog2::OnBeatFlightEnd() {
  if (!m_pCurAttackAction) return;
  CFightNpc& actor = ActingFighter();
  const int last = std::max(actor.m_nPlayedCount, 1) - 1;
  while (m_nBeatIndex < last && m_nBeatIndex + 1 < kPictures) {
    m_CardDeclare.ShowNext();
    ++m_nBeatIndex;
    C_DXTGA& skill = m_atgaSkill[m_nBeatIndex];
    g_BackgroundLoader.WaitForWindow(&skill);
    if (!StepPictureLoaded(skill)) continue;
    m_nBeatElapsed = 0;
    skill.SetBlend(100, 0);
    skill.Stop();
    skill.Play();
    if (m_sndEffect.IsReady()) {
      m_sndEffect.Stop(FALSE);
      m_sndEffect.Play(FALSE, FALSE);
    }
    Invalidate();
    return;
  }
  CloseCardCast();
}

void CDXFightDialog2::OnCardEffectEnd() {
  if (!m_pCurAttackAction) return;
  if (C_DXTGA* skill = PictureAt(m_atgaSkill, m_nBeatIndex)) skill->Invalidate();
  // For kinds other than 3 the end of the card effect closes only an applied duel; the other
  // actions are closed elsewhere, for instance by OnPoseFrame.
  if (AttackKind() != 3) {
    if (m_pCurAttackAction->m_byCode == FIGHT_ACTION_DUEL_APPLIED) ActionDone();
    return;
  }
  if (m_BeginAttack.m_byEffect != kStepsFrogEffect) {
    ActionDone();
    return;
  }
  CFightNpc& actor = ActingFighter();
  CFightNpc& other = OtherFighter();
  // The animation is queued before the modal popup and waited for after it. One already loaded is
  // used again.
  if (!StepPictureLoaded(other.m_flcAlternate)) {
    g_BackgroundLoader.Add(&other.m_flcAlternate, kFrogAnimation, 0, 0);
    g_BackgroundLoader.Wake();
  }
  {
    CAniShowDlg popup;
    const bool own = m_pCurAttackAction->m_nFighter == m_nSelfId;
    if (popup.LoadAnimation(kStepsSealPopup, own ? 100 : 456, 180, 80)) popup.DoModal();
  }
  g_BackgroundLoader.WaitForWindow(&other.m_flcAlternate);
  if (StepPictureLoaded(other.m_flcAlternate)) {
    other.m_flcAlternate.SetFrameDelay(65);
    other.m_flcAlternate.Play();
    C_DXTGA& figure = other.m_aAnim[0];
    const int x = figure.GetX() + (figure.GetSize().cx - other.m_flcAlternate.GetSize().cx) / 2;
    other.m_flcAlternate.MoveTo(x, 255, TRUE);
    // From now on FigureHeld is true for this fighter, so CloseCardCast ends later casts on it
    // without a hurt pose.
    other.m_bShowFlic = 1;
  }
  const std::string name = other.m_txtName.GetText();
  // The text depends on who acted, but the name put into it is that of the fighter acted upon. The
  // line is logged and the action ended even if the animation did not load.
  AddLogLine(FormatResText(LoadResString(&actor == &m_anpcTwo[NPC_INDEX_SELF] ? kFrogOwnText : kFrogOtherText), {name}));
  ActionDone();
}

// Closes an action at the last frame of a pose, depending on code and kind. Kind 3 cards are left
// alone because OnCardEffectEnd ends them.
void CDXFightDialog2::OnPoseFrame(int a, int b) {
  if (!m_pCurAttackAction) return;
  CFightNpc& actor = ActingFighter();
  CFightNpc& other = OtherFighter();
  const int code = m_pCurAttackAction->m_byCode;
  const int kind = AttackKind();
  if (code == FIGHT_ACTION_SPECIAL || code == FIGHT_ACTION_ASSIST) {
    if (a == b) ActionDone();
    return;
  }
  if (code == FIGHT_ACTION_CARD && (kind == 1 || kind == 2)) {
    if (a == b) {
      actor.SetAction(0, 0);
      other.SetAction(0, 0);
      ActionDone();
    }
    return;
  }
  if (code == FIGHT_ACTION_CARD && kind == 3) return;
  if (code != FIGHT_ACTION_CARD && code != FIGHT_ACTION_COMPUTER) return;
  // Two frames before the end, for example frame 8 of 10, the other fighter takes action 5, which
  // OnHitFrame looks for.
  if (a == b - 2 && actor.m_nAction == 3) other.SetAction(5, 0);
  if (a == b) {
    actor.SetAction(0, 0);
    other.SetAction(0, 0);
    // A card attack of kind 0 only gets its figures reset here; it is not ended by this step.
    if (code == FIGHT_ACTION_COMPUTER) ActionDone();
  }
}

void CDXFightDialog2::OnEscapePoseFrame(int a, int b) {
  if (!m_pCurAttackAction || a != b) return;
  // Detail 1 is the escape that worked: the actor and its animation are hidden and the action
  // ends. Any other value plays the failure animation, with the second file tried only when the
  // first does not load.
  if (m_pCurAttackAction->m_byDetail == 1) {
    CFightNpc& actor = ActingFighter();
    actor.Show(FALSE);
    if (actor.GetCurrentAnim()) actor.GetCurrentAnim()->Show(FALSE);
    ActionDone();
    return;
  }
  SetState(STATE_RESULT_PLAYER, 0, 0);
  BOOL loaded = m_ResultPlayer.Load(kEscapeFailed, FALSE);
  if (!loaded) loaded = m_ResultPlayer.Load(kEscapeFailedStill, FALSE);
  PlayEffectSound(kEscapeFailedSound);
  if (!loaded) {
    // The failure animation that did not load ends at once.
    OnAnimEnd(ID_RESULT_PLAYER);
    return;
  }
  m_ResultPlayer.SetFlags(IMAGELIST_REPORT);
  // The picture is centred on x 400 and y 200: one of 300 by 100 is placed at 250, 150. This needs
  // the loaded size, so it follows the loading.
  m_ResultPlayer.MoveTo((kStepsScreenWidth - m_ResultPlayer.GetWidth()) / 2, 200 - m_ResultPlayer.GetHeight() / 2,
                        TRUE);
  m_ResultPlayer.Stop();
  m_ResultPlayer.Play();
}

void CDXFightDialog2::OnBeatPictureEnd() { ActionDone(); }

// Only resets the poses and does not end the action. With kind 0 the other fighter also takes the
// hurt pose and cries out.
void CDXFightDialog2::EndSpecialPose() {
  CFightNpc& actor = ActingFighter();
  CFightNpc& other = OtherFighter();
  if (AttackKind() == 0) {
    other.SetAction(1, 0);
    PlayCry(other.m_sndHurt);
  }
  actor.SetAction(0, 0);
}
