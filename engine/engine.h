// The engine's argument-vector interface, called as a command-line program is.
#pragma once
#include "engine/result_codes.h"

// argv holds argc writable texts followed by a null pointer; the engine edits
// them in place and the caller must treat the vector as consumed. Returns
// the highest result code of the call.
int engine_main(int argc, char** argv);

// engine_main on copies of arguments[0..argc) that it may edit: the texts in
// one zero-filled block, a vector of their addresses closed by a null
// pointer, both released after the call. RC_MEM when they cannot be made.
int call_engine_main(int argc, const char* const* arguments);
