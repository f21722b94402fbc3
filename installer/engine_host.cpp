// The installer's answers to the engine: every listed entry goes into the
// entry table with its size, the total into total_size, and an existing file
// is left to the installer's overwrite questions.
#include "installer/engine_host.h"

#include <cstdio>
#include <cstring>

#include "installer/overwrite_questions.h"
#include "installer/settings.h"

namespace {

// Per-listing state of the table being filled.
struct TableFilling {
    const char* archive;  // named in the messages of a refused table
    int slot;             // next entry-table slot
    bool table_refused;   // the archive does not fit the entry table
};

TableFilling filling;

void start_table(const char* archive, uint32_t declared_entries)
{
    filling = TableFilling{};
    filling.archive = archive;
    entry_table.names[0][0] = '\0';  // nothing left over from an earlier listing
    entry_table.declared_entries = declared_entries;
}

// Records the entry in the table. An archive with more entries or longer
// names than the table holds is refused once, and the table is left empty
// so that nobody works from a partial list.
int record_entry(const char* name, uint32_t size, uint32_t /*crc32*/)
{
    if (filling.table_refused)
        return RC_OK;
    size_t length = std::strlen(name);
    if (filling.slot >= MAX_TABLE_ENTRIES || length >= ENTRY_SLOT_SIZE) {
        if (filling.slot >= MAX_TABLE_ENTRIES)
            std::fprintf(stderr, "error [%s]:  more than %d entries; the entry table cannot hold them\n",
                         filling.archive, MAX_TABLE_ENTRIES);
        else
            std::fprintf(stderr, "error [%s]:  entry name longer than %d characters; the entry table cannot hold it:\n  %s\n",
                         filling.archive, ENTRY_SLOT_SIZE - 1, name);
        filling.table_refused = true;
        entry_table.names[0][0] = '\0';
        entry_table.sizes[0] = 0;
        return RC_ERR;
    }
    std::memcpy(entry_table.names[filling.slot], name, length + 1);
    entry_table.sizes[filling.slot] = size;
    ++filling.slot;
    entry_table.names[filling.slot][0] = '\0';  // the table ends at the first empty slot
    return RC_OK;
}

void record_total(uint32_t total)
{
    entry_table.total_size = filling.table_refused ? 0 : total;
}

}  // namespace

const EngineHost installer_engine_host = {
    start_table,
    record_entry,
    record_total,
    approve_overwrite,
};
