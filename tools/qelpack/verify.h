// The written archive, read back by the engine setup.exe runs: tested (every
// entry decompressed against its CRC-32) and listed, and the listing compared
// with the tree.
#pragma once
#include <string>
#include <vector>

#include "tools/qelpack/product_tree.h"

// True when the engine tests the archive name in folder without fault and
// lists exactly files, in their order, with their names, sizes and CRC-32.
// Otherwise false, with the first difference and the engine's messages on
// standard error; while it succeeds the engine's messages are kept off both
// streams. The engine runs inside folder, where it leaves nothing behind.
bool verify_archive(const std::string& folder, const std::string& name, const std::vector<ProductFile>& files);
