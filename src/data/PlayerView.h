// The player's changes as the game shows them. The player (CMainNpcData) keeps its
// records itself; what a change shows (message boxes, the card screens, the spirits'
// animations, their sprites on the board, the parameter animation), where the player's
// piece stands, the thief's hold on the die and the story's scene capture belong to the
// layers above, and the player reaches them only through this view.
//
// The shell sets the board's view as it starts (app/PlayerView.h), and the tests'
// fixtures set the same one. With none set, PlayerView() is this base class: the
// records change and nothing is shown, as for a character that is not on a board.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/WinTypes.h"

class CCardCalcData;
class CFloatSpirit;

class CPlayerView {
 public:
  // One parameter change as the board shows it: its bit in the property animation
  // (0 none), its amount, and the picture shown before a heroine's first affection
  // (null none).
  struct ParamShown {
    int animKind = 0;
    int amount = 0;
    const char* firstGainPicture = nullptr;
  };
  using SpiritEffect = void (*)(int start);

  virtual ~CPlayerView() = default;

  // The game's message box in the middle of the screen (new tools, cards, a full bag).
  virtual void ShowCentred(const std::string& /*text*/) {}
  // The game's message box where it opens by itself.
  virtual void ShowMessage(const std::string& /*text*/) {}
  // The card screens: an owned card took up another (as it was, the card added, the
  // result); a card new to the player.
  virtual void ShowCardMixed(CCardCalcData& /*before*/, CCardCalcData& /*added*/, CCardCalcData& /*after*/) {}
  virtual void ShowNewCard(CCardCalcData& /*card*/) {}
  // The two animations of a spirit's record from `first` (0 arriving, 2 leaving).
  virtual void PlaySpiritAnims(int /*type*/, int /*first*/) {}
  // A spirit arrived with its sprite: its explanation picture, then the sprite on the
  // map and on the player's piece.
  virtual void ShowSpiritArrived(const std::string& /*picture*/, CFloatSpirit* /*sprite*/) {}
  // A spirit left: the sprite of the type that followed the player off the piece and
  // the map (one standing on a square stays), the board drawn again.
  virtual void ShowSpiritLeft(int /*type*/) {}
  // What a spirit of a type does on the board as it starts (1) and ends (0).
  virtual SpiritEffect EffectOf(int /*type*/) const { return nullptr; }
  // A list of parameter changes already applied: the pictures of first affections
  // and the property animation, the message (when shown and not empty), and the
  // board's status refreshed.
  virtual void ShowParamChanges(const std::vector<ParamShown>& /*changes*/, const std::string& /*message*/,
                                bool /*show*/) {}
  // The thief's hold on the die, on the board.
  virtual bool DieControl() const { return false; }
  virtual void SetDieControl(bool /*on*/) {}
  // The player's piece on the board: its direction and its square, -1 for none.
  virtual std::pair<SHORT, int> PiecePlace() const { return {-1, -1}; }
  // The spirits' sprites on the board's map: each one's spirit and owner.
  virtual std::vector<std::pair<int, int>> SpiritsOnMap() const { return {}; }
  // A reset or a load leaves the story as it was playing: its scene capture is freed.
  virtual void FreeSceneCapture() {}
};

// The view the player shows its changes in: the one set, or the base class's.
CPlayerView& PlayerView();
// Sets the view (null: none) and returns the one it replaces.
CPlayerView* SetPlayerView(CPlayerView* view);
