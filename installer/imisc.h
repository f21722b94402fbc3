// Rewrites the directory entries of the product's options file so that they
// name the directories chosen in the install dialog.
#pragma once

// name: "OPTIONS\STANDARD.QPA"; its first component stands for the options
// directory. False when the file exists but could not be converted; it then
// stays as it was. A missing options file needs no conversion (true).
bool convert_options_file(const char* name);

// path relative to the destination directory when it lies below it (the rest
// after the destination and one '\'), otherwise path itself.
const char* relative_to_destination(const char* path);
