#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** The whole content of the file at path; empty when it cannot be read. */
std::vector<uint8_t> readFileBytes (const std::string& path);

/** Replaces the file at path by the given bytes; throws std::runtime_error when it cannot. */
void writeFileBytes (const std::string& path, const std::string& bytes);
void writeFileBytes (const std::string& path, const std::vector<uint8_t>& bytes);
