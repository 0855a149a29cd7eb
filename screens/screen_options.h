// The screen options: the options window run over the settings, then, when accepted, the display
// rebuilt as chosen and "Screen.SCRS" and "Sound.SNDS" written back.
#pragma once

#include <cstdint>

#include "foundation/engine_string.h"

class DataBlock;
class DialogWindow;
class InputDevice;
class Processor;

// Runs with the input device given, over the parent window when there is one. Cancelling restores
// the stored volume and writes nothing; settings that cannot be written are told
// (TellSaveFailure), and the game goes on with them.
void ScreenOptions(Processor& processor, InputDevice& input, DialogWindow* parent);

// The game's display built again from the screen settings as they stand, a window fitted anew to
// the display it is on; the pictures and the colour table follow its pixel format and its buffer
// writes in the font "Science", as when the screen options change it. Engine errors pass on.
void RebuildGameScreen(Processor& processor);

// Writes one settings block as the whole file name ("SE", header, payload), through the atomic
// writer; the payload size written is that of the bytes that follow the header. A file found
// damaged at start-up is kept first (KeepDamagedFile). The writer's FileWriteError passes on.
void WriteSettingsFile(const String& name, const DataBlock& block);
