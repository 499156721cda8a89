// The module's C library words some errors otherwise than the C library the native tool runs on:
// the tool in a browser or under Node says what the native tool says.
#include "platform/posix/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace sfx {
namespace {

struct Wording {
  int code;
  const char* text;
};

constexpr Wording kNativeWordings[] = {
    {EIO, "Input/output error"},
    {ENOMEM, "Cannot allocate memory"},
    {EBUSY, "Device or resource busy"},
    {EXDEV, "Invalid cross-device link"},
    {EMFILE, "Too many open files"},
    {ENOTTY, "Inappropriate ioctl for device"},
    {ESPIPE, "Illegal seek"},
    {ENAMETOOLONG, "File name too long"},
    {ELOOP, "Too many levels of symbolic links"},
    {EOVERFLOW, "Value too large for defined data type"},
    {EDQUOT, "Disk quota exceeded"},
    {ENOTSUP, "Operation not supported"},
};

}  // namespace

std::string SystemErrorText(int code) {
  for (const Wording& wording : kNativeWordings) {
    if (wording.code == code) return wording.text;
  }
  return std::strerror(code);
}

}  // namespace sfx
