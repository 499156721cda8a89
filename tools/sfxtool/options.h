// Command-line options in the usual forms: --name VALUE, --name=VALUE, -x VALUE, -xVALUE, flags
// without a value, options mixed with operands, and -- ending the options.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sfx {

struct OptionDefinition {
  std::string longName;  // without the leading --
  char shortName = 0;    // 0 when there is none
  bool takesValue = false;
};

struct ParsedArgs {
  std::vector<std::pair<std::string, std::string>> options;  // long name and value, in given order
  std::vector<std::string> operands;

  bool Has(const std::string& longName) const;
  // The value of an option given at most once; throws ToolError when it was given more often.
  const std::string* Single(const std::string& longName) const;
  std::vector<std::string> All(const std::string& longName) const;
};

// Throws ToolError for an unknown option or a missing value; command names the --help to see.
ParsedArgs ParseArgs(std::span<const std::string> args,
                     std::span<const OptionDefinition> definitions, const std::string& command);

}  // namespace sfx
