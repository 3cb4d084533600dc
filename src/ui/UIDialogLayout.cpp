// Building a CUIDialog from a dialog record of the layout file belongs with the
// layout reader; until that reader exists a dialog has no record to build from.
#include "ui/UIDialog.h"

BOOL CUIDialog::CreateFromLayout(CReadUIS* layout, int index, C_BaseWnd* notify) { return 0; }

BOOL CUIDialog::BuildControls(CReadUIS* layout, int index) { return 0; }
