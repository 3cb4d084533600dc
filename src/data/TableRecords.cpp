/*
 * Moves the records of the game tables between memory and their data files. A record's Read and
 * its Write go through the same fields in the same order, and that order of calls is the file
 * layout, so a field added, dropped or moved in one must change alike in the other. Some Reads
 * then finish the record: empty card stages take over values of the first stage, a character's
 * multi-line texts are split, and a work type's picture paths are built from its folder. Both
 * methods return true on their only path, so the result tells a caller nothing about the state of
 * the stream.
 */
#include "data/TableRecords.h"

#include <initializer_list>
#include <string_view>

namespace {

// Fixed file names of a work type's pictures, in the order of its members.
constexpr const char* kDT[4] = {"DTWXB.tgl", "DTWXN.tgl", "DTRXB.tgl", "DTRXN.tgl"};
constexpr const char* kTY[6] = {"TY1XB.tgl", "TY1XN.tgl", "TY2XB.tgl", "TY2XN.tgl", "TY3XB.tgl", "TY3XN.tgl"};
// The position in this list decides the slot in m_astrYD: the five YDW names fill slots 0 to 4 and
// the five YDR names slots 5 to 9, both in the order XB, XN, X, B, N.
constexpr const char* kYD[10] = {"YDWXB.tgl", "YDWXN.tgl", "YDWX.tgl",  "YDWB.tgl", "YDWN.tgl",
                                 "YDRXB.tgl", "YDRXN.tgl", "YDRX.tgl", "YDRB.tgl", "YDRN.tgl"};
// The digit in the name is not the slot: ZD4 lands in slot 0 and ZD2 in slot 3. Sorting the list
// would move the pictures to other slots.
constexpr const char* kZD[5] = {"ZD4.tgl", "ZD5.tgl", "ZD6.tgl", "ZD2.tgl", "ZD3.tgl"};
constexpr const char* kNum[5] = {"1.tgl", "2.tgl", "3.tgl", "4.tgl", "5.tgl"};

// Joins the pieces into a text sized once.
void Join(std::string& out, std::initializer_list<std::string_view> pieces) {
  // The sizes are summed first so that the appends need no second allocation. The pieces are only
  // views and out is cleared before they are copied, so no piece may point into out itself.
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  out.clear();
  out.reserve(size);
  for (std::string_view piece : pieces) out.append(piece);
}

// N is deduced from both arrays, so a name list and a member array of different lengths do not
// compile.
template <std::size_t N>
void BuildNames(std::string (&out)[N], const std::string& prefix, const char* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i) Join(out[i], {prefix, names[i]});
}

// The array's length sets how many floats are taken from the file, so resizing such a member also
// changes the file layout.
template <std::size_t N>
void ReadDatFloats(CDatInStream& in, float (&a)[N]) {
  for (auto& v : a) ReadDatFloat(in, v);
}
template <std::size_t N>
void WriteDatFloats(CDatOutStream& out, const float (&a)[N]) {
  for (auto v : a) WriteDatFloat(out, v);
}

}  // namespace

// ---------------------------------------------------------------------------
bool CCardInfor::Read(CDatInStream& in) {
  ReadDatBool(in, m_bFlag1);
  ReadDatBool(in, m_bFlag2);
  ReadDatString(in, m_strExtra1);
  ReadDatString(in, m_strExtra2);
  m_EffectPath.Read(in);
  ReadDatInt(in, m_nNumber);
  ReadDatStrings(in, m_astrName);
  // Runs after all three names are read, since stage 0 is the source. A later stage with an empty
  // name takes the name of stage 0; if that is empty too, the name stays empty.
  for (int s = 1; s < 3; ++s)
    if (m_astrName[s].empty()) m_astrName[s] = m_astrName[0];
  for (auto& stage : m_astrPicture) ReadDatStrings(in, stage);
  ReadDatInt(in, m_nKind);
  ReadDatInt(in, m_nEffectIndex);
  ReadDatInts(in, m_anDefenceBase);
  ReadDatInts(in, m_anAttackBase);
  ReadDatFloats(in, m_afDefenceGrowth);
  ReadDatFloats(in, m_afAttackGrowth);
  for (auto& stage : m_anBonus) ReadDatInts(in, stage);
  // A 0 in the file means "as in stage 0", bonus by bonus: with stage 0 at 30 30 30 30 and stage 1
  // at 0 45 0 0, stage 1 becomes 30 45 30 30. A bonus of exactly 0 can therefore last in a later
  // stage only where stage 0 has 0 as well.
  for (int s = 1; s < 3; ++s)
    for (int b = 0; b < 4; ++b)
      if (m_anBonus[s][b] == 0) m_anBonus[s][b] = m_anBonus[0][b];
  for (auto& stage : m_astrText) ReadDatStrings(in, stage);
  ReadDatString(in, m_strExtra3);
  ReadDatString(in, m_strExtra4);
  return true;
}

// Writes the members as they stand, so names and bonuses that Read filled in from stage 0 go out
// as explicit values and not as the blanks or zeros they came from.
bool CCardInfor::Write(CDatOutStream& out) const {
  WriteDatBool(out, m_bFlag1);
  WriteDatBool(out, m_bFlag2);
  WriteDatString(out, m_strExtra1);
  WriteDatString(out, m_strExtra2);
  m_EffectPath.Write(out);
  WriteDatInt(out, m_nNumber);
  WriteDatStrings(out, m_astrName);
  for (const auto& stage : m_astrPicture) WriteDatStrings(out, stage);
  WriteDatInt(out, m_nKind);
  WriteDatInt(out, m_nEffectIndex);
  WriteDatInts(out, m_anDefenceBase);
  WriteDatInts(out, m_anAttackBase);
  WriteDatFloats(out, m_afDefenceGrowth);
  WriteDatFloats(out, m_afAttackGrowth);
  for (const auto& stage : m_anBonus) WriteDatInts(out, stage);
  for (const auto& stage : m_astrText) WriteDatStrings(out, stage);
  WriteDatString(out, m_strExtra3);
  WriteDatString(out, m_strExtra4);
  return true;
}

// Both ends of the ranges count. Numbers 4, 5 and 9 to 11 fall into the gaps and give false, as
// does anything below 1 or above 33.
bool CCardInfor::IsShopCard() const {
  const int n = m_nNumber;
  return (n >= 1 && n <= 3) || (n >= 6 && n <= 8) || (n >= 12 && n <= 33);
}

// ---------------------------------------------------------------------------
bool CCardEffectInfor::Read(CDatInStream& in) {
  ReadDatInt(in, m_nNumber);
  ReadDatString(in, m_strName);
  ReadDatString(in, m_strText);
  m_EffectPath.Read(in);
  ReadDatBool(in, m_bFlag);
  ReadDatInt(in, m_nValue);
  // Two groups of the same shape follow one another: a flag, an int, a float and an int. The
  // values are read even when the group's flag is false, which keeps the later fields in place.
  ReadDatBool(in, m_bGroup1);
  ReadDatInt(in, m_nGroup1Value1);
  ReadDatFloat(in, m_fGroup1Factor);
  ReadDatInt(in, m_nGroup1Value2);
  ReadDatBool(in, m_bGroup2);
  ReadDatInt(in, m_nGroup2Value1);
  ReadDatFloat(in, m_fGroup2Factor);
  ReadDatInt(in, m_nGroup2Value2);
  ReadDatString(in, m_strExtra);
  return true;
}

bool CCardEffectInfor::Write(CDatOutStream& out) const {
  WriteDatInt(out, m_nNumber);
  WriteDatString(out, m_strName);
  WriteDatString(out, m_strText);
  m_EffectPath.Write(out);
  WriteDatBool(out, m_bFlag);
  WriteDatInt(out, m_nValue);
  WriteDatBool(out, m_bGroup1);
  WriteDatInt(out, m_nGroup1Value1);
  WriteDatFloat(out, m_fGroup1Factor);
  WriteDatInt(out, m_nGroup1Value2);
  WriteDatBool(out, m_bGroup2);
  WriteDatInt(out, m_nGroup2Value1);
  WriteDatFloat(out, m_fGroup2Factor);
  WriteDatInt(out, m_nGroup2Value2);
  WriteDatString(out, m_strExtra);
  return true;
}

// ---------------------------------------------------------------------------
bool CNpcInfor::Read(CDatInStream& in) {
  ReadDatInt(in, m_nNumber);
  ReadDatInt(in, m_nType);
  ReadDatBool(in, m_bFlag);
  ReadDatInt(in, m_nCardIndex);
  ReadDatStrings(in, m_astrName);
  ReadDatStrings(in, m_astrPicture);
  ReadDatStrings(in, m_astrExtra1);
  // Only slots 0 to 2 of a form come from the file, nine strings in all. The slots for the second
  // attack and the move are left as they are here; SetAnimFolder fills all five.
  for (auto& form : m_astrAnim)
    for (int a = ANIM_STAND; a <= ANIM_DEFENCE; ++a) ReadDatString(in, form[a]);
  for (auto& bracket : m_anBracketValue) ReadDatInts(in, bracket);
  ReadDatInts(in, m_anMaxMV);
  ReadDatInt(in, m_nHPBase);
  ReadDatInt(in, m_nAttackBase);
  ReadDatInt(in, m_nDefenceBase);
  ReadDatInts(in, m_anValue1);
  ReadDatInts(in, m_anValue2);
  // Pointers to the members in file order, which alternates cleared and per-level values before
  // the six bonuses. The list must match the one in Write entry for entry.
  int* const growth[12] = {&m_nCleared1,     &m_nAttackPerLevel, &m_nCleared2,      &m_nDefencePerLevel,
                           &m_nCleared3,     &m_nHPPerLevel,     &m_nAttackBonus1,  &m_nAttackBonus2,
                           &m_nDefenceBonus1, &m_nDefenceBonus2, &m_nHPBonus1,      &m_nHPBonus2};
  for (int* v : growth) ReadDatInt(in, *v);
  ReadDatStrings(in, m_astrMultiText);
  ReadDatStrings(in, m_astrExtra2);
  ReadDatInt(in, m_nValue);
  ReadDatStrings(in, m_astrExtra3);
  ReadDatStrings(in, m_astrWalk);
  ReadDatStrings(in, m_astrExtra4);
  ReadDatInts(in, m_anValue3);
  // Needs m_astrMultiText, so it may not move above the reading of those texts.
  SplitLines();
  // The three values are still read above because they take up room in the file; only afterwards
  // are they dropped.
  m_nCleared1 = m_nCleared2 = m_nCleared3 = 0;
  return true;
}

// Not const, unlike the other Write methods: it zeroes the three cleared values and splits the
// lines again, so m_astrLine picks up texts edited since the last read.
bool CNpcInfor::Write(CDatOutStream& out) {
  WriteDatInt(out, m_nNumber);
  WriteDatInt(out, m_nType);
  WriteDatBool(out, m_bFlag);
  WriteDatInt(out, m_nCardIndex);
  WriteDatStrings(out, m_astrName);
  WriteDatStrings(out, m_astrPicture);
  WriteDatStrings(out, m_astrExtra1);
  for (const auto& form : m_astrAnim)
    for (int a = ANIM_STAND; a <= ANIM_DEFENCE; ++a) WriteDatString(out, form[a]);
  for (const auto& bracket : m_anBracketValue) WriteDatInts(out, bracket);
  WriteDatInts(out, m_anMaxMV);
  WriteDatInt(out, m_nHPBase);
  WriteDatInt(out, m_nAttackBase);
  WriteDatInt(out, m_nDefenceBase);
  WriteDatInts(out, m_anValue1);
  WriteDatInts(out, m_anValue2);
  const int growth[12] = {m_nCleared1,     m_nAttackPerLevel, m_nCleared2,     m_nDefencePerLevel,
                          m_nCleared3,     m_nHPPerLevel,     m_nAttackBonus1, m_nAttackBonus2,
                          m_nDefenceBonus1, m_nDefenceBonus2, m_nHPBonus1,     m_nHPBonus2};
  WriteDatInts(out, growth);
  // Comes after the growth array is copied and written, so the file gets the values the members
  // held on entry and only the record in memory is zeroed.
  m_nCleared1 = m_nCleared2 = m_nCleared3 = 0;
  WriteDatStrings(out, m_astrMultiText);
  WriteDatStrings(out, m_astrExtra2);
  WriteDatInt(out, m_nValue);
  WriteDatStrings(out, m_astrExtra3);
  WriteDatStrings(out, m_astrWalk);
  WriteDatStrings(out, m_astrExtra4);
  WriteDatInts(out, m_anValue3);
  SplitLines();
  return true;
}

// Text k owns the slots 5k to 5k+4. With text 1 as "a", a line break, "b", the first pass stores
// "a" in slot 5 and moves pos past the break, and the second finds no further break, stores "b" in
// slot 6 and stops.
void CNpcInfor::SplitLines() {
  for (int k = 0; k < 4; ++k) {
    const std::string& text = m_astrMultiText[k];
    std::size_t pos = 0;
    for (int j = 0; j < 5; ++j) {
      // Only the pair of carriage return and line feed ends a line; a lone line feed stays inside
      // it. Two pairs in a row give an empty line that uses up a slot, and whatever follows the
      // fifth break is dropped.
      const std::size_t crlf = text.find("\r\n", pos);
      if (crlf == std::string::npos) {
        if (pos < text.size()) m_astrLine[5 * k + j] = text.substr(pos);
        break;
      }
      m_astrLine[5 * k + j] = text.substr(pos, crlf - pos);
      pos = crlf + 2;
    }
  }
}

void CNpcInfor::SetAnimFolder(const std::string& folder, int form) {
  if (form < 0 || form > 2) form = 0;
  // The order follows the ANIM_ values, so denf stands between the two attacks. The names bring
  // their own backslash, so the folder is passed without one at its end.
  static constexpr const char* kFiles[5] = {"\\stand.tgl", "\\at01.tgl", "\\denf.tgl", "\\at02.tgl", "\\move.tgl"};
  for (int a = 0; a < 5; ++a) m_astrAnim[form][a] = folder + kFiles[a];
}

// ---------------------------------------------------------------------------
bool CSpiritInfor::Read(CDatInStream& in) {
  ReadDatString(in, m_strName);
  ReadDatStrings(in, m_astrExtra);
  ReadDatString(in, m_strText);
  ReadDatStrings(in, m_astrAnim);
  return true;
}

bool CSpiritInfor::Write(CDatOutStream& out) const {
  WriteDatString(out, m_strName);
  WriteDatStrings(out, m_astrExtra);
  WriteDatString(out, m_strText);
  WriteDatStrings(out, m_astrAnim);
  return true;
}

// ---------------------------------------------------------------------------
bool CUnitInfor::Read(CDatInStream& in) {
  ReadDatString(in, m_strName);
  ReadDatInt(in, m_nKind);
  ReadDatInt(in, m_nPrice);
  ReadDatStrings(in, m_astrExtra);
  ReadDatString(in, m_strText1);
  ReadDatString(in, m_strText2);
  ReadDatInt(in, m_nValue3);
  ReadDatBool(in, m_bFlag);
  ReadDatInts(in, m_anValue);
  ReadDatFloat(in, m_fFactor);
  ReadDatInt(in, m_nValue4);
  ReadDatInt(in, m_nValue5);
  return true;
}

bool CUnitInfor::Write(CDatOutStream& out) const {
  WriteDatString(out, m_strName);
  WriteDatInt(out, m_nKind);
  WriteDatInt(out, m_nPrice);
  WriteDatStrings(out, m_astrExtra);
  WriteDatString(out, m_strText1);
  WriteDatString(out, m_strText2);
  WriteDatInt(out, m_nValue3);
  WriteDatBool(out, m_bFlag);
  WriteDatInts(out, m_anValue);
  WriteDatFloat(out, m_fFactor);
  WriteDatInt(out, m_nValue4);
  WriteDatInt(out, m_nValue5);
  return true;
}

// ---------------------------------------------------------------------------
bool CWorkInfor::Read(CDatInStream& in) {
  ReadDatString(in, m_strName);
  ReadDatString(in, m_strText1);
  ReadDatString(in, m_strText2);
  ReadDatInt(in, m_nValue1);
  ReadDatInt(in, m_nValue2);
  ReadDatInt(in, m_nValue3);
  ReadDatBool(in, m_bLocked);
  ReadDatString(in, m_strExtra1);
  for (auto& row : m_anRequire) ReadDatInts(in, row);
  ReadDatInts(in, m_anWorkSkill);
  int count = 0;
  // The list is stored as a count followed by that many bytes. The test for a negative count comes
  // first, because the cast to size_t would turn it into a huge number; the second test stops a
  // damaged count from causing a huge allocation. A rejected count marks the stream as failed and
  // leaves the list empty, while the reads below still run.
  ReadDatInt(in, count);
  if (count < 0 || static_cast<std::size_t>(count) > in.Left()) {
    in.Fail();
    count = 0;
  }
  m_abyList.assign(static_cast<std::size_t>(count), 0);
  for (BYTE& b : m_abyList) ReadDatByte(in, b);
  ReadDatInts(in, m_anWorkValue);
  ReadDatInts(in, m_anMaxMV);
  ReadDatString(in, m_strExtra2);
  ReadDatInt(in, m_nValue4);
  ReadDatInt(in, m_nValue5);
  m_EffectPath.Read(in);
  ReadDatString(in, m_strText3);
  ReadDatString(in, m_strText4);
  return true;
}

bool CWorkInfor::Write(CDatOutStream& out) const {
  WriteDatString(out, m_strName);
  WriteDatString(out, m_strText1);
  WriteDatString(out, m_strText2);
  WriteDatInt(out, m_nValue1);
  WriteDatInt(out, m_nValue2);
  WriteDatInt(out, m_nValue3);
  WriteDatBool(out, m_bLocked);
  WriteDatString(out, m_strExtra1);
  for (const auto& row : m_anRequire) WriteDatInts(out, row);
  WriteDatInts(out, m_anWorkSkill);
  // The count must go out before the bytes, since Read sizes the list from it.
  WriteDatInt(out, static_cast<int>(m_abyList.size()));
  for (BYTE b : m_abyList) WriteDatByte(out, b);
  WriteDatInts(out, m_anWorkValue);
  WriteDatInts(out, m_anMaxMV);
  WriteDatString(out, m_strExtra2);
  WriteDatInt(out, m_nValue4);
  WriteDatInt(out, m_nValue5);
  m_EffectPath.Write(out);
  WriteDatString(out, m_strText3);
  WriteDatString(out, m_strText4);
  return true;
}

// ---------------------------------------------------------------------------
bool CWorkTypeInfor::Read(CDatInStream& in) {
  ReadDatString(in, m_strName);
  ReadDatString(in, m_strFolder);
  // The paths are not in the file, so they have to be rebuilt once the folder is known. Code that
  // changes m_strFolder later must call this again.
  BuildFileNames();
  return true;
}

bool CWorkTypeInfor::Write(CDatOutStream& out) const {
  WriteDatString(out, m_strName);
  WriteDatString(out, m_strFolder);
  return true;
}

// Takes the last part of the folder as the code that goes into the file names. For pics\07 the
// code is 07, the animation becomes pics\07\JOB1\zs07010000.flk and the head
// pics\07\J-tou\z-tx0701.bmp. One backslash at the end is removed first, as the code would
// otherwise come out empty. A folder without any backslash is its own code.
void CWorkTypeInfor::BuildFileNames() {
  std::string folder = m_strFolder;
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const std::size_t slash = folder.rfind('\\');
  const std::string code = slash == std::string::npos ? folder : folder.substr(slash + 1);
  const std::string prefix = folder + "\\";
  BuildNames(m_astrDT, prefix, kDT);
  BuildNames(m_astrTY, prefix, kTY);
  BuildNames(m_astrYD, prefix, kYD);
  BuildNames(m_astrZD, prefix, kZD);
  BuildNames(m_astrNum, prefix, kNum);
  Join(m_strAnimation, {prefix, "JOB1\\zs", code, "010000.flk"});
  Join(m_strHead, {prefix, "J-tou\\z-tx", code, "01.bmp"});
  m_strHeadCopy = m_strHead;
  Join(m_strHead2, {prefix, "z-tou\\z-tx", code, "01.bmp"});
}

// ---------------------------------------------------------------------------
bool CWorkSkillInfor::Read(CDatInStream& in) {
  // m_nNumber is not part of this layout and keeps the value it had before the call.
  ReadDatString(in, m_strName);
  ReadDatString(in, m_strText);
  ReadDatInts(in, m_anValue);
  m_EffectPath.Read(in);
  ReadDatString(in, m_strExtra);
  return true;
}

bool CWorkSkillInfor::Write(CDatOutStream& out) const {
  WriteDatString(out, m_strName);
  WriteDatString(out, m_strText);
  WriteDatInts(out, m_anValue);
  m_EffectPath.Write(out);
  WriteDatString(out, m_strExtra);
  return true;
}

// ---------------------------------------------------------------------------
bool CWorkTextInfor::Read(CDatInStream& in) {
  // Just the two texts are stored; as with the work skills, m_nNumber is left untouched.
  ReadDatString(in, m_strText1);
  ReadDatString(in, m_strText2);
  return true;
}

bool CWorkTextInfor::Write(CDatOutStream& out) const {
  WriteDatString(out, m_strText1);
  WriteDatString(out, m_strText2);
  return true;
}
