/*
 * Builds chat records, converts their text between one-byte and 16-bit characters, and walks the
 * records of a store. The functions share no state: each finds a record's text and end from the
 * length field at offset 50. Output buffers start zero-filled, so the time text of a new record
 * and the terminators need no writing.
 */
#include "net/GameServerChat.h"

#include <algorithm>
#include <cstring>

#include "net/GameServerAccount.h"
#include "platform/CodePage.h"

using namespace gsbytes;

namespace gschat {
DWORD Sender(const BYTE* record) { return Get32(record); }
DWORD Receiver(const BYTE* record) { return Get32(record + OFF_RECEIVER); }
WORD Length(const BYTE* record) { return Get16(record + OFF_LENGTH); }
}  // namespace gschat

namespace {

using namespace gschat;

// The longest text a record carries: its message must stay within a frame.
constexpr std::size_t kChatLongestText = 16000;

// Copies the ids, names and time text but stops before the length, because the two forms count it
// in different units. The caller has to fill in the length and the text.
std::vector<BYTE> ChatFixedPart(const BYTE* from, std::size_t textBytes) {
  std::vector<BYTE> out(FIXED_SIZE + textBytes, 0);
  std::memcpy(out.data(), from, OFF_LENGTH);
  return out;
}

}  // namespace

std::vector<BYTE> MakeChatRecord(DWORD sender, DWORD receiver, const std::string& senderName,
                                 const std::string* receiverName, const std::string& text) {
  // With at most 16000 bytes of text the wide form takes at most 2 x 16000 + 56 = 32056 bytes.
  const std::size_t len = std::min(text.size(), kChatLongestText);
  std::vector<BYTE> r(FIXED_SIZE + len, 0);
  Put32(r.data(), sender);
  Put32(r.data() + OFF_RECEIVER, receiver);
  PutText(r.data() + OFF_SENDER_NAME, NAME_SIZE, senderName);
  if (receiverName) PutText(r.data() + OFF_RECEIVER_NAME, NAME_SIZE, *receiverName);
  Put16(r.data() + OFF_LENGTH, static_cast<WORD>(len));
  std::memcpy(r.data() + OFF_TEXT, text.data(), len);
  return r;
}

std::vector<BYTE> ChatRecordToWide(const std::vector<BYTE>& ansi) {
  if (ansi.size() < FIXED_SIZE) return {};
  // The stated length is capped by the bytes present: a 66-byte record claiming 100 converts 66 -
  // 56 = 10.
  const std::size_t len = std::min<std::size_t>(Length(ansi.data()), ansi.size() - FIXED_SIZE);
  const std::u16string wide = plat::AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(ansi.data()) + OFF_TEXT, len));
  std::vector<BYTE> out = ChatFixedPart(ansi.data(), 2 * wide.size());
  // Counted again after conversion, since a multi-byte code page can turn two bytes into one unit.
  Put16(out.data() + OFF_LENGTH, static_cast<WORD>(wide.size()));
  for (std::size_t i = 0; i < wide.size(); ++i) Put16(out.data() + OFF_TEXT + 2 * i, static_cast<WORD>(wide[i]));
  return out;
}

bool ChatRecordToAnsi(const BYTE* wide, std::size_t size, std::vector<BYTE>& out) {
  if (size < OFF_TEXT) return false;
  const std::size_t len = Length(wide);
  // The length counts units of two bytes. The terminator is not required, so 52 bytes with length
  // 0 pass.
  if (2 * len > size - OFF_TEXT) return false;
  std::u16string text(len, u'\0');
  for (std::size_t i = 0; i < len; ++i) text[i] = static_cast<char16_t>(Get16(wide + OFF_TEXT + 2 * i));
  const std::string ansi = plat::Utf16ToAnsi(text);
  out = ChatFixedPart(wide, ansi.size());
  Put16(out.data() + OFF_LENGTH, static_cast<WORD>(ansi.size()));
  std::memcpy(out.data() + OFF_TEXT, ansi.data(), ansi.size());
  return true;
}

bool ParseChatStore(const std::vector<std::uint8_t>& store, std::string* text,
                    std::vector<std::vector<BYTE>>* records) {
  if (store.size() < STORE_HEADER) return false;
  for (std::size_t at = STORE_HEADER; at < store.size();) {
    const std::size_t left = store.size() - at;
    // The length field ends at offset 52, so this must hold before Length reads it.
    if (left < OFF_TEXT) return false;
    const BYTE* r = store.data() + at;
    const std::size_t size = FIXED_SIZE + Length(r);
    if (size > left) return false;
    if (records) records->emplace_back(r, r + size);
    if (text) {
      const std::string name = GetText(r + OFF_SENDER_NAME, NAME_SIZE);
      const std::string time = GetText(r + OFF_TIME, TIME_SIZE);
      const std::string said = GetText(r + OFF_TEXT, Length(r));
      // "<sender time>  text", the sender right-aligned in ten columns.
      text->append("<").append(name.size() < 10 ? 10 - name.size() : 0, ' ').append(name);
      text->append(" ").append(time).append(">  ").append(said).append("\n");
    }
    // The size is at least 56, so the walk moves forward even over empty texts.
    at += size;
  }
  return true;
}
