// The party games' chances: Chance, the test that decides what a computer
// contestant does, and CWeightedPick, a choice among outcomes by their weights.
// Both draw from the game's generator.
#pragma once

#include <vector>

// True when p (clamped to 0..1) times 100 reaches a draw of 0 to 100: succeeds for
// 100p + 1 of the 101 draws, so Chance(0) still succeeds for the draw 0.
bool Chance(double p);

// Built for one decision: weights are added, one pick is made.
class CWeightedPick {
 public:
  // Appends the range [total, total + weight); a weight of 0 or less is ignored
  // and gives 0. Returns the new total.
  int Add(int weight);
  // The index of the first range that holds r, -1 when none does.
  int FindRange(int r) const;
  // The index of a range drawn by weight; -1 without drawing when nothing was added.
  int Pick() const;
  int GetTotal() const { return m_nTotal; }

 private:
  struct Range {
    int low;
    int high;
  };
  std::vector<Range> m_aRanges;
  int m_nTotal = 0;
};

// The party games' prize card: a card of kind 1 or 2 drawn from the card table,
// given to the player at stage 0 with a level from 0 to 98. Gives up after a
// bounded number of draws (a table without such a card gives none and writes a
// run-log line naming `game`). Returns whether a card was given.
bool GivePartyPrizeCard(const char* game);
