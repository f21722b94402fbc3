// The two places where the program that calls the engine takes part in its
// work: it may keep its own record of the entries a listing lists, and it
// decides about an existing output file that no option settles. The engine
// asks, the host answers. Without a host of its own the engine keeps no
// record and replaces such a file; it has no question of its own for it.
#pragma once
#include <cstdint>

#include "engine/result_codes.h"

// The paths the engine hands to its host fit this many bytes, the
// terminator included.
constexpr int HOST_PATH_SIZE = 264;

struct EngineHost {
    // A listing of one archive begins: its name as the engine opened it (the
    // text stays valid until the listing ends) and the number of entries its
    // end record declares. A record from an earlier listing is replaced by
    // what this one lists.
    void (*listing_started)(const char* archive, uint32_t declared_entries);
    // A listed entry: its name as read from the central directory (before
    // control bytes are escaped for display), its uncompressed size and the
    // CRC-32 the directory gives for its data. RC_OK, or a result code the
    // listing keeps when it is higher, when the host cannot record the entry
    // (the host writes its own message).
    int (*entry_listed)(const char* name, uint32_t uncompressed_size, uint32_t crc32);
    // The listing showed its totals: the sum, modulo 2^32, of the uncompressed
    // sizes of the listed entries. Not called when the totals are not shown.
    void (*listing_totalled)(uint32_t total_uncompressed);
    // The output file path exists and no option settles its fate: 1 replace
    // it, 0 keep it and skip the entry. A host that cannot do what replacing
    // needs (a backup, say) answers 0 and raises *result.
    int (*approve_overwrite)(const char* path, int* result);
};

// The host the engine asks; every member is set. Process-wide, read on the
// thread that calls engine_main.
extern const EngineHost* engine_host;

// Makes host the one the engine asks from now on; null restores the
// engine's own behaviour.
void set_engine_host(const EngineHost* host);
