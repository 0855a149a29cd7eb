// The input settings: for every device (one column each) the key of eight actions, the mouse switch
// and the joystick choice. The screen edits the devices it is given at once; the caller keeps or
// drops them by the answer.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/engine_string.h"
#include "shell/input_device.h"

class DialogWindow;
class Processor;

constexpr uint32_t kInputSettingsActions = InputDevice::kPlayerActions;

// Runs the screen with input (the device the loop polls) over devices, headed by names (one each,
// in column order). True when it was confirmed.
bool RunInputSettingsDialog(Processor& processor, InputDevice& input,
                            const std::vector<InputDevice*>& devices, const std::vector<String>& names);

// Clears the window's controls and lays them out again from the running screen's state.
void InputSettingsScreen(DialogWindow& window);
void InputSettingsCallback(DialogWindow& window, int32_t event, int32_t p1, int32_t p2);

// Gives each device, in order, its mapping of "Keys.INPD" as ReadKeyMappings reads them (the loose
// file first, the defaults where it fails); a device beyond them keeps its own.
void ReadKeysFile(Processor& processor, const std::vector<InputDevice*>& devices);
// Writes "Keys.INPD" whole: one block per device, in order, after keeping a file found damaged
// (KeepDamagedFile); the writer's FileWriteError when it cannot.
void WriteKeysFile(const std::vector<InputDevice*>& devices);
// The same for keys a player confirmed (with input, over parent). A file that cannot be written is
// told (TellSaveFailure) and false comes back: the game goes on with the keys the file holds, which
// the menus, the input settings and the next flight then all read. Where the name holds no file the
// game writes (a folder, a link to a device), the keys are held for the session (HoldKeyMappings)
// and true comes back.
bool KeepKeys(Processor& processor, InputDevice& input, DialogWindow* parent,
              const std::vector<InputDevice*>& devices);
