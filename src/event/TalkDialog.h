// The talk dialog through which story events speak: one full-screen dialog that
// shows one speech per AddTalk and runs modally until the player clicks or releases
// a key. Between speeches it keeps the speakers on stage: the bodies of at most two
// stand side by side, the current speaker's head stands beside the text box with
// the name under it. A speech is plain text or rich text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/DXBitmap.h"
#include "engine/DXFlic.h"
#include "engine/DXStaticText.h"
#include "engine/DXTGA.h"
#include "event/MovingText.h"
#include "data/PlayerCommand.h"
#include "platform/RichText.h"
#include "ui/UIDialog.h"

// One speaker on stage; deleting it deletes its pictures.
class CTalkContent {
 public:
  virtual ~CTalkContent() = default;
  std::unique_ptr<C_DXBitmap> m_pHead;  // may be none
  std::unique_ptr<C_DXBitmap> m_pBody;  // may be none
  std::string m_strText;                // left empty
  std::string m_strSpeaker;             // as the talk command gives it
};

class CTalkDialog : public CDXDialog {
 public:
  CTalkDialog();
  ~CTalkDialog() override;

  void Update(int* pElapsedMs) override;
  void ProcessMouse() override;
  int Draw() override;
  void OnKeyUp(UINT* pKey, UINT* pRepeat, UINT* pFlags) override;
  void OnRButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnLButtonDown(UINT* pFlags, POINT* pPoint) override;
  void OnCommand(WPARAM* pW, LPARAM* pL) override {}
  void EndDialog(int code) override { C_DXDialog::EndDialog(code); }
  // Shows one speech and runs modally; the modal result (0).
  virtual int AddTalk(const CPeople_Talk* talk);

  // The one-time set-up: frame, push arrow, labels, text picture and font; 0 when
  // the text picture cannot be made.
  int Init(int unused);
  // Takes every speaker off the stage.
  void ClearContents();
  // The text as plain text (rich text when it holds "rtf").
  std::string& RtfToText(std::string& text);
  // A plain text goes to the second label with the player's name for "%M1"; a rich
  // text is drawn as a speech is.
  void SetText(std::string& text);
  // Cuts a text into pages that fit the page label.
  void SplitPages(const std::string& text);
  // The speaker on stage of that name, none when none.
  CTalkContent* FindSpeaker(const std::string& name) const;
  // Records a speaker's picture in the collection file.
  void RecordPeopleIcon(const std::string& name);

  const std::vector<std::unique_ptr<CTalkContent>>& GetStage() const { return m_apContent; }
  CTalkContent* GetCurrent() const { return m_pCurrent; }
  const plat::RichText& GetRichText() const { return m_RichEdit; }
  C_DXStaticText& GetNameLabel() { return m_NameLabel; }
  C_DXBitmap* GetTextBitmap() const { return m_pTextBmp.get(); }
  const std::vector<std::string>& GetPages() const { return m_astrPage; }

 private:
  void PutOnStage(std::unique_ptr<CTalkContent> entry);
  std::string ShownName(const std::string& speaker) const;
  void ShowName(const std::string& name);
  void PlaceSpeakers();
  void RenderText(const std::string& text);
  void Dismiss();

  int m_nTextWidth = 621, m_nTextHeight = 87;
  int m_nNameWidth = 76, m_nNameHeight = 18;
  int m_bFlag = 0;
  std::vector<std::unique_ptr<CTalkContent>> m_apContent;
  CTalkContent* m_pCurrent = nullptr;
  C_DXTGA m_Frame;
  C_DXStaticText m_PageLabel;
  C_DXStaticText m_NameLabel;
  CMovingText m_MovingText;
  int m_nPage = 0;
  POINT m_aptBody[2] = {{62, 0}, {286, 0}};
  std::vector<std::string> m_astrPage;
  int m_nSecondIndex = 0;
  plat::RichText m_RichEdit;  // the hidden edit control's text
  LOGFONTA m_Font{};
  std::unique_ptr<C_DXBitmap> m_pTextBmp;
  C_DXFlic m_PushArrow;
  C_DXStaticText m_Label2;
};

extern CTalkDialog g_TalkDialog;

// Replaces every occurrence of find in text, searching on after each replacement.
void ReplaceEach(std::string& text, const std::string& find, const std::string& with);
