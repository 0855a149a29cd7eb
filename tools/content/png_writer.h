// PNG files as bytes, for pictures the desktop shows (the game's menu icon): 8-bit RGBA, the image
// data in stored (uncompressed) deflate blocks, which every PNG reader takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    // width x height pixels, top row first, each 0xRRGGBBAA.
    std::vector<uint32_t> pixels;
};

// The PNG file of image; FatalExep when the pixels do not fill it or it is empty.
std::string PngFile(const RgbaImage& image);
