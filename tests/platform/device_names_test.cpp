#include "platform/device_names.h"

#include <gtest/gtest.h>

namespace sfx {
namespace {

TEST(DeviceNames, DeviceNamesInAnyCaseWithOrWithoutExtensionAndAfterAnyDirectory) {
  for (const char* path : {"CON", "con", "Prn", "AUX.TXT", "nul.", "COM1", "com9.dat", "LPT1", "lpt9",
                           "CLOCK$", "clock$.x", "DIR\\CON", "A:NUL", "C:\\OUT\\AUX.C", "sub/lpt3.txt"}) {
    EXPECT_TRUE(IsDosDeviceName(path)) << path;
    EXPECT_TRUE(IsWindowsDeviceName(path)) << path;
  }
}

TEST(DeviceNames, NamesThatOnlyResembleADeviceAreFiles) {
  for (const char* path : {"", "CONS", "CO", "CON1", "COM0", "COM10", "LPT", "LPT0", "COM", "NULL.TXT",
                           "XCON", "CLOCK", "TXT.CON", "CON\\FILE", "AUX.TXT\\", "README.TXT"}) {
    EXPECT_FALSE(IsDosDeviceName(path)) << path;
    EXPECT_FALSE(IsWindowsDeviceName(path)) << path;
  }
}

TEST(DeviceNames, WindowsConsoleNamesAreDevicesOnlyUnderWindows) {
  for (const char* path : {"CONIN$", "conout$", "CONIN$.TXT", "DIR\\Conout$"}) {
    EXPECT_FALSE(IsDosDeviceName(path)) << path;
    EXPECT_TRUE(IsWindowsDeviceName(path)) << path;
  }
}

}  // namespace
}  // namespace sfx
