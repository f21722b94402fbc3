// A disk that fills up while the installer writes, played through the
// installer's file write calls: each file written takes `room` bytes, and
// what happens to the rest depends on the fault.
#pragma once
#include <cstdio>
#include <map>

#include "installer/file_system.h"

enum class DiskFault {
    SHORT_WRITE,         // the write that passes the room reports fewer bytes
    CLOSE_HIDES_FLUSH,   // every write reports all bytes, the flush fails, the close returns 0
    SILENT_LOSS,         // every call reports success; the bytes past the room are lost
};

struct DiskFaultState {
    DiskFault fault;
    std::size_t room;
    std::map<std::FILE*, std::size_t> written;  // bytes each open file received
};

inline DiskFaultState disk_fault_state;

inline std::size_t faulty_write(const void* data, std::size_t size, std::FILE* file)
{
    std::size_t& written = disk_fault_state.written[file];
    std::size_t fits = written < disk_fault_state.room ? disk_fault_state.room - written : 0;
    std::size_t kept = std::fwrite(data, 1, size < fits ? size : fits, file);
    written += size;  // what was handed over, so a lost byte is remembered
    return disk_fault_state.fault == DiskFault::SHORT_WRITE ? kept : size;
}

inline int faulty_flush(std::FILE* file)
{
    bool lost = disk_fault_state.written[file] > disk_fault_state.room;
    int flushed = std::fflush(file);
    return lost && disk_fault_state.fault == DiskFault::CLOSE_HIDES_FLUSH ? EOF : flushed;
}

inline int faulty_close(std::FILE* file)
{
    disk_fault_state.written.erase(file);
    int closed = std::fclose(file);
    return disk_fault_state.fault == DiskFault::SHORT_WRITE ? closed : 0;
}

inline void inject_disk_fault(DiskFault fault, std::size_t room)
{
    disk_fault_state.fault = fault;
    disk_fault_state.room = room;
    disk_fault_state.written.clear();
    file_write_calls = FileWriteCalls{faulty_write, faulty_flush, faulty_close, runtime_write_calls.set_times};
}

inline void remove_disk_fault()
{
    file_write_calls = runtime_write_calls;
    disk_fault_state.written.clear();
}

inline const char* disk_fault_name(DiskFault fault)
{
    switch (fault) {
    case DiskFault::SHORT_WRITE: return "short write";
    case DiskFault::CLOSE_HIDES_FLUSH: return "close hides a failed flush";
    case DiskFault::SILENT_LOSS: return "silent loss";
    }
    return "?";
}
