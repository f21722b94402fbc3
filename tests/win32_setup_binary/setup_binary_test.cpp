// The shipped setup.exe as Windows sees it: its own headers (a 32-bit x86
// GUI program, stripped) and its resources (the manifest that keeps it from
// being elevated and names the Windows versions it knows, and the version
// information), read from the built file, not from the sources.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const setup_path = QEL_SETUP_EXE;

std::string file_bytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename Record>
bool record_at(const std::string& bytes, size_t offset, Record* out)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(Record))
        return false;
    std::memcpy(out, bytes.data() + offset, sizeof(Record));
    return true;
}

TEST(SetupBinary, IsAStripped32BitX86GuiProgram)
{
    std::string bytes = file_bytes(setup_path);
    ASSERT_FALSE(bytes.empty()) << setup_path;
    IMAGE_DOS_HEADER dos{};
    ASSERT_TRUE(record_at(bytes, 0, &dos));
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    IMAGE_NT_HEADERS32 nt{};
    ASSERT_TRUE(record_at(bytes, static_cast<size_t>(dos.e_lfanew), &nt));
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_TRUE(nt.FileHeader.Characteristics & IMAGE_FILE_32BIT_MACHINE);
    EXPECT_TRUE(nt.FileHeader.Characteristics & IMAGE_FILE_EXECUTABLE_IMAGE);
    EXPECT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    // Stripped: no symbol table, and so no long (debug) section names.
    EXPECT_EQ(nt.FileHeader.PointerToSymbolTable, 0u);
    EXPECT_EQ(nt.FileHeader.NumberOfSymbols, 0u);
}

// Frees the module loaded as data.
struct DataModule {
    HMODULE handle;
    explicit DataModule(const char* path) : handle(LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~DataModule()
    {
        if (handle != nullptr)
            FreeLibrary(handle);
    }
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;
};

std::string resource_text(HMODULE module, LPCSTR type, LPCSTR name)
{
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr)
        return std::string();
    HGLOBAL loaded = LoadResource(module, found);
    const char* data = loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    return data != nullptr ? std::string(data, SizeofResource(module, found)) : std::string();
}

TEST(SetupBinary, ManifestRunsAsInvokerOnEveryWindowsFromVista)
{
    DataModule module(setup_path);
    ASSERT_NE(module.handle, nullptr) << setup_path << ": error " << GetLastError();
    std::string manifest = resource_text(module.handle, RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
    ASSERT_FALSE(manifest.empty()) << "no manifest resource 1";
    struct Part { const char* what; const char* text; bool present; };
    const Part parts[] = {
        {"as invoker", "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>", true},
        {"Vista", "{e2011457-1546-43c5-a5fe-008deee3d3f0}", true},
        {"7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", true},
        {"8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", true},
        {"8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", true},
        {"10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", true},
        // The dialog keeps its classic look: no common controls version 6.
        {"no visual styles", "Microsoft.Windows.Common-Controls", false},
        {"no other level", "requireAdministrator", false},
        // Drawn at the system's DPI, not stretched into a blur.
        {"system-DPI aware", ">true</dpiAware>", true},
    };
    for (const Part& part : parts)
        EXPECT_EQ(manifest.find(part.text) != std::string::npos, part.present) << part.what << "\n" << manifest;
}

TEST(SetupBinary, VersionInformationNamesQel307)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(setup_path, &ignored);
    ASSERT_NE(size, 0u) << setup_path << ": error " << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(setup_path, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00030007u);   // 3.7
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);            // .0.0
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00030007u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    struct Translation { WORD language, code_page; };
    Translation* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    ASSERT_GE(length, sizeof(Translation));
    EXPECT_EQ(PRIMARYLANGID(translation->language), LANG_ENGLISH);
    struct Value { const char* name; const char* expected; };
    const Value values[] = {
        {"ProductName", "QEL"}, {"ProductVersion", "3.07"}, {"FileVersion", "3.07"},
        {"FileDescription", "QEL Setup"}, {"OriginalFilename", "setup.exe"},
    };
    for (const Value& value : values) {
        char query[96];
        std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
                      translation->code_page, value.name);
        char* text = nullptr;
        UINT text_length = 0;
        ASSERT_TRUE(VerQueryValueA(info.data(), query, reinterpret_cast<void**>(&text), &text_length)) << query;
        EXPECT_STREQ(text, value.expected) << query;
    }
}

}  // namespace
