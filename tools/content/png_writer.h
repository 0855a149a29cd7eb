// PNG files as bytes, for pictures the desktop shows (the game's menu icon): 8-bit RGBA, the image
// data in stored (uncompressed) deflate blocks, which every PNG reader takes.
#pragma once

#include <string>

#include "platform/rgba_image.h"

// The PNG file of image; FatalExep when the pixels do not fill it or it is empty.
std::string PngFile(const RgbaImage& image);
