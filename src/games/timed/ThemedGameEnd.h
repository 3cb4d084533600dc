// The end screens of the diving, kiss and sword games: CEndGame with the result
// animation and the change rows taken from the game's own folder. The rows' step
// is followed by the finish at once (no attribute animations are played; the
// changes still apply once, 2000 ms after the rows appeared at the earliest).
#pragma once

#include "games/timed/EndGame.h"

// A file in a folder of the game; both are joined to the program folder when loaded,
// so the name asked of the packages and the disk is the program folder's path.
struct ThemedEndFile {
  const char* folder = nullptr;
  const char* file = nullptr;  // none: nothing is shown
};

// The pictures of one themed screen.
struct ThemedEndArt {
  ThemedEndFile resultAnimation[5];  // by result kind 0 to 4
  const char* folder;                // of the row pictures, in the program folder
  const char* attributeRow;          // the row picture of the types 0 to 4
  const char* strip;                 // the digit strip of the amounts, a game path
};

class CThemedGameEnd : public CEndGame {
 public:
  explicit CThemedGameEnd(const ThemedEndArt& art) : m_Art(art) {}
  void NextStep() override;

 private:
  const ThemedEndArt& m_Art;
};

// The diving game's screen: "game over.flk" for every result kind.
class CRiskGameEnd : public CThemedGameEnd {
 public:
  CRiskGameEnd();
};

// The kiss game's screen: the win animation for the kinds 1 to 3, the lose one for 4.
class CKissGameEnd : public CThemedGameEnd {
 public:
  CKissGameEnd();
};

// The sword game's screen: the common game-over animation for the kinds 1 and 2.
class CSwordGameEnd : public CThemedGameEnd {
 public:
  CSwordGameEnd();
};
