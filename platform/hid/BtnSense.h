// BtnSense: the hardware-button library. Buttons of the scanner models that
// send plain key events (evdev) come back as numeric codes through one
// callback, on the library's own thread.
//
// Settings: the file named by $BTNSENSE_CONFIG, else "BtnSense.ini" beside
// the library, with the lines
//   Devices=<input device node>;<input device node>...
//   Keys=<evdev key code>:<button code>,...
// Without a file no device is read and the built-in key table holds.
#pragma once

#include "win/types.h"

extern "C" {

typedef int (*BtnSenseCallback)(int code);

// Starts calling `callback` for every press of a listed key (a callback
// already registered is replaced). Returns 0; -1 for a null callback.
VX_EXPORT int OpenCmdControl(BtnSenseCallback callback);
// No callback runs after it returns (called from within the callback, the
// current one is the last).
VX_EXPORT int CloseCmdControl();
}
