// The engine's program-wide state in one place: ResetEngineState puts every
// global of the window tree, the frame and the input back as the program starts
// (a new run in the same process, such as the next test).
#pragma once

// The keyboard event, the display's pixel layout, the music player, the screen
// stack (emptied, not deleted, with its modal state, idle procedure and frame
// clock flag), the notification queue, the focus and the hot button, the end of
// the program, the screen and dirty rectangles, the frame pacing and the input
// objects (forgotten, not deleted: they belong to whoever made them).
void ResetEngineState();
