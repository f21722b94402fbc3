// Result codes of the engine, part of its face: engine_main returns them and
// a host may raise the result of a call with them.
#pragma once

// A caller keeps the higher of two codes.
enum : int {
    RC_OK = 0,          // no error
    RC_WARN = 1,        // the work was done, something was skipped or looked odd
    RC_ERR = 2,         // error in the archive; processing went on
    RC_BADERR = 3,      // severe error; that archive was abandoned
    RC_MEM = 4,         // input or output buffer cannot be allocated
    RC_MEM2 = 5,        // not enough memory for a decompressor
    RC_NOZIP = 9,       // archive not found, or no central directory
    RC_PARAM = 10,      // invalid options
    RC_MULTIDISK = 11,  // part of a multi-disk set
    RC_DISK = 50,       // write error (disk full)
    RC_EOF = 51,        // unexpected end of the archive
    RC_DIR = 76,        // internal: the archive name designates a directory
};
