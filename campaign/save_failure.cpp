/*
 * Logs a failed write and, when there is an input device, also shows the error's message in an OK
 * message box over the parent window.
 */
#include "campaign/save_failure.h"

#include "foundation/exceptions.h"
#include "foundation/fw.h"
#include "ui/message_box.h"

void TellSaveFailure(Processor& processor, InputDevice* input, DialogWindow* parent,
                     const FileWriteError& error) {
    LogWriteFailure(error);
    if (input != nullptr) MessageBox(processor, input, parent, error.message, kMessageBoxOk, nullptr, 0);
}
