// Replacing a file by a finished copy, on the platform file layer. The engine
// does not use it; it is part of the engine's face because the layer is where
// the system's file calls live, and the program that calls the engine lands
// its own copies with it.
#pragma once

// Puts the file `from` in the place of `to` in one step, replacing an
// existing `to`; when that fails both files stay as they were.
bool replace_file(const char* from, const char* to);
// Gives `to` the attributes of `from` that a system file copy carries over:
// read-only, hidden, system and archive on Windows, the permission bits
// elsewhere. False when they could not be read or set.
bool copy_file_attributes(const char* from, const char* to);
