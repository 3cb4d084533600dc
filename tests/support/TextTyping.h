// Typed text for the headless driver: committed text (typed, or chosen in the
// input method) and composing text, delivered the way the main window delivers
// them: the input-method messages to CIME, with the default processing when it
// leaves one unhandled, and the characters to the focused text editor.
#pragma once

#include <string_view>

namespace support {

// Text typed outside a composition (UTF-8; control characters such as "\b" and
// "\r" arrive as those characters).
void TypeText(std::string_view utf8);
// The composition changes to utf8 with the cursor after `cursor` characters; an
// empty text ends it without a result.
void ComposeText(std::string_view utf8, int cursor = -1);
// The composition ends with utf8 as its result.
void CommitComposition(std::string_view utf8);
// Delivers every queued message through the main window (the headless driver's);
// returns how many.
int DeliverTypedText();

}  // namespace support
