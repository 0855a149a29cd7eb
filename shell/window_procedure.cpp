#include "shell/window_procedure.h"

#include "platform/app.h"
#include "platform/audio.h"
#include "shell/input_queue.h"

int32_t MainWndProc(Audio& audio, uint32_t message, uint32_t, int32_t lParam) {
    switch (message) {
        case kPlayCdTrack:
            // From the start of the track in the low byte through to the end of the disc; without a
            // track, on from where the last play stopped.
            if (lParam > 0)
                audio.PlayCDFrom(lParam & 0xFF);
            else
                audio.ResumeCD();
            return 0;
        case kStopCd:
            audio.StopCD();
            return 0;
        default:
            return 0;
    }
}

void ConnectWindowProcedure(App& app, InputQueue& keys, InputQueue& characters, Audio& audio) {
    ConnectInputQueues(app, keys, characters);
    app.SetMessageHandler([&audio](uint32_t message, uint32_t wParam, int32_t lParam) {
        MainWndProc(audio, message, wParam, lParam);
    });
}
