// The sliding window of explode and unreduce: output gathers in the
// engine's window and is flushed whenever `size` bytes are there; a match
// copies bytes from `distance` back, wrapping round at `size`.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/io.h"

struct SlidingWindow {
    unsigned pos;     // next byte to produce
    unsigned size;    // a power of two, at most WINDOW_SIZE
    bool first_pass;  // nothing flushed yet: bytes at or after pos were never produced
};

inline void flush_window(SlidingWindow* w)
{
    flush_output(window, w->pos, false);
    w->pos = 0;
    w->first_pass = false;
}

inline void put_window_byte(SlidingWindow* w, uint8_t byte)
{
    window[w->pos++] = byte;
    if (w->pos == w->size)
        flush_window(w);
}

// Copies in pieces that cross the window's end on neither side. Before the
// first flush, a source at or after the position reads as zeros.
inline void copy_match(SlidingWindow* w, unsigned distance, unsigned length)
{
    const unsigned size = w->size;
    unsigned pos = w->pos;
    unsigned source = (pos - distance) & (size - 1);
    while (length > 0) {
        unsigned further = source > pos ? source : pos;
        unsigned piece = size - further;
        if (piece > length)
            piece = length;
        if (w->first_pass && source >= pos) {
            std::memset(window + pos, 0, piece);
        } else if (source > pos) {
            std::memmove(window + pos, window + source, piece);
        } else if (pos - source >= piece) {
            std::memcpy(window + pos, window + source, piece);
        } else {
            for (unsigned i = 0; i < piece; i++)  // overlap repeats recent bytes
                window[pos + i] = window[source + i];
        }
        pos += piece;
        source = (source + piece) & (size - 1);
        length -= piece;
        if (pos == size) {
            w->pos = pos;
            flush_window(w);
            pos = 0;
        }
    }
    w->pos = pos;
}
