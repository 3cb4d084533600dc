/*
 * Moves a list's selection and its first shown row together for the keys, for scrolling and for a
 * removed row. Both numbers are references, so each change lands directly in the list's own
 * variables. The line and page moves finish by pulling nFirst to where the selection lies within
 * the nRows shown rows.
 */
#include "engine/ListCursor.h"

#include <algorithm>

bool ListCursor::Home() {
  if (nSel <= 0) return false;
  nSel = nFirst = 0;
  return true;
}

bool ListCursor::End() {
  if (nSel >= nCount) return false;
  nSel = nCount - 1;
  nFirst = std::max(nCount - nRows, 0);
  return true;
}

// The selection is kept in view: above the shown rows it becomes the first, below
// them the last.
bool ListCursor::LineUp() {
  if (nSel <= 0) return false;
  --nSel;
  if (nSel < nFirst) nFirst = nSel;
  if (nFirst - 1 < nSel - nRows) nFirst = nSel - nRows + 1;
  return true;
}

bool ListCursor::LineDown() {
  if (nSel < 0 || nSel >= nCount - 1) return false;
  ++nSel;
  // With 5 rows shown from row 0, moving from row 4 to 5 gives -1 < 0, so nFirst becomes 1.
  if (nFirst - 1 < nSel - nRows) nFirst = nSel - nRows + 1;
  if (nSel < nFirst) nFirst = nSel;
  return true;
}

bool ListCursor::PageUp() {
  if (nSel <= 0) return false;
  nSel = std::max(nSel - nRows, 0);
  nFirst = std::max(nFirst - nRows, 0);
  nFirst = std::max(std::min(nFirst, nSel), nSel - nRows + 1);
  return true;
}

// The last page may end in one empty place.
bool ListCursor::PageDown() {
  if (nSel < 0 || nSel >= nCount - 1) return false;
  nSel = std::min(nSel + nRows, nCount - 1);
  nFirst = std::min(nFirst + nRows, nCount - nRows + 1);
  nFirst = std::max(std::min(nFirst, nSel), nSel - nRows + 1);
  return true;
}

void ListCursor::ScrollToTop(int index) {
  nFirst = index;
  if (index + nRows > nCount) nFirst = nCount - nRows;
  nFirst = std::max(nFirst, 0);
}

void ListCursor::Removed(int index) {
  if (index < nFirst) --nFirst;
  if (nFirst > 0 && nFirst + nRows >= nCount) --nFirst;
  if (index < nSel) --nSel;
}
