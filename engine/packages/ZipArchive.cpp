/*
 * Wraps libzip handles for reading and writing zip files, turning its error codes into text. A
 * reader opens an archive, looks members up by name and unpacks one at a time under a caller's
 * size limit. A writer only queues members in Add, keeping their bytes in memory, and the file is
 * produced in Close; a writer destroyed before that discards its work. On both sides Open has to
 * succeed before the other calls are used.
 */
#include "engine/packages/ZipArchive.h"

#include <zip.h>

namespace kn {

namespace {

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object, so it is copied into a string before zip_error_fini
    // releases it.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

ZipReader::~ZipReader() {
    if (archive_) zip_discard(archive_);
}

bool ZipReader::Open(const std::string& path, std::string& error) {
    int code = 0;
    // ZIP_CHECKCONS makes libzip run extra consistency checks on the archive and refuse it here if
    // they fail.
    archive_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive_) {
        error = code == ZIP_ER_NOENT ? "no such file" : "not a package file (" + ZipErrorText(code) + ")";
        return false;
    }
    return true;
}

std::vector<std::string> ZipReader::Names() const {
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // A name that cannot be fetched becomes an empty string, so positions in the list still
        // match the archive's indexes.
        names.emplace_back(name ? name : "");
    }
    return names;
}

bool ZipReader::Has(std::string_view name) const {
    // The raw flag compares names as stored, without character set conversion, the same form that
    // Names returns.
    return zip_name_locate(archive_, std::string(name).c_str(), ZIP_FL_ENC_RAW) >= 0;
}

bool ZipReader::Read(std::string_view name, uint64_t maxBytes, std::vector<uint8_t>& out, std::string& error) const {
    const std::string member(name);
    const zip_int64_t index = zip_name_locate(archive_, member.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) {
        error = "the member '" + member + "' is missing";
        return false;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // libzip marks which fields it could fill in; without the size bit, stat.size means nothing
    // and the limit below could not be applied.
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        error = "the member '" + member + "' cannot be read";
        return false;
    }
    // Tested before the buffer is allocated, so a huge claimed size costs no memory.
    if (stat.size > maxBytes) {
        error = "the member '" + member + "' unpacks to " + std::to_string(stat.size) + " bytes, more than the " +
                std::to_string(maxBytes) + " allowed";
        return false;
    }
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        error = "the member '" + member + "' cannot be opened (" + std::string(zip_strerror(archive_)) + ")";
        return false;
    }
    // The header's size is only a claim: read at most one byte more than it to catch a lie.
    out.assign(static_cast<size_t>(stat.size) + 1, 0);
    uint64_t total = 0;
    bool ok = true;
    // zip_fread may return less than asked, so it is repeated. For a claimed size of 10 the buffer
    // holds 11: a total of 10 is right, while 7 or 11 fails the comparison below. Asking for the
    // extra byte also takes libzip to the end of the data, where it verifies the checksum.
    while (total < out.size()) {
        const zip_int64_t n = zip_fread(file, out.data() + total, out.size() - total);
        if (n < 0) {
            error = "the member '" + member + "' is damaged (" + std::string(zip_file_strerror(file)) + ")";
            ok = false;
            break;
        }
        if (n == 0) break;
        total += static_cast<uint64_t>(n);
    }
    zip_fclose(file);
    if (ok && total != stat.size) {
        error = "the member '" + member + "' is damaged (its size does not match its header)";
        ok = false;
    }
    // Cuts off the extra byte on success and empties the buffer on damage, so partial data is not
    // handed on.
    out.resize(ok ? static_cast<size_t>(total) : 0);
    return ok;
}

ZipWriter::~ZipWriter() {
    // Runs before the members are destroyed, so `buffers_` outlives the sources that point into
    // it.
    if (archive_) zip_discard(archive_);
}

bool ZipWriter::Open(const std::string& path, std::string& error) {
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive_) {
        error = "cannot create '" + path + "' (" + ZipErrorText(code) + ")";
        return false;
    }
    return true;
}

bool ZipWriter::Add(const std::string& name, std::vector<uint8_t> bytes, std::string& error) {
    buffers_.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
    const auto& buffer = *buffers_.back();
    // The last argument, 0, leaves ownership of the bytes here: libzip keeps just the pointer and
    // reads through it in zip_close, so the buffer must not change or go away before then.
    zip_source_t* source = zip_source_buffer(archive_, buffer.data(), buffer.size(), 0);
    if (!source) {
        error = std::string("cannot add '") + name + "': " + zip_strerror(archive_);
        return false;
    }
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive takes over the source only when the add succeeds; after a failure it must be
        // freed here.
        zip_source_free(source);
        error = std::string("cannot add '") + name + "': " + zip_strerror(archive_);
        return false;
    }
    // A fixed time (1 January 2000), so that packing the same folder gives the same bytes.
    zip_file_set_mtime(archive_, static_cast<zip_uint64_t>(index), 946684800, 0);
    return true;
}

bool ZipWriter::Close(std::string& error) {
    if (!archive_) return false;
    // A successful zip_close frees the handle, so it is only cleared afterwards. A failed one
    // leaves the archive open, and it has to be discarded.
    if (zip_close(archive_) != 0) {
        error = std::string("cannot write the package: ") + zip_strerror(archive_);
        zip_discard(archive_);
        archive_ = nullptr;
        return false;
    }
    archive_ = nullptr;
    buffers_.clear();
    return true;
}

}  // namespace kn
