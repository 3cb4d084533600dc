// The selection and the first shown row of a list that shows `rows` of its
// `count` rows, and the moves its keys make. The widget layer's two lists move
// alike; each move answers whether it moved anything (the engine's text list
// shares the removal).
#pragma once

struct ListCursor {
  int& nSel;
  int& nFirst;
  int nRows;
  int nCount;

  // A selection of -1 counts as past the end: it moves neither down nor up.
  bool Home();
  bool End();
  bool LineUp();
  bool LineDown();
  bool PageUp();
  bool PageDown();
  // The first shown row that brings `index` to the top, as far as the rows allow.
  void ScrollToTop(int index);
  // Row `index` has left the list (nCount is the new count).
  void Removed(int index);
};
