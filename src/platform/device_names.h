// Names that DOS (and Windows after it) resolves to a character device wherever they appear in a path:
// a file created under such a name sends its bytes to the screen, a printer or a port instead of into
// a file. A layer that creates files from outside names refuses these.
#pragma once

namespace sfx {

// The last component of a DOS path: what follows the last '\', '/' or drive colon.
const char* LastComponent(const char* path);

// True when the last component of path (behind the last '\', '/' or drive colon) is CON, PRN, AUX,
// NUL, COM1 to COM9, LPT1 to LPT9 or CLOCK$, in any case, with or without an extension.
bool IsDosDeviceName(const char* path);

// IsDosDeviceName, and also CONIN$ and CONOUT$, the console names Windows adds.
bool IsWindowsDeviceName(const char* path);

}  // namespace sfx
