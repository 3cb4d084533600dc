// What a player's text may cost the game: no more than the text the sender's own
// game lets its player type, in bytes, in lines and in what it shows. A room line, a
// private message or a trade's chat line that another player sends becomes, in
// place, what the input that makes it (the room's one-line editor, the message
// window's editor, the trade's one-line chat input) could have made: cut to its
// limit on a whole character, its control characters shown as spaces, save the
// line breaks of the message window's lines. That happens as the panel queues it:
// before any handler lays it out or keeps it, and before it waits, which it does at
// the size it shows.
#pragma once

#include <cstddef>

#include "platform/WinTypes.h"

// The most bytes of `text` (of `length` bytes) that hold whole characters of the
// ANSI code page and are no more than `most`.
std::size_t FitPeerTextBytes(const char* text, std::size_t length, std::size_t most);

// Makes the text of a received message of a player (a room line 0x604 on the room's
// channel, a private message 0x301 or a session line 0x302 on the others) what its
// input could have made: its length field and its terminator move; the message's
// size stays. Any other message, and one whose text does not fit in it, is left as
// it is (its reader drops the latter). Returns whether it changed the text.
bool CutPeerText(WPARAM channel, BYTE* msg);
// CutPeerText, and a text message longer than its fixed part and the text it shows
// (a text that does not fit in its message shows none) is replaced by a copy of that
// size (counted where it counted), so that what waits to be handled keeps no more
// than it shows. Returns the message to keep: `msg`, or its copy (`msg` freed).
BYTE* ShrinkPeerText(WPARAM channel, BYTE* msg);
