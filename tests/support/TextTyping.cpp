/*
 * Passes text to the platform's input-method layer and lets the play window dispatch it.
 */
#include "support/TextTyping.h"

#include "app/PlayWnd.h"
#include "platform/Imm.h"

namespace support {

void TypeText(std::string_view utf8) { plat::ImeCommit(utf8); }

void ComposeText(std::string_view utf8, int cursor) {
  int chars = 0;
  // Skips UTF-8 continuation bytes: C3 A9 counts as one character.
  for (unsigned char c : utf8) chars += (c & 0xC0) != 0x80;
  plat::ImeComposition(utf8, cursor < 0 ? chars : cursor);
}

void CommitComposition(std::string_view utf8) { plat::ImeCommit(utf8); }

int DeliverTypedText() { return g_pPlayWnd ? g_pPlayWnd->DispatchTextMessages() : 0; }

}  // namespace support
