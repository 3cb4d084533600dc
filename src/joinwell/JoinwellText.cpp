/*
 * Holds the string table of the program and converts its texts from UTF-8 to the program's code
 * page as they are asked for. Nothing converted is stored, so each caller gets a string of its
 * own.
 */
#include "joinwell/JoinwellText.h"

#include <array>
#include <utility>

#include "platform/CodePage.h"

namespace {

// The array's size is part of its type: a new string needs the count raised along with its row.
constexpr std::array<std::pair<UINT, const char*>, 17> kJoinwellStrings{{
    {IDS_JW_ABOUT, "關於 JoinwellDlg(&A)..."},
    {IDS_JW_CREATED, "賬號註冊成功!"},
    {IDS_JW_NAME_TAKEN, "此名稱已有人使用,請更換用戶名!"},
    {IDS_JW_NO_SERVER, "不能連接服務器!"},
    {IDS_JW_ANSWER_SHORT, "密碼查詢答案太短,請重新輸入!"},
    {IDS_JW_QUESTION_EMPTY, "密碼問題不能為空,請重新輸入!"},
    {IDS_JW_CONFIRM_DIFFERS, "密碼不一致,請重新輸入!"},
    {IDS_JW_PASSWORD_BAD, "密碼格式錯誤,請重新輸入!"},
    {IDS_JW_NAME_BAD, "用戶名格式錯誤,請重新輸入!"},
    {IDS_JW_CONNECT_FAILED, "連接失敗"},
    {IDS_JW_ICQ_BAD, "ICQ為無效值，請重新輸入！"},
    {IDS_JW_OICQ_BAD, "OICQ為無效值，請重新輸入！"},
    {IDS_JW_AGE_BAD, "年齡為無效值，請重新輸入！"},
    {IDS_JW_EMAIL_LONG, "E-Mail太長,請重新輸入!"},
    {IDS_JW_INTRO_LONG, "個人介紹太長,請重新輸入!"},
    {IDS_JW_QUESTION_LONG, "密碼問題太長,請重新輸入!"},
    {IDS_JW_ANSWER_LONG, "密碼查詢答案太長,請重新輸入!"},
}};

}  // namespace

std::string JoinwellBig5(const char* utf8) { return plat::Utf8ToAnsi(utf8, kJoinwellCodePage); }

std::string JoinwellString(UINT id) {
  // The numbers have gaps, so a row is found by comparing numbers and not by position.
  for (const auto& [number, text] : kJoinwellStrings)
    if (number == id) return JoinwellBig5(text);
  return {};
}

std::string JoinwellCaption() { return "Joinwell"; }
