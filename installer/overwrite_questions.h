// The installer's questions for an existing file that the engine is about to
// replace and that no engine option settles: files are replaced silently
// except the user's data files and the default option files, which are
// replaced only after a question and with a backup copy kept beside them.
#pragma once

// 1 replace path (backed up first when it is user data or an option file),
// 0 keep the existing file and skip the entry. A backup that cannot be made
// keeps the file and raises *result to RC_WARN.
int approve_overwrite(const char* path, int* result);

// Name of the backup copy of path: in the last path component the character
// after the first '.' becomes '0', or, without a '.', the last character.
// False when the name does not fit or has no last component.
bool make_backup_name(const char* path, char* backup, int size);

// The one question about the default option files is asked once per
// process; its answer holds for every later engine call.
extern int options_overwrite_always;
extern int options_overwrite_never;
