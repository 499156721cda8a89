#include "platform/device_names.h"

namespace sfx {

const char* LastComponent(const char* path) {
  const char* start = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
  }
  return start;
}

namespace {

char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The component's base name (up to its first dot) equals device, ignoring case.
bool BaseNameIs(const char* component, const char* device) {
  const char* c = component;
  for (; *device != '\0'; ++c, ++device) {
    if (ToUpper(*c) != *device) return false;
  }
  return *c == '\0' || *c == '.';
}

bool BaseNameIsNumbered(const char* component, const char* prefix) {
  for (char digit = '1'; digit <= '9'; ++digit) {
    const char device[] = {prefix[0], prefix[1], prefix[2], digit, '\0'};
    if (BaseNameIs(component, device)) return true;
  }
  return false;
}

}  // namespace

bool IsDosDeviceName(const char* path) {
  const char* component = LastComponent(path);
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* device : kDevices) {
    if (BaseNameIs(component, device)) return true;
  }
  return BaseNameIsNumbered(component, "COM") || BaseNameIsNumbered(component, "LPT");
}

bool IsWindowsDeviceName(const char* path) {
  const char* component = LastComponent(path);
  return IsDosDeviceName(path) || BaseNameIs(component, "CONIN$") || BaseNameIs(component, "CONOUT$");
}

}  // namespace sfx
