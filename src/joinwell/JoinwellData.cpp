/*
 * Checks the fields of a new account and its personal data, and packs them into the fixed-size
 * profile record. CheckAccountInput gives the number of the first broken rule, which
 * AccountRefusal turns into a message id for the same account; CheckPersonalInput gives the
 * message id directly. BuildProfileRecord checks nothing and cuts long text, so both checks belong
 * before it. ReadJoinwellList stands apart and splits a text file into lines.
 */
#include "joinwell/JoinwellData.h"

#include <cstring>
#include <string>

#include "joinwell/JoinwellText.h"
#include "platform/Files.h"

namespace {

constexpr std::size_t kJwMinName = 2, kJwMaxName = 10;
constexpr std::size_t kJwMinPassword = 4, kJwMinAnswer = 8;

// A single byte a name may not hold: NUL and the ASCII punctuation.
bool IsRefusedNameByte(BYTE b) {
  return b == 0 || (b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) ||
         (b >= 0x7B && b <= 0x7F);
}

// The limits count bytes, so a name of double-byte characters alone holds one to five of them.
bool NamePasses(const std::string& name) {
  if (name.size() < kJwMinName || name.size() > kJwMaxName) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const BYTE b = static_cast<BYTE>(name[i]);
    // In Big5 a second byte can be 0x5C, which IsRefusedNameByte would turn down if it were tested
    // on its own.
    if (b & 0x80) {
      ++i;  // the second byte of a double-byte character is not examined
      continue;
    }
    if (IsRefusedNameByte(b)) return false;
  }
  return true;
}

bool PasswordPasses(const std::string& password) {
  if (password.size() < kJwMinPassword || password.size() >= kJwPasswordField) return false;
  for (char c : password) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!ok) return false;
  }
  return true;
}

// Writes no terminator: the field's last byte is left alone and ends the text only because the
// caller's record starts zeroed. The width must be at least 1.
void PutText(BYTE* field, std::size_t width, const std::string& text) {
  const std::size_t n = std::min(text.size(), width - 1);
  std::memcpy(field, text.data(), n);
}

// Lowest byte first: 0x12345678 is stored as 78 56 34 12.
void PutDword(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

}  // namespace

void JOINWELL_ACCOUNT::WipeSecrets() {
  for (std::string* s : {&strPassword, &strConfirm, &strAnswer}) {
    // The wipe comes before clear(), after which size() would be 0 and nothing would be wiped.
    WipeNetBytes(s->data(), s->size());
    s->clear();
  }
}

int CheckAccountInput(const JOINWELL_ACCOUNT& a) {
  if (!NamePasses(a.strName)) return 1;
  if (!PasswordPasses(a.strPassword)) return 2;
  if (std::strcmp(a.strConfirm.c_str(), a.strPassword.c_str()) != 0) return 3;
  if (a.strQuestion.empty() || a.strQuestion.size() >= kJwQuestionField) return 4;
  if (a.strAnswer.size() < kJwMinAnswer || a.strAnswer.size() >= kJwAnswerField) return 5;
  return 0;
}

UINT AccountRefusal(int rule, const JOINWELL_ACCOUNT& a) {
  switch (rule) {
    case 1: return IDS_JW_NAME_BAD;
    // No string of the program says "too long" of the password: its format string
    // is the nearest.
    case 2: return IDS_JW_PASSWORD_BAD;
    case 3: return IDS_JW_CONFIRM_DIFFERS;
    // Rules 4 and 5 each cover two failures; the length tells which.
    case 4: return a.strQuestion.size() >= kJwQuestionField ? IDS_JW_QUESTION_LONG : IDS_JW_QUESTION_EMPTY;
    case 5: return a.strAnswer.size() >= kJwAnswerField ? IDS_JW_ANSWER_LONG : IDS_JW_ANSWER_SHORT;
    default: return 0;
  }
}

UINT CheckPersonalInput(const JOINWELL_PERSONAL& p) {
  if (p.nAge < 1 || p.nAge > 99) return IDS_JW_AGE_BAD;
  if (p.dwICQ == 0xFFFFFFFFu) return IDS_JW_ICQ_BAD;
  if (p.dwOICQ == 0xFFFFFFFFu) return IDS_JW_OICQ_BAD;
  if (p.strEmail.size() >= kJwEmailField) return IDS_JW_EMAIL_LONG;
  if (p.strIntro.size() >= kJwIntroField) return IDS_JW_INTRO_LONG;
  return 0;
}

std::array<BYTE, QEMMSG_ACCOUNT_Create::kProfileBytes> BuildProfileRecord(const JOINWELL_ACCOUNT& a,
                                                                          const JOINWELL_PERSONAL& p) {
  std::array<BYTE, QEMMSG_ACCOUNT_Create::kProfileBytes> r{};
  // The offsets below are plain numbers: a changed width means moving the fields after it, and
  // this checks only the total.
  static_assert(65 + kJwEmailField + kJwIntroField == QEMMSG_ACCOUNT_Create::kProfileBytes);
  PutText(&r[0], kJwQuestionField, a.strQuestion);
  PutText(&r[20], kJwAnswerField, a.strAnswer);
  r[40] = static_cast<BYTE>(p.nAge);
  r[41] = p.byGender;
  r[42] = static_cast<BYTE>(p.nFace);
  r[43] = p.byStar;
  PutDword(&r[44], p.dwICQ);
  PutDword(&r[48], p.dwOICQ);
  r[52] = p.byReserved;
  PutText(&r[53], kJwReservedField, p.strReserved);
  PutText(&r[65], kJwEmailField, p.strEmail);
  PutText(&r[97], kJwIntroField, p.strIntro);
  return r;
}

// Appends to the list without emptying it, and leaves it untouched on failure. Blank lines become
// empty entries, but a newline at the very end adds none.
bool ReadJoinwellList(const std::string& path, std::vector<std::string>& list) {
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadWholeFile(path, bytes)) return false;
  std::string line;
  for (std::uint8_t b : bytes) {
    if (b == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      list.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  if (!line.empty()) {
    if (line.back() == '\r') line.pop_back();
    list.push_back(line);
  }
  return true;
}
