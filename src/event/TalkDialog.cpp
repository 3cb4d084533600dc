#include "event/TalkDialog.h"

#include "event/StoryServices.h"

CTalkDialog g_TalkDialog;

void CTalkDialog::ClearContents() { StoryDialogLog().push_back("ClearContents"); }
