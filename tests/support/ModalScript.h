// A dialog's modal run driven by a script: steps at frames counted from the start
// of the run, and an end of its own for a run that nothing ends, so a lost click
// fails the test instead of hanging it.
#pragma once

#include <functional>
#include <map>

#include "engine/DXDialog.h"
#include "support/HeadlessDriver.h"

namespace support {

// The steps keyed by frame offset; step 0 runs before the run's first frame. A run
// that nothing ends gives `unended` after `limit` frames (a code of its own where
// -1 is also an answer the test waits for).
inline int RunModal(HeadlessDriver& driver, C_DXDialog& dlg, const std::map<int, std::function<void()>>& script,
                    int limit, int unended = -1) {
  const int start = driver.FramesRun();
  driver.SetBeforeFrame([&](int frame) {
    const int n = frame - start;
    if (auto it = script.find(n); it != script.end()) it->second();
    if (n == limit) dlg.EndDialog(unended);
  });
  const int result = dlg.DoModal();
  driver.SetBeforeFrame(nullptr);
  return result;
}

}  // namespace support
