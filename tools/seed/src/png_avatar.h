#pragma once

#include <cstdint>
#include <filesystem>

namespace seed {

// Writes a size x size PNG: a coloured background with a lighter disc, both picked from
// `hash`, so that every synthetic user gets a recognisably different photo.
// Throws std::runtime_error when the file cannot be written.
void writeAvatarPng(const std::filesystem::path& file, uint64_t hash, int size = 96);

}  // namespace seed
