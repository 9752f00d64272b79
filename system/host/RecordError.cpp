/*
 * Builds the error that record parsing throws and rewraps it on its way out. The innermost reader
 * knows just its own key; Within puts the enclosing names in front and InRecord sets the record
 * name. Both return a new error, since the what() text is fixed at construction.
 */
#include "system/host/RecordError.h"

namespace kinora {
namespace {

// No record and no field give "record: reason"; "TextData" with "imageList" gives "TextData field
// imageList: reason".
std::string Compose(const std::string& record, const std::string& field, const std::string& reason) {
    std::string text = record.empty() ? std::string("record") : record;
    text += field.empty() ? ": " : " field " + field + ": ";
    return text + reason;
}

}  // namespace

// The base is initialized first, so Compose reads the three texts before the members move them
// away.
RecordError::RecordError(std::string field, std::string reason, std::string record)
    : std::runtime_error(Compose(record, field, reason)),
      field_(std::move(field)),
      reason_(std::move(reason)),
      record_(std::move(record)) {}

RecordError RecordError::Within(std::string_view outer) const {
    std::string path(outer);
    if (!field_.empty()) {
        // An index joins without a dot: "[2]" within "list" gives "list[2]", and "key" within that
        // gives "list[2].key".
        if (field_.front() != '[') path += '.';
        path += field_;
    }
    return RecordError(std::move(path), reason_, record_);
}

RecordError RecordError::InRecord(std::string_view record) const {
    return RecordError(field_, reason_, std::string(record));
}

}  // namespace kinora
