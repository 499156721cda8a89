// A refusal by the archive code: bad input from the user or a limit of the format. The message says
// what is wrong; the caller adds which file it concerns.
#pragma once

#include <stdexcept>

namespace sfx {

class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The input is damaged rather than unsuitable: a file that was meant to be an archive but is
// broken.
class DamageError : public PackError {
 public:
  using PackError::PackError;
};

}  // namespace sfx
