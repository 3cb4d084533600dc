/*
 * One function-local static log, made on first use, takes each record, dialog runs included,
 * through RecordCall.
 */
#include "community/ChatStandIns.h"

#include "engine/CallLog.h"

std::vector<std::string>& ChatStandInLog() {
  static std::vector<std::string> log;
  return log;
}

void RecordChatStandIn(const std::string& entry) { RecordCall(ChatStandInLog(), entry); }

int RunChatStandIn(const std::string& dialog) {
  RecordChatStandIn(dialog + " DoModal");
  return 0;
}
