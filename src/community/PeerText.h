// What a player's text may cost the game: no more than the longest text the
// sender's own game lets its player type. A room line, a private message or a
// trade's chat line that another player sends is cut, in place, to the limit of the
// input that makes it (the room's editor, the message window's editor, the trade's
// chat input), on a whole character, as the panel queues it: before any handler
// lays it out or keeps it, and before it waits.
#pragma once

#include <cstddef>

#include "platform/WinTypes.h"

// The most bytes of `text` (of `length` bytes) that hold whole characters of the
// ANSI code page and are no more than `most`.
std::size_t FitPeerTextBytes(const char* text, std::size_t length, std::size_t most);

// Cuts the text of a received message of a player (a room line 0x604 on the room's
// channel, a private message 0x301 or a session line 0x302 on the others) to its
// input's limit: its length field and its terminator move; the message's size stays.
// Any other message, and one whose text does not fit in it, is left as it is (its
// reader drops the latter). Returns whether it cut.
bool CutPeerText(WPARAM channel, BYTE* msg);
// CutPeerText, and a message it cut is replaced by a copy of the size its text now
// needs (counted where it counted), so that what waits to be handled keeps no more
// than it shows. Returns the message to keep: `msg`, or its copy (`msg` freed).
BYTE* ShrinkPeerText(WPARAM channel, BYTE* msg);
