// Reading a product back in the tests: its table rows and fields, its label's keyword values,
// and the label with its creation time masked.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// The label with the value of PRODUCT_CREATION_TIME replaced by "<masked>".
std::string MaskCreationTime(const std::string &label);

// The rows of a table (split at CR LF; the text must end with CR LF).
std::vector<std::string> TableRows(const std::string &table);

// The fields of a row: split at commas outside double quotes, quotes kept.
std::vector<std::string> RowFields(const std::string &row);

// The values of every label line "<keyword> = <value>" whose keyword (blanks trimmed) is
// keyword, in order, comments and the line end removed.
std::vector<std::string> LabelValues(const std::string &label, const std::string &keyword);

}  // namespace e2e
