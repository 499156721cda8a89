// How sfxtool fails: a message about one subject (usually a file) and the exit status it ends with.
#pragma once

#include <stdexcept>
#include <string>

namespace sfx {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitDamaged = 1;
inline constexpr int kExitUsage = 2;  // bad usage, or a file that cannot be read or written

class ToolError : public std::runtime_error {
 public:
  ToolError(std::string subject, const std::string& message, int status = kExitUsage)
      : std::runtime_error(message), subject_(std::move(subject)), status_(status) {}

  const std::string& Subject() const { return subject_; }
  int Status() const { return status_; }

 private:
  std::string subject_;
  int status_;
};

}  // namespace sfx
