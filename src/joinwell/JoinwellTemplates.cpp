/*
 * Builds the dialogs of the registration program as data, one builder function for each page and a
 * separate one for the message boxes. JoinwellTemplate clears the caller's template and hands it
 * to the builder of the requested number; the builder sets the frame first, then appends labels,
 * fields and buttons with fixed coordinates. The small helpers turn the UTF-8 literals into the
 * program's code page on the way in. A message box gets its texts already converted and works out
 * its width and button places from them, so it fills in the frame itself.
 */
#include "joinwell/JoinwellTemplates.h"

#include <algorithm>

#include "joinwell/JoinwellText.h"

namespace {

constexpr DWORD kJwChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kJwGroup = 0x7, kJwMultiLine = 0x4, kJwPassword = 0x20, kJwReadOnly = 0x800, kJwWantReturn = 0x1000;
constexpr DWORD kJwDropList = 0x3, kJwSort = 0x100, kJwIcon = 0x3, kJwBitmap = 0xE, kJwDisabled = 0x08000000;
// Shared by the labels, frames and read-only texts that need no id of their own; several items of
// one page carry it, so it cannot serve to find a particular item.
constexpr WORD kJwNoId = 0xFFFF;

// An item whose text is already in the program's code page.
void JwAnsiItem(plat::DialogTemplate& t, WORD kind, DWORD id, short x, short y, short cx, short cy,
                const std::string& ansi, DWORD style = 0) {
  plat::DialogItem item;
  item.windowClass.isNumber = true;
  item.windowClass.number = kind;
  item.id = id;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.style = kJwChild | style;
  item.title.text = ansi;
  t.items.push_back(std::move(item));
}

// For literals of this source only: a text already in code page 950 has to go through JwAnsiItem,
// or it would be converted a second time.
void JwItem(plat::DialogTemplate& t, WORD kind, DWORD id, short x, short y, short cx, short cy, const char* utf8,
            DWORD style = 0) {
  JwAnsiItem(t, kind, id, x, y, cx, cy, JoinwellBig5(utf8), style);
}

// Leaves the position alone, so a page that wants another place than the cleared template's sets x
// and y after this call.
void JwFrame(plat::DialogTemplate& t, short cx, short cy, const char* utf8, DWORD style) {
  t.style = style | DS_SETFONT;
  t.cx = cx;
  t.cy = cy;
  t.title = JoinwellBig5(utf8);
  t.pointSize = 10;
  t.faceName = JoinwellBig5("細明體");
}

// Label at the left and field at the right of one row of a page.
void JwRow(plat::DialogTemplate& t, short y, const char* label, DWORD id, DWORD style, short labelX = 12,
           short fieldX = 72, short fieldW = 136) {
  // The label starts 2 units below the top of its field, to stand level with the text inside the
  // border, and ends 2 units before the field: with the default columns it is 72 - 12 - 2 = 58
  // wide.
  JwItem(t, plat::kDlgStatic, kJwNoId, labelX, static_cast<short>(y + 2), static_cast<short>(fieldX - labelX - 2), 10, label);
  JwItem(t, plat::kDlgEdit, id, fieldX, y, fieldW, 13, "", style | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
}

bool JwTerms(plat::DialogTemplate& t) {
  JwFrame(t, 323, 326, "網絡說明", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  JwItem(t, plat::kDlgButton, kJwNoId, 7, 4, 309, 290, "", kJwGroup);
  // The terms are spread over four read-only boxes, each wrapping its own part; a multi-line edit
  // breaks a line at a carriage return and line feed together.
  JwItem(t, plat::kDlgEdit, kJwNoId, 14, 16, 295, 62, "    本遊戲的網絡服務為玩家提供帳號註冊、好友、聊天、交易及卡片對戰等功能。使用者須提供真實的帳號資料，並妥善保管自己的密碼。\r\n\r\n    本服務完全免費，不收取任何費用。\r\n\r\n    本服務適用於以下網絡環境：直接連接的寬頻線路，或經由一台代理伺服器連接的區域網絡。", kJwMultiLine | kJwReadOnly);
  JwItem(t, plat::kDlgEdit, kJwNoId, 14, 82, 295, 56, "    服務提供者有權隨時變更或停止本服務及本說明的內容，變更將於其網站上公佈，恕不另行通知。\r\n\r\n免責聲明", kJwMultiLine | kJwReadOnly);
  JwItem(t, plat::kDlgEdit, kJwNoId, 14, 142, 295, 66, "    服務提供者對下列情況不承擔責任：\r\n\r\n    一、因外部原因（如線路、電力或不可抗力）造成的服務中斷或資料損失；\r\n    二、因服務提供者自身故障造成的中斷，將儘快修復；", kJwMultiLine | kJwReadOnly);
  JwItem(t, plat::kDlgEdit, kJwNoId, 14, 212, 295, 76, "    三、使用者自行使用本服務所產生的一切後果；\r\n    四、使用者違反本說明所造成的損失；\r\n    五、本說明的最終解釋權歸服務提供者所有。", kJwMultiLine | kJwReadOnly);
  JwItem(t, plat::kDlgButton, IDOK, 80, 302, 60, 16, "接    受", BS_DEFPUSHBUTTON | WS_TABSTOP);
  JwItem(t, plat::kDlgButton, IDCANCEL, 180, 302, 60, 16, "拒    絕", WS_TABSTOP);
  return true;
}

bool JwBasic(plat::DialogTemplate& t) {
  JwFrame(t, 223, 294, "基本資料", WS_POPUP | WS_CAPTION | DS_MODALFRAME);
  JwRow(t, 10, "用 戶 名 稱:", IDC_JW_NAME, 0);
  JwItem(t, plat::kDlgStatic, kJwNoId, 12, 28, 200, 50, "注意：正確的用戶名稱應該由漢字、a-z的英文字母、0-9的數字或下划線組成，會員代號長度應在2-10個字符之間（一個英文字母或數字算一個字符，一個漢字算兩個字符），請勿使用空白鍵，請選擇不會引起歧義的會員代號。");
  // The password style shows a mask in place of what is typed, here and in the confirmation below.
  JwRow(t, 82, "密      碼:", IDC_JW_PASSWORD, kJwPassword);
  JwRow(t, 102, "密 碼 確 認:", IDC_JW_CONFIRM, kJwPassword);
  JwItem(t, plat::kDlgStatic, kJwNoId, 12, 120, 200, 22, "注意：密碼可使用任何英文字母及阿拉伯數字組合，不得少於4個字符。");
  JwRow(t, 150, "查詢密碼問題:", IDC_JW_QUESTION, 0);
  JwRow(t, 170, "查詢密碼答案:", IDC_JW_ANSWER, 0);
  JwItem(t, plat::kDlgStatic, kJwNoId, 12, 188, 200, 34, "注意：當您忘記密碼後，可以通過密碼問題和答案來查詢。密碼查詢答案不能少於8個英文字符(或4個漢字)的長度。");
  JwItem(t, plat::kDlgButton, IDC_JW_NEXT, 86, 266, 50, 16, "下一步", BS_DEFPUSHBUTTON | WS_TABSTOP);
  JwItem(t, plat::kDlgButton, IDCANCEL, 152, 266, 50, 16, "取  消", WS_TABSTOP);
  // The first page has nothing to go back to, so the button is there but disabled, in the same
  // column as the working one of the personal page.
  JwItem(t, plat::kDlgButton, IDC_JW_BACK, 20, 266, 50, 16, "上一步", WS_TABSTOP | kJwDisabled);
  return true;
}

bool JwPersonal(plat::DialogTemplate& t) {
  JwFrame(t, 227, 303, "個人資料", WS_POPUP | WS_CAPTION | DS_MODALFRAME);
  t.x = 0;
  t.y = -26;
  // Has no picture of its own: the personal page answers this id in CreatePictureItem with the
  // picture that shows the chosen face.
  JwItem(t, plat::kDlgStatic, IDC_JW_FACE, 14, 10, 40, 40, "", kJwBitmap);
  JwRow(t, 84, "年  齡:", IDC_JW_AGE, 0);
  JwItem(t, plat::kDlgStatic, kJwNoId, 12, 106, 58, 10, "性  別:");
  // In a Windows template the height of a drop-down box covers the opened list as well, hence 60
  // units for a control that looks one line high.
  JwItem(t, plat::kDlgComboBox, IDC_JW_GENDER, 72, 104, 136, 60, "", kJwDropList | WS_TABSTOP);
  // Read-only because the name belongs to the account; the page fills it from the account data and
  // does not read it back.
  JwRow(t, 124, "用  戶  名:", IDC_JW_SHOWN_NAME, kJwReadOnly);
  JwItem(t, plat::kDlgStatic, kJwNoId, 12, 146, 58, 10, "星  座:");
  JwItem(t, plat::kDlgComboBox, IDC_JW_STAR, 72, 144, 136, 80, "", kJwDropList | kJwSort | WS_TABSTOP);
  JwRow(t, 164, "ICQ:", IDC_JW_ICQ, 0);
  JwRow(t, 184, "OICQ:", IDC_JW_OICQ, 0);
  JwRow(t, 204, "E-Mail:", IDC_JW_EMAIL, 0);
  JwItem(t, plat::kDlgStatic, kJwNoId, 12, 226, 58, 10, "個人介紹:");
  // With this style Enter starts a new line in the introduction, where it would otherwise press
  // the default button.
  JwItem(t, plat::kDlgEdit, IDC_JW_INTRO, 72, 224, 136, 36, "", kJwMultiLine | kJwWantReturn | WS_BORDER | WS_TABSTOP);
  JwItem(t, plat::kDlgButton, IDC_JW_FINISH, 86, 276, 50, 16, " 完  成 ", BS_DEFPUSHBUTTON | WS_TABSTOP);
  JwItem(t, plat::kDlgButton, IDCANCEL, 152, 276, 50, 16, "取  消", WS_TABSTOP);
  JwItem(t, plat::kDlgButton, IDC_JW_BACK, 20, 276, 50, 16, "上一步", WS_TABSTOP);
  return true;
}

bool JwUpload(plat::DialogTemplate& t) {
  JwFrame(t, 151, 34, "資料上傳", WS_POPUP | WS_CAPTION);
  t.x = 50;
  t.y = 100;
  JwItem(t, plat::kDlgStatic, kJwNoId, 10, 12, 134, 10, "資料正在上傳中,請稍候......");
  return true;
}

bool JwAbout(plat::DialogTemplate& t) {
  JwFrame(t, 235, 55, "關於 JoinwellDlg", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  JwItem(t, plat::kDlgStatic, kJwNoId, 11, 17, 20, 20, "", kJwIcon);
  JwItem(t, plat::kDlgStatic, kJwNoId, 40, 10, 119, 8, "JoinwellDlg Version 1.0");
  JwItem(t, plat::kDlgButton, IDOK, 178, 7, 50, 14, "確定", BS_DEFPUSHBUTTON | WS_TABSTOP);
  return true;
}

// Dialog units of a line of text of the program's font: a byte is half a character
// cell (6 pixels), a horizontal dialog unit 7 / 4 pixels.
short JwTextUnits(const std::string& ansi) { return static_cast<short>((ansi.size() * 6 + 6) * 4 / 7 + 1); }

}  // namespace

void JoinwellMessageTemplate(const std::string& text, const std::string& caption, UINT type,
                             plat::DialogTemplate& out) {
  struct BoxButton {
    int id;
    const char* utf8;
  };
  constexpr BoxButton kOk[] = {{IDOK, "確定"}};
  constexpr BoxButton kRetryCancel[] = {{IDRETRY, "重試"}, {IDCANCEL, "取消"}};
  constexpr short kButtonW = 50, kButtonH = 14, kButtonGap = 10, kMargin = 14;
  // The low four bits of a box type name its buttons; icon and other bits above them are ignored,
  // so MB_RETRYCANCEL with an icon flag still gets two buttons.
  const bool retry = (type & 0xF) == MB_RETRYCANCEL;
  const BoxButton* buttons = retry ? kRetryCancel : kOk;
  const short count = retry ? 2 : 1;
  // One button takes 50 units, two take 2 * 50 + 10 = 110.
  const short buttonsW = static_cast<short>(count * kButtonW + (count - 1) * kButtonGap);
  const short textW = JwTextUnits(text);
  // The widest of text, buttons and caption decides, plus a margin on both sides. A text and a
  // caption of 8 bytes each need 31 units, so an OK box is 50 + 28 = 78 wide and a retry box 110 +
  // 28 = 138.
  const short cx = static_cast<short>(std::max({textW, buttonsW, JwTextUnits(caption)}) + 2 * kMargin);

  // Starts from an empty template, as the items below are appended and would otherwise follow
  // those the caller left in it.
  out = plat::DialogTemplate{};
  out.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  out.cx = cx;
  out.cy = 64;
  out.title = caption;
  out.pointSize = 10;
  out.faceName = JoinwellBig5("細明體");
  JwAnsiItem(out, plat::kDlgStatic, IDC_JW_BOX_CAPTION, 7, 4, static_cast<short>(cx - 14), 10, caption);
  // The item is exactly as wide as the text and centred by its position: 31 units in a box of 78
  // start at (78 - 31) / 2 = 23.
  JwAnsiItem(out, plat::kDlgStatic, IDC_JW_BOX_TEXT, static_cast<short>((cx - textW) / 2), 22, textW, 10, text);
  // The row of buttons is centred as a whole: in a retry box of 138 units the first starts at (138
  // - 110) / 2 = 14 and the second at 14 + 50 + 10 = 74.
  short x = static_cast<short>((cx - buttonsW) / 2);
  for (short i = 0; i < count; ++i, x = static_cast<short>(x + kButtonW + kButtonGap))
    JwItem(out, plat::kDlgButton, static_cast<DWORD>(buttons[i].id), x, 42, kButtonW, kButtonH, buttons[i].utf8,
           (i == 0 ? BS_DEFPUSHBUTTON : 0) | WS_TABSTOP);
}

bool JoinwellTemplate(UINT id, plat::DialogTemplate& out) {
  // Cleared before the number is looked at, so an unknown number returns false with an empty
  // template.
  out = plat::DialogTemplate{};
  switch (id) {
    case IDD_JW_TERMS: return JwTerms(out);
    case IDD_JW_BASIC: return JwBasic(out);
    case IDD_JW_PERSONAL: return JwPersonal(out);
    case IDD_JW_UPLOAD: return JwUpload(out);
    case IDD_JW_ABOUT: return JwAbout(out);
    default: return false;
  }
}
