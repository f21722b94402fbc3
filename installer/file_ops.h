// File copies with legacy-name mapping, tree copies, the renaming copy of
// legacy settings files and the clean-up of obsolete files.
#pragma once

// target is a writable buffer of PATH_SIZE bytes; with map set it may be
// changed in place to the file's current name. Returns the copy's success.
bool copy_file_mapped(const char* source, char* target, bool map);
// False when nothing was attempted: a name is empty, both name the same
// directory, or the target cannot be created. complete (may be null) is set
// to whether every file and directory found in the source was copied.
bool copy_tree(const char* source_dir, const char* target_dir, bool map, bool* complete = nullptr);
// Mode 0, the renaming copy: each legacy settings file is copied to its new
// name unless a file of that name exists already (it is the newer one).
// Mode 1, the clean-up: obsolete files are removed. False when a renaming
// copy of an existing legacy file failed.
bool delete_old_files(const char* directory, int mode);
