// Small helpers of the layout file's record readers: fields read and dropped,
// counts checked against the bytes left, the version tests and the reader's
// messages. Only the layout readers include it (and the layout dialog, for the
// library's message box).
#pragma once

#include <cstdint>
#include <string>

#include "platform/Archive.h"
#include "ui/UICtrlData.h"

namespace uis {

// The places the layout reader's messages name.
inline constexpr const char* kReadUISPlace = "D:\\Work\\Lib\\ReadUI\\ReadUIS";
inline constexpr const char* kCtrlDataPlace = "D:\\Work\\Lib\\ReadUI\\UICtrlData";

// True when the version text of the file being read is not below v (byte order).
bool VersionAtLeast(const char* v);
// True when the version text is above v.
bool VersionAbove(const char* v);
// True when the version text is exactly v.
bool VersionIs(const char* v);

inline int ReadInt(CArchive& ar) {
  int v = 0;
  ar >> v;
  return v;
}

inline std::string ReadText(CArchive& ar) { return ar.ReadString(); }

// A colour key as the records store it: flag, x, y.
inline void ReadColorKey(CArchive& ar, UIColorKey& key) {
  key.bEnable = ReadInt(ar);
  key.x = ReadInt(ar);
  key.y = ReadInt(ar);
}

// A font as most records store it: face, weight, height (and the width where the
// record has one).
inline void ReadFont(CArchive& ar, UIFont& font, bool withWidth) {
  font.strFace = ReadText(ar);
  font.nWeight = ReadInt(ar);
  font.nHeight = ReadInt(ar);
  if (withWidth) font.nWidth = ReadInt(ar);
}

inline void SkipInts(CArchive& ar, int n) {
  for (int i = 0; i < n; ++i) (void)ReadInt(ar);
}

inline void SkipTexts(CArchive& ar, int n) {
  for (int i = 0; i < n; ++i) (void)ar.ReadString();
}

// A 32-bit count of elements that take at least minBytes each: a count the bytes
// left cannot hold ends the reading as a file that ends too soon, before anything
// is made for it.
inline DWORD ReadCount(CArchive& ar, std::uint64_t minBytes) {
  DWORD n = 0;
  ar >> n;
  if (n > ar.BytesLeft() / minBytes) throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  return n;
}

// "<place>,line:<line>" and the like, as the reader's messages show them.
std::string PlaceText(const char* place, const char* lineWord, int line, const char* tail);

// The class library's message box (the program's name as its caption, OK).
void ShowLibraryMessage(const std::string& text);

}  // namespace uis
