// Archive input through one 2048-byte window, output with CRC-32 and
// line-end conversion, and the engine's signal handler.
#include "engine/io.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "engine/archive_file.h"
#include "engine/options.h"
#include "engine/records.h"

#ifdef _WIN32
#include <io.h>
#define low_write _write
#define low_fileno _fileno
#else
#include <unistd.h>
#define low_write ::write
#define low_fileno fileno
#endif

uint8_t* input_buffer = nullptr;
uint8_t* input_pos = nullptr;
int32_t input_count = 0;
int32_t buffer_file_offset = 0;
int archive_fd = -1;
int32_t compressed_left = 0;
int32_t offset_adjust = 0;

uint8_t window[WINDOW_SIZE];
uint8_t* output_buffer = nullptr;
uint8_t* translate_buffer = nullptr;
FILE* output_file = nullptr;
uint32_t running_crc = 0;
uint32_t decoded_size = 0;
int64_t output_limit = NO_OUTPUT_LIMIT;
int output_limit_passed = 0;
int new_file = 0;
int last_was_cr = 0;
int disk_full = 0;
char answer[ANSWER_SIZE];

const char please_check_text[] =
    "  (please check that you have transferred or created the zipfile in the\n"
    "  appropriate BINARY mode and that you have compiled unzip properly)\n";

namespace {

// Reads one block; the number of bytes read, 0 at the end, below 0 on error.
int32_t read_block(uint8_t* dest)
{
    return archive_read(dest, INPUT_BLOCK);
}

// Writes all of data to the output descriptor; false on a short write.
bool write_all(const uint8_t* data, uint32_t size)
{
    int fd = low_fileno(output_file);
    while (size > 0) {
        auto written = low_write(fd, data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<uint32_t>(written);
    }
    return true;
}

// Standard output that cannot take the data fails the entry as a full disk
// does: output lost in a pipe or a file must not pass for a success.
int write_output(const uint8_t* data, uint32_t size)
{
    if (write_all(data, size))
        return 0;
    return disk_full_prompt();
}

// CR, LF and CR LF all become CR LF; the result goes to target.
uint32_t translate_line_ends(const uint8_t* data, uint32_t size, uint8_t* target)
{
    uint32_t in = 0, out = 0;
    if (new_file) {
        last_was_cr = 0;
        new_file = 0;
    }
    if (size > 0 && data[0] == '\n' && last_was_cr)
        in = 1;  // the CR that ended the previous chunk already made CR LF
    last_was_cr = 0;
    for (; in < size; ++in) {
        uint8_t byte = data[in];
        if (byte == '\r') {
            target[out++] = '\r';
            target[out++] = '\n';
            if (in + 1 == size)
                last_was_cr = 1;
            else if (data[in + 1] == '\n')
                ++in;
        } else if (byte == '\n') {
            target[out++] = '\r';
            target[out++] = '\n';
        } else {
            target[out++] = byte;
        }
    }
    return out;
}

}  // namespace

int32_t read_input(uint8_t* dest, int32_t n)
{
    int32_t wanted = n;
    while (wanted > 0) {
        if (input_count <= 0) {  // also after a failed refill or a seek past the data
            int32_t got = read_block(input_buffer);
            if (got == 0)
                return n - wanted;
            if (got < 0) {
                std::fputs("error:  zipfile read error\n", stderr);
                return -1;
            }
            buffer_file_offset += INPUT_BLOCK;
            input_pos = input_buffer;
            input_count = got;
        }
        int32_t chunk = wanted < input_count ? wanted : input_count;
        std::memcpy(dest, input_pos, static_cast<size_t>(chunk));
        dest += chunk;
        input_pos += chunk;
        input_count -= chunk;
        wanted -= chunk;
    }
    return n;
}

int fill_input()
{
    int32_t got = read_block(input_buffer);
    if (got <= 0) {
        input_count = got;
        return -1;
    }
    buffer_file_offset += INPUT_BLOCK;
    input_pos = input_buffer;
    input_count = got - 1;
    return *input_pos++;
}

int seek_position(int32_t position)
{
    if (position < 0) {
        std::fprintf(stderr, "error [%s]:  attempt to seek before beginning of zipfile\n%s",
                     archive_name, please_check_text);
        return RC_BADERR;
    }
    int32_t block_offset = position % INPUT_BLOCK;
    int32_t block_start = position - block_offset;
    int32_t valid;  // bytes of data in the block at block_start
    if (block_start == buffer_file_offset) {
        valid = input_count + static_cast<int32_t>(input_pos - input_buffer);
    } else {
        buffer_file_offset = archive_seek(block_start);
        valid = read_block(input_buffer);
        if (valid <= 0) {
            input_pos = input_buffer;
            input_count = 0;
            return RC_EOF;
        }
    }
    // A position past the end of the archive inside its last block has no
    // data: report it as the end rather than leave a negative count behind.
    if (block_offset > valid) {
        input_pos = input_buffer + valid;
        input_count = 0;
        return RC_EOF;
    }
    input_pos = input_buffer + block_offset;
    input_count = valid - block_offset;
    return RC_OK;
}

int seek_archive(int32_t offset)
{
    // Both values come from the archive: add them without overflow. A sum
    // past the largest offset this engine reads lies past the end.
    int64_t position = static_cast<int64_t>(offset) + offset_adjust;
    if (position < 0)
        return seek_position(-1);
    if (position > INT32_MAX) {
        input_count = 0;
        return RC_EOF;
    }
    return seek_position(static_cast<int32_t>(position));
}

namespace {

// What of size bytes may still be written: all of them within output_limit.
// Past it, output_limit_passed is set and the entry's input ends, which
// ends every decompressor.
uint32_t within_limit(uint32_t size)
{
    if (output_limit == NO_OUTPUT_LIMIT || static_cast<int64_t>(decoded_size) + size <= output_limit)
        return size;
    output_limit_passed = 1;
    compressed_left = 0;
    return output_limit > decoded_size ? static_cast<uint32_t>(output_limit - decoded_size) : 0;
}

}  // namespace

int flush_output(const uint8_t* data, uint32_t size, bool from_unshrink)
{
    if (output_limit_passed)
        return 0;
    uint32_t writable = within_limit(size);
    running_crc = update_crc(running_crc, data, writable);
    int64_t total = static_cast<int64_t>(decoded_size) + size;
    decoded_size = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
    size = writable;
    if (engine_options.test_only || size == 0)
        return 0;
    if (disk_full != 0)
        return RC_DISK;
    if (!current_entry->text_mode)
        return write_output(data, size);
    // Translation at most doubles a piece, so each piece fits its target.
    uint8_t* target = from_unshrink ? translate_buffer : output_buffer;
    uint32_t piece_limit = (from_unshrink ? TRANSLATE_BUFFER_SIZE : OUTPUT_BLOCK) / 2;
    while (size > 0) {
        uint32_t piece = size < piece_limit ? size : piece_limit;
        uint32_t length = translate_line_ends(data, piece, target);
        if (length > 0) {
            int result = write_output(target, length);
            if (result != 0)
                return result;
        }
        data += piece;
        size -= piece;
    }
    return 0;
}

int disk_full_prompt()
{
    std::fprintf(stderr, "\n%s:  write error (disk full?).  Continue? (y/n/^C) ", entry_name);
    std::fflush(stderr);
    // Without a console the previous answer decides.
    char line[ANSWER_SIZE];
    if (std::fgets(line, sizeof line, stdin) != nullptr)
        std::memcpy(answer, line, sizeof answer);
    disk_full = answer[0] == 'y' ? 1 : 2;
    return RC_DISK;
}

void signal_handler(int signal_number)
{
    if (signal_number == SIGSEGV) {
        static const char text[] = "error:  zipfile probably corrupt (segmentation violation)\n";
        std::fputs(text, stderr);
        std::_Exit(3);
    }
    // The shell's convention for a run ended by a signal: whoever started the
    // extraction must not take an interrupted one for a complete one.
    std::_Exit(128 + signal_number);
}

int finish_standard_output(int result)
{
    if (!engine_options.to_stdout)
        return result;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return result;
    if (result < RC_DISK) {
        std::fputs("error:  cannot write to standard output (disk full?)\n", stderr);
        result = RC_DISK;
    }
    return result;
}
