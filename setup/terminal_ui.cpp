/*
 * Terminal front end for setup. It reads trimmed answers from an input stream, writes prompts to
 * the output stream and errors to a separate stream, and lets the options answer in place of the
 * user (language, folder, yes, acceptLicense). ReadAnswer checks the interrupt descriptor before
 * and after each read, so an interrupt both ends a read and is consumed. ShowProgress,
 * EndProgress, ShowError and WaitForCancel share the progress state: progressShown_,
 * progressWidth_ and percentWritten_. The bar's line is ended before an error or a cancel is
 * handled.
 */
#include "setup/terminal_ui.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <istream>
#include <ostream>

#include "setup/interrupt_watch.h"
#include "setup/language_choice.h"

namespace {

// The pager pauses after this many lines.
constexpr size_t kPageLines = 22;

// Strips blanks, tabs and carriage returns from both ends, so "  2\r" becomes "2". An all-blank
// line becomes empty, which the prompts take as accepting the offered value.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

// The percent is clamped to 0..100, and each full ten percent fills one cell. For example, 47
// gives "[####      ] 47%" and -5 gives "[          ] 0%".
std::string ProgressLine(int32_t percent) {
    const int32_t shown = std::clamp(percent, 0, 100);
    const int32_t cells = shown / 10;
    return "[" + std::string(static_cast<size_t>(cells), '#') +
           std::string(static_cast<size_t>(10 - cells), ' ') + "] " + std::to_string(shown) + "%";
}

TerminalUi::TerminalUi(const SetupOptions& options, std::istream& input, std::ostream& output,
                       std::ostream& errors, int inputFd, int interruptFd, bool outputIsTerminal)
    : options_(options),
      input_(input),
      output_(output),
      errors_(errors),
      inputFd_(inputFd),
      interruptFd_(interruptFd),
      outputIsTerminal_(outputIsTerminal) {}

// Returns nullopt at end of input or when the stream fails.
std::optional<std::string> TerminalUi::ReadLine() {
    std::string line;
    if (!std::getline(input_, line)) return std::nullopt;
    return Trimmed(line);
}

void TerminalUi::SetLanguage(int32_t language) {
    words_ = Words(language);
}

bool TerminalUi::Interrupted() {
    // A negative descriptor means no interrupt is watched.
    return interruptFd_ >= 0 && TakeInterrupt(interruptFd_);
}

std::optional<std::string> TerminalUi::ReadAnswer() {
    // An interrupt that came before the read began would not end it: it is looked for first.
    std::optional<std::string> line;
    if (!Interrupted()) line = ReadLine();
    if (line) return line;
    Interrupted();  // takes the interrupt that ended the read, if one did
    // The prompt's line is ended, so that what is said next stands on a line of its own.
    output_ << "\n";
    return std::nullopt;
}

std::optional<size_t> TerminalUi::ChooseLanguage(const std::string& title, const std::string& prompt,
                                                 const std::vector<ShownLanguage>& languages,
                                                 size_t offered) {
    // An offered index out of range ends the choice before any option is looked at.
    if (offered >= languages.size()) return std::nullopt;
    // A language given as an option wins even over yes. An unknown number is reported on the error
    // stream and ends the choice without asking.
    if (options_.language) {
        if (auto index = LanguageNumbered(languages, *options_.language)) return index;
        errors_ << words_.Say(Text::NoSuchLanguage, {std::to_string(*options_.language)}) << "\n";
        return std::nullopt;
    }
    if (options_.yes) return offered;
    output_ << title << "\n";
    for (const ShownLanguage& language : languages) {
        // Names usually keep the blank that followed their number in the list.
        const char* gap = language.name.rfind(' ', 0) == 0 ? "" : " ";
        // rfind with position 0 only tests whether the name begins with a blank.
        output_ << "  " << language.number << ")" << gap << language.name << "\n";
    }
    // The bracketed default shows the language's list number, not its index.
    const std::string offeredNumber = std::to_string(languages[offered].number);
    for (;;) {
        output_ << prompt << " [" << offeredNumber << "]: " << std::flush;
        auto line = ReadAnswer();
        if (!line || words_.IsCancel(*line)) return std::nullopt;
        if (line->empty()) return offered;
        // Input that is not a number, or that matches no listed language, falls through to the
        // prompt again.
        if (auto number = WholeNumber(*line)) {
            if (auto index = LanguageNumbered(languages, *number)) return index;
        }
        output_ << words_.Say(Text::LanguageAgain, {offeredNumber}) << "\n";
    }
}

void TerminalUi::ShowPaged(const std::string& text) {
    // Paging happens only when input is a terminal; otherwise the whole text is written at once.
    const bool interactive = inputFd_ >= 0 && isatty(inputFd_);
    size_t lines = 0;
    size_t start = 0;
    // Each newline-ended piece becomes one output line. "a\nb\n" writes "a" and "b" with no empty
    // third line, and text lacking a final newline still gets one.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        output_ << text.substr(start, end - start) << "\n";
        start = end + 1;
        // The pager pauses after every kPageLines lines, but never after the last one. The counter
        // only advances when the session is interactive.
        if (interactive && ++lines % kPageLines == 0 && start < text.size()) {
            output_ << words_.Say(Text::PagerPrompt) << std::flush;
            auto line = ReadAnswer();
            if (!line) return;
            if (words_.IsCancel(*line)) {
                output_ << "\n";
                return;
            }
        }
    }
}

bool TerminalUi::ShowLicense(const std::string& caption, const std::string& text, const std::string& agree,
                             const std::string& disagree) {
    if (options_.acceptLicense || options_.yes) return true;
    output_ << caption << "\n\n";
    ShowPaged(text);
    output_ << "\n";
    // Disagreeing, cancelling and leaving it unanswered all end the install.
    return Ask(caption, {}, {agree, disagree}) == Answer::Yes;
}

std::optional<std::string> TerminalUi::AskFolder(const FolderQuestion& question,
                                                 const std::string& defaultFolder) {
    // Asked again: the folder given was refused. Without anyone to ask, that is the end.
    const bool again = folderAsked_;
    // The flag is set on every call, so the folder option is used only on the first call.
    folderAsked_ = true;
    if (!again && options_.folder) return options_.folder;
    // Unattended, the first call takes the default and a repeat gives up.
    if (options_.yes) return again ? std::nullopt : std::optional<std::string>(defaultFolder);
    if (again) output_ << words_.Say(Text::FolderAgain) << "\n";
    output_ << question.title << "\n" << question.prompt << " [" << defaultFolder << "]: " << std::flush;
    auto line = ReadAnswer();
    if (!line || words_.IsCancel(*line)) return std::nullopt;
    return line->empty() ? defaultFolder : *line;
}

Answer TerminalUi::Ask(const std::string& caption, const std::string& question,
                       const AnswerMeaning& meaning) {
    // Unattended, the answer is whichever one the meaning marks as the default.
    if (options_.yes) return meaning.noByDefault ? Answer::No : Answer::Yes;
    const std::string choices = " " +
                                words_.Say(meaning.noByDefault ? Text::AnswerChoicesNo : Text::AnswerChoices,
                                           {meaning.yes, meaning.no}) +
                                ": ";
    if (!question.empty()) output_ << caption << ": " << question;
    // With no question, the leading blank of the choices is dropped so they start right after the
    // output already written.
    output_ << choices.substr(question.empty() ? 1 : 0) << std::flush;
    for (;;) {
        auto line = ReadAnswer();
        if (!line) return Answer::Unanswered;
        if (words_.IsYes(*line)) return Answer::Yes;
        // An empty line counts as No only when No is the default; otherwise it falls through to
        // the remaining checks.
        if (words_.IsNo(*line) || (meaning.noByDefault && line->empty())) return Answer::No;
        if (words_.IsCancel(*line)) return Answer::Cancel;
        output_ << words_.Say(Text::AnswerAgain) << choices << std::flush;
    }
}

bool TerminalUi::Unattended() const {
    return options_.yes;
}

void TerminalUi::Tell(const std::string& caption, const std::string& text) {
    output_ << caption << ": " << text << "\n";
}

void TerminalUi::ShowError(const std::string& caption, const std::string& text) {
    // The bar's line is ended first so the error does not share it.
    if (progressShown_) EndProgress();
    errors_ << caption << ": " << text << "\n";
}

void TerminalUi::ShowWorking(const std::string& title, const std::string& text) {
    Tell(title, text);
}

void TerminalUi::ShowProgress(int32_t percent, const std::string& entry) {
    // Enter can cancel only when there is input and the run is not unattended.
    const bool canCancel = inputFd_ >= 0 && !options_.yes;
    std::string line = ProgressLine(percent);
    if (canCancel) line += "  " + words_.Say(Text::ProgressHint);
    if (!outputIsTerminal_) {
        // A file or a pipe keeps every character: no line is drawn over another.
        if (!entry.empty()) output_ << words_.Say(Text::Extracting, {entry}) << "\n";
        // percentWritten_ keeps a percent from being written twice. EndProgress resets it to -1,
        // so the next bar is always written.
        if (percent != percentWritten_) output_ << line << "\n";
        output_ << std::flush;
        percentWritten_ = percent;
        return;
    }
    if (!entry.empty()) {
        // Each entry keeps a line of its own; the bar is drawn again below it.
        if (progressShown_) output_ << "\r" << std::string(progressWidth_, ' ') << "\r";
        output_ << words_.Say(Text::Extracting, {entry}) << "\n";
        progressWidth_ = 0;
    }
    const size_t width = line.size();
    // The bar is padded with blanks so a shorter line covers a longer one drawn before. For
    // example, a previous width of 40 and a new width of 35 appends 5 blanks. The unpadded width
    // is what gets recorded.
    if (width < progressWidth_) line.append(progressWidth_ - width, ' ');
    output_ << "\r" << line << std::flush;
    progressWidth_ = width;
    progressShown_ = true;
}

void TerminalUi::EndProgress() {
    // The reset lets the next ShowProgress start a fresh line and write its percent again.
    if (progressShown_) output_ << "\n";
    progressShown_ = false;
    progressWidth_ = 0;
    percentWritten_ = -1;
}

CancelRequest TerminalUi::WaitForCancel(std::chrono::milliseconds wait) {
    const bool byInput = inputFd_ >= 0 && !options_.yes;
    pollfd watched[2];
    nfds_t count = 0;
    if (interruptFd_ >= 0) watched[count++] = {interruptFd_, POLLIN, 0};
    // The interrupt descriptor goes first, so when input is watched it is always watched[count -
    // 1].
    if (byInput) watched[count++] = {inputFd_, POLLIN, 0};
    // A signal that arrives during the wait ends it early; its byte is already in the pipe.
    const int ready = poll(count != 0 ? watched : nullptr, count, static_cast<int>(wait.count()));
    // The interrupt is checked whatever poll returned, so it takes precedence over a line typed
    // during the same wait.
    if (interruptFd_ >= 0 && TakeInterrupt(interruptFd_)) {
        if (progressShown_) EndProgress();
        return CancelRequest::Now;
    }
    if (ready <= 0 || !byInput || watched[count - 1].revents == 0) return CancelRequest::None;
    auto line = ReadLine();
    if (!line) {
        // The input has ended: nobody can cancel with Enter any more.
        inputFd_ = -1;
        return CancelRequest::None;
    }
    // Any line read, even an empty one, asks whether to cancel.
    if (progressShown_) EndProgress();
    return CancelRequest::Ask;
}
