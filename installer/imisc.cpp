#include "installer/imisc.h"

#include <cstdio>
#include <cstring>

#include "installer/catalogue.h"
#include "installer/dialog_controls.h"
#include "installer/file_ops.h"
#include "installer/file_system.h"
#include "installer/install_choices.h"
#include "installer/probe.h"
#include "installer/settings.h"
#include "installer/text_compare.h"
#include "windowlayer/os_layer.h"

namespace {

struct PathKey {
    const char* key;
    int value_position;        // the key, then two characters, then the value
    const char* (*new_value)();
};

// Keys of the directory lines in the keyed layout, tried in this order.
constexpr PathKey path_keys[] = {
    {"DownloadPath", 14, [] { return static_cast<const char*>(install_choices.download_path); }},
    {"UploadPath", 12, [] { return static_cast<const char*>(install_choices.upload_path); }},
    {"CapturePath", 13, [] { return static_cast<const char*>(install_choices.log_path); }},
    {"ScriptPath", 12, [] { return static_cast<const char*>(install_choices.script_path); }},
    {"OptsPath", 10, [] { return static_cast<const char*>(install_choices.options_path); }},
};

constexpr int LINE_SIZE = 260;    // 259 characters

enum LineRead { LINE_END_OF_FILE, LINE_COMPLETE, LINE_PARTIAL };

// Reads one line into buffer without its line end. A line longer than the
// buffer gives its first part as LINE_PARTIAL; the caller then copies or skips
// the rest with finish_line, so long lines are never split or overrun.
LineRead read_line_part(std::FILE* file, char* buffer, int size)
{
    if (std::fgets(buffer, size, file) == nullptr) {
        buffer[0] = '\0';
        return LINE_END_OF_FILE;
    }
    std::size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') {
        buffer[length - 1] = '\0';
        return LINE_COMPLETE;
    }
    return std::feof(file) ? LINE_COMPLETE : LINE_PARTIAL;
}

// Copies (output set) or drops the rest of a partly read line, up to and
// without its line end.
void finish_line(std::FILE* input, CheckedFile* output)
{
    int c;
    while ((c = std::fgetc(input)) != EOF && c != '\n') {
        char byte = static_cast<char>(c);
        if (output != nullptr)
            write_checked(output, &byte, 1);
    }
}

// Writes a line that is copied as it is, with the rest of a long one.
void copy_line(std::FILE* input, CheckedFile* output, const char* line, LineRead read)
{
    write_checked_text(output, line);
    if (read == LINE_PARTIAL)
        finish_line(input, output);
    write_checked_text(output, TEXT_LINE_END);
}

// A directory line's key and the two characters after it, then the new value.
void write_value_line(CheckedFile* output, const char* line, int value_position, const char* value)
{
    write_checked(output, line, static_cast<std::size_t>(value_position));
    write_checked_text(output, value);
    write_checked_text(output, "\"");
    write_checked_text(output, TEXT_LINE_END);
}

// Version at the header's fourth character, compared with "2.50" over four
// characters without regard to case.
bool is_keyed_layout(const char* header)
{
    return compare_version(header_version(header), "2.50") >= 0;
}

// A directory line gets the chosen directory in place of its value, closed by
// a double quote. A line too short to reach its value is not a directory line
// and is copied unchanged.
bool convert_key_line(std::FILE* input, CheckedFile* output, const char* line, LineRead read)
{
    for (const PathKey& key : path_keys) {
        if (!starts_with_nocase(line, key.key))
            continue;
        if (std::strlen(line) < static_cast<std::size_t>(key.value_position))
            return false;
        write_value_line(output, line, key.value_position, relative_to_destination(key.new_value()));
        if (read == LINE_PARTIAL)
            finish_line(input, nullptr);
        return true;
    }
    return false;
}

void convert_keyed(std::FILE* input, CheckedFile* output)
{
    char line[LINE_SIZE];
    LineRead read;
    while ((read = read_line_part(input, line, sizeof line)) != LINE_END_OF_FILE) {
        if (!convert_key_line(input, output, line, read))
            copy_line(input, output, line, read);
    }
}

// Lines 2 to 8 stand for fixed items; the directory lines get the chosen
// directories, the others are copied, and a short file gets every line.
void convert_positional(std::FILE* input, CheckedFile* output)
{
    const char* const replacements[] = {
        install_choices.download_path, nullptr, install_choices.upload_path, nullptr,
        install_choices.log_path, install_choices.script_path, install_choices.options_path,
    };
    char line[LINE_SIZE];
    for (const char* replacement : replacements) {
        LineRead read = read_line_part(input, line, sizeof line);
        if (replacement == nullptr) {
            copy_line(input, output, line, read);
        } else {
            write_checked_text(output, relative_to_destination(replacement));
            write_checked_text(output, TEXT_LINE_END);
            if (read == LINE_PARTIAL)
                finish_line(input, nullptr);
        }
    }
    LineRead read;
    while ((read = read_line_part(input, line, sizeof line)) != LINE_END_OF_FILE)
        copy_line(input, output, line, read);
}

}  // namespace

const char* relative_to_destination(const char* path)
{
    const char* destination = install_choices.destination_path;
    std::size_t length = std::strlen(destination);
    if (length == 0 || !starts_with_nocase(path, destination))
        return path;
    const char* rest = path + length;
    // Only a whole directory counts: C:\QELDATA does not lie below C:\QEL.
    if (destination[length - 1] == '\\')
        return rest;
    if (*rest == '\\')
        return rest + 1;
    return *rest == '\0' ? rest : path;
}

bool convert_options_file(const char* name)
{
    const char* separator = std::strchr(name, '\\');
    if (separator == nullptr) {
        _os_AssertMsg("strchr(name, '\\\\') != NULL", "imisc", 399);
        return false;
    }
    show_status(catalogue_text(msg_status_paths));
    char temp[PATH_SIZE];
    char file[PATH_SIZE];
    if (!join_path(temp, PATH_SIZE, install_choices.options_path, "STANDARD.TMP") ||
        !join_path(file, PATH_SIZE, install_choices.options_path, separator + 1))
        return false;  // no conversion on a path that does not fit
    char native_file[PATH_SIZE];
    char native_temp[PATH_SIZE];
    if (!native_path(native_file, sizeof native_file, file) || !native_path(native_temp, sizeof native_temp, temp))
        return false;
    std::FILE* input = std::fopen(native_file, "r");
    if (input == nullptr)
        return !path_exists(file);  // no options file: nothing to convert
    char header[OPTIONS_HEADER_SIZE];
    LineRead header_read = read_line_part(input, header, sizeof header);
    CheckedFile output;
    if (!open_checked_file(&output, native_temp)) {
        std::fclose(input);
        return false;
    }
    copy_line(input, &output, header, header_read == LINE_END_OF_FILE ? LINE_COMPLETE : header_read);
    if (is_keyed_layout(header))
        convert_keyed(input, &output);
    else
        convert_positional(input, &output);
    if (std::ferror(input))
        output.failed = true;  // a file read only in part is not converted
    std::fclose(input);
    // The options file is replaced in one step, and only by a complete copy.
    return finish_checked_file(&output) && land_file(native_temp, native_file);
}
