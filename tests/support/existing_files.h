// For the tests of what happens to files that already exist where entries
// land: a target directory in the test's own directory and archives of
// entries "data/NAME" holding "new NAME". Base is the test's fixture and
// gives path() and write_archive().
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/zip_writer.h"

template <typename Base>
class ExistingFilesTest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        target_ = this->path("target");
        std::filesystem::create_directories(target_);
    }

    // The entries keep their letter case (made on NTFS).
    std::string archive_of(const std::vector<std::string>& names)
    {
        ZipArchive zip;
        for (const std::string& name : names)
            zip.add("data/" + name, "new " + name).made_by_host = 11;
        return this->write_archive(zip);
    }

    std::string in_target(const std::string& name) const { return target_ + "/" + name; }

    std::string target_;
};
