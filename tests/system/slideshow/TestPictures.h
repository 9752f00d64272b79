#pragma once
// Picture files made at test time: solid-colour PNGs through libpng, and a large JPEG through
// the ffmpeg tool when it is installed.
#include <array>
#include <cstdint>
#include <string>

#include "engine/render/Image.h"

namespace kinora::test {

// A width x height PNG of one colour; false when it could not be written.
bool WriteSolidPng(const std::string& path, int width, int height, std::array<uint8_t, 4> rgba);
// A width x height JPEG through the ffmpeg command; false when ffmpeg is missing or failed.
// An image as a PNG file (for looking at what a test rendered); false when it could not be written.
bool WritePngImage(const std::string& path, const kn::Image& image);
bool WriteJpegWithFfmpeg(const std::string& path, int width, int height);

}  // namespace kinora::test
