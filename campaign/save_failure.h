// What the player is told when a file of theirs could not be written (a save, the autosave, the
// settings, the keys, the players, the high scores): why, in the game's message box, and play goes
// on where it was. The old file is as it was, so the same write can be tried again once there is
// room.
#pragma once

class DialogWindow;
class FileWriteError;
class InputDevice;
class Processor;

// Logs the error (LogWriteFailure: a refusal of what is not a file was warned of once already) and
// shows its message (which names the file and the reason) in the game's message box, over parent
// when there is one, run with input; without an input device it is only logged.
void TellSaveFailure(Processor& processor, InputDevice* input, DialogWindow* parent,
                     const FileWriteError& error);
