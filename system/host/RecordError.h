#pragma once
// The one error of the JSON records: input that is not JSON, not an object, or a field of the
// wrong kind. Callers log what() (e.g. "ABC" followed by it) and keep the record they held.
#include <stdexcept>
#include <string>
#include <string_view>

namespace kinora {

class RecordError : public std::runtime_error {
public:
    // `field` is the path of the offending field inside the record ("imageList[2].fontSize"),
    // empty for the record as a whole; `record` names the record type once it is known.
    RecordError(std::string field, std::string reason, std::string record = {});

    const std::string& Field() const { return field_; }
    const std::string& Reason() const { return reason_; }
    const std::string& Record() const { return record_; }

    // The same error seen from the enclosing field: "fontSize" within "imageList[2]".
    RecordError Within(std::string_view outer) const;
    RecordError InRecord(std::string_view record) const;

private:
    std::string field_;
    std::string reason_;
    std::string record_;
};

}  // namespace kinora
