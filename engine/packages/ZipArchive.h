#pragma once
// A zip file through libzip, read or written as a whole, with the bounds a file from outside
// needs: a member is read only up to a size limit, however large its header says it is, and
// a member whose data does not match its checksum is an error. Any thread; one archive per
// thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace kn {

class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // False, with the reason, when the file is missing or not a zip archive.
    bool Open(const std::string& path, std::string& error);
    std::vector<std::string> Names() const;
    bool Has(std::string_view name) const;
    // The member's bytes; false, with the reason, when it is missing, bigger than `maxBytes`
    // unpacked, or damaged.
    bool Read(std::string_view name, uint64_t maxBytes, std::vector<uint8_t>& out, std::string& error) const;

private:
    zip* archive_ = nullptr;
};

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates (or truncates) the file.
    bool Open(const std::string& path, std::string& error);
    // Members keep their order; times are fixed, so the same members give the same file.
    bool Add(const std::string& name, std::vector<uint8_t> bytes, std::string& error);
    // Writes the file; false, with the reason, when it could not be written.
    bool Close(std::string& error);

private:
    zip* archive_ = nullptr;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> buffers_;  // alive until Close
};

}  // namespace kn
