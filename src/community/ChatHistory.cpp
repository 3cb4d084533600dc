/*
 * Turns a list of chat messages into the bytes of a history file and back, and builds the path
 * where they are kept. Loading reads the whole file into memory and then decodes it; saving
 * encodes the records first, creates the folders and replaces the file in one step. Both
 * directions go through the same record serializer, so the field order is defined in one place.
 */
#include "community/ChatHistory.h"

#include "engine/RunLog.h"
#include "platform/Archive.h"
#include "platform/Files.h"

void CHAT_HISTORYMSG::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteString(sender);
    ar.WriteString(date);
    ar.WriteString(time);
    ar.WriteString(text);
  } else {
    // Must follow the order of the storing branch: the strings carry no field tags.
    sender = ar.ReadString();
    date = ar.ReadString();
    time = ar.ReadString();
    text = ar.ReadString();
  }
}

bool ReadChatHistory(const std::uint8_t* bytes, std::size_t size, std::vector<CHAT_HISTORYMSG>& records) {
  records.clear();
  CMemFile file(std::vector<std::uint8_t>(bytes, bytes + size));
  CArchive ar(&file, CArchive::load);
  DWORD count = 0;
  try {
    ar >> count;
    // Nothing is reserved from the count: each record is read from bytes that are there.
    for (DWORD i = 0; i < count; ++i) {
      CHAT_HISTORYMSG record;
      record.Serialize(ar);
      // Reached only after all four strings were read, so a record cut off by the exception is
      // dropped.
      records.push_back(std::move(record));
    }
  } catch (const CException&) {
    WriteRunLogLine("A chat history file ends early: the records read are kept");
    return false;
  }
  return true;
}

std::vector<std::uint8_t> WriteChatHistory(const std::vector<CHAT_HISTORYMSG>& records) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << static_cast<DWORD>(records.size());
    // Serialize is non-const because it also loads; when storing it only reads the fields.
    for (const CHAT_HISTORYMSG& record : records) const_cast<CHAT_HISTORYMSG&>(record).Serialize(ar);
    ar.Close();
  }
  return file.Detach();
}

std::string ChatHistoryFileName(const std::string& account) {
  std::string safe = account;
  for (char& c : safe) {
    // Unsigned, or bytes from 0x80 up could compare as negative and be replaced as control bytes.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '/' || c == '\\' || c == ':') c = '_';
  }
  // Dots next to each other could still climb out of the folder.
  for (std::size_t at = safe.find(".."); at != std::string::npos; at = safe.find("..", at)) safe[at] = '_';
  // A lone dot would name the folder itself. Longer runs are already broken up: "..." has become
  // "__." here.
  if (safe.empty() || safe == ".") safe = "_";
  return safe;
}

std::string ChatHistoryPath(const std::string& own, const std::string& friendName) {
  return "NetChatData\\" + ChatHistoryFileName(own) + "\\" + ChatHistoryFileName(friendName) + ".dat";
}

std::vector<CHAT_HISTORYMSG> LoadChatHistory(const std::string& path) {
  std::vector<CHAT_HISTORYMSG> records;
  std::vector<std::uint8_t> bytes;
  // The result is ignored on purpose: a file cut short still yields its leading whole records.
  if (plat::ReadWholeFile(path, bytes)) ReadChatHistory(bytes.data(), bytes.size(), records);
  return records;
}

bool SaveChatHistory(const std::string& path, const std::vector<CHAT_HISTORYMSG>& records) {
  // The folders one level at a time: "NetChatData", then the own account's.
  for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
    plat::CreateFolder(path.substr(0, at));
  // Folder creation is not checked, so this write alone decides the result.
  if (plat::WriteFileAtomic(path, WriteChatHistory(records))) return true;
  WriteRunLogLine("A chat history file cannot be written");
  return false;
}
