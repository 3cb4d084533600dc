// Card statistics: the cards of one role sorted into lists of card numbers
// (positions in the role's card list): all cards, each card kind, the cards inside
// and outside the battle deck by kind, and the cards of each kind by stage. Screens
// embed one, build the lists when they open (and again after they change the
// cards) and read them directly; nothing refreshes them on its own.
#pragma once

#include <vector>

class CRoleCalcData;

class CStatCard {
 public:
  using CardList = std::vector<int>;

  // Sort keys of SortList.
  enum { SORT_ATTACK, SORT_DEFENCE, SORT_LEVEL };
  // The most cards WriteDeck writes when asked to check.
  static constexpr int MAX_DECK_CARDS = 30;

  CStatCard();  // counts the player character
  explicit CStatCard(CRoleCalcData* owner);
  virtual ~CStatCard();

  void ClearLists();
  // Rebuilds every list from the owner's cards and deck (the argument is unused;
  // callers pass 1).
  void BuildLists(int unused);
  // Sorts a list of the owner's card numbers in place, descending by attack (key
  // 0), defence (1) or level (2); another key leaves it as it is.
  void SortList(int key, CardList* list);

  void SortKind0Card(int key) { SortList(key, &m_aKind0Card); }
  void SortKind2Card(int key) { SortList(key, &m_aKind2Card); }
  void SortKind1Card(int key) { SortList(key, &m_aKind1Card); }
  void SortKind3Card(int key) { SortList(key, &m_aKind3Card); }
  void SortDeckKind1(int key) { SortList(key, &m_aDeckKind1); }
  void SortDeckKind0(int key) { SortList(key, &m_aDeckKind0); }
  void SortDeckKind2(int key) { SortList(key, &m_aDeckKind2); }
  void SortDeckKind3(int key) { SortList(key, &m_aDeckKind3); }
  void SortFreeKind1(int key) { SortList(key, &m_aFreeKind1); }
  void SortFreeKind3(int key) { SortList(key, &m_aFreeKind3); }
  void SortFreeKind2(int key) { SortList(key, &m_aFreeKind2); }
  void SortFreeKind0(int key) { SortList(key, &m_aFreeKind0); }
  void SortKind012(int key) { SortList(key, &m_aKind012); }

  // Replaces the owner's deck by the deck lists, kinds 0, 1, 2, 3 in that order; 1.
  // With check set, 0 and nothing changed when they hold more than 30 cards.
  int WriteDeck(bool check);

  CardList m_aAllCard;
  CardList m_aKind0Card;
  CardList m_aKind1Card;
  CardList m_aKind3Card;
  CardList m_aKind2Card;
  CardList m_aFreeCard;
  CardList m_aFreeKind0;
  CardList m_aFreeKind1;
  CardList m_aFreeKind3;
  CardList m_aFreeKind2;
  CardList m_aDeckKind0;
  CardList m_aDeckKind1;
  CardList m_aDeckKind3;
  CardList m_aDeckKind2;
  CardList m_aKind0Stage0;
  CardList m_aKind0Stage1;
  CardList m_aKind0Stage2;
  CardList m_aKind1Stage0;
  CardList m_aKind1Stage1;
  CardList m_aKind1Stage2;
  CardList m_aKind2Stage0;
  CardList m_aKind2Stage1;
  CardList m_aKind2Stage2;
  CardList m_aKind012;
  CRoleCalcData* m_pOwner;  // not owned

 private:
  // The deck or free list of a card's kind in the card table, or null for a card
  // outside the table or of another kind.
  CardList* ClassifiedList(int card, CardList* kind0, CardList* kind1, CardList* kind2, CardList* kind3) const;
  CardList* StageList(int kind, int stage);
};
