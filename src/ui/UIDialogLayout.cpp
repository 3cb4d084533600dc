// Building a CUIDialog from a dialog record of the layout file (ui/ReadUIS.h) needs
// the engine widgets of every control type; until they exist a dialog builds nothing.
#include "ui/UIDialog.h"

BOOL CUIDialog::CreateFromLayout(CReadUIS* layout, int index, C_BaseWnd* notify) { return 0; }

BOOL CUIDialog::BuildControls(CReadUIS* layout, int index) { return 0; }
