// CHAT_HISTORYMSG and the history file of a private conversation: one file per
// pair of accounts, "NetChatData\<own name>\<friend name>.dat", a 32-bit record
// count and then the records, newest first, each four archive strings (sender,
// date, time, text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CArchive;

struct CHAT_HISTORYMSG {
  std::string sender;
  std::string date;  // "%Y/%m/%d"
  std::string time;  // "%H:%M:%S"
  std::string text;
  virtual ~CHAT_HISTORYMSG() = default;
  virtual void Serialize(CArchive& ar);
  bool operator==(const CHAT_HISTORYMSG& o) const {
    return sender == o.sender && date == o.date && time == o.time && text == o.text;
  }
};

// Reads the bytes of a history file: the records that are whole are kept when the
// count or a string runs past the end (logged, false).
bool ReadChatHistory(const std::uint8_t* bytes, std::size_t size, std::vector<CHAT_HISTORYMSG>& records);
std::vector<std::uint8_t> WriteChatHistory(const std::vector<CHAT_HISTORYMSG>& records);

// An account name from the server as a file name: "..", slashes, backslashes,
// colons and control bytes become '_', so the path stays inside "NetChatData".
std::string ChatHistoryFileName(const std::string& account);
// "NetChatData\<own>\<friend>.dat", both names made safe.
std::string ChatHistoryPath(const std::string& own, const std::string& friendName);
// The file's records; none when it is missing or unreadable.
std::vector<CHAT_HISTORYMSG> LoadChatHistory(const std::string& path);
// Written whole to a new file renamed into place (its folder is created); a
// failure logs and leaves the old file.
bool SaveChatHistory(const std::string& path, const std::vector<CHAT_HISTORYMSG>& records);
