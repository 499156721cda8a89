// The stub that every self-extracting file starts with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"

namespace sfx {

// The platforms a stub is built for, as --for names them: linux, dos, windows.
bool IsStubPlatform(const std::string& platform);

// The stub for platform: sfxstub-<platform> (sfxstub-linux, sfxstub-dos.exe, sfxstub-win64.exe)
// beside the running sfxtool, as in the build tree, or else in ../lib/sfxtool/ relative to it, as
// installed. Throws ToolError naming the path and the platform when neither file exists.
std::string FindStub(const std::string& platform);

// The stub a command's --stub PATH or --for PLATFORM names; without either, the stub of the
// platform sfxtool runs on. Throws ToolError for an unknown platform or a missing stub.
std::string ChooseStubPath(const ParsedArgs& parsed, const std::string& command);

// The stub file's bytes, checked to be a bare stub. Throws ToolError naming the file.
std::vector<uint8_t> LoadStub(const std::string& path);

}  // namespace sfx
