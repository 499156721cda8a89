// The stub that every self-extracting file starts with, and the SelfName it is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sfx {

// The stub built beside sfxtool: the file sfxstub in the directory of the running executable.
std::string DefaultStubPath();

// The stub file's bytes, checked to be a bare stub. Throws ToolError naming the file.
std::vector<uint8_t> LoadStub(const std::string& path);

// The SelfName for a self-extracting file written to outPath: the given name, or else the 8.3 form
// of outPath's base name. Throws ToolError when that is not a valid 8.3 name.
std::string ChooseSelfName(const std::string& outPath, const std::string* givenName);

}  // namespace sfx
