#pragma once
// The form encoding of the requests (application/x-www-form-urlencoded, UTF-8): fields in order,
// names may repeat.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stats {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX, as a browser
// form and libcurl's escaping send it.
std::string EncodeForm(const FormFields& fields);

// The fields in the order they were sent; "+" reads as a blank. Nothing when a "%" is not followed
// by two hex digits: such a body was not made by a form encoder.
std::optional<FormFields> DecodeForm(std::string_view body);

}  // namespace stats
