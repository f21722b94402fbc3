// setup.exe and qelpack read one contract; these checks fail when one side
// goes its own way: a shortcut to a document or an icon qelpack does not lay
// out, a limit of the entry table other than the one qelpack checks, an
// archive name other than the one qelpack writes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "installer/settings.h"
#include "installer/setup_contract.h"
#include "installer/shortcuts.h"
#include "tools/qelpack/setup_files.h"

namespace {

std::set<std::string> laid_out(DistRole role)
{
    std::set<std::string> names;
    for (const DistFile& file : dist_files) {
        if (file.role == role)
            names.insert(file.name);
    }
    return names;
}

TEST(SetupContract, TheShortcutsUseTheDocumentsAndIconsQelpackLaysOut)
{
    std::set<std::string> documents, icons;
    for (const ShortcutRow& row : shortcut_rows) {
        if (std::strcmp(row.target, "NOTEPAD.EXE") == 0)
            documents.insert(row.arguments);
        if (row.icon_file[0] != '\0')
            icons.insert(row.icon_file);
    }
    EXPECT_EQ(documents, laid_out(DistRole::document));
    EXPECT_EQ(icons, laid_out(DistRole::icon));
}

TEST(SetupContract, TheEntryTableHoldsWhatQelpackAllows)
{
    EXPECT_EQ(sizeof entry_table.names / sizeof entry_table.names[0], static_cast<size_t>(MAX_TABLE_ENTRIES) + 1);
    EXPECT_EQ(sizeof entry_table.names[0], static_cast<size_t>(MAX_NAME_LENGTH) + 1);
    EXPECT_EQ(sizeof entry_table.sizes[0], 4u) << "sizes counted in 32 bits, as MAX_TOTAL_SIZE says";
}

TEST(SetupContract, QelpackWritesTheArchivesSetupLooksFor)
{
    for (int i = 0; i < ARCHIVE_COUNT; ++i)
        EXPECT_STREQ(languages[i].archive, archive_names[i]);
    EXPECT_EQ(laid_out(DistRole::document).size(), static_cast<size_t>(DOCUMENT_COUNT));
    EXPECT_EQ(laid_out(DistRole::library).size(), std::size(library_names));
}

}  // namespace
