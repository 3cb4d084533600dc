// The chat room's three drop lists as a player opens them: each opened by its drop
// button on the room's own pictures, every row it shows drawn in the room's face
// (Arial, weight 400, height 12) and read whole inside its row in a presented frame.
// A list left in a larger face breaks a room's name into two lines taller than the
// row, and the row shows a sliver of a glyph.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "community/ChatRoom.h"
#include "fixtures/ChatRoomArt.h"
#include "support/ResourceTexts.h"
#include "support/WidgetWorld.h"

namespace {

class ChatRoomDropLists : public widgettest::WidgetWorld {
 protected:
  ChatRoomDropLists() {
    fixtures::WriteChatRoomArt(folder.Path().string());
    // The lists' picture dark, so that their white rows read on it.
    Plain("netd/net/single/liaotian/roomlist.bmp", 90, 45, RGB(24, 32, 72));
    support::SetResStrings({{729, "everyone"},
                            {731, "Action"},
                            {732, "Invite"},
                            {733, "Ignore"},
                            {734, "Unignore"},
                            {735, "Ignore list"}});
  }
  ~ChatRoomDropLists() override { support::ClearResStrings(); }

  // Opens the box's list with its drop button, and says what is wrong with each row
  // the list shows: drawn in another face, or not read whole on the presented screen.
  std::string RowsThatDoNotRead(C_DXCommoBox& box) {
    const RECT& drop = *box.GetButton()->GetRect();
    Click((drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2);
    if (!box.IsDropped()) return "the list did not open";
    Frame();
    std::string wrong;
    const C_DXListBox& list = *box.GetList();
    for (int row = 0; row < list.GetRowCount() && list.GetFirstVisible() + row < list.GetCount(); ++row) {
      C_DXStaticText& label = *list.GetRow(row);
      const LOGFONT& font = label.GetTextInfo().GetFont().GetLogFont();
      if (std::strcmp(font.lfFaceName, "Arial") != 0 || font.lfWeight != 400 || font.lfHeight != 12)
        wrong += " [" + label.GetText() + ": " + font.lfFaceName + " " + std::to_string(font.lfWeight) + " " +
                 std::to_string(font.lfHeight) + "]";
      if (!ShowsText(label))
        wrong += " [" + label.GetText() + ": not read whole]";
    }
    Click((drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2);  // closed again
    return wrong;
  }
};

TEST_F(ChatRoomDropLists, EveryRowOfTheRoomsActionsAndTargetsReadsWholeInTheRoomsFace) {
  CChatRoom room;
  ASSERT_EQ(room.Init(nullptr, 0, 0), 1);
  g_DialogList.Push(&room, FALSE);
  ASSERT_EQ(room.Rooms().GetCount(), 3);
  EXPECT_EQ(RowsThatDoNotRead(room.Rooms()), "") << "the room list";
  EXPECT_EQ(RowsThatDoNotRead(room.Actions()), "") << "the actions";
  EXPECT_EQ(RowsThatDoNotRead(room.Targets()), "") << "the targets";
  g_DialogList.Remove(&room);
}

}  // namespace
