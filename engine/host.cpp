// The host the engine asks, and the engine's own answers when no program
// has set one: nothing is recorded, and an existing file is replaced.
#include "engine/host.h"

#include <cstdint>

#include "engine/result_codes.h"

namespace {

void no_listing_record(const char*, uint32_t) {}

int no_entry_record(const char*, uint32_t, uint32_t)
{
    return RC_OK;
}

void no_total_record(uint32_t) {}

int replace_existing_file(const char*, int*)
{
    return 1;
}

constexpr EngineHost engine_default_host = {
    no_listing_record,
    no_entry_record,
    no_total_record,
    replace_existing_file,
};

}  // namespace

const EngineHost* engine_host = &engine_default_host;

void set_engine_host(const EngineHost* host)
{
    engine_host = host != nullptr ? host : &engine_default_host;
}
