// Picture files for the tests of inserting, pasting and dropping pictures: good ones, made with
// Qt's encoders, and damaged ones (the start of a good file followed by noise), as a file cut
// off and overwritten looks.
#pragma once

#include <cstddef>
#include <string>

namespace rvtest {

// The bytes of a W x H picture encoded by Qt as Format ("PNG", "JPEG", "BMP"). Every pixel is
// green (green above 120, red and blue below 80) in a pattern that does not compress, so even a
// small picture is several hundred bytes long.
std::string GreenPictureBytes(const char* Format, int W, int H);
// An SVG picture of W x H pixels: a green rectangle, described at a length of over 200 bytes.
std::string GreenSvgText(int W, int H);
// The first Keep bytes of Good, then Tail bytes of a fixed pseudo-random sequence.
std::string DamagedPicture(const std::string& Good, size_t Keep = 200, size_t Tail = 400);

}  // namespace rvtest
