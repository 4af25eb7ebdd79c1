// What the probe's Latin commands share: the dictionaries of a folder, an
// image file as a 1-bit image, and codes printed as UTF-8.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

// Loads the dictionaries of a folder (its path ends with '/': names are
// joined to it directly) for a language code; false with a message on failure.
bool LoadLatinFolder(const char* folder, int language);

// An image file (dark ink on light paper) as a packed 1-bit image; false
// with a message when it cannot be read.
bool ReadBits(const char* path, cv::Mat& img, std::vector<uint8_t>& bits);

// A Windows-1252 code as UTF-8; the classifier's own classes (below 32) and
// the unassigned codes as '?'.
std::string Utf8(uint16_t code);
