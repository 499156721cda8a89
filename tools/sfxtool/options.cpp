/*
 * Sorts a command's arguments into options and operands by the command's own table. ParseArgs
 * files each option under its long name, whichever form was typed, so Has, Single and All need
 * only that name.
 */
#include "options.h"

#include <algorithm>
#include <optional>

#include "tool_error.h"

namespace sfx {
namespace {

[[noreturn]] void Refuse(const std::string& message, const std::string& command) {
  throw ToolError("", message + " (see sfxtool " + command + " --help)");
}

}  // namespace

bool ParsedArgs::Has(const std::string& longName) const {
  return std::any_of(options.begin(), options.end(),
                     [&](const auto& o) { return o.first == longName; });
}

// The pointer leads into options, so it holds only while this ParsedArgs lives unchanged.
const std::string* ParsedArgs::Single(const std::string& longName) const {
  const std::string* found = nullptr;
  for (const auto& [name, value] : options) {
    if (name != longName) continue;
    if (found) throw ToolError("", "--" + longName + " given more than once");
    found = &value;
  }
  return found;
}

std::vector<std::string> ParsedArgs::All(const std::string& longName) const {
  std::vector<std::string> values;
  for (const auto& [name, value] : options) {
    if (name == longName) values.push_back(value);
  }
  return values;
}

ParsedArgs ParseArgs(std::span<const std::string> args,
                     std::span<const OptionDefinition> definitions, const std::string& command) {
  ParsedArgs parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      parsed.operands.insert(parsed.operands.end(), args.begin() + i + 1, args.end());
      break;
    }
    // A lone "-" and an empty argument are operands; past this test arg[1] exists.
    if (arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
      continue;
    }
    const OptionDefinition* definition = nullptr;
    std::optional<std::string> attached;
    if (arg[1] == '-') {
      size_t equals = arg.find('=');
      // In "--directory=out" the sign is at 11, so 9 characters from 2 on are the name.
      std::string name =
          arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      if (equals != std::string::npos) attached = arg.substr(equals + 1);
      for (const auto& candidate : definitions) {
        if (candidate.longName == name) definition = &candidate;
      }
    } else {
      for (const auto& candidate : definitions) {
        if (candidate.shortName == arg[1]) definition = &candidate;
      }
      // The rest of the argument is the value, as in "-dout". Flags therefore cannot be bundled:
      // "-oq" is refused because -o takes no value.
      if (arg.size() > 2) attached = arg.substr(2);
    }
    if (!definition) Refuse("unknown option " + arg, command);
    std::string value;
    if (definition->takesValue) {
      // Being optional, attached tells "--directory=", an empty value, from no value at all.
      if (attached) {
        value = *attached;
      } else if (i + 1 < args.size()) {
        // The next argument is taken even if it begins with a dash, and the increment keeps it
        // from being parsed again.
        value = args[++i];
      } else {
        Refuse(arg + " needs a value", command);
      }
    } else if (attached) {
      Refuse("--" + definition->longName + " takes no value", command);
    }
    parsed.options.emplace_back(definition->longName, value);
  }
  return parsed;
}

}  // namespace sfx
