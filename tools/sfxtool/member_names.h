// The 8.3 names the files given to create are stored under, and the name a self-extracting file
// is shipped under.
#pragma once

#include <string>
#include <vector>

namespace sfx {

// The DOS name of each file, in the order given. A file whose name is no 8.3 name, or whose 8.3 name
// an earlier file has, or that names a device under DOS or Windows (CON, LPT1.TXT), is given a name made from its own, with a notice on standard error when
// notices is set; with strict, such files are refused instead, all of them in one ToolError.
std::vector<std::string> NameMembers(const std::vector<std::string>& paths, bool strict,
                                     bool notices);

// The SelfName of a self-extracting file written to outPath: the given name, which must be an 8.3
// name; else outPath's own name in 8.3 form, made from it as a member's would be unless strict.
std::string ChooseSelfName(const std::string& outPath, const std::string* givenName, bool strict,
                           bool notices);

}  // namespace sfx
