// The written archive, read back by the engine setup.exe runs: tested (every
// entry decompressed against its CRC-32) and listed, and the listing compared
// with the tree.
#pragma once
#include <string>
#include <vector>

#include "tools/qelpack/product_tree.h"

// True when the engine tests the archive without fault and lists exactly
// files, in their order, with their names, sizes and CRC-32. Otherwise false,
// with the engine's messages and the first difference on standard error.
// The listing's lines are caught in scratch_file, which is removed again.
bool verify_archive(const std::string& archive, const std::vector<ProductFile>& files,
                    const std::string& scratch_file);
