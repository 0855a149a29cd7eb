/*
 * Keeps one installed message source, which SetKeyNameSource replaces and KeyName reads, turning
 * any miss into "Unknown".
 */
#include "shell/key_name.h"

#include "foundation/exceptions.h"
#include "platform/key_table.h"

namespace {

// Built on first use, so every caller shares one instance.
MessageTextSource& Source() {
    static MessageTextSource source;
    return source;
}

}  // namespace

void SetKeyNameSource(MessageTextSource source) {
    Source() = std::move(source);
}

const MessageTextSource& InstalledKeyNameSource() {
    return Source();
}

String KeyName(int32_t code) {
    if (!NamesKey(code) || !Source()) return "Unknown";
    try {
        return Source()(String("Keys.mes"), static_cast<uint32_t>(code));
    } catch (const WarnExep&) {
        return "Unknown";
    }
}
