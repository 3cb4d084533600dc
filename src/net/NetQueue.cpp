/*
 * Reports an ended lane overflow; CNetQueue calls it after unlocking, so logging does not run
 * under the queue's lock.
 */
#include "net/NetQueue.h"

#include <string>

#include "engine/RunLog.h"
#include "platform/System.h"

void ReportNetQueueOverflow(const char* what, std::size_t dropped, std::size_t most) {
  WriteRunLogLimited(what, std::string(what) + ": " + std::to_string(dropped) + " dropped, the oldest first, beyond " +
                               std::to_string(most) + " waiting");
  plat::ReleaseFreeMemory();
}
