// A picture as 8-bit RGBA pixels: the program's icon, which the window carries and the desktop's
// menus show.
#pragma once

#include <cstdint>
#include <vector>

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    // width x height pixels, top row first, each 0xRRGGBBAA.
    std::vector<uint32_t> pixels;
};
