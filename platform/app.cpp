/*
 * Runs the main thread's side of the program. A mutex guards a queue of posted tasks, a wake flag
 * and the quit code. The main thread alternates between Pump, which sleeps until Wake, and
 * ServeCalls, which drains the queue. Other threads post tasks with PostToMain, or use RunOnMain
 * to block until the main thread has run one. The game thread is started by StartGameThread, and
 * an exception it throws is kept and rethrown by JoinGameThread.
 */
#include "platform/app.h"

#include <utility>

// Shared by the waiting caller and the posted task, so it lives until whichever side finishes
// last.
struct App::Call {
    Task task;
    std::mutex mutex;
    std::condition_variable doneCondition;
    bool done = false;
    std::exception_ptr error;
};

App::App() : mainThread_(std::this_thread::get_id()) {}

App::~App() {
    // A backend has joined the thread already; a plain App still has its own Pump and Wake.
    StopGameThread();
}

int App::RunMainLoop() {
    while (!quit_.load()) {
        Pump(true);
        ServeCalls();
    }
    // The quit code is written under this mutex in PostQuit, so it is read under it too.
    std::lock_guard<std::mutex> lock(mutex_);
    return quitCode_;
}

void App::StartGameThread(Task body) {
    gameDone_.store(false);
    // Done and the error are reset before the thread starts, so a second run never sees the first
    // run's result.
    gameError_ = nullptr;
    gameThread_ = std::thread([this, body = std::move(body)] {
        try {
            body();
        } catch (...) {
            gameError_ = std::current_exception();
        }
        // Done is stored before Wake, so a main thread woken in JoinGameThread sees it and leaves
        // its loop.
        gameDone_.store(true);
        Wake();
    });
}

void App::JoinGameThread() {
    if (!gameThread_.joinable()) return;
    while (!gameDone_.load()) {
        Pump(true);
        ServeCalls();
    }
    gameThread_.join();
    // After the join, one non-waiting pass handles the events and calls the game thread posted
    // last.
    Pump(false);
    ServeCalls();
    // The exchange clears the error, so a second join does not rethrow it.
    if (gameError_) std::rethrow_exception(std::exchange(gameError_, nullptr));
}

void App::StopGameThread() {
    if (!gameThread_.joinable()) return;
    // Quit is asked for first, so a game body that polls QuitRequested can end and the join can
    // finish.
    PostQuit(0);
    try {
        JoinGameThread();
    } catch (...) {
        // Nobody is left to hear about it while the App goes.
    }
}

void App::RunOnMain(const Task& task) {
    if (IsMainThread()) {
        // The main thread serves the queue itself, so posting and waiting here would never return.
        task();
        return;
    }
    auto call = std::make_shared<Call>();
    call->task = task;
    PostToMain([call] {
        try {
            call->task();
        } catch (...) {
            call->error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(call->mutex);
        call->done = true;
        call->doneCondition.notify_one();
    });
    std::unique_lock<std::mutex> lock(call->mutex);
    // The predicate covers a task that finished before the wait began, and any spurious wake-up.
    call->doneCondition.wait(lock, [&] { return call->done; });
    if (call->error) std::rethrow_exception(call->error);
}

void App::PostWindowMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
    PostToMain([this, message, wParam, lParam] {
        // The handler is looked up when the message is served on the main thread. With none set,
        // the message is dropped.
        if (message_) message_(message, wParam, lParam);
    });
}

void App::PostToMain(Task task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(task));
    }
    Wake();
}

void App::PostQuit(int code) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the first request sets the code. Wake is still called every time.
        if (!quit_.load()) {
            quitCode_ = code;
            quit_.store(true);
        }
    }
    Wake();
}

int App::ShowMessageBox(const std::string& title, const std::string& text, uint32_t style) {
    int answer = 0;
    // Capturing answer by reference holds because RunOnMain returns only after the task has run.
    RunOnMain([&] { answer = MessageBoxOnMain(title, text, style); });
    return answer;
}

void App::ShowErrorDialog(const std::string& caption, const std::string& message,
                          const std::string& callStack) {
    RunOnMain([&] { ErrorDialogOnMain(caption, message, callStack); });
}

void App::ShowCursor(bool) {}

void App::Pump(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wait) wakeCondition_.wait(lock, [&] { return wakePending_; });
    // The flag is cleared even without waiting. A Wake that came before this Pump is used up, not
    // lost.
    wakePending_ = false;
}

void App::Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    wakePending_ = true;
    wakeCondition_.notify_one();
}

int App::MessageBoxOnMain(const std::string&, const std::string&, uint32_t style) {
    return FirstMessageBoxButton(style);
}

void App::ErrorDialogOnMain(const std::string& caption, const std::string& message,
                            const std::string& callStack) {
    MessageBoxOnMain(caption, ErrorDialogText(message, callStack), MbOk | MbIconError);
}

void App::DeliverKeyDown(int32_t virtualKey, bool alt) {
    if (keyDown_) keyDown_(virtualKey, alt);
}

void App::DeliverChar(uint8_t character, bool alt) {
    if (char_) char_(character, alt);
}

void App::DeliverText(std::string_view utf8) {
    for (char c : codePage_.FromUtf8(utf8)) {
        const auto byte = static_cast<uint8_t>(c);
        // Bytes below 0x20 and 0x7F are dropped, and text always arrives as not Alt-held.
        if (byte >= 0x20 && byte != 0x7F) DeliverChar(byte, false);
    }
}

void App::ServeCalls() {
    for (;;) {
        Task task;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // One task is taken under the lock and run after it is released. A task can then post
            // more without deadlocking, and the loop picks those up too.
            if (calls_.empty()) return;
            task = std::move(calls_.front());
            calls_.pop_front();
        }
        task();
    }
}

std::string ErrorDialogText(const std::string& message, const std::string& callStack) {
    std::string text = message;
    if (callStack.empty()) return text;
    // With message "Err" and stack "x\r\ny\r\n", the result is "Err\n\nx\ny\n".
    text += "\n\n";
    for (char c : callStack) {
        if (c != '\r') text += c;
    }
    return text;
}

int FirstMessageBoxButton(uint32_t style) {
    // Only Yes/No boxes answer IdYes; every other style, OK/Cancel included, answers IdOk.
    return (style & MbButtonMask) == MbYesNo ? IdYes : IdOk;
}

int DismissedMessageBoxAnswer(uint32_t style) {
    // Dismissing picks the negative button where one exists: Cancel for OK/Cancel, No for Yes/No,
    // otherwise OK.
    switch (style & MbButtonMask) {
        case MbOkCancel:
            return IdCancel;
        case MbYesNo:
            return IdNo;
        default:
            return IdOk;
    }
}
