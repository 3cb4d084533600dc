// The online captions: a text file of quoted fields, five per caption, read once
// into a process-wide table from which PickCaptions draws up to ten different ones
// at random. The file may be ANSI text or 16-bit Unicode text of either byte order
// (then converted to the ANSI code page). Nothing in the game calls the picker.
#pragma once

#include <string>
#include <vector>

#include "platform/WinTypes.h"

struct CNetCaption {
  LONG m_nNumber = 0;  // 1 for the file's first caption, and so on
  std::string m_astrText[5];
};

extern std::vector<CNetCaption> g_aCaption;
// The text of the last file LoadTextFile read.
extern std::string g_strCaptionText;

// Empties the table and reads the whole file into g_strCaptionText; 1 on success,
// 0 for a missing or empty file, an empty or odd-length Unicode text, or a text that
// converts to nothing.
int LoadTextFile(const char* fileName);
// The same on the file's bytes.
int LoadCaptionBytes(const std::vector<std::uint8_t>& bytes);
// Appends the captions of g_strCaptionText to g_aCaption. Two quote characters in a
// row are skipped together (an empty field is taken for such a pair); the text's
// last character is never looked at.
void ParseCaptions();
// Fills the list with min(n, 10) different captions of the table in random order,
// reading ".\netd\editdata\caption.txt" first when the table is empty.
void PickCaptions(std::vector<CNetCaption>& out);
