// Each rule of qelpack on a product tree made for it: the errors refuse the
// run with their message and write nothing, the warnings let it go on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/qelpack/scene.h"

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool NATIVE = false;
#else
constexpr bool NATIVE = true;
#endif

struct RuleCase {
    const char* rule;
    std::vector<std::string> added;  // files added to the base tree
    std::string subject;             // below the tree; "out/..." and "product/..." in the scratch folder; "" the tree
    const char* text;                // a piece of the message
    void (*prepare)(Scene& scene);   // anything else the case needs
    bool native_only;                // the names cannot be made on Windows
};

void bulk_of_250(Scene& scene)
{
    for (int i = 0; i < 244; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.DAT", i);
        scene.add(name);
    }
}

// 4 GiB in two sparse files: the check reads only their sizes.
void four_gib(Scene& scene)
{
    for (const char* name : {"BIG1.DAT", "BIG2.DAT"}) {
        scene.add(name);
        std::error_code error;
        fs::resize_file(scene.product(name), uint64_t{1} << 31, error);
        ASSERT_FALSE(error) << error.message();
    }
}

void empty_tree(Scene& scene)
{
    scene.remove("product");
    scene.scratch.make_directory("product");
}

void link_in_tree(Scene& scene) { fs::create_symlink(scene.product("QEL.EXE"), scene.product("LINK.EXE")); }

void no_setup(Scene& scene) { scene.options.setup_exe.clear(); }

void archive_of_german(Scene& scene) { scene.scratch.write("out/en/INSTALLD.FIL", "an earlier German build"); }

void output_inside_product(Scene& scene) { scene.options.out_dir = scene.product("OUT"); }

std::string name_of(int length)
{
    return "SCRIPT/" + std::string(length - 7, 'N');
}

const RuleCase error_cases[] = {
    {"entries", {}, "UPLOAD/dummy.tmp", "holds 250 files", bulk_of_250, false},
    {"name-length", {name_of(150)}, name_of(150), "150 characters", nullptr, false},
    {"forbidden-character", {"A<B.TXT"}, "A<B.TXT", "'<'", nullptr, true},
    {"forbidden-character", {"SCRIPT/A:B.QRX"}, "SCRIPT/A:B.QRX", "':'", nullptr, true},
    {"forbidden-character", {"A\"B"}, "A\"B", "'\"'", nullptr, true},
    {"forbidden-character", {"A|B"}, "A|B", "'|'", nullptr, true},
    {"forbidden-character", {"A?B"}, "A?B", "'?'", nullptr, true},
    {"forbidden-character", {"A*B"}, "A*B", "'*'", nullptr, true},
    {"forbidden-character", {"A>B"}, "A>B", "'>'", nullptr, true},
    {"forbidden-character", {"A\\B"}, "A\\B", "'\\'", nullptr, true},
    {"forbidden-character", {"TAB\tNAME"}, "TAB\tNAME", "control character 0x09", nullptr, true},
    {"not-ascii", {"CAF\xC3\x89.TXT"}, "CAF\xC3\x89.TXT", "byte 0xC3", nullptr, true},
    {"dot-or-blank-end", {"README."}, "README.", "\"README.\" ends in a dot or a blank", nullptr, true},
    {"dot-or-blank-end", {"NOTE "}, "NOTE ", "\"NOTE \"", nullptr, true},
    {"dot-or-blank-end", {"SCRIPT/OLD./A.QRX"}, "SCRIPT/OLD./A.QRX", "\"OLD.\"", nullptr, true},
    {"device-name", {"CON"}, "CON", "\"CON\" is a device name", nullptr, true},
    {"device-name", {"nul.txt"}, "nul.txt", "\"nul.txt\"", nullptr, true},
    {"device-name", {"SCRIPT/LPT1.QRX"}, "SCRIPT/LPT1.QRX", "\"LPT1.QRX\"", nullptr, true},
    {"device-name", {"OPTIONS/com9"}, "OPTIONS/com9", "\"com9\"", nullptr, true},
    {"device-name", {"SCRIPT/AUX/A.QRX"}, "SCRIPT/AUX/A.QRX", "\"AUX\"", nullptr, true},
    {"version-suffix", {"A.TXT;1"}, "A.TXT;1", "cuts \";1\" off", nullptr, false},
    {"version-suffix", {"SCRIPT/B;"}, "SCRIPT/B;", "\";\"", nullptr, false},
    {"same-name", {"readme.txt", "README.TXT"}, "readme.txt", "apart from README.TXT", nullptr, true},
    {"same-name", {"SCRIPT/A/X.QRX", "SCRIPT/a/Y.QRX"}, "SCRIPT/a/", "apart from SCRIPT/A/", nullptr, true},
    {"same-name", {"log"}, "log", "apart from LOG/", nullptr, true},
    {"top-level-folder", {"DOCS/A.TXT"}, "DOCS/", "must be LOG, OPTIONS, SCRIPT, UPLOAD or DOWNLOAD", nullptr, false},
    {"top-level-folder", {"LOGS/OLD.LOG"}, "LOGS/", "without their folders", nullptr, false},
    {"total-size", {}, "BIG2.DAT", "4 GiB - 1", four_gib, false},
    {"no-files", {}, "", "holds no file", empty_tree, false},
    {"not-a-file", {}, "LINK.EXE", "a link or a device", link_in_tree, true},
    {"setup", {}, "setup.exe", "give --setup PATH", no_setup, false},
    {"foreign-archive", {}, "out/en/INSTALLD.FIL", "another language's archive", archive_of_german, false},
    {"output-in-product", {}, "product/OUT", "inside PRODUCT_DIR", output_inside_product, false},
};

std::string expected_subject(const Scene& scene, const RuleCase& c)
{
    const std::string& subject = c.subject;
    if (subject.empty())
        return scene.options.product_dir;
    if (subject.rfind("out/", 0) == 0 || subject.rfind("product/", 0) == 0)
        return scene.scratch.file(subject);
    return subject;
}

std::string describe(const std::vector<Finding>& findings)
{
    std::string text;
    for (const Finding& finding : findings)
        text += finding_line(finding) + "\n";
    return text;
}

TEST(QelpackRules, EachErrorRefusesWithItsMessageAndWritesNothing)
{
    for (const RuleCase& c : error_cases) {
        if (c.native_only && !NATIVE)
            continue;
        SCOPED_TRACE(c.rule + (" " + c.subject));
        Scene scene;
        for (const std::string& name : c.added)
            scene.add(name);
        if (c.prepare != nullptr)
            c.prepare(scene);
        std::vector<Finding> errors;
        for (const Finding& finding : scene.findings()) {
            if (finding.severity == Severity::error)
                errors.push_back(finding);
        }
        ASSERT_EQ(errors.size(), 1u) << describe(errors);
        EXPECT_STREQ(errors[0].rule, c.rule);
        EXPECT_EQ(errors[0].subject, expected_subject(scene, c));
        EXPECT_NE(finding_line(errors[0]).find(c.text), std::string::npos) << finding_line(errors[0]);
        EXPECT_EQ(run_qelpack(scene.options), PACK_REFUSED);
        EXPECT_FALSE(exists(scene.out("en/INSTALL.FIL")));
        EXPECT_FALSE(exists(scene.out("en/setup.exe")));
    }
}

// Names next to each limit that setup.exe installs as they are.
TEST(QelpackRules, NamesThatSetupInstallsPass)
{
    Scene scene;
    std::vector<std::string> names = {"CONSOLE.TXT", "COM10", "LPT0.TXT", "A;B.TXT", "SCRIPT/-d", "-x", "LOGO.BMP", "[x].txt",
                                      "SCRIPT/SUB DIR/A B.QRX", ".profile", "UPLOAD/SENT/OLD.TXT", name_of(149)};
    for (const std::string& name : names)
        scene.add(name);
    for (size_t i = base_product.size() + names.size(); i < static_cast<size_t>(MAX_TABLE_ENTRIES); ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "SCRIPT/F%03d.QRX", static_cast<int>(i));
        scene.add(name);
    }
    std::vector<Finding> findings = scene.findings();
    EXPECT_TRUE(findings.empty()) << describe(findings);
    EXPECT_EQ(run_qelpack(scene.options), PACK_OK);
    EXPECT_TRUE(exists(scene.out("en/INSTALL.FIL")));
}

struct WarningCase {
    const char* rule;
    const char* subject;
    const char* text;
    void (*prepare)(Scene& scene);
};

const WarningCase warning_cases[] = {
    {"empty-folder", "UPLOAD/", "does not create it",
     [](Scene& s) { s.remove("product/UPLOAD"); }},
    {"empty-folder", "DOWNLOAD/", "put a placeholder file",
     [](Scene& s) { s.remove("product/DOWNLOAD/dummy.tmp"); }},
    {"empty-folder", "SCRIPT/EMPTY/", "no file in it",
     [](Scene& s) { s.scratch.make_directory("product/SCRIPT/EMPTY"); }},
    {"empty-folder", "SCRIPT/E1/", "no file in it",
     [](Scene& s) { s.scratch.make_directory("product/SCRIPT/E1/E2"); }},
    {"dos-time", "QEL.EXE", "stored as 1980-01-01",
     [](Scene& s) { set_mtime(s.product("QEL.EXE"), 157766400); }},  // 1975
    {"document", "README.DOC", "offers to show it",
     [](Scene& s) { s.remove("dist/README.DOC"); }},
    {"library", "VESKWIN.DLL", "copies it into the destination",
     [](Scene& s) { s.remove("dist/VESKWIN.DLL"); }},
    {"icon", "inst_dk.ico", "no icon",
     [](Scene& s) { s.remove("dist/inst_dk.ico"); }},
    {"dist-extra", "NOTES.TXT", "not copied",
     [](Scene& s) { s.scratch.write("dist/NOTES.TXT", "notes"); }},
    {"cleaned-up", "OPTIONS/QEL.KEY", "clean-up deletes it",
     [](Scene& s) { s.add("OPTIONS/QEL.KEY"); }},
    {"cleaned-up", "CHNMODEM.HLP", "clean-up deletes it",
     [](Scene& s) { s.add("CHNMODEM.HLP"); }},
    {"replaced-by-dist", "README.DOC", "copies DIST_DIR's file",
     [](Scene& s) { s.add("README.DOC"); }},
    {"replaced-by-dist", "veskwin.dll", "copies DIST_DIR's file",
     [](Scene& s) { s.add("veskwin.dll"); }},
    {"left-over", "out/en/NOTES.TXT", "goes with the earlier folder",
     [](Scene& s) { s.scratch.write("out/en/NOTES.TXT", "put there by hand"); }},
    {"left-over", "out/en/ISDN.DOC", "earlier run",
     [](Scene& s) { s.scratch.write("out/en/ISDN.DOC", "old"); s.remove("dist/ISDN.DOC"); }},
};

// Wine's C runtime keeps only 32 bits of a file's time in its 64-bit stat,
// so there a time past 2038 comes back before 1980.
const WarningCase time_past_2107 = {"dos-time", "QEL.EXE", "stored as 2107-12-31",
                                    [](Scene& s) { set_mtime(s.product("QEL.EXE"), INT64_C(7289654400)); }};  // 2201

void expect_warning_shown(const WarningCase& c)
{
    SCOPED_TRACE(std::string(c.rule) + " " + c.subject);
    Scene scene;
    c.prepare(scene);
    std::vector<Finding> findings = scene.findings();
    std::string subject = std::string(c.subject).rfind("out/", 0) == 0 ? scene.scratch.file(c.subject) : c.subject;
    bool shown = false;
    for (const Finding& finding : findings) {
        EXPECT_EQ(finding.severity, Severity::warning) << finding_line(finding);
        shown = shown || (finding.rule == std::string(c.rule) && finding.subject == subject &&
                          finding.text.find(c.text) != std::string::npos);
    }
    EXPECT_TRUE(shown) << describe(findings);
    EXPECT_EQ(run_qelpack(scene.options), PACK_OK);
    EXPECT_TRUE(exists(scene.out("en/INSTALL.FIL")));
}

TEST(QelpackRules, TimePast2107IsClampedWithAWarningNotUnderWine)
{
#ifdef _WIN32
    GTEST_SKIP() << "wine's C runtime reads file times past 2038 cut to 32 bits";
#endif
    expect_warning_shown(time_past_2107);
}

TEST(QelpackRules, EachWarningIsShownAndTheDistributionIsMade)
{
    for (const WarningCase& c : warning_cases)
        expect_warning_shown(c);
}

// setup.exe is found in DIST_DIR whatever its letter case; the warning for a
// missing document does not mistake readme.doc for a missing README.DOC.
TEST(QelpackRules, DistFilesAreFoundWithoutRegardToCase)
{
    Scene scene;
    scene.remove("dist/README.DOC");
    scene.scratch.write("dist/readme.doc", "lower-case name");
    scene.scratch.write("dist/Setup.EXE", windows_program("from DIST_DIR"));
    scene.options.setup_exe.clear();
    std::vector<Finding> findings = scene.findings();
    EXPECT_TRUE(findings.empty()) << describe(findings);
    ASSERT_EQ(run_qelpack(scene.options), PACK_OK);
    EXPECT_EQ(read_bytes(scene.out("en/setup.exe")), windows_program("from DIST_DIR"));
    EXPECT_EQ(read_bytes(scene.out("en/README.DOC")), "lower-case name");
}

}  // namespace
