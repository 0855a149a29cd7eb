// Writes the game's icon as the initializer of an RgbaImage, which the game program is built with
// (its window carries the icon the desktop's menus show):
//     make_game_icon FILE
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "foundation/exceptions.h"
#include "platform/whole_file.h"
#include "tools/content/demo_pictures.h"
#include "tools/tool_command_line.h"

int main(int argc, char** argv) {
    if (const std::optional<int> status = CheckToolCommandLine(argc, argv, 1, 1, "FILE")) return *status;
    try {
        const RgbaImage icon = GameIcon();
        std::string text = "// Made by make_game_icon: the game's icon.\n{" + std::to_string(icon.width) +
                           ", " + std::to_string(icon.height) + ", {";
        char word[16];
        for (size_t i = 0; i < icon.pixels.size(); ++i) {
            std::snprintf(word, sizeof word, "%s0x%08xu", i % 8 == 0 ? "\n" : " ", icon.pixels[i]);
            text += word + std::string(i + 1 < icon.pixels.size() ? "," : "");
        }
        text += "}}\n";
        if (!ReplaceFile(argv[1], text, 0644)) {
            std::fprintf(stderr, "make_game_icon: cannot write %s: %s\n", argv[1], std::strerror(errno));
            return 1;
        }
    } catch (const DExep& e) {
        std::fprintf(stderr, "make_game_icon: %s\n", e.message.Text());
        return 1;
    }
    return 0;
}
